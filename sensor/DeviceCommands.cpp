/*
 * Turns typed parameters into the text of each module command and turns the module's replies into
 * result records. A parser runs one of the shared constant patterns over the reply, takes the
 * captured groups as views into that string, converts them and returns false for a reply it
 * refuses. The calls keep no state between them, so any order works. Several parsers leave some
 * result fields untouched, or write them before refusing, so a caller should pass a fresh result
 * and read it only after true.
 */
#include "sensor/DeviceCommands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include <boost/regex.hpp>

#include "core/Saturate.h"
#include "core/StringUtil.h"
#include "sensor/ProtocolText.h"

namespace DeviceCommand {

// Indexed by head type code, so the order must follow the enum; a new code needs its name at the
// same position, or that entry is null.
const wchar_t* const SensorTypeNames[headTypeCount] = {
    L"Unsupported sensor", L"Sensor disconnected", L"Thermopile",   L"Thermopile", L"Thermopile",
    L"Photodiode",         L"Photodiode",          L"Photodiode",   L"Photodiode", L"Pyroelectric",
    L"PD Energy",          L"Pyroelectric",        L"RP",
};

// Indexed by ZeroStatus and also compared with the reply in Zq::parse, so order and spelling must
// agree with both the enum and g_zq.
const char* const ZeroingStatusTexts[5] = {
    "ZEROING FAILED", "ZEROING IN PROGRESS", "ZEROING NOT STARTED", "ZEROING ABORTED", "ZEROING COMPLETED",
};

namespace {

using protocol::isSpace;
using protocol::toInt;
using protocol::toReal;
using protocol::toUnsignedHex;
using protocol::tokens;

// The patterns are compiled once, before the program's main code runs.
const boost::regex::flag_type perl = boost::regex::perl;
const boost::regex g_ack("\\*", perl);
// Captures the first word after the first star that has one; white space between the two is
// optional.
const boost::regex g_starWord("\\*\\s*(\\S+)", perl);
// Needs white space after the captured word, so that the match ends exactly where the list of
// choices begins for remainderTokens().
const boost::regex g_choice("\\*\\s*(\\S+)\\s+", perl);
const boost::regex g_ve("\\*(SA|AM|DA)(\\d+)\\.(\\d{2})", perl);
const boost::regex g_ii("\\*\\s*\\S+\\s+(\\S+)\\s+\\S+", perl);
// The third group takes exactly twelve characters, because a head name may contain spaces and
// could not be captured as a word.
const boost::regex g_hi("\\*\\s*([[:alpha:]]{2})\\s+(\\S+)\\s+(.{12})\\s+([[:xdigit:]]+)", perl);
const boost::regex g_ht("\\*\\s*([[:alpha:]]{2})", perl);
const boost::regex g_vh("\\*(BT|PY)(\\d+)\\.(\\d{2})", perl);
const boost::regex g_bt("\\*\\s*F\\s+(\\S+)\\s+X\\s+(\\S+)\\s+Y\\s+(\\S+)\\s+S\\s+(\\S+)", perl);
const boost::regex g_ep("\\*\\s*(\\d+)", perl);
const boost::regex g_hrrl("\\*\\s*([^\\r\\n|^\\r|^\\n]+)", perl);
const boost::regex g_twoWords("\\*\\s*(\\S+)\\s*(\\S+)", perl);
const boost::regex g_qp("\\*\\s*\\S+\\s+(\\S+)\\s+\\S+\\s+(\\S+)", perl);
const boost::regex g_ge("\\*\\s*([[:xdigit:]]+)", perl);
const boost::regex g_za("\\*\\s*(ZEROING ABORTED|ZEROING NOT STARTED)", perl);
const boost::regex g_zs("\\*\\s*(SAVED)", perl);
const boost::regex g_zq(
    "\\*\\s*(ZEROING ABORTED|ZEROING IN PROGRESS|ZEROING NOT STARTED|ZEROING COMPLETED|ZEROING FAILED)", perl);
// The three trailing words are nested in optional groups, so a reply with one factor still matches
// and the missing groups stay unmatched.
const boost::regex g_cq("\\*\\s*(\\S+)(?:\\s+(\\S+))?(?:\\s+(\\S+))?(?:\\s+(\\S+))?", perl);
const boost::regex g_rqUnsupported("\\?\\s*(NOT SUPPORTED)", perl);
const boost::regex g_wiRefused("\\?\\s*(BAD WL|WAVELENGTH OUT OF RANGE)", perl);
const boost::regex g_wiUndefined("\\?\\s*(NO WL DEFINED AT INDEX|NO WAVELENGTH DEFINED AT SELECTED INDEX)", perl);
const boost::regex g_dc("\\*\\s*(\\d+)-(\\d+)-(\\d+)\\s+(\\d+)-(\\d+)-(\\d+)", perl);
// Unlike g_choice, the white space after the word is optional here, so a current mode without any
// list is accepted.
const boost::regex g_mm("\\*\\s*(\\S+)\\s*", perl);
const boost::regex g_ut("\\*\\s*(\\S+)\\s+(\\S+)\\s+(\\S+)", perl);
// Group 1 is the number and group 2 the unit; for "NONE" group 1 stays unmatched, which Aq::parse
// uses to tell the two cases apart.
const boost::wregex g_aqPeriod(L"NONE|(\\d+(?:\\.\\d+)?)((sec)|(min)|(hour))", perl);
const boost::wregex g_microUnit(L"([0-9.]+)u(\\S+)", perl);

using Match = boost::match_results<std::string::const_iterator>;

// The match holds iterators into the reply, so the reply must outlive both the match and the views
// that group() makes from it.
bool find(const std::string& reply, const boost::regex& pattern, Match& m) {
    return boost::regex_search(reply.begin(), reply.end(), m, pattern);
}

bool find(const std::string& reply, const boost::regex& pattern) {
    Match m;
    return find(reply, pattern, m);
}

// An optional group that took no part gives an empty view instead of dereferencing its iterator.
// The patterns' groups capture at least one character, so a matched group can be dereferenced;
// keep that when adding patterns.
std::string_view group(const Match& m, int i) {
    if (!m[i].matched) return {};
    return std::string_view(&*m[i].first, static_cast<std::size_t>(m[i].second - m[i].first));
}

// The text after the match, split at runs of white space.
std::vector<std::string_view> remainderTokens(const std::string& reply, const Match& m) {
    // The offset is counted from the start of the reply, so this must be the very string the match
    // was made on.
    return tokens(std::string_view(reply).substr(static_cast<std::size_t>(m[0].second - reply.begin())));
}

bool acknowledged(const std::string& reply) { return reply.find('*') != std::string::npos; }

// "300uJ" -> "300µJ" (a choice of "PL" or "AR" as a whole). Plain ASCII
// choices, the usual case, are matched by hand: digits and dots, a "u", and
// at least one more character.
void rewriteMicroUnits(std::vector<std::wstring>& choices) {
    for (auto& choice : choices) {
        // An empty choice also counts as plain; it then has no digits and stays as it is.
        const bool ascii = std::all_of(choice.begin(), choice.end(), [](wchar_t c) { return c > L' ' && c < 0x7F; });
        if (ascii) {
            std::size_t digits = 0;
            while (digits < choice.size() && ((choice[digits] >= L'0' && choice[digits] <= L'9') || choice[digits] == L'.'))
                ++digits;
            // For "300uJ" digits is 3, 3 + 1 < 5 and the character at 3 is "u", so it is replaced
            // in place. "300u" stays, since 4 < 4 fails, and "AUTO" stays because it starts with
            // no digit.
            if (digits > 0 && digits + 1 < choice.size() && choice[digits] == L'u') choice[digits] = L'\u00B5';
            continue;
        }
        boost::wsmatch m;
        // The new text is built completely before it is assigned, which matters because the match
        // points into the choice being replaced.
        if (boost::regex_match(choice, m, g_microUnit)) choice = m.str(1) + L"\u00B5" + m.str(2);
    }
}

// Index = module position - 1; refused when it does not point into the list.
bool parseChoiceList(const std::string& reply, ChoiceList& result) {
    Match m;
    if (!find(reply, g_choice, m)) return false;
    // Subtracting in 64 bits keeps the lowest 32-bit number from overflowing before the range
    // check.
    const std::int64_t index = static_cast<std::int64_t>(toInt(group(m, 1))) - 1;
    const auto words = remainderTokens(reply, m);
    if (words.empty()) return false;
    // For "*2 A B C" the index is 1, which is "B"; "*0 A B C" gives -1 and "*4 A B C" gives 3, and
    // both are refused. Nothing has been written to the result up to here.
    if (index < 0 || index >= static_cast<std::int64_t>(words.size())) return false;
    result.index = static_cast<std::int32_t>(index);
    result.choices.clear();
    result.choices.reserve(words.size());
    for (auto w : words) result.choices.push_back(StringUtil::toWide(w));
    return true;
}

// Writes the word, one space and the decimal number, such as "MM 3"; the "$" and the newline of
// the command line are not added here.
std::string formatInt(const char* word, std::int32_t value) {
    std::string text(word);
    text += ' ';
    text += std::to_string(value);
    return text;
}

// The reply counts months from 1 and tryMake is given them from 0. Checking the range first also
// keeps the subtraction from overflowing.
std::optional<TimeUtil::Date> dateOf(std::string_view day, std::string_view month, std::string_view year) {
    const std::int32_t m = toInt(month);
    if (m < 1 || m > 12) return std::nullopt;
    return TimeUtil::Date::tryMake(toInt(year), m - 1, toInt(day));
}

}  // namespace

// ---- Formatters -------------------------------------------------------------

#define LPM_FORMAT_INT_WORD(Name) \
    std::string Name::format(const Parameters& parameters) { return formatInt(word, parameters.value); }
// Each use defines format() for a word that the header declares with an integer parameter. A word
// declared there but not listed here fails at link time once it is used.
LPM_FORMAT_INT_WORD(Mm)
LPM_FORMAT_INT_WORD(Fq)
LPM_FORMAT_INT_WORD(Et)
LPM_FORMAT_INT_WORD(Dq)
LPM_FORMAT_INT_WORD(Pl)
LPM_FORMAT_INT_WORD(Ut)
LPM_FORMAT_INT_WORD(Wn)
LPM_FORMAT_INT_WORD(Wi)
LPM_FORMAT_INT_WORD(Wl)
LPM_FORMAT_INT_WORD(We)
LPM_FORMAT_INT_WORD(Ma)
LPM_FORMAT_INT_WORD(Ds)
LPM_FORMAT_INT_WORD(Rq)
LPM_FORMAT_INT_WORD(Bq)
LPM_FORMAT_INT_WORD(Dc)
LPM_FORMAT_INT_WORD(Aq)
LPM_FORMAT_INT_WORD(Wr)
LPM_FORMAT_INT_WORD(Ad)
LPM_FORMAT_INT_WORD(Ts)
LPM_FORMAT_INT_WORD(Ev)
LPM_FORMAT_INT_WORD(Ep)
LPM_FORMAT_INT_WORD(Aapc)
LPM_FORMAT_INT_WORD(Hrdn)
#undef LPM_FORMAT_INT_WORD

std::string Wd::format(const Parameters& p) { return formatInt(word, p.index) + ' ' + std::to_string(p.wavelength); }

// A query carries the kind alone, as in "CQ 0"; a set command adds the scaled factor, so kind 1
// with 1.05 is written as "CQ 1 10500".
std::string Cq::format(const Parameters& p) {
    if (p.kind <= 0) return formatInt(word, p.kind);
    return formatInt(word, p.kind) + ' ' + std::to_string(p.factor);
}

std::string Hc::format(const Parameters& p) { return std::string(word) + ' ' + p.which; }

std::string So::format(const Parameters& p) {
    // printf's "%E", written without the locale: "1.234000E-03", "INF", "NAN".
    char buf[64];
    // Six decimals fit the buffer easily; should the conversion fail, the number is left empty.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, p.offset, std::chars_format::scientific, 6);
    std::string number(buf, ec == std::errc() ? end : buf);
    // Raises the exponent's "e" and the letters of "inf" and "nan". The cast to unsigned char is
    // needed because toupper is undefined for negative values other than EOF.
    for (auto& c : number) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::string(word) + ' ' + number;
}

std::string Xp::format(const Parameters& p) { return std::string(word) + ' ' + p.text; }

std::optional<Hc::Parameters> measuringModeFollowUp(const IntParameter& p) {
    if (p.value == 0 || p.value == 1) return std::nullopt;
    return Hc::Parameters{'S'};
}

std::optional<Hc::Parameters> headSaveFollowUp(const IntParameter& p) {
    if (p.value == 0) return std::nullopt;
    return Hc::Parameters{'S'};
}

// The command takes no parameters, so the empty record only tells the caller that a save has to
// follow.
std::optional<Ic::Parameters> instrumentSaveFollowUp(const IntParameter& p) {
    if (p.value == 0) return std::nullopt;
    return Ic::Parameters{};
}

// ---- Acknowledgements -------------------------------------------------------

#define LPM_ACK_WORD(Name) \
    bool Name::parse(const std::string& reply, Result&) { return acknowledged(reply); }
// These words carry no data: a star anywhere in the reply is enough, and the return value is the
// whole answer.
LPM_ACK_WORD(Wn)
LPM_ACK_WORD(Wl)
LPM_ACK_WORD(We)
LPM_ACK_WORD(Wd)
LPM_ACK_WORD(Wr)
LPM_ACK_WORD(So)
LPM_ACK_WORD(Hc)
LPM_ACK_WORD(Ic)
LPM_ACK_WORD(Hrdn)
LPM_ACK_WORD(Xp)
#undef LPM_ACK_WORD

bool Ze::parse(const std::string& reply, Result& result) {
    // On refusal ok keeps the value it had; it is not set back to false.
    if (!acknowledged(reply)) return false;
    result.ok = true;
    return true;
}

// ---- Simple parsers ---------------------------------------------------------

bool Ve::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_ve, m)) return false;
    result.daFamily = group(m, 1) == "DA";
    // Major and minor digits are joined before the conversion, so "*SA2.41" gives 241. The two
    // fixed minor digits keep versions comparable as plain integers.
    result.version = toInt(std::string(group(m, 2)) + std::string(group(m, 3)));
    return true;
}

