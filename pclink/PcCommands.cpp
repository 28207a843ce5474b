/*
 * Turns one line of text from the PC into a message or into an answer that says why it is refused.
 * parse() has frame() cut the text into dollar, word, parameters and line end, looks the
 * upper-cased word up in the table and calls the entry's factory. The factory checks the
 * parameters, by a rule and range tests where it has them, and returns the message, or null with
 * the error text set. The rules are constants shared by all calls.
 */
#include "pclink/PcCommands.h"

#include <boost/regex.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale>

#include "core/TimeUtil.h"
#include "pclink/PcResponses.h"
#include "platform/Debug.h"

namespace PcCommands {

using namespace FromPcCommsModule;

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The rules' classes (\d, \s, [[:xdigit:]]) are those of the "C" locale,
// whatever locale the process runs in.
boost::regex rule(const char* pattern) {
    // imbue() drops whatever expression the object holds, so it has to come before assign().
    boost::regex expression;
    expression.imbue(std::locale::classic());
    expression.assign(pattern, boost::regex::perl);
    return expression;
}

// \s also matches CR and LF, so a line end left inside the parameters counts as white space, here
// and wherever another rule allows blanks.
const boost::regex blank = rule(R"(\s*)");
const boost::regex veRule = rule(R"(\s*\d?\s*)");
const boost::regex kfRule = rule(R"(\s*(0|1|3|2)\s*)");
// The empty alternative lets the number be left out: group 1 then matches an empty text, which
// number() turns into 0, the same as a given 0.
const boost::regex mmRule = rule(R"(\s*((?:)|0|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16)\s*)");
const boost::regex bqRule = rule(R"(\s*((?:)|0|1|2)\s*)");
// 4 and 6 are refused; the empty alternative between 3 and 5 gives 0 for a missing number.
const boost::regex fsRule = rule(R"(\s*(0|1|2|3||5|7|8|9|10)\s*)");
// No white space may follow the letter: " f" matches, "f " does not.
const boost::regex fpRule = rule(R"(\s*([fFlL]?))");
// A given 0 is refused here, so the value 0 means that nothing followed the word.
const boost::regex csRule = rule(R"(\s*((?:)|2|1)\s*)");
const boost::regex hwRule = rule(R"(\s*(1|2)\s*)");
const boost::regex reRule = rule(R"(\s*((?:)|0|1|2)\s*)");
const boost::regex sdRule = rule(R"(\s*(\d{1,8})\s*)");
const boost::regex wsRule = rule(R"(\s*(\d{1,10})\s*)");
// Address, count, data words, checksum. Group 3 takes each data word with the blanks after it and
// leaves the last word for group 4. The rule does not tie the number of data words to the count;
// wk() compares them.
const boost::regex wkRule =
    rule(R"(\s*([[:xdigit:]]{1,4})\s+([1-8])\s+((?:[[:xdigit:]]{1,4}\s+)+)([[:xdigit:]]{1,4})\s*)");
const boost::regex wkWord = rule(R"([[:xdigit:]]{1,4})");
const boost::regex rkRule = rule(R"(\s*([[:xdigit:]]{1,4})\s+([1-8])\s*)");
const boost::regex diRule = rule(R"(\s*(-?\d+)\s*)");
const boost::regex skRule = rule(R"(\s*(\d)\s*)");
const boost::regex cdRule = rule(R"(\s*(\d\d)/(\d\d)/(\d\d\d\d)\s*)");
const boost::regex ctRule = rule(R"(\s*(\d\d):(\d\d)\s*)");
// Each code has a group of its own, by which mz() tells them apart. The codes are pasted in as
// pattern text, so a special character in one would act as regex syntax.
const boost::regex mzRule = rule((std::string(R"(\s*(?:()") + mzCodes[0] + ")|(" + mzCodes[1] + ")|(" + mzCodes[2] +
                                  R"())\s*)")
                                     .c_str());
const boost::regex rcRule = rule(R"(\s*(?:(0)|(1)|())\s*)");
const boost::regex channelRule = rule(R"(\s*(\d+)\s*)");
const boost::regex hrprRule = rule(R"(\s*(\d)\s+(\d{1,2})\s*)");
const boost::regex hrpwRule = rule(R"(\s*(\d)\s+(\d{1,2})\s+(?:(0)|(1))\s*)");

using Groups = boost::smatch;

// The whole text has to match, not a part of it. The groups hold iterators into `parameters`, so
// that string must outlive them.
bool matches(const std::string& parameters, const boost::regex& expression, Groups& groups, std::string& error) {
    if (boost::regex_match(parameters, groups, expression)) return true;
    error = PcResponses::paramError;
    return false;
}

std::uint32_t number(const Groups& groups, int index, int base = 10) {
    return groups[index].matched ? toUnsigned32(groups[index].str(), base) : 0;
}

// A word without parameters: only white space may follow it.
template <typename Class>
MessagePtr plain(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, blank, groups, error)) return nullptr;
    return std::make_unique<Class>();
}

