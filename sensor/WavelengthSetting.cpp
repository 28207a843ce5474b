/*
 * Builds the wavelength setting from the module's answer and turns choices and edits into
 * commands. WavelengthSetting::create picks the class by the kind word, and that class's
 * constructor reads the head, the entries and the current number. Lists count from 0 here and from
 * 1 at the module; numbered and takeCurrent convert between the two. Selecting or editing only
 * sends commands and leaves the stored list alone. A new answer enters through loadWavelength as
 * the loading object, and commitWavelength makes it the current one.
 */
#include "sensor/WavelengthSetting.h"

#include <boost/format.hpp>
#include <boost/regex.hpp>
#include <cwchar>
#include <limits>

#include "core/Failure.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/StringUtil.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "sensor/AmManager.h"
#include "sensor/ProtocolText.h"

namespace {

// The kind may stand anywhere in the answer. The white space after it is consumed too, so the
// remaining text starts at the head.
const boost::regex g_kind("\\*\\s*(CONTINUOUS|DISCRETE|N/A)\\s*", boost::regex::perl);
// Three words: lowest wavelength, highest wavelength and the number of the current entry. Any
// non-blank text matches, so a word that is no number gets through and becomes 0 in toInt.
const boost::regex g_continuousHead("^\\s*(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*", boost::regex::perl);
const boost::regex g_discreteHead("^\\s*(\\S+)\\s*", boost::regex::perl);

// The result is a view into the searched text and lives no longer than that text.
std::string_view group(const boost::match_results<std::string_view::const_iterator>& m, int i) {
    return std::string_view(&*m[i].first, static_cast<std::size_t>(m[i].length()));
}

// The entries after the head of the text, widened.
std::vector<std::wstring> entries(std::string_view text) {
    std::vector<std::wstring> out;
    for (std::string_view token : protocol::tokens(text)) out.push_back(StringUtil::toWide(token));
    return out;
}

// The module numbers its entries from 1.
std::int32_t numbered(std::uint32_t index) {
    // Index 0 becomes 1. The largest values saturate, because adding 1 would overflow.
    return index >= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(index) + 1;
}

}  // namespace

// ---- Kinds and values ---------------------------------------------------------

std::unique_ptr<WavelengthSetting> WavelengthSetting::create(AmManager& manager, const std::string& answer) {
    // Null means the answer is unusable: no known kind, a head that does not match, or a current
    // number outside the list. "N/A" is a proper answer and gets an object of its own.
    boost::match_results<std::string::const_iterator> m;
    if (!boost::regex_search(answer, m, g_kind)) return nullptr;
    const std::string kind = m[1].str();
    const std::string_view rest(&*m[0].second, static_cast<std::size_t>(answer.end() - m[0].second));
    if (kind == "CONTINUOUS") {
        auto setting = std::make_unique<ContinuousWavelengthSetting>(manager, rest);
        if (!setting->valid()) return nullptr;
        return setting;
    }
    if (kind == "DISCRETE") {
        auto setting = std::make_unique<DiscreteWavelengthSetting>(manager, rest);
        if (!setting->valid()) return nullptr;
        return setting;
    }
    return std::make_unique<NoWavelengthSetting>();
}