bool Ii::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_ii, m)) return false;
    // Takes the middle of three words; the first and the third must be present but are not kept.
    result.text = group(m, 1);
    return true;
}

bool Hi::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_hi, m)) return false;
    result.typeText = group(m, 1);
    result.serialNumber = group(m, 2);
    // Shorter names are padded to the fixed width, so trailing spaces are cut off; a name of
    // spaces only becomes empty.
    std::string_view name = group(m, 3);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    result.name = name;
    result.capabilities = toUnsignedHex(group(m, 4));
    // The capabilities are hexadecimal: "3" has bit 1 set and means energy capable, "1" does not.
    result.energyCapable = (result.capabilities & 2u) != 0;
    // The comparison is case-sensitive, and letters not listed give headUnsupported, while
    // typeText still holds what the head reported.
    const std::string_view type = group(m, 1);
    if (type == "XX")
        result.typeCode = headDisconnected;
    else if (type == "TH")
        result.typeCode = headThermopile;
    else if (type == "SI")
        result.typeCode = headPhotodiode;
    else if (type == "PY")
        result.typeCode = headPyroelectric;
    else if (type == "NJ")
        result.typeCode = headPdEnergy;
    else
        result.typeCode = headUnsupported;
    return true;
}

bool Ht::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_ht, m)) return false;
    static const struct {
        const char* text;
        HeadType code;
    } finer[] = {{"BT", headThermopileBeamTrack}, {"BC", headThermopileBc},   {"RM", headPhotodiodeRm},
                 {"LX", headPhotodiodeLux},       {"LM", headPhotodiodeLumen}, {"CP", headPyroelectricCp}};
    // Two letters outside the table are still a good reply; the value then stays headDisconnected,
    // so callers must not take it as a parse failure.
    result.value = headDisconnected;
    for (const auto& f : finer)
        if (group(m, 1) == f.text) result.value = f.code;
    return true;
}

