// The sensor settings of AmManager: the setting objects, loading them from
// the module's answers, and the values derived from them.

#include <algorithm>

#include "core/CalculationFunction.h"
#include "core/Failure.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "sensor/AmManager.h"

namespace {

// The module's list, copied into a setting: parsers refuse indexes outside it.
std::uint32_t indexOf(const DeviceCommand::ChoiceList& answer) {
    // A negative index from the module counts as the first choice. Cast straight to unsigned, -1
    // would become 4294967295. The upper end is not checked here, so readers of the index still
    // compare it with the list size.
    return answer.index > 0 ? static_cast<std::uint32_t>(answer.index) : 0u;
}

}  // namespace

// ---- The setting objects ------------------------------------------------------

std::uint32_t MeasuringModeSetting::currentMode() const {
    // No mode list has been loaded, or the module listed none. Index 0 would then point at
    // nothing, so the empty case is answered before the index is looked at, and without a debug
    // line.
    if (m_modes.empty()) return MeasuringModeValues::None;
    if (m_currentIndex >= m_modes.size()) {
        platform::debugPrint(L"measuring mode index %u outside %u modes\r\n", m_currentIndex,
                             static_cast<std::uint32_t>(m_modes.size()));
        return MeasuringModeValues::None;
    }
    return m_modes[m_currentIndex];
}

// Takes a position in the mode list and sends the mode's code found there, not the position. With
// the modes {2, 5, 7}, index 1 sends 5. m_currentIndex stays as it is: it changes in load(), when
// the module's answer arrives.
void AmManager::ModeSetting::select(std::uint32_t index) {
    if (index >= m_modes.size()) {
        // A screen's index past the list: nothing to send, and the Brain thread goes on.
        REPORT_MESSAGE("index < m_modes.size()");
        return;
    }
    m_manager->send<ToAmModule::MmCommand>(static_cast<std::int32_t>(m_modes[index]));
}

// Takes the mode's code where select() takes its position. A code missing from the loaded list is
// dropped without a message, so the module is asked only for modes it has listed.
void AmManager::ModeSetting::selectMode(std::uint32_t mode) {
    if (std::find(m_modes.begin(), m_modes.end(), mode) == m_modes.end()) return;
    m_manager->send<ToAmModule::MmCommand>(static_cast<std::int32_t>(mode));
}

// Replaces the list and finds the position of the current mode in it. The search runs over the
// answer's signed list, and the result also fits m_modes because both hold the same modes in the
// same order. Modes {2, 5, 7} with current 5 give index 1.
void AmManager::ModeSetting::load(const DeviceCommand::MmResult& answer) {
    m_modes.clear();
    for (std::int32_t m : answer.modes) m_modes.push_back(static_cast<std::uint32_t>(m));
    const auto found = std::find(answer.modes.begin(), answer.modes.end(), answer.current);
    if (found == answer.modes.end()) {
        // A module whose current mode is not among its own: the first listed one stands.
        platform::debugPrint(L"measuring mode %d is not in the head's list\r\n", answer.current);
        // Without this the index of an earlier load would remain and could point past the new
        // list. If the answer lists no modes at all, the code also ends here, and currentMode()
        // then reports None.
        m_currentIndex = 0;
        return;
    }
    m_currentIndex = static_cast<std::uint32_t>(found - answer.modes.begin());
}

// Turns a list position into the module's own range number, which counts up from m_rangeOffset.
// With an offset of -1, index 0 sends -1 (automatic ranging, see isAutoRange) and index 3 sends 2.
// The sum is made in 64 bits and capped, so a huge index cannot wrap round to a negative number,
// which would mean a special range. The index is not compared with the list.
void AmManager::RangeSet::select(std::uint32_t index) {
    const std::int64_t number = static_cast<std::int64_t>(m_rangeOffset) + index;
    m_manager->send<ToAmModule::WnCommand>(
        static_cast<std::int32_t>(std::min<std::int64_t>(number, std::numeric_limits<std::int32_t>::max())));
}