std::int32_t WavelengthSetting::parseValue(std::wstring_view text) {
    // 0 stands for "no wavelength" throughout, and text without a number also yields it.
    if (text == L"NONE") return 0;
    const std::wstring s(text);
    // A decimal point marks a value in thousands of nanometres: "10.6" becomes 10600, while "532"
    // stays 532. The copy in s is needed because the wide conversions read up to a terminator,
    // which a view lacks.
    if (s.find(L'.') != std::wstring::npos) return core::saturatingCast<std::int32_t>(std::wcstod(s.c_str(), nullptr) * 1000.0);
    const long long value = std::wcstoll(s.c_str(), nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

bool WavelengthSetting::validIndex(std::uint32_t index, const char* condition) const {
    if (index < m_values.size()) return true;
    // A screen or the module pointed past the list: refused, and the Brain thread goes on.
    REPORT_MESSAGE(condition);
    return false;
}

// m_values must be filled before this call, since the number is checked against its size. With two
// entries, 2 gives index 1, while 0 and 3 are refused and leave m_currentIndex unchanged.
bool WavelengthSetting::takeCurrent(std::int32_t numbered) {
    // "0" or a number past the list names no entry.
    if (numbered < 1 || static_cast<std::uint32_t>(numbered - 1) >= m_values.size()) {
        REPORT_MESSAGE("m_currentIndex < m_values.size()");
        return false;
    }
    m_currentIndex = static_cast<std::uint32_t>(numbered - 1);
    return true;
}

// ---- Continuous ---------------------------------------------------------------

ContinuousWavelengthSetting::ContinuousWavelengthSetting(AmManager& manager, std::string_view rest)
    : m_manager(&manager) {
    // "*CONTINUOUS 200 1100 2 532 1064 NONE" gives the range 200 to 1100, three entries and
    // current index 1. The order matters: the bounds must be known before the entries are checked,
    // and the entries before the current number is taken.
    boost::match_results<std::string_view::const_iterator> m;
    if (!boost::regex_search(rest.begin(), rest.end(), m, g_continuousHead)) return;  // no entries
    m_minWavelength = protocol::toInt(group(m, 1));
    m_maxWavelength = protocol::toInt(group(m, 2));
    m_values = entries(rest.substr(static_cast<std::size_t>(m[0].second - rest.begin())));
    // An entry outside the range (in nanometres, whatever its unit) cannot be
    // measured: it stands as the range's lower end.
    for (auto& entry : m_values) {
        // An erased entry reads as 0 and must not be replaced by the lower end, or the free place
        // would look occupied.
        if (entry == L"NONE") continue;
        if (!inBounds(parseValue(entry))) entry = std::to_wstring(m_minWavelength);
    }
    m_valid = takeCurrent(protocol::toInt(group(m, 3)));
}

void ContinuousWavelengthSetting::select(std::uint32_t index) {
    if (!validIndex(index, "index < m_values.size()")) return;
    m_manager->sendDirect<ToAmModule::WiCommand>(numbered(index));
}

std::int32_t WavelengthSetting::Range::valueAt(std::uint32_t index) const {
    // A refused index gives 0, the same as an erased entry, so the caller cannot tell the two
    // apart.
    if (!m_owner->validIndex(index, "index < m_owner->m_values.size()")) return 0;
    return parseValue(m_owner->m_values[index]);
}

void WavelengthSetting::Range::setValue(std::uint32_t index, std::int32_t value) {
    ContinuousWavelengthSetting& owner = *m_owner;
    if (!owner.validIndex(index, "index < m_owner->m_values.size()")) return;
    // 0 passes the range check because it is the request to erase the entry.
    if (!owner.inBounds(value) && value != 0) {
        REPORT_MESSAGE("(value >= m_owner->m_minWavelength && value <= m_owner->m_maxWavelength) || value == 0");
        return;
    }
    AmManager& manager = *owner.m_manager;
    const std::uint32_t current = owner.m_currentIndex;
    if (value == 0) {
        if (index == current) {
            // The module must move to another measurable entry before it can
            // erase the one in use; without one, nothing is erased.
            std::uint32_t found = 0;
            const std::uint32_t count = static_cast<std::uint32_t>(owner.m_values.size());
            while (found < count && (found == index || !owner.inBounds(parseValue(owner.m_values[found])))) ++found;
            if (found == count) {
                platform::debugPrint(L"wavelength: no other entry to move to; entry %u kept\r\n", index + 1);
                return;
            }
            // The move has to be sent before the erase. With 532, NONE, 1064 in a range of 200 to
            // 1100 and the first entry in use, erasing index 0 skips NONE, sends WiCommand with 3
            // and then WeCommand with 1.
            manager.sendDirect<ToAmModule::WiCommand>(numbered(found));
        }
        manager.sendDirect<ToAmModule::WeCommand>(numbered(index));
        return;
    }
    // The entry in use is changed by its value alone, with no number; the other entries need
    // theirs.
    if (index == current) {
        manager.sendDirect<ToAmModule::WlCommand>(value);
        return;
    }
    // An occupied entry is erased before it is defined anew. Putting 980 at index 1 sends
    // WeCommand 2 and then WdCommand 2, 980; if that entry is NONE, only the second goes out.
    if (parseValue(owner.m_values[index]) != 0) manager.sendDirect<ToAmModule::WeCommand>(numbered(index));
    manager.sendDirect<ToAmModule::WdCommand>(numbered(index), value);
}

// ---- Discrete and none ----------------------------------------------------------

DiscreteWavelengthSetting::DiscreteWavelengthSetting(AmManager& manager, std::string_view rest)
    : m_manager(&manager) {
    // "*DISCRETE 2 532 1064" gives two entries and current index 1.
    boost::match_results<std::string_view::const_iterator> m;
    if (!boost::regex_search(rest.begin(), rest.end(), m, g_discreteHead)) return;  // no entries
    m_values = entries(rest.substr(static_cast<std::size_t>(m[0].second - rest.begin())));
    // A head without entries gets one blank choice, so that current number 1 is still accepted and
    // the list is not empty.
    if (m_values.empty()) m_values.push_back(L"    ");
    m_valid = takeCurrent(protocol::toInt(group(m, 1)));
}

void DiscreteWavelengthSetting::select(std::uint32_t index) {
    if (!validIndex(index, "index < m_values.size()")) return;
    m_manager->sendDirect<ToAmModule::WiCommand>(numbered(index));
}

// One fixed entry at index 0 keeps the list non-empty, so readers of the current choice need no
// special case.
NoWavelengthSetting::NoWavelengthSetting() { assign({StringManager::getString(Strings::NA)}, 0); }

void NoWavelengthSetting::select(std::uint32_t index) {
    // Nothing to select at the module; only the one entry is a valid choice.
    validIndex(index, "index < m_values.size()");
}

// ---- The manager's side ---------------------------------------------------------

void AmManager::loadWavelength(const FromAmModule::AwResponse& answer) {
    // An unusable answer leaves both the loading object and its pointer null, which
    // commitWavelength takes as nothing to commit.
    m_loadingWavelength = WavelengthSetting::create(*this, answer.text);
    m_loading.wavelength = m_loadingWavelength.get();
    if (m_loadingWavelength) printLoaded(L"wavelength", *m_loadingWavelength);
}

// The screens hold the current object until the next commit brings its successor.
void AmManager::commitWavelength() {
    // Without a newly loaded setting the current one stays in place. Otherwise ownership moves
    // first, and m_current then gets the new object's address.
    if (!m_loading.wavelength) return;
    m_currentWavelength = std::move(m_loadingWavelength);
    m_current.wavelength = m_currentWavelength.get();
}

void AmManager::handle(const FromAmModule::AwResponse& answer) { loadWavelength(answer); }

void AmManager::handle(const FromAmModule::WiResponse& answer) {
    // 0 means the module took the index, and only a trace is written. The other outcomes each show
    // a message, and 1 names the permitted range when the current setting has one.
    switch (answer.outcome) {
    case 0:
        platform::debugPrint(L"wavelength index changed \r\n");
        return;
    case 1:
        if (const WavelengthSetting* setting = m_current.wavelength) {
            if (const WavelengthSetting::Range* range = setting->continuousRange()) {
                std::wstring text;
                // The pattern comes from the string table. If its placeholders do not fit the two
                // bounds, boost throws, and the plain refusal is shown instead.
                try {
                    text = (boost::wformat(StringManager::getString(Strings::SpectralRangeIsTo)) %
                            range->minWavelength() % range->maxWavelength())
                               .str();
                } catch (const boost::io::format_error&) {
                    text = StringManager::getString(Strings::InvalidWavelength);
                }
                m_events.showMessage(text);
                return;
            }
        }
        // Without a range there are no bounds to tell: the refusal alone.
        m_events.showMessage(StringManager::getString(Strings::InvalidWavelength));
        return;
    default: m_events.showMessage(StringManager::getString(Strings::InvalidWavelength)); return;
    }
}