bool Vh::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_vh, m)) return false;
    // Same scheme as in Ve::parse: "*BT1.07" gives 107.
    result.value = toInt(std::string(group(m, 2)) + std::string(group(m, 3)));
    return true;
}

namespace {
bool parseReading(const std::string& reply, ReadingResult& result) {
    Match m;
    if (!find(reply, g_starWord, m)) return false;
    if (group(m, 1) == "OVER") {
        // An overloaded reading has no number, so value is left as it was and must not be used
        // while overload is set.
        result.overload = true;
    } else {
        result.overload = false;
        result.value = toReal(group(m, 1));
    }
    return true;
}

// Does no range check; a word with limits, such as Aapc, adds its own after this call.
bool parseStarInt(const std::string& reply, IntResult& result) {
    Match m;
    if (!find(reply, g_starWord, m)) return false;
    result.value = toInt(group(m, 1));
    return true;
}

// "__EV" and "__TS" answer their mode, 1 or 2.
bool parseStreamMode(const std::string& reply, IntResult& result) {
    Match m;
    if (!find(reply, g_starWord, m)) return false;
    // The word is compared as text, so "01" or "3" is refused and the value stays unchanged.
    if (group(m, 1) == "1")
        result.value = 1;
    else if (group(m, 1) == "2")
        result.value = 2;
    else
        return false;
    return true;
}

bool parseStarText(const std::string& reply, TextResult& result) {
    Match m;
    if (!find(reply, g_starWord, m)) return false;
    result.text = group(m, 1);
    return true;
}
}  // namespace