// A word that takes anything after it.
template <typename Class>
MessagePtr anything(const std::string&, const std::string&, const std::string&, std::string&) {
    return std::make_unique<Class>();
}

// One unsigned number in group 1 of the rule, below `limit` when one is given.
template <typename Class, const boost::regex& expression, std::uint32_t limit = 0>
MessagePtr oneNumber(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, expression, groups, error)) return nullptr;
    const std::uint32_t value = number(groups, 1);
    // With a limit of 8 the numbers 0 to 7 pass. A number too large for 32 bits has become
    // 4294967295 by now and fails the same test.
    if (limit != 0 && value >= limit) {
        error = PcResponses::paramError;
        return nullptr;
    }
    return std::make_unique<Class>(value);
}

template <typename Class, const boost::regex& expression>
MessagePtr oneSigned(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, expression, groups, error)) return nullptr;
    return std::make_unique<Class>(toSigned32(groups[1].str()));
}

// One digit is accepted after the word and then dropped: the message is made without it.
MessagePtr ve(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, veRule, groups, error)) return nullptr;
    return std::make_unique<VeCommand>();
}

// AZ passes the text to the module as it came, line end and all.
MessagePtr az(const std::string&, const std::string& parameters, const std::string& lineEnd, std::string& error) {
    // Blanks alone are not empty, so they are passed on.
    if (parameters.empty()) {
        error = PcResponses::paramError;
        return nullptr;
    }
    return std::make_unique<AzCommand>(parameters + lineEnd);
}

MessagePtr fp(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, fpRule, groups, error)) return nullptr;
    return std::make_unique<FpCommand>(groups[1].str());
}

// The checksum is the sum of address, count and data words modulo 65536, in hex. For "10 2 1 2 15"
// that is 0x10 + 2 + 1 + 2 = 0x15, so the words 1 and 2 go to address 0x10.
MessagePtr wk(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, wkRule, groups, error)) return nullptr;
    // A named copy, because the iterator below points into the string it walks over; a temporary
    // would be gone too early.
    const std::string data = groups[3].str();
    platform::debugPrint(L"parameters: '%hs'\r\n", data);
    const auto address = static_cast<std::uint16_t>(number(groups, 1, 16));
    const std::uint32_t count = number(groups, 2);
    // Wraps at 16 bits: address FFFF with count 2 starts the sum at 1.
    std::uint32_t sum = (address + count) % 0x10000;
    std::vector<std::uint16_t> words;
    for (boost::sregex_iterator it(data.begin(), data.end(), wkWord), end; it != end; ++it) {
        const auto word = static_cast<std::uint16_t>(toUnsigned32(it->str(), 16));
        words.push_back(word);
        sum = (sum + word) % 0x10000;
    }
    // Tested before the checksum, so a line with both wrong is answered with the count error.
    if (words.size() != count) {
        platform::debugPrint(L"words.size() == %u, count == %d\r\n", static_cast<std::uint32_t>(words.size()),
                             static_cast<int>(count));
        error = PcResponses::countError;
        return nullptr;
    }
    if (sum != number(groups, 4, 16)) {
        error = PcResponses::checksumError;
        return nullptr;
    }
    return std::make_unique<WkCommand>(address, std::move(words));
}

MessagePtr rk(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, rkRule, groups, error)) return nullptr;
    return std::make_unique<RkCommand>(number(groups, 1, 16), number(groups, 2));
}