// The offset must be replaced together with the list and index: isAutoRange(), isDbmRange() and
// select() add it to an index, and a mix of old and new values would name another range.
void AmManager::RangeSet::load(const DeviceCommand::ArResult& answer) {
    assign(answer.choices, indexOf(answer));
    m_rangeOffset = answer.firstNumber;
}

// Keeps the periods beside the choice texts. One index serves both lists, so entry n of periodsMs
// has to belong to choice n.
void AmManager::AverageSet::load(const DeviceCommand::AqResult& answer) {
    assign(answer.choices, indexOf(answer));
    m_periodsMs = answer.periodsMs;
}

// The index was taken over for the choices, so it is checked again here against the periods. If
// that list is shorter, or nothing is loaded, the result is 0.
std::int32_t AmManager::AverageSet::currentPeriod() const {
    return m_currentIndex < m_periodsMs.size() ? m_periodsMs[m_currentIndex] : 0;
}

// The command carries the value itself, not the position: index 2 sends 5. An index past the four
// entries sends 1, the lowest.
void AmManager::AnalogOutputSet::select(std::uint32_t index) {
    static constexpr std::int32_t volts[] = {1, 2, 5, 10};
    m_manager->send<ToAmModule::DsCommand>(index < std::size(volts) ? volts[index] : 1);
}