bool Sp::parse(const std::string& reply, Result& result) { return parseReading(reply, result); }
bool Se::parse(const std::string& reply, Result& result) { return parseReading(reply, result); }

bool Bt::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_bt, m)) return false;
    result.reading.flags = toUnsignedHex(group(m, 1));
    result.reading.x = toReal(group(m, 2));
    result.reading.y = toReal(group(m, 3));
    result.reading.size = toReal(group(m, 4));
    // Set for every reply of the right form; the flags are stored but not consulted here.
    result.reading.positionValid = true;
    return true;
}

bool Ev::parse(const std::string& reply, Result& result) { return parseStreamMode(reply, result); }
bool Ts::parse(const std::string& reply, Result& result) { return parseStreamMode(reply, result); }

bool Ep::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_ep, m)) return false;
    result.value = toInt(group(m, 1));
    // The number is stored before the check, so "*10001" returns false with value already 10001.
    return result.value >= 1 && result.value <= 10000;
}

bool Aapc::parse(const std::string& reply, Result& result) {
    if (!parseStarInt(reply, result)) return false;
    return result.value >= 1 && result.value <= 200000;
}

bool Gu::parse(const std::string& reply, Result& result) { return parseStarInt(reply, result); }
bool Rr::parse(const std::string& reply, Result& result) { return parseStarInt(reply, result); }
bool Sr::parse(const std::string& reply, Result& result) { return parseStarInt(reply, result); }
bool Ad::parse(const std::string& reply, Result& result) { return parseStarInt(reply, result); }

