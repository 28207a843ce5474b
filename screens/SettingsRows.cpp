/*
 * Fills the settings rows of the screens with texts, menus and commands, and carries out what the
 * user picks or types. The methods that add rows append to a parameter list that the caller sends,
 * and register their callbacks with the owner on the way. A choice made here is stored, applied to
 * the device where needed, and answered through send() with the rows that changed. Typed values
 * live in m_edits, whose fields are bound to parameters; a separate command later takes the fields
 * together. The methods that add values serve both the first build and later refreshes, which is
 * how edited fields return to the values in force.
 */
#include "screens/SettingsRows.h"

#include <boost/format.hpp>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/CTimeStamp.h"
#include "core/ConfigurationManager.h"
#include "core/HeadType.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "core/TimeUtil.h"
#include "platform/Board.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"
#include "sensor/MeasuringModeValues.h"
#include "sensor/WavelengthSetting.h"

namespace {

namespace S = Ui::Params::SensorRows;
namespace I = Ui::Params::InstrumentRows;
namespace D = Ui::Params::DisplaySettings;

using Params = std::vector<Ui::ScreenParamValue>;

// The position in this table is also the menu index that addBaudRateRows() sends and the argument
// of selectBaudRate(), so reordering it reorders the menu.
constexpr std::array<std::uint32_t, 4> baudRates{115200, 57600, 38400, 19200};

// A menu entry of a fixed list: the text shown and the number that goes with it in the
// configuration.
struct Choice {
    std::uint16_t stringId;
    std::uint32_t flag;
};
// The configuration holds whether the settings are hidden, the reverse of what the row asks, so
// Yes goes with 0 and No with 1.
constexpr std::array<Choice, 2> showSettingChoices{{{Strings::Yes, 0}, {Strings::No, 1}}};
constexpr std::array<Choice, 2> readingLevelChoices{{{Strings::Standard, 0}, {Strings::Changing, 1}}};
// The three levels that the Power key steps through.
constexpr std::array<Choice, 3> backlightChoices{{{Strings::LOW, 60}, {Strings::MED, 120}, {Strings::HIGH, 240}}};

// Help on the measuring modes, by head type (0: none).
std::uint16_t measuringHelp(std::uint32_t head) {
    switch (head) {
    case core::headThermopile: return Strings::MeasuringModesPowerEnergyPulsed;
    case core::headThermopileBeamTrack: return Strings::SetsMeasurementModeToPower;
    case core::headThermopileBc: return Strings::SetMeasurementModeToHold;
    case core::headPhotodiode: return Strings::MeasuringModesPowerExposureLowFrqPwr;
    case core::headPhotodiodeRm: return Strings::SetMeasurementModeToIrradiance;
    case core::headPhotodiodeLux: return Strings::SetMeasurementModeToDisplay;
    case core::headPhotodiodeLumen: return Strings::ThisSensorMeasuresLumensOnly;
    case core::headPyroelectric:
    case core::headPdEnergy:
    case core::headPyroelectricCp: return Strings::MeasuringModesPowerEnergyPulsed2;
    default: return 0;
    }
}

// The edited fields are whole numbers; a value no editor can give reads as -1.
int whole(double value) { return core::saturatingCast<int>(value, -1); }

// An index sent to a menu lies inside its list.
double menuIndex(std::int64_t index, std::size_t count) {
    // An empty list and a negative index both give 0, and an index past the end gives the last
    // entry: with 4 entries, -1 becomes 0 and 7 becomes 3. The count must therefore be the size of
    // the list that is really sent.
    if (count == 0 || index < 0) return 0;
    return static_cast<double>(std::min<std::int64_t>(index, static_cast<std::int64_t>(count) - 1));
}

// A flag that is not in the table counts as the first entry, so callers may use the result as an
// index without a check as long as the table is not empty.
template <typename Table>
std::size_t indexOfFlag(const Table& table, std::uint32_t flag) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].flag == flag) return i;
    return 0;
}

std::wstring percent(double level) { return (boost::wformat(L"%d%%") % whole(level)).str(); }

// A value split at a decimal factor: 2.96 at 10 gives 3 and 0. A value that
// is not finite (no period known yet) splits as 0.
std::pair<double, double> split(double value, int factor) {
    // Rounding happens before the split so that a carry reaches the whole part. 49.9996 at 1000
    // becomes floor(50000.1) = 50000 and gives 50 and 0; splitting first would leave 49 and a
    // fraction of 1000.
    const std::int64_t n = std::isfinite(value) ? core::saturatingCast<std::int64_t>(std::floor(value * factor + 0.5)) : 0;
    return {static_cast<double>(n / factor), static_cast<double>(n % factor)};
}

}  // namespace