MessagePtr cd(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, cdRule, groups, error)) return nullptr;
    const int month = static_cast<int>(number(groups, 1));
    const int day = static_cast<int>(number(groups, 2));
    const int year = static_cast<int>(number(groups, 3));
    // The month is tested before monthFromNumber() sees it, as || stops at the first true part;
    // keep this order. 04/31/2024 passes the rule but fails here, as April has 30 days.
    if (year < 2000 || year > 2070 || month < 1 || month > 12 || day < 1 ||
        day > TimeUtil::daysInMonth(year, TimeUtil::monthFromNumber(month))) {
        error = PcResponses::paramError;
        return nullptr;
    }
    return std::make_unique<CdCommand>(TimeUtil::Date(year, TimeUtil::monthFromNumber(month), day));
}

MessagePtr ct(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, ctRule, groups, error)) return nullptr;
    const int hour = static_cast<int>(number(groups, 1));
    const int minute = static_cast<int>(number(groups, 2));
    // The rule asks for two digits each, so 24:00 and 12:60 match it and are refused here.
    if (hour >= 24 || minute >= 60) {
        error = PcResponses::paramError;
        return nullptr;
    }
    return std::make_unique<CtCommand>(TimeUtil::TimeOfDay(hour, minute, 0));
}

// The position of the code that matched: 0, 1 or 2.
MessagePtr mz(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, mzRule, groups, error)) return nullptr;
    return std::make_unique<MzCommand>(groups[1].matched ? 0u : groups[2].matched ? 1u : 2u);
}

// 0 or 1 sets the charger; nothing asks (-1).
MessagePtr rc(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!matches(parameters, rcRule, groups, error)) return nullptr;
    return std::make_unique<RcCommand>(groups[1].matched ? 0 : groups[2].matched ? 1 : -1);
}

// Five ports of 32 pins each; the port in group 1, the pin in group 2.
bool portAndPin(const std::string& parameters, const boost::regex& expression, Groups& groups, std::string& error) {
    if (!matches(parameters, expression, groups, error)) return false;
    // The rules let through ports up to 9 and pins up to 99; the highest pair accepted here is
    // port 4, pin 31.
    if (number(groups, 1) < 5 && number(groups, 2) < 32) return true;
    error = PcResponses::paramError;
    return false;
}

MessagePtr hrpr(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!portAndPin(parameters, hrprRule, groups, error)) return nullptr;
    return std::make_unique<HrprCommand>(number(groups, 1), number(groups, 2));
}

MessagePtr hrpw(const std::string&, const std::string& parameters, const std::string&, std::string& error) {
    Groups groups;
    if (!portAndPin(parameters, hrpwRule, groups, error)) return nullptr;
    return std::make_unique<HrpwCommand>(number(groups, 1), number(groups, 2), groups[3].matched ? 0u : 1u);
}

// 4294967295 reads as the saturated conversion, which is no serial number.
MessagePtr ws(const std::string& word, const std::string& parameters, const std::string& lineEnd,
              std::string& error) {
    return oneNumber<WsCommand, wsRule, 0xFFFFFFFFu>(word, parameters, lineEnd, error);
}

}  // namespace

// Words stand in upper case, since parse() upper-cases before the lookup. Each word occurs once,
// so the order does not affect the result. The array size has to grow with a new entry.
const std::array<Entry, 42> PcCommandTable = {{
    {"VE", ve},
    {"VF", plain<VfCommand>},
    {"VB", plain<VbCommand>},
    {"II", plain<IiCommand>},
    {"AZ", az},
    {"KF", oneNumber<KfCommand, kfRule>},
    {"AE", anything<AeCommand>},
    {"GE", anything<GeCommand>},
    {"MM", oneNumber<MmCommand, mmRule>},
    {"BQ", oneNumber<BqCommand, bqRule>},
    {"FS", oneNumber<FsCommand, fsRule>},
    {"FP", fp},
    {"FE", plain<FeCommand>},
    {"FB", plain<FbCommand>},
    {"ZE", plain<ZeCommand>},
    {"ZA", plain<ZaCommand>},
    {"ZS", plain<ZsCommand>},
    {"ZQ", plain<ZqCommand>},
    {"CS", oneNumber<CsCommand, csRule>},
    {"HW", oneNumber<HwCommand, hwRule>},
    {"RE", oneNumber<ReCommand, reRule>},
    {"SD", oneNumber<SdCommand, sdRule>},
    {"HP", plain<HpCommand>},
    {"KP", plain<KpCommand>},
    {"WS", ws},
    {"WK", wk},
    {"RK", rk},
    {"DI", oneSigned<DiCommand, diRule>},
    {"SK", oneSigned<SkCommand, skRule>},
    {"CD", cd},
    {"QD", plain<QdCommand>},
    {"CT", ct},
    {"QT", plain<QtCommand>},
    {"MZ", mz},
    {"BV", plain<BvCommand>},
    {"BS", plain<BsCommand>},
    {"RC", rc},
    {"AD", oneNumber<AdCommand, channelRule, 8>},
    {"CV", oneNumber<CvCommand, channelRule, 8>},
    {"HRPR", hrpr},
    {"HRPW", hrpw},
    {"DE", plain<DeCommand>},
}};