bool Sa::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_starWord, m)) return false;
    result.value = toReal(group(m, 1));
    return true;
}

bool Hrrl::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_hrrl, m)) return false;
    result.text = group(m, 1);
    return true;
}

bool Aw::parse(const std::string& reply, Result& result) {
    // Takes any reply as it stands, even an empty one or one starting with "?", so the caller has
    // to interpret the text itself.
    result.text = reply;
    return true;
}

bool Si::parse(const std::string& reply, Result& result) {
    if (!parseStarText(reply, result)) return false;
    // Area and photometric units come as one letter.
    static const struct {
        const char* code;
        const char* unit;
    } units[] = {{"w", "W/cm\xB2"}, {"j", "J/cm\xB2"}, {"l", "lx"}, {"c", "fc"}, {"u", "lm"}};
    // Only these exact lower-case letters are replaced: "w" becomes watts per square centimetre,
    // while "W" passes through unchanged. The superscript two is a single Latin-1 byte, so the
    // text is not UTF-8.
    for (const auto& u : units)
        if (result.text == u.code) {
            result.text = u.unit;
            break;
        }
    return true;
}

bool Bi2::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_twoWords, m)) return false;
    // The first word is a hexadecimal mask: 1 means position only, 2 size only and 3 both.
    const std::uint32_t bits = toUnsignedHex(group(m, 1));
    result.positionEnabled = (bits & 1u) != 0;
    result.sizeEnabled = (bits & 2u) != 0;
    return true;
}