// Index 0 stands for the module's minimum, and the later entries are whole percents starting at
// m_firstPercent. Raw values count in steps of 0.0001, so one percent is 100. With a first
// percentage of 3, index 1 gives (3 + 1) * 100 - 100 = 300, a threshold of 0.03, and index 2 gives
// 400, or 0.04.
void AmManager::PyroThresh::select(std::uint32_t index) {
    std::int64_t raw = m_minimumRaw;
    if (index != 0) raw = (static_cast<std::int64_t>(m_firstPercent) + index) * 100 - 100;
    // The calculation runs in 64 bits, where even the largest index times 100 fits. The clamp has
    // to come before the cast to 32 bits, and before the threshold is derived, so that the stored
    // value matches the one sent.
    raw = std::clamp<std::int64_t>(raw, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
    m_currentThreshold = static_cast<double>(raw) * 0.0001;
    m_manager->send<ToAmModule::UtCommand>(static_cast<std::int32_t>(raw));
}

// Besides the list, select() needs two values from this answer: the lower bound, sent for index 0,
// and the first percentage, from which the other entries are counted. The threshold is taken from
// the answer and replaces whatever was there before.
void AmManager::PyroThresh::load(const DeviceCommand::UtResult& answer) {
    assign(answer.choices, indexOf(answer));
    m_minimumRaw = answer.lowerBound;
    m_currentThreshold = answer.value;
    m_firstPercent = answer.firstPercentage;
}

// ---- Loading ------------------------------------------------------------------

void AmManager::printLoaded(const wchar_t* what, const Setting& setting) const {
    // An empty list prints nothing. An index outside a filled list prints the index with an empty
    // text, so a wrong answer still shows in the debug output.
    const auto& choices = setting.choices();
    if (choices.empty()) return;
    const std::uint32_t index = setting.currentIndex();
    platform::debugPrint(std::wstring(what) + L": %d %s\r\n", index,
                         index < choices.size() ? choices[index] : std::wstring());
}

// Common path for settings that need no more than texts and an index. The instance is filled
// before the slot points at it; a slot left null means that the head lacks the setting, which is
// how currentRangeSetting() and currentAverage() read theirs. A null what suppresses the debug
// line.
template <typename Set>
void AmManager::loadChoices(Set& instance, Setting*& slot, const DeviceCommand::ChoiceList& answer,
                            const wchar_t* what) {
    instance.load(answer.choices, indexOf(answer));
    slot = &instance;
    if (what) printLoaded(what, instance);
}

// This answer has to be handled before those of Et and Aq: both test m_currentMeasuringMode to
// decide whether their setting applies, and would otherwise judge by the previous mode.
void AmManager::handle(const FromAmModule::MmResponse& answer) {
    m_currentMeasuringMode = answer.current;
    m_supportedMeasuringModes = answer.modes;
    m_loadingSettings.mode.load(answer);
    m_loading.measuringMode = &m_loadingSettings.mode;
    platform::debugPrint(L"measuring: %d \r\n", answer.current);
}

// Of the setting handlers here, this is the one that calls commit(), so answers meant for the same
// load must be handled before it. One that comes later stays in m_loadingSettings until another
// commit(). The calibration factors are rebuilt and the range is printed after the commit, because
// the print reads m_currentSettings.
void AmManager::handle(const FromAmModule::ArResponse& answer) {
    m_loadingSettings.range.load(answer);
    m_loading.range = &m_loadingSettings.range;
    commit();
    rebuildCalibrationFactors();
    printLoaded(L"range", m_currentSettings.range);
}

// A threshold is loaded in the energy and pulsed power modes alone. In other modes the answer is
// dropped and m_loading.threshold is left untouched. From the answer only the index is used.
void AmManager::handle(const FromAmModule::EtResponse& answer) {
    if (m_currentMeasuringMode != MeasuringModeValues::Energy &&
        m_currentMeasuringMode != MeasuringModeValues::PulsedPower)
        return;
    // The module's own texts give way to the three levels in the user's language.
    std::vector<std::wstring> levels = {StringManager::getString(Strings::LOW), StringManager::getString(Strings::MED),
                                        StringManager::getString(Strings::HIGH)};
    std::uint32_t index = indexOf(answer);
    // The index refers to the module's list, which may be longer than the three levels put in its
    // place. An index of 3 or more therefore falls back to 0, the low level.
    if (index >= levels.size()) {
        platform::debugPrint(L"threshold index %u outside the three levels\r\n", index);
        index = 0;
    }
    m_loadingSettings.threshold.load(std::move(levels), index);
    m_loading.threshold = &m_loadingSettings.threshold;
    printLoaded(L"threshold", m_loadingSettings.threshold);
}

void AmManager::handle(const FromAmModule::FqResponse& answer) {
    loadChoices(m_loadingSettings.filter, m_loading.filter, answer, L"filter");
}

// An empty list leaves the slot as it was, so no empty setting is published. The filter and
// diffuser handlers have no such test and set their slot even for an empty list.
void AmManager::handle(const FromAmModule::PlResponse& answer) {
    if (answer.choices.empty()) return;
    loadChoices(m_loadingSettings.pulseLength, m_loading.pulseLength, answer, L"pulselength");
}

void AmManager::handle(const FromAmModule::DqResponse& answer) {
    loadChoices(m_loadingSettings.diffuser, m_loading.diffuser, answer, L"diffuser");
}

// Does not go through loadChoices(), because PyroThresh::load() needs the whole answer: the bound,
// the value and the first percentage as well as the list.
void AmManager::handle(const FromAmModule::UtResponse& answer) {
    if (answer.choices.empty()) return;
    m_loadingSettings.pyroThreshold.load(answer);
    m_loading.pyroThreshold = &m_loadingSettings.pyroThreshold;
    printLoaded(L"Pyro Threshold", m_loadingSettings.pyroThreshold);
}

void AmManager::handle(const FromAmModule::MaResponse& answer) {
    loadChoices(m_loadingSettings.lineFrequency, m_loading.lineFrequency, answer, L"line freq");
}

// Where averaging does not apply, the slot is left alone, and currentAverage() reports 0 if the
// setting in use has none. The whole answer is passed on because AverageSet also keeps the
// periods.
void AmManager::handle(const FromAmModule::AqResponse& answer) {
    // Averaging applies by mode and by the head's own type code (that of
    // "HI", before "HT" refines it).
    if (!CalculationFunction::averageStatus(m_currentMeasuringMode, static_cast<int>(m_headInformation.typeCode)))
        return;
    m_loadingSettings.average.load(answer);
    m_loading.average = &m_loadingSettings.average;
    printLoaded(L"average", m_loadingSettings.average);
}

void AmManager::handle(const FromAmModule::DsResponse& answer) {
    loadChoices(m_loadingSettings.analogOutput, m_loading.analogOutput, answer, nullptr);
}

// ---- Derived values -----------------------------------------------------------

const AmManager::RangeSet* AmManager::currentRangeSetting(const wchar_t* asker) const {
    // The pointer in m_current only tells whether the setting exists; the result is the typed
    // object in m_currentSettings. Callers must expect null. The asker's name goes into the debug
    // line.
    if (m_current.range) return &m_currentSettings.range;
    platform::debugPrint(L"%s: the head has no range setting\r\n", std::wstring(asker));
    return nullptr;
}

// Index plus offset is the module's range number, and -1 is automatic ranging. With an offset of
// -2, index 1 gives -1 and so is automatic, while index 0 gives -2, the dBm range.
bool AmManager::isAutoRange() const {
    const RangeSet* range = currentRangeSetting(L"isAutoRange");
    return range && static_cast<std::int64_t>(range->currentIndex()) + range->rangeOffset() == -1;
}

bool AmManager::isDbmRange() const {
    const RangeSet* range = currentRangeSetting(L"isDbmRange");
    return range && static_cast<std::int64_t>(range->currentIndex()) + range->rangeOffset() == -2;
}

// Looks at the list, not at the selection: numbers count up from the offset, so a negative first
// number means that special ranges stand before range 0. isAutoRange() tells whether automatic
// ranging is selected.
bool AmManager::hasAutoRange() const {
    const RangeSet* range = currentRangeSetting(L"hasAutoRange");
    return range && range->rangeOffset() < 0;
}

std::int32_t AmManager::currentAverage() const {
    return m_current.average ? m_currentSettings.average.currentPeriod() : 0;
}

namespace {
NumberFormat::ValueWithUnit choiceValue(const std::vector<std::wstring>& choices, std::int64_t index,
                                        const wchar_t* asker) {
    // The index stays signed and 64 bits wide up to this test, so a negative result of the
    // callers' subtraction is caught here instead of wrapping into a large position.
    if (index < 0 || index >= static_cast<std::int64_t>(choices.size())) {
        platform::debugPrint(L"%s: no range at index %d\r\n", std::wstring(asker), static_cast<std::int32_t>(index));
        return {};
    }
    return NumberFormat::parseValueWithUnit(choices[static_cast<std::size_t>(index)]);
}
}  // namespace

NumberFormat::ValueWithUnit AmManager::rangeText() const {
    const RangeSet* range = currentRangeSetting(L"rangeText");
    if (!range || range->choices().empty()) return {};
    // Minus the offset is the position of range number 0, the first one after the special entries.
    // With an offset of -2 that is choice 2, and with 0 it is choice 0. A positive offset gives a
    // negative index and so an empty result.
    return choiceValue(range->choices(), -static_cast<std::int64_t>(range->rangeOffset()), L"rangeText");
}

// Gives the last choice in the list, whatever range is selected or in use.
NumberFormat::ValueWithUnit AmManager::rangeTextAt() const {
    const RangeSet* range = currentRangeSetting(L"rangeTextAt");
    if (!range || range->choices().empty()) return {};
    return NumberFormat::parseValueWithUnit(range->choices().back());
}

// Gives the value of the range in use, which under automatic ranging differs from the selected
// entry. m_currentRange is a range number, so the offset is subtracted to get the position: range
// 2 with an offset of -1 is choice 3. A negative number has no value of its own and gives an empty
// result.
NumberFormat::ValueWithUnit AmManager::rangeValueText() const {
    const RangeSet* range = currentRangeSetting(L"rangeValueText");
    if (!range || m_currentRange < 0 || range->choices().empty()) return {};
    NumberFormat::ValueWithUnit v = choiceValue(
        range->choices(), static_cast<std::int64_t>(m_currentRange) - range->rangeOffset(), L"rangeValueText");
    // In pulsed power mode the range's value is divided by the pulse length to give watts. The
    // factor 0.001 turns milliseconds into seconds: a value of 10 with a pulse length of 500
    // becomes 10 / 0.5 = 20 W. A pulse length of 0 would divide by zero, so the listed value and
    // unit are then kept.
    if (measuringMode() == MeasuringModeValues::PulsedPower && m_pulseLength != 0) {
        v.value /= m_pulseLength * 0.001;
        v.unit = L"W";
    }
    return v;
}