SettingsRows::SettingsRows(UiManager::State& owner) : m_minuteTimer(owner.out()), m_owner(owner) {}

std::uint32_t SettingsRows::command(std::function<void()> callback) { return m_owner.addCommand(std::move(callback)); }

void SettingsRows::send(Params params) {
    m_owner.updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// A code without a name is shown as its number, so that the row and the menu entry are not blank.
std::wstring SettingsRows::measuringModeName(std::uint32_t code) {
    const std::wstring name = MeasuringModeValues::nameOf(code);
    return name.empty() ? std::to_wstring(code) : name;
}

// Appends text, menu index and commands for one setting of the sensor module; a null setting adds
// nothing, and callers send a separate flag where a view must know that. Entries before first are
// left out of the menu, but the commands keep the setting's own numbering. With first = 2 and
// current = 3 the text is choices[3] and the menu index is 1, while the command of that entry
// still calls select(3). The commands hold the setting's pointer, so it has to outlive them.
void SettingsRows::addSettingRows(Params& params, Setting* setting, const Ui::ScreenParam<Ui::UiString>& valueName,
                                  const Ui::ScreenParam<std::vector<Ui::Command>>& commandsName,
                                  const Ui::ScreenParam<double>& indexName, std::uint32_t first) {
    if (!setting) return;
    const std::uint32_t current = setting->currentIndex();
    const std::vector<std::wstring>& choices = setting->choices();
    // An automatic entry left out of the list, or an index the module got wrong, shows no text.
    const bool shown = current >= first && current < choices.size();
    params.push_back(valueName.value(shown ? choices[current] : std::wstring()));
    std::vector<Ui::Command> commands;
    for (std::uint32_t i = first; i < choices.size(); ++i)
        commands.emplace_back(choices[i], command([setting, i] { setting->select(i); }));
    // The size is read before the next statement moves the list away. A current entry that lies
    // before first gives a negative difference, which menuIndex() turns into 0.
    params.push_back(indexName.value(menuIndex(static_cast<std::int64_t>(current) - first, commands.size())));
    params.push_back(commandsName.value(std::move(commands)));
}

// Keeps the callback for selectLanguage() and adds one entry for each code from 0 to 3, so the
// code is also the menu index. A stored code outside these adds the commands but neither value nor
// index.
void SettingsRows::addLanguageRows(Params& params, std::function<void()> onLanguageChanged) {
    m_languageChanged = std::move(onLanguageChanged);
    std::vector<Ui::Command> commands;
    const std::uint32_t current = ConfigurationManager::language();
    for (std::uint32_t code = 0; code < 4; ++code) {
        commands.emplace_back(StringManager::languageName(code), command([this, code] { selectLanguage(code); }));
        if (code == current) {
            params.push_back(I::LanguageValue.value(commands.back().caption));
            params.push_back(I::LanguageIndex.value(static_cast<double>(code)));
        }
    }
    params.push_back(I::LanguageCommands.value(std::move(commands)));
}

// The configuration is written first, because StringManager::selectLanguage() is given no code of
// its own. No rows are sent from here: texts already on the screen are in the old language, and
// bringing them up to date is left to the callback.
void SettingsRows::selectLanguage(std::uint32_t code) {
    ConfigurationManager::setLanguage(code);
    StringManager::selectLanguage();
    // A copy: the callback may build the rows again and replace itself.
    const std::function<void()> changed = m_languageChanged;
    if (changed) changed();
}

void SettingsRows::addBaudRateRows(Params& params) {
    std::vector<Ui::Command> commands;
    const std::uint32_t current = ConfigurationManager::baudRate();
    for (std::size_t i = 0; i < baudRates.size(); ++i) {
        commands.emplace_back((boost::wformat(L"%d") % baudRates[i]).str(), command([this, i] { selectBaudRate(i); }));
        // A stored rate that is not in the table matches no entry, and then neither value nor
        // index is sent.
        if (baudRates[i] == current) {
            params.push_back(I::RS232Value.value(commands.back().caption));
            params.push_back(I::RS232Index.value(static_cast<double>(i)));
        }
    }
    params.push_back(I::RS232Commands.value(std::move(commands)));
}

// Stores the rate, hands it to the port and then updates the row. An index outside the table is
// dropped before anything changes.
void SettingsRows::selectBaudRate(std::size_t index) {
    if (index >= baudRates.size()) return;
    const std::uint32_t rate = baudRates[index];
    ConfigurationManager::setBaudRate(rate);
    m_owner.out().setRs232BaudRate(rate);
    send({I::RS232Value.value((boost::wformat(L"%d") % rate).str()), I::RS232Index.value(static_cast<double>(index))});
}

void SettingsRows::addShowSettingRows(Params& params) {
    std::vector<Ui::Command> commands;
    for (std::size_t i = 0; i < showSettingChoices.size(); ++i)
        commands.emplace_back(StringManager::getString(showSettingChoices[i].stringId),
                              command([this, i] { selectShowSetting(i); }));
    const std::size_t current =
        indexOfFlag(showSettingChoices, static_cast<std::uint32_t>(ConfigurationManager::settingsHidden()));
    params.push_back(D::ShowSettingValue.value(commands[current].caption));
    params.push_back(D::ShowSettingIndex.value(static_cast<double>(current)));
    params.push_back(D::ShowSettingCommands.value(std::move(commands)));
}

void SettingsRows::selectShowSetting(std::size_t index) {
    if (index >= showSettingChoices.size()) return;
    ConfigurationManager::setSettingsHidden(showSettingChoices[index].flag);
    send({D::ShowSettingValue.value(StringManager::getString(showSettingChoices[index].stringId)),
          D::ShowSettingIndex.value(static_cast<double>(index))});
}

// Sends the switch for the level display together with the editors of the three levels. The levels
// are copied from the configuration into m_edits first, because the bound fields and the limits
// computed from them must start from the stored values.
void SettingsRows::addReadingLevelRows(Params& params) {
    const bool on = ConfigurationManager::showReadingLevel() != 0;
    params.push_back(D::ShowReadingLevel.value(on));
    std::vector<Ui::Command> commands;
    for (std::size_t i = 0; i < readingLevelChoices.size(); ++i)
        commands.emplace_back(StringManager::getString(readingLevelChoices[i].stringId),
                              command([this, i] { selectReadingLevelDisplay(i); }));
    const std::size_t current = indexOfFlag(readingLevelChoices, on ? 1u : 0u);
    params.push_back(D::ShowReadingLevelValue.value(commands[current].caption));
    params.push_back(D::ShowReadingLevelIndex.value(static_cast<double>(current)));
    params.push_back(D::ShowReadingLevelCommands.value(std::move(commands)));

    // Every build of the rows reloads the edited fields, so an edit that was not confirmed is
    // dropped.
    ConfigurationManager::ReadingLevels levels;
    ConfigurationManager::readingLevels(levels);
    m_edits.low = levels.low;
    m_edits.medium = levels.middle;
    m_edits.high = levels.high;
    params.push_back(m_owner.bind(D::LowReadingLevel, m_edits.low));
    params.push_back(m_owner.bind(D::MedReadingLevel, m_edits.medium));
    params.push_back(m_owner.bind(D::HighReadingLevel, m_edits.high));
    addReadingLevelValues(params);
    params.push_back(D::SetReadingLevels.value(Ui::Command(L"", command([this] { setReadingLevels(); }))));
}

// Each limit stays one percent away from the neighbouring level, which keeps the three strictly
// rising. With 20, 50 and 80 the low level may go up to 49, the medium one from 21 to 79, and the
// high one down to 51. The outer bounds 0 and 100 are not sent here; setReadingLevels() checks
// them.
void SettingsRows::addReadingLevelValues(Params& params) {
    params.push_back(D::LowLevelValue.value(percent(m_edits.low)));
    params.push_back(D::MedLevelValue.value(percent(m_edits.medium)));
    params.push_back(D::HighLevelValue.value(percent(m_edits.high)));
    params.push_back(D::LowReadingMaxLevel.value(m_edits.medium - 1));
    params.push_back(D::MedReadingMinLevel.value(m_edits.low + 1));
    params.push_back(D::MedReadingMaxLevel.value(m_edits.high - 1));
    params.push_back(D::HighReadingMinLevel.value(m_edits.medium + 1));
}

// The first parameter switches the level display itself, the other two keep the menu row in step
// with it.
void SettingsRows::selectReadingLevelDisplay(std::size_t index) {
    if (index >= readingLevelChoices.size()) return;
    const bool on = readingLevelChoices[index].flag != 0;
    ConfigurationManager::setShowReadingLevel(on ? 1 : 0);
    send({D::ShowReadingLevel.value(on),
          D::ShowReadingLevelValue.value(StringManager::getString(readingLevelChoices[index].stringId)),
          D::ShowReadingLevelIndex.value(static_cast<double>(index))});
}

// Takes the three levels as one set, since each is only meaningful in relation to the others. A
// field that whole() reads as -1 is refused by the same test, because low must be at least 0 and
// the others must lie above it. After storing, the texts and limits are sent again, as every new
// level moves the limits of its neighbours.
void SettingsRows::setReadingLevels() {
    const int low = whole(m_edits.low);
    const int medium = whole(m_edits.medium);
    const int high = whole(m_edits.high);
    // Strictly rising percentages only; the editors keep what the user typed.
    if (!(high > medium && medium > low && low >= 0 && high <= 100)) return;
    ConfigurationManager::setReadingLevels(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(medium),
                                           static_cast<std::uint32_t>(high));
    Params params;
    addReadingLevelValues(params);
    send(std::move(params));
}

void SettingsRows::addBacklightRows(Params& params) {
    std::vector<Ui::Command> commands;
    const std::uint32_t current = ConfigurationManager::backlightLevel();
    // The loop ends on the last entry whose predecessor lies below the stored level. A level of
    // 100 exceeds 0 and 60 but not 120, so MED is shown; 0 stays at LOW, and anything above 120
    // shows HIGH.
    std::size_t index = 0;
    for (std::size_t i = 0; i < backlightChoices.size(); ++i) {
        commands.emplace_back(StringManager::getString(backlightChoices[i].stringId),
                              command([this, i] { selectBacklight(i); }));
        // The stored level, or the next brighter one.
        if (current > (i == 0 ? 0 : backlightChoices[i - 1].flag)) index = i;
    }
    params.push_back(D::BacklightValue.value(commands[index].caption));
    params.push_back(D::BacklightIndex.value(static_cast<double>(index)));
    params.push_back(D::BacklightCommands.value(std::move(commands)));
}

// The level goes to the configuration and to the board in the same call, so the light changes at
// once and not at the next start.
void SettingsRows::selectBacklight(std::size_t index) {
    if (index >= backlightChoices.size()) return;
    const std::uint32_t level = backlightChoices[index].flag;
    ConfigurationManager::setBacklightLevel(level);
    platform::board().setBacklightLevel(level);
    send({D::BacklightValue.value(StringManager::getString(backlightChoices[index].stringId)),
          D::BacklightIndex.value(static_cast<double>(index))});
}

void SettingsRows::addDateTimeRows(Params& params) {
    params.push_back(I::SetDateTime.value(Ui::Command(L"", command([this] { setDateTime(); }))));
    addDateTimeValues(params);
}

// Runs for the first build, at each minute and after setDateTime(). It loads the edited fields
// from the clock every time, so the text and the editors show the same moment.
void SettingsRows::addDateTimeValues(Params& params) {
    const CTimeStamp now = CTimeStamp::now();
    params.push_back(I::DateTimeValue.value(TimeUtil::formatDateTime(now)));
    params.push_back(I::DateTimeFormat.value(StringManager::getString(
        StringManager::isRussian() ? Strings::DayMonthYearHourMinute : Strings::MonthDayYearHourMinute)));
    // Months count from 0 in these fields, as the range check in setDateTime() shows: 0 is January
    // and 11 is December.
    m_edits.month = now.date.month();
    m_edits.day = now.date.day();
    m_edits.year = now.date.year();
    m_edits.hour = now.time.hour();
    m_edits.minute = now.time.minute();
    params.push_back(m_owner.bind(I::CurrentMonth, m_edits.month));
    params.push_back(m_owner.bind(I::CurrentDay, m_edits.day));
    params.push_back(m_owner.bind(I::CurrentYear, m_edits.year));
    params.push_back(m_owner.bind(I::CurrentHour, m_edits.hour));
    params.push_back(m_owner.bind(I::CurrentMinute, m_edits.minute));
    // At the next full minute, not a minute from now.
    const auto delay = static_cast<std::uint32_t>((60 - std::clamp(now.time.second(), 0, 59)) * 1000);
    // At second 42 the delay is 18000 ms; the clamp keeps it between 1000 and 60000. The callback
    // comes back to this method, which starts the timer again from the clock's own seconds, so
    // delays do not add up from minute to minute.
    m_minuteTimer.start([this] { refreshDateTime(); }, delay, false);
}

void SettingsRows::refreshDateTime() {
    Params params;
    addDateTimeValues(params);
    send(std::move(params));
}

void SettingsRows::setDateTime() {
    // A field that does not convert becomes -1, which lies outside each of the ranges tested
    // below. The month is tested before daysInMonth() is called with it, so that function sees
    // months from 0 to 11 here. Day 31 with month 3 is refused, because April has 30 days.
    const int year = whole(m_edits.year);
    const int month = whole(m_edits.month);
    const int day = whole(m_edits.day);
    const int hour = whole(m_edits.hour);
    const int minute = whole(m_edits.minute);
    // Every field is checked here: a value out of range never reaches the clock.
    const bool valid = year >= 1 && year <= 9999 && month >= 0 && month <= 11 && day >= 1 &&
                       day <= TimeUtil::daysInMonth(year, static_cast<TimeUtil::Month>(month)) && hour >= 0 &&
                       hour <= 23 && minute >= 0 && minute <= 59;
    // The seconds start at 0. After a refused entry the clock is untouched, and the refresh below
    // replaces the typed fields with the running time.
    if (valid) TimeUtil::setSystemTime(CTimeStamp(year, month, day, hour, minute, 0));
    refreshDateTime();
}

void SettingsRows::addLineFrequencyRows(Params& params) {
    // The flag lets a view hide the row of a module without the setting.
    params.push_back(I::HasLineFrequency.value(m_owner.out().settings().lineFrequency != nullptr));
    addSettingRows(params, m_owner.out().settings().lineFrequency, I::LineFrequencyValue, I::LineFrequencyCommands,
                   I::LineFrequencyIndex, 0);
}

// Works like the line frequency: the flag is sent in either case, the rows only when the module
// has the setting.
void SettingsRows::addAnalogOutputRows(Params& params) {
    params.push_back(I::HasAnalogOutput.value(m_owner.out().settings().analogOutput != nullptr));
    addSettingRows(params, m_owner.out().settings().analogOutput, I::AnalogOutputValue, I::AnalogOutputCommands,
                   I::AnalogOutputIndex, 0);
}

// Adds the rows of the attached sensor from one copy of its settings block, in which a null
// pointer means that the sensor lacks the setting. Each setting has a flag that is sent in both
// cases, so a view can hide the row after a change of sensor instead of keeping the old one.
// skipAutomaticRanges shortens the range menu to its fixed entries.
void SettingsRows::addSensorRows(Params& params, bool skipAutomaticRanges) {
    const AmManager::SettingsBlock block = m_owner.out().settings();

    // Entry 0 of the average setting counts as off. Without the setting, addSettingRows() below
    // would send no text at all, so the word for it is sent here.
    if (block.average) {
        params.push_back(S::IsAverageOn.value(block.average->currentIndex() != 0));
    } else {
        params.push_back(S::AverageValue.value(std::wstring(L"NONE")));
        params.push_back(S::IsAverageOn.value(false));
    }

    struct Simple {
        Setting* setting;
        const Ui::ScreenParam<bool>& has;
        const Ui::ScreenParam<Ui::UiString>& value;
        const Ui::ScreenParam<std::vector<Ui::Command>>& commands;
        const Ui::ScreenParam<double>& index;
    };
    // Settings that need nothing beyond a flag, a text, a menu and an index share one loop.
    // Another one of this kind takes a line here and its five parameters.
    const Simple simple[] = {
        {block.pulseLength, S::HasPulseLength, S::PulseLengthValue, S::PulseLengthCommands, S::PulseLengthIndex},
        {block.diffuser, S::HasDiffuser, S::DiffuserValue, S::DiffuserCommands, S::DiffuserIndex},
        {block.filter, S::HasFilter, S::FilterValue, S::FilterCommands, S::FilterIndex},
        {block.threshold, S::HasThreshold, S::ThresholdValue, S::ThresholdCommands, S::ThresholdIndex},
        {block.pyroThreshold, S::HasPyroThreshold, S::PyroThresholdValue, S::PyroThresholdCommands,
         S::PyroThresholdIndex},
        {block.average, S::HasAverage, S::AverageValue, S::AverageCommands, S::AverageIndex},
    };
    for (const Simple& row : simple) {
        params.push_back(row.has.value(row.setting != nullptr));
        addSettingRows(params, row.setting, row.value, row.commands, row.index, 0);
    }

    // Stays None when no measuring mode exists, so that the two tests near the end send false for
    // the pulse length and the sync frequency.
    std::uint32_t mode = MeasuringModeValues::None;
    params.push_back(S::HasMeasureMode.value(block.measuringMode != nullptr));
    if (MeasuringModeSetting* setting = block.measuringMode) {
        mode = setting->currentMode();
        params.push_back(S::MeasureMode.value(measuringModeName(mode)));
        std::vector<Ui::Command> commands;
        const std::vector<std::uint32_t>& modes = setting->modes();
        // The setting lists its modes as codes, which are turned into names here, but select()
        // takes the position in that list and not the code.
        for (std::uint32_t i = 0; i < modes.size(); ++i)
            commands.emplace_back(measuringModeName(modes[i]), command([setting, i] { setting->select(i); }));
        params.push_back(S::MeasureModeIndex.value(menuIndex(setting->currentIndex(), commands.size())));
        params.push_back(S::HasMultipleMeasureModes.value(modes.size() > 1));
        params.push_back(S::MeasureModeCommands.value(std::move(commands)));
    } else {
        platform::debugPrint(L"Call to get sensor settings but no sensor is attached.\r\n");
    }

    params.push_back(S::HasRange.value(block.range != nullptr));
    if (block.range) {
        // A positive offset is the place of the first entry to keep when automatic ranges are
        // skipped; zero or a negative one skips nothing. With offset 1 and the automatic entry 0
        // in force, addSettingRows() sends an empty text and menu index 0.
        const std::int32_t offset = block.range->indexOffset();
        const std::uint32_t first = skipAutomaticRanges && offset > 0 ? static_cast<std::uint32_t>(offset) : 0;
        addSettingRows(params, block.range, S::RangeValue, S::RangeCommands, S::RangeIndex, first);
    }

    WavelengthSetting* laser = block.wavelength;
    // A laser setting without a continuous range can be chosen from but not edited. The null
    // pointer decides that here and in the checks further down.
    const WavelengthSetting::Range* range = laser ? laser->continuousRange() : nullptr;
    params.push_back(S::HasLaser.value(laser != nullptr));
    params.push_back(S::CanModifyWavelength.value(range != nullptr));
    if (laser) {
        const auto& choices = laser->choices();
        const std::uint32_t current = laser->currentIndex();
        params.push_back(S::LaserValue.value(current < choices.size() ? choices[current] : std::wstring()));
        std::vector<Ui::Command> commands;
        for (std::uint32_t i = 0; i < choices.size(); ++i)
            commands.emplace_back(
                choices[i], command([this, laser, i] {
                    laser->select(i);
                    // The module refuses an entry without a wavelength ("Invalid
                    // Wavelength"): the list's row goes back to the entry in force,
                    // which the row beside it names.
                    const WavelengthSetting::Range* entries = laser->continuousRange();
                    if (entries && entries->valueAt(i) == 0) {
                        m_edits.laserIndex = menuIndex(laser->currentIndex(), laser->choices().size());
                        send({m_owner.bind(S::LaserIndex, m_edits.laserIndex), S::LaserIndexIsSelectable.value(true)});
                    }
                }));
        params.push_back(S::LaserCommands.value(std::move(commands)));
        // The laser list's row is written back: the wavelength editor works on it.
        m_edits.laserIndex = menuIndex(current, choices.size());
        params.push_back(m_owner.bind(S::LaserIndex, m_edits.laserIndex));
        params.push_back(S::LaserIndexIsSelectable.value(true));
        // The owner finds the callback by the address of the edited field, so it must be the same
        // field that was bound above.
        m_owner.setOnChanged(&m_edits.laserIndex, [this] { laserIndexChanged(); });
        if (range) {
            boost::container::vector<double> wavelengths;
            // This list runs parallel to the laser choices, so the index of an entry finds its
            // wavelength. A value of 0 belongs to an entry without one.
            for (std::uint32_t i = 0; i < choices.size(); ++i) wavelengths.push_back(range->valueAt(i));
            params.push_back(S::Wavelengths.value(wavelengths));
            params.push_back(m_owner.bind(S::CurrentModifyWavelength, m_edits.modifyWavelength));
            params.push_back(S::MinWavelength.value(range->minWavelength()));
            params.push_back(S::MaxWavelength.value(range->maxWavelength()));
            params.push_back(
                S::WavelengthRangeMessage.value((boost::wformat(StringManager::getString(Strings::SpectralRangeIsTo)) %
                                                 range->minWavelength() % range->maxWavelength())
                                                    .str()));
            m_owner.setOnChanged(&m_edits.modifyWavelength, [this] { modifyWavelengthChanged(); });
            params.push_back(S::ModifyWavelength.value(Ui::Command(L"", command([this] { modifyWavelength(); }))));
        }
    }

    params.push_back(S::HasPfpPulseLength.value(mode == MeasuringModeValues::PulsedPower));
    if (mode == MeasuringModeValues::PulsedPower) {
        addPulseLengthValues(params);
        // Both parts of the number report to the same check, because only their sum can be
        // compared with the limits.
        m_owner.setOnChanged(&m_edits.pulseWhole, [this] { pulseLengthChanged(); });
        m_owner.setOnChanged(&m_edits.pulseTenths, [this] { pulseLengthChanged(); });
        params.push_back(S::PfpPulseLengthCommand.value(Ui::Command(L"", command([this] { setPulseLength(); }))));
        params.push_back(
            S::OnCancelEditPfpPulseLength.value(Ui::Command(L"", command([this] { cancelPulseLength(); }))));
    }
    params.push_back(S::HasPowerSyncFreq.value(mode == MeasuringModeValues::LowFrequencyPower));
    if (mode == MeasuringModeValues::LowFrequencyPower) {
        addSyncFrequencyValues(params);
        m_owner.setOnChanged(&m_edits.syncWhole, [this] { syncFrequencyChanged(); });
        m_owner.setOnChanged(&m_edits.syncThousandths, [this] { syncFrequencyChanged(); });
        params.push_back(S::PowerSyncFreqCommand.value(Ui::Command(L"", command([this] { setSyncFrequency(); }))));
        params.push_back(
            S::OnCancelEditpowerSyncFreq.value(Ui::Command(L"", command([this] { cancelSyncFrequency(); }))));
    }
}

// Without a continuous range every row can be selected, as there are no wavelengths to look up.
// Otherwise the row must lie in the list and have a wavelength other than 0.
bool SettingsRows::isLaserIndexSelectable() {
    const WavelengthSetting* laser = m_owner.out().settings().wavelength;
    if (!laser) return false;
    const WavelengthSetting::Range* range = laser->continuousRange();
    if (!range) return true;
    const int index = whole(m_edits.laserIndex);
    // The sign is tested before the cast: -1 as a size would be a huge number. The bounds come
    // first in the expression, so valueAt() is asked for existing entries only.
    return index >= 0 && static_cast<std::size_t>(index) < laser->choices().size() &&
           range->valueAt(static_cast<std::uint32_t>(index)) != 0;
}

// Needs a continuous range and a laser row that exists, since the new wavelength is meant for that
// row.
bool SettingsRows::isModifyWavelengthValid() {
    const WavelengthSetting* laser = m_owner.out().settings().wavelength;
    const WavelengthSetting::Range* range = laser ? laser->continuousRange() : nullptr;
    if (!range) return false;
    const int index = whole(m_edits.laserIndex);
    if (index < 0 || static_cast<std::size_t>(index) >= laser->choices().size()) return false;
    const double value = m_edits.modifyWavelength;
    // 0 is accepted although it lies outside the sensor's range; other checks here treat an entry
    // of 0 as one without a wavelength.
    return value == 0 || (value >= range->minWavelength() && value <= range->maxWavelength());
}

void SettingsRows::laserIndexChanged() { send({S::LaserIndexIsSelectable.value(isLaserIndexSelectable())}); }

void SettingsRows::modifyWavelengthChanged() { send({S::ModifyWavelengthIsValid.value(isModifyWavelengthValid())}); }

// The check does more than compare numbers: once it has passed, the wavelength setting and its
// range are known to exist and the index lies in the list, so the lines below use them without
// further tests.
void SettingsRows::modifyWavelength() {
    if (!isModifyWavelengthValid()) return;
    WavelengthSetting::Range* range = m_owner.out().settings().wavelength->continuousRange();
    range->setValue(static_cast<std::uint32_t>(whole(m_edits.laserIndex)), whole(m_edits.modifyWavelength));
}

// Loads both edited parts from the value in force. A length of 1.5 gives 1 and 5 in the fields and
// "1.5S" as the text.
void SettingsRows::addPulseLengthValues(Params& params) {
    const double v = m_owner.out().pfpPulseLength();
    std::tie(m_edits.pulseWhole, m_edits.pulseTenths) = split(v, 10);
    params.push_back(m_owner.bind(S::PfpPulseLengthCurrentNumberBeforeDot, m_edits.pulseWhole));
    params.push_back(m_owner.bind(S::PfpPulseLengthCurrentNumberAfterDot, m_edits.pulseTenths));
    params.push_back(S::PfpPulseLengthValue.value((boost::wformat(L"%.01fS") % v).str()));
}

// The parts are joined again and compared with 0.1 to 10.0. The small tolerance is needed because
// a product such as 3 * 0.1 is not exact in binary, and a value right at a limit could otherwise
// fall outside. 10 and 1 make 10.1, which is too long.
bool SettingsRows::isPulseLengthValid() const {
    const double v = m_edits.pulseWhole + m_edits.pulseTenths * 0.1;
    return v >= 0.1 - 1e-9 && v <= 10.0 + 1e-9;
}

void SettingsRows::pulseLengthChanged() { send({S::PfpPulseLengthIsValid.value(isPulseLengthValid())}); }

void SettingsRows::setPulseLength() {
    m_owner.out().setPfpPulseLength(m_edits.pulseWhole + m_edits.pulseTenths * 0.1);
    // Reads the length back after setting it, so the fields and the text show what is in force and
    // not what was typed.
    cancelPulseLength();
}

void SettingsRows::cancelPulseLength() {
    Params params;
    addPulseLengthValues(params);
    send(std::move(params));
}

// As for the pulse length, but with three decimals: 50.25 gives 50 and 250. The second field
// counts thousandths, so 5 in it means 0.005 and not 0.5.
void SettingsRows::addSyncFrequencyValues(Params& params) {
    const double v = m_owner.out().powerSyncFrequency();
    std::tie(m_edits.syncWhole, m_edits.syncThousandths) = split(v, 1000);
    params.push_back(m_owner.bind(S::PowerSyncFreqCurrentNumberBeforeDot, m_edits.syncWhole));
    params.push_back(m_owner.bind(S::PowerSyncFreqCurrentNumberAfterDot, m_edits.syncThousandths));
    params.push_back(S::PowerSyncFreqValue.value((boost::wformat(L"%.03fHz") % v).str()));
}

// Accepts 5 to 100 Hz with the same tolerance for inexact products; 100 and 1 make 100.001 and are
// refused.
bool SettingsRows::isSyncFrequencyValid() const {
    const double v = m_edits.syncWhole + m_edits.syncThousandths * 0.001;
    return v >= 5.0 - 1e-9 && v <= 100.0 + 1e-9;
}

void SettingsRows::syncFrequencyChanged() { send({S::PowerSyncFreqIsValid.value(isSyncFrequencyValid())}); }

void SettingsRows::setSyncFrequency() {
    m_owner.out().setPowerSyncFrequency(m_edits.syncWhole + m_edits.syncThousandths * 0.001);
    cancelSyncFrequency();
}

// Serves the cancel command and the end of setSyncFrequency() alike: both need the fields loaded
// again from the frequency in force.
void SettingsRows::cancelSyncFrequency() {
    Params params;
    addSyncFrequencyValues(params);
    send(std::move(params));
}

void SettingsRows::addHelpTexts(Params& params) {
    const AmManager::SettingsBlock& block = m_owner.out().settings();
    const std::uint32_t headType = m_owner.out().headType();
    // A head type without a help text gives 0, and the parameter is then not sent at all.
    if (const std::uint16_t help = measuringHelp(headType))
        params.push_back(D::MeasuringHelp.value(StringManager::getString(help)));
    if (block.measuringMode) {
        std::uint16_t id = Strings::SetToExpectedLaserPower;
        // The order matters: a head or mode that measures energy gets the energy text even when
        // automatic ranging is available, and the automatic-range text applies to the remaining
        // cases.
        if (headType == core::headPyroelectricCp || block.measuringMode->currentMode() == MeasuringModeValues::Energy)
            id = Strings::SetToExpectedLaserEnergy;
        else if (m_owner.out().hasAutoRange())
            id = Strings::SetToExpectedLaserPowerSelect;
        params.push_back(D::RangeHelp.value(StringManager::getString(id)));
    }
    // A sensor without a wavelength setting gets the same text as one whose lasers come from a
    // fixed list.
    const bool continuous = block.wavelength && block.wavelength->continuousRange();
    params.push_back(D::LaserHelp.value(
        StringManager::getString(continuous ? Strings::SetToWavelengthOfLaserUse : Strings::SetToWavelengthOfLaser)));
}