bool Bi5::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_twoWords, m)) return false;
    result.first = toReal(group(m, 1));
    result.second = toReal(group(m, 2));
    return true;
}

bool Qp::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_qp, m)) return false;
    // The second and fourth words are the values; the first and third are skipped.
    result.first = toReal(group(m, 1));
    result.second = toReal(group(m, 2));
    return true;
}

bool Ge::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_ge, m)) return false;
    // Several changes can be reported at once: "*5" has bits 0 and 2 set, so both sensorChanged
    // and settingChanged are true.
    const std::uint32_t bits = toUnsignedHex(group(m, 1));
    result.sensorChanged = (bits & 1u) != 0;
    result.rangeChanged = (bits & 2u) != 0;
    result.settingChanged = (bits & 4u) != 0;
    result.filterChanged = (bits & 8u) != 0;
    return true;
}

bool Za::parse(const std::string& reply, Result& result) {
    // Either text counts as success, since no zeroing is running in both cases. A star with
    // another text is refused.
    if (!find(reply, g_za)) return false;
    result.ok = true;
    return true;
}

bool Zs::parse(const std::string& reply, Result& result) {
    // A bare star is not enough here; the reply must say that the value was saved.
    if (!find(reply, g_zs)) return false;
    result.ok = true;
    return true;
}

bool Zq::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_zq, m)) return false;
    const std::string_view text = group(m, 1);
    // g_zq admits only the five texts in the table, so one entry fits. If the two lists drifted
    // apart, the status would keep its old value while the parser still returned true.
    for (int status = zeroFailed; status <= zeroCompleted; ++status)
        if (text == ZeroingStatusTexts[status]) result.status = static_cast<ZeroStatus>(status);
    return true;
}

bool Cq::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_cq, m)) return false;
    // The three further factors are always set; an absent one reads 0.
    result.overall = toReal(group(m, 1));
    result.laser = toReal(group(m, 2));
    result.unused = toReal(group(m, 3));
    result.sensitivity = toReal(group(m, 4));
    return true;
}

bool Rq::parse(const std::string& reply, Result& result) {
    Match m;
    if (find(reply, g_starWord, m)) {
        result.factor = toReal(group(m, 1));
        return true;
    }
    // A head that does not support the factor gives a good reply with factor left unset; other
    // refusals return false.
    return find(reply, g_rqUnsupported);
}

bool Wi::parse(const std::string& reply, Result& result) {
    // A refused wavelength is still an understood reply, so it returns true and the caller must
    // look at the outcome. False means that the text was not recognised.
    if (acknowledged(reply))
        result.outcome = 0;
    else if (find(reply, g_wiRefused))
        result.outcome = 1;
    else if (find(reply, g_wiUndefined))
        result.outcome = 2;
    else
        return false;
    return true;
}

bool Dc::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_dc, m)) return false;
    // Each group of three reads day, month, year. The two dates are checked separately, so an
    // impossible one leaves only its own field empty and the reply is still accepted.
    result.first = dateOf(group(m, 1), group(m, 2), group(m, 3));
    result.second = dateOf(group(m, 4), group(m, 5), group(m, 6));
    return true;
}