// Compares the whole word and its case, so "HR" does not find HRPR. Null means an unknown word.
const Entry* findCommand(std::string_view word) {
    for (const Entry& entry : PcCommandTable)
        if (word == entry.word) return &entry;
    return nullptr;
}

// Splits without judging: a missing part is flagged and the rest is still cut, so that parse() can
// choose the answer. "$mm 5" gives the word "mm" and the parameters " 5". A letter right after the
// word belongs to it: "$FPf" has the word "FPf", not FP with the parameter f.
Framing frame(std::string_view text) {
    Framing f;
    std::size_t at = 0;
    if (!text.empty() && text[0] == '$') {
        f.dollar = true;
        at = 1;
    }
    // The word takes every letter (greedy); one letter alone is no word.
    std::size_t letters = 0;
    while (at + letters < text.size() && isLetter(text[at + letters])) ++letters;
    // A single letter is left in place and becomes part of the parameters: "$A 5" has no word and
    // the parameters "A 5".
    if (letters >= 2) {
        f.hasWord = true;
        f.word = text.substr(at, letters);
        at += letters;
    }
    // The shortest parameters that leave a line end, or nothing, to the end.
    std::string_view rest = text.substr(at);
    // One line end at most is cut off. CR LF is tried first, or its CR would stay in the
    // parameters.
    std::size_t endLength = 0;
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n")
        endLength = 2;
    else if (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
        endLength = 1;
    f.parameters = rest.substr(0, rest.size() - endLength);
    f.hasLineEnd = endLength != 0;
    f.lineEnd = rest.substr(rest.size() - endLength);
    return f;
}

// The order of the tests decides the answer when several things are wrong: a text with neither
// dollar nor line end is told about the dollar.
Parsed parse(std::string_view text) {
    Parsed parsed;
    Framing f = frame(text);
    if (!f.dollar) {
        parsed.answer = PcResponses::noDollar;
    } else if (!f.hasLineEnd) {
        parsed.answer = PcResponses::noTerminator;
    } else if (!f.hasWord) {
        parsed.answer = PcResponses::unknownCharacters(f.parameters);
    } else {
        std::string word = f.word;
        for (char& c : word) c = upper(c);
        if (const Entry* entry = findCommand(word)) {
            // A factory that refuses writes its reason straight into parsed.answer.
            parsed.message = entry->factory(f.word, f.parameters, f.lineEnd, parsed.answer);
        } else if (f.parameters.find_first_of("\r\n") != std::string::npos) {
            // One line is one command: a word the manager would forward must
            // not carry a second command to the module.
            parsed.answer = PcResponses::notRecognized;
        } else {
            parsed.message = std::make_unique<UnknownCommand>(std::move(f.word), std::move(f.parameters));
        }
    }
    return parsed;
}

// Converts at 32 bits whatever the width of long: an empty text gives 0, "-1" wraps to 4294967295
// and "5000000000" saturates to that same value, so a caller cannot tell the last two apart.
std::uint32_t toUnsigned32(const std::string& text, int base) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    // The sign is taken off here so that the range test sees the magnitude. Left to strtoull, "-2"
    // would come back as a huge 64-bit number and saturate instead of giving 4294967294.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(p, &end, base);
    if (end == p) return 0;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const auto value = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

// strtoll itself stops at the 64-bit limits, so longer numbers also end in the two clamps:
// "3000000000" gives 2147483647.
std::int32_t toSigned32(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace PcCommands