bool Mm::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_mm, m)) return false;
    result.current = toInt(group(m, 1));
    result.modes.clear();
    for (auto word : remainderTokens(reply, m)) {
        const std::int32_t mode = toInt(word);
        // Numbers outside 2 to 16 are dropped silently: "*3 1 2 3 20" gives modes 2 and 3. The
        // current mode is not checked against this list.
        if (mode >= 2 && mode <= 16) result.modes.push_back(mode);
    }
    return true;
}

// ---- Choice lists -----------------------------------------------------------

bool Fq::parse(const std::string& reply, Result& result) { return parseChoiceList(reply, result); }
bool Et::parse(const std::string& reply, Result& result) { return parseChoiceList(reply, result); }
bool Dq::parse(const std::string& reply, Result& result) { return parseChoiceList(reply, result); }
bool Ma::parse(const std::string& reply, Result& result) { return parseChoiceList(reply, result); }

bool Pl::parse(const std::string& reply, Result& result) {
    if (parseChoiceList(reply, result)) {
        // Done only on an accepted list; the index stays right because the entries are changed in
        // place.
        rewriteMicroUnits(result.choices);
        return true;
    }
    // A head without pulse lengths answers "*" alone: no choices.
    result = Result{};
    // After true with no choices, index 0 points at nothing, so callers must check the list before
    // using the index. The result has been cleared even when this returns false.
    return acknowledged(reply);
}

bool Ds::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_choice, m)) return false;
    // The module answers the full-scale voltage itself.
    switch (toInt(group(m, 1))) {
    case 2: result.index = 1; break;
    case 5: result.index = 2; break;
    case 10: result.index = 3; break;
    // Covers 1 volt and also any number not listed above.
    default: result.index = 0; break;
    }
    // The list is fixed here rather than read from the reply, so its order must match the indexes
    // assigned in the switch.
    result.choices = {L"1V", L"2V", L"5V", L"10V"};
    return true;
}

bool Ar::parse(const std::string& reply, Result& result) {
    Match m;
    if (!find(reply, g_choice, m)) return false;
    // Held in 64 bits so that the shift by one or two below cannot overflow.
    std::int64_t current = toInt(group(m, 1));
    const auto words = remainderTokens(reply, m);
    if (words.empty()) return false;
    // The rule kept here is that index plus firstNumber equals the module's range number; a list
    // without special entries starts at number 0.
    result.firstNumber = 0;
    // Only the first word decides the shift. With "*0 dBm AUTO 10W 1W" the index becomes 2, which
    // is "10W"; with "*-1 AUTO 10W 1W" it becomes 0, which is "AUTO".
    if (words.front() == "dBm") {
        result.firstNumber = -2;
        current += 2;
    } else if (words.front() == "AUTO") {
        result.firstNumber = -1;
        current += 1;
    }
    // With "*3 AUTO 10W 1W" the shifted number is 4 against three words, so the reply is refused;
    // firstNumber has already been written by then.
    if (current < 0 || current >= static_cast<std::int64_t>(words.size())) return false;
    result.index = static_cast<std::int32_t>(current);
    result.choices.clear();
    result.choices.reserve(words.size());
    for (auto w : words) {
        std::string token(w);
        const auto squared = token.find("^2");
        // Two characters become one Latin-1 superscript two before the text is widened; only the
        // first "^2" of a token is replaced.
        if (squared != std::string::npos) token.replace(squared, 2, "\xB2");
        result.choices.push_back(StringUtil::toWide(token));
    }
    rewriteMicroUnits(result.choices);
    return true;
}

bool Ut::parse(const std::string& reply, Result& result) {
    Match m;
    // A star without three words is accepted too and leaves the result as it was, so true does not
    // prove that new choices were read.
    if (!find(reply, g_ut, m)) return acknowledged(reply);
    // Hundredths of a percent: current, and the two bounds in either order.
    std::int64_t c = toInt(group(m, 1));
    const std::int64_t a = toInt(group(m, 2)), b = toInt(group(m, 3));
    // Sorting the bounds first is required, because std::clamp is undefined when the lower bound
    // exceeds the upper one.
    const std::int64_t low = std::min(a, b), high = std::max(a, b);
    c = std::clamp(c, low, high);
    // The first whole percentage above the lower bound, because "Min" stands for the bound itself:
    // bounds of 25 and 2000 give 1% to 20%, and a lower bound of 100 starts at 2%.
    const std::int64_t first = low / 100 + 1;
    const std::int64_t last = high / 100;
    // A threshold is a percentage: a list far longer than 0..100 % is not a
    // real answer (and would only eat memory).
    constexpr std::int64_t maxChoices = 1000;
    // The count is the percentages plus the "Min" entry, and it is checked before any entry is
    // allocated.
    if (last - first + 2 > maxChoices) return false;
    result.choices.clear();
    result.choices.push_back(L"Min");
    for (std::int64_t p = first; p <= last; ++p) result.choices.push_back(std::to_wstring(p) + L"%");
    // Rounds to the nearest percent. With bounds of 25 and 2000, 340 gives (340 + 50) / 100 = 3,
    // so index 3 - 1 + 1 = 3, which is "3%"; 30 rounds to 0 and lands on "Min".
    std::int64_t index = c == low ? 0 : (c + 50) / 100 - first + 1;
    const auto count = static_cast<std::int64_t>(result.choices.size());
    // Rounding up can pass the last entry: with an upper bound of 1970 the list ends at 19%, but
    // 1960 rounds to 20, so the index is pulled back to the last choice.
    if (index >= count) index = last - first + 1;
    if (index < 0 || index >= count) return false;
    result.index = static_cast<std::int32_t>(index);
    // Hundredths of a percent become a fraction, so 340 gives 0.034; this is the clamped value,
    // not the rounded choice.
    result.value = static_cast<double>(c) * 0.0001;
    result.lowerBound = static_cast<std::int32_t>(low);
    // Lets a caller turn an index back into a threshold: choice i above 0 is firstPercentage + i -
    // 1 percent, and choice 0 is lowerBound.
    result.firstPercentage = static_cast<std::int32_t>(first);
    return true;
}

bool Bq::parse(const std::string& reply, Result& result) {
    if (!parseChoiceList(reply, result)) return false;
    // A choice that does not exist is not available.
    result.firstAvailable = result.choices[0] != L"N/A";
    // The first entry can be read without a check because parseChoiceList refuses an empty list; a
    // second one may be absent.
    result.secondAvailable = result.choices.size() > 1 && result.choices[1] != L"N/A";
    // A reply in which neither choice is available is refused, although the result has been
    // filled.
    return result.firstAvailable || result.secondAvailable;
}

bool Aq::parse(const std::string& reply, Result& result) {
    if (!parseChoiceList(reply, result)) return false;
    // The two lists run in parallel: periodsMs[i] belongs to choices[i], so each pass must add
    // exactly one period.
    result.periodsMs.clear();
    for (auto& choice : result.choices) {
        boost::wsmatch m;
        // One unknown choice refuses the whole reply; the periods and rewritten texts before it
        // stay in the result.
        if (!boost::regex_match(choice, m, g_aqPeriod)) return false;
        if (!m[1].matched) {  // "NONE"
            result.periodsMs.push_back(0);
            continue;
        }
        // Number and unit are copied out first, because the match points into the choice that is
        // overwritten at the end of the pass.
        const std::wstring number = m.str(1);
        const std::wstring unit = m.str(2);
        const double scale = unit == L"sec" ? 1000.0 : unit == L"min" ? 60000.0 : 3600000.0;
        // "0.5sec" gives 500 and "10min" gives 600000. A period such as "1000hour" would be 3.6e9
        // ms, more than 32 bits hold, hence the saturating cast.
        result.periodsMs.push_back(core::saturatingCast<std::int32_t>(std::wcstod(number.c_str(), nullptr) * scale, 0));
        // Only the display text changes: "0.5hour" becomes "½ hour" and "10min" becomes "10 min".
        choice = (number == L"0.5" ? std::wstring(L"\u00BD") : number) + L" " + unit;
    }
    return true;
}

}  // namespace DeviceCommand
