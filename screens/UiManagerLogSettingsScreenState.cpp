/*
 * Edits how the next log stops and what it stores, and starts that log. Showing the screen copies
 * the stored settings into members, and the view writes edits of the clocks and the number of
 * readings straight into them. A Set command corrects such an edit and records it as accepted, and
 * cancelEdit goes back to the accepted values. The lists for stop mode, storing and storage rate
 * take effect at once and have nothing to cancel. Start builds a new record from the members,
 * stores it and changes to the logging screen.
 */
#include "screens/UiManagerLogSettingsScreenState.h"

#include <boost/format.hpp>
#include <cmath>

#include "core/ConfigurationManager.h"
#include "core/Saturate.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerMeasurementScreenState.h"
#include "screens/UiManagerStates.h"
#include "sensor/MeasuringModeValues.h"

namespace {

namespace P = Ui::Params::LogSettings;

// The position in this table is also the list index sent to the view, so the commands and the
// selected index both depend on this order.
constexpr std::uint32_t storeChoices[] = {1, 3, 10, 30, 100, 300, 1000};
constexpr double readingsLimit = 1'000'000;

std::wstring text(std::uint32_t id) { return StringManager::getString(id); }

std::wstring formatted(std::uint32_t id, long long n) { return (boost::wformat(text(id)) % n).str(); }

// Makes a number written by the view printable with %d.
long long whole(double value) { return core::saturatingCast<long long>(value, 0); }


}  // namespace

UiManagerLogSettingsScreenState::UiManagerLogSettingsScreenState(UiManager& manager)
    : State(manager, UiManager::InitializationScreen),
      m_duration(durationClock()),
      m_interval(intervalClock()),
      m_settingsRows(*this) {}

UiManagerLogSettingsScreenState::~UiManagerLogSettingsScreenState() = default;

// Below 1024 the count is shown in bytes; above, 1536 gives " 1.5KB" and 1048576 gives " 1MB". The
// text brings its own leading space, as the caller joins it directly to the label.
std::wstring UiManagerLogSettingsScreenState::freeSpaceText(std::uint64_t bytes) {
    if (bytes < 1024) return (boost::wformat(L" %d bytes") % bytes).str();
    // A 64-bit count reaches exabytes at most.
    static const wchar_t* const prefixes[] = {L"K", L"M", L"G", L"T", L"P", L"E"};
    double value = static_cast<double>(bytes);
    std::size_t k = 0;
    // At least 1024 bytes arrive here, so one division is always due. k counts the divisions,
    // which makes k - 1 the prefix: two divisions give index 1, the M.
    do {
        value /= 1024;
        ++k;
    } while (value >= 1024 && k < std::size(prefixes));
    return L" " + (boost::wformat(L"%.3g") % value).str() + prefixes[k - 1] + L"B";
}

void UiManagerLogSettingsScreenState::show() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    m_settingsRows.addSensorRows(params, false);
    addSensorInfo(out(), params);
    const LogSettings record = out().logSettings();

    params.push_back(P::StopModeCommands.value(std::vector<Ui::Command>{
        Ui::Command(text(Strings::Manual), addCommand([this] { selectStopMode(0); })),
        Ui::Command(text(Strings::AfterTimeOut), addCommand([this] { selectStopMode(1); })),
        Ui::Command(text(Strings::AfterMeasurements), addCommand([this] { selectStopMode(2); })),
    }));

    std::wstring fileName;
    if (!out().nextLogFileName(fileName)) {
        // No drive to log to (or a head that does not log): the settings are not shown.
        showScreen(std::make_unique<ToUiModule::SetOverlayView>(Ui::Screens::logDiskOnKeyDisconnected));
        return;
    }
    std::wstring folder;
    out().logFolder(folder);
    // Cuts off the folder and the separator behind it: with a folder of 6 characters the name
    // starts at 7. The length test keeps substr within the text, and a name no longer than the
    // folder shows as empty.
    params.push_back(P::LogFileName.value(text(Strings::FileNameLabel) + L" " +
                                          (fileName.size() > folder.size() ? fileName.substr(folder.size() + 1) : L"")));
    // Kept for start, which does nothing when there is no space; it is not measured again while
    // the screen stays up.
    m_diskFreeSpace = out().diskFreeSpace();
    params.push_back(P::DiskFreeSpace.value(text(Strings::FreeSpaceLabel) + freeSpaceText(m_diskFreeSpace)));

    // The stored values count as accepted from the outset, so a cancel before the first Set
    // returns to them.
    m_acceptedDuration = record.duration;
    m_acceptedInterval = record.interval;
    m_acceptedReadings = record.numberOfReadings;
    params.push_back(P::OnCancelEdit.value(Ui::Command(L"", addCommand([this] { cancelEdit(); }))));
    // The fields must be filled before addClock, which builds the text and the bound parameters
    // from them.
    setClock(m_duration, record.duration);
    addClock(params, m_duration);
    params.push_back(P::SetDurationTime.value(Ui::Command(L"", addCommand([this] { setDurationTime(); }))));
    setClock(m_interval, record.interval);
    addClock(params, m_interval);
    params.push_back(P::SetIntervalTime.value(Ui::Command(L"", addCommand([this] { setIntervalTime(); }))));

    std::vector<Ui::Command> storeCommands;
    for (std::uint32_t n : storeChoices)
        storeCommands.emplace_back(n == 1 ? text(Strings::EveryReading) : formatted(Strings::_1OfReadings, n),
                                   addCommand([this, n] { selectStoreAllReadings(n); }));
    params.push_back(P::StoreAllReadingsCommands.value(storeCommands));
    // A stored 0 is taken as 1, meaning every reading.
    m_storeAllReadings = record.storeAllReadings == 0 ? 1 : record.storeAllReadings;
    params.push_back(P::StoreAllReadingsValue.value(storeAllReadingsText()));
    // A stored 10 selects index 2. A number outside the table, such as 5, still shows in the text
    // above but sends no selected index.
    for (std::size_t i = 0; i < std::size(storeChoices); ++i)
        if (storeChoices[i] == m_storeAllReadings)
            params.push_back(P::StoreAllReadingsSelectedIndex.value(static_cast<double>(i)));

    m_numberOfReadings = record.numberOfReadings;
    params.push_back(bind(P::NumberOfReadingsCurrentValue, m_numberOfReadings));
    params.push_back(P::NumberOfReadingsValue.value((boost::wformat(L"%d") % whole(m_numberOfReadings)).str()));
    params.push_back(P::SetNumberOfReadings.value(Ui::Command(L"", addCommand([this] { setNumberOfReadings(); }))));

    params.push_back(P::StorageRateCommands.value(std::vector<Ui::Command>{
        Ui::Command(text(Strings::Sample), addCommand([this] { selectStorageRate(0); })),
        Ui::Command(text(Strings::Average), addCommand([this] { selectStorageRate(1); })),
    }));
    // Everything other than storeSample is treated as average, here and when start writes the
    // record.
    m_storageRate = record.storageRate == LogSettings::storeSample ? 0 : 1;
    params.push_back(P::StorageRateValue.value(text(m_storageRate == 0 ? Strings::Sample : Strings::Average)));
    params.push_back(P::StorageRateSelectedIndex.value(static_cast<double>(m_storageRate)));

    m_stopMode = record.stopMode;
    addStopModeParams(params);

    // Without a measuring mode no Start command is sent at all; in a mode that does not log, the
    // key is sent with an empty caption and no command.
    if (const MeasuringModeSetting* mode = out().settings().measuringMode) {
        const std::uint32_t code = mode->currentMode();
        // The exposure and dosage screens do not log.
        const bool logs = code != MeasuringModeValues::Exposure && code != MeasuringModeValues::Dosage;
        params.push_back(P::StartStopCommand.value(logs ? Ui::Command(text(Strings::Start), addCommand([this] { start(); }))
                                                        : Ui::Command(L"", noCommand)));
    }
    // These two are sent for a stop mode outside the table as well, where both are false and hide
    // the duration and readings editors.
    params.push_back(P::IsDurationModeVisible.value(m_stopMode == LogSettings::stopAfterDuration));
    params.push_back(P::IsMeasurementModeVisible.value(m_stopMode == LogSettings::stopAfterReadings));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::logSettings, std::move(params)));
}

Ui::UiString UiManagerLogSettingsScreenState::storeAllReadingsText() const {
    return m_storeAllReadings == 1 ? text(Strings::EveryReading) : formatted(Strings::_1OfReadings, m_storeAllReadings);
}

// A clock refers to the hour, minute and second members rather than copying them, so setClock, the
// bound parameters and seconds all work on the same fields. Durations print three digits of hours,
// intervals two.
UiManagerLogSettingsScreenState::Clock UiManagerLogSettingsScreenState::durationClock() {
    return {L"%03d:%02d:%02d", m_durationHour, m_durationMinute, m_durationSecond, P::DurationValue,
            P::DurationCurrentHour, P::DurationCurrentMinute, P::DurationCurrentSecond};
}

UiManagerLogSettingsScreenState::Clock UiManagerLogSettingsScreenState::intervalClock() {
    return {L"%02d:%02d:%02d", m_intervalHour, m_intervalMinute, m_intervalSecond, P::IntervalValue,
            P::IntervalCurrentHour, P::IntervalCurrentMinute, P::IntervalCurrentSecond};
}

// Splits seconds into the three fields: 3725 gives 1, 2 and 5. The clock can be const because the
// fields it refers to change, not the clock.
void UiManagerLogSettingsScreenState::setClock(const Clock& clock, std::uint32_t seconds) {
    clock.hour = seconds / 3600;
    clock.minute = (seconds % 3600) / 60;
    clock.second = seconds % 60;
}

// The clock's text and its three written-back fields.
void UiManagerLogSettingsScreenState::addClock(std::vector<Ui::ScreenParamValue>& params, const Clock& clock) {
    params.push_back(
        clock.text.value((boost::wformat(clock.format) % whole(clock.hour) % whole(clock.minute) % whole(clock.second)).str()));
    params.push_back(bind(clock.hourParam, clock.hour));
    params.push_back(bind(clock.minuteParam, clock.minute));
    params.push_back(bind(clock.secondParam, clock.second));
}

// The reverse of setClock. Fields past their usual range simply add up, so 0:90:00 gives 5400, and
// the cast keeps the sum within 32 bits.
std::uint32_t UiManagerLogSettingsScreenState::seconds(const Clock& clock) {
    return core::saturatingCast<std::uint32_t>(clock.hour * 3600 + clock.minute * 60 + clock.second, 0);
}

// An interval of zero is a valid setting: start then stores every reading instead of one per
// interval.
bool UiManagerLogSettingsScreenState::intervalSet() const {
    return m_intervalHour != 0 || m_intervalMinute != 0 || m_intervalSecond != 0;
}

void UiManagerLogSettingsScreenState::addStopModeParams(std::vector<Ui::ScreenParamValue>& params) {
    struct Row {
        std::uint32_t text;
        bool storageRateEnabled;
        bool manual;
    };
    // The rows are indexed by the stop mode, so they must stay in the order of the stop commands
    // in show. Sample or average can be chosen only where one stored value covers several
    // readings: with every nth reading stored, or with an interval set.
    const Row rows[] = {
        {Strings::Manual, m_storeAllReadings != 1, true},
        {Strings::AfterTimeOut, intervalSet(), false},
        {Strings::AfterMeasurements, m_storeAllReadings != 1, false},
    };
    // A stored mode outside the table shows none of it.
    if (m_stopMode >= std::size(rows)) return;
    const Row& row = rows[m_stopMode];
    params.push_back(P::StopModeValue.value(text(row.text)));
    params.push_back(P::IsStorageRateEnabled.value(row.storageRateEnabled));
    params.push_back(P::IsManualMode.value(row.manual));
    params.push_back(P::StopModeSelectedIndex.value(static_cast<double>(m_stopMode)));
}

void UiManagerLogSettingsScreenState::selectStopMode(int mode) {
    m_stopMode = static_cast<std::uint32_t>(mode);
    std::vector<Ui::ScreenParamValue> params;
    params.push_back(P::IsDurationModeVisible.value(m_stopMode == LogSettings::stopAfterDuration));
    params.push_back(P::IsMeasurementModeVisible.value(m_stopMode == LogSettings::stopAfterReadings));
    addStopModeParams(params);
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerLogSettingsScreenState::setDurationTime() {
    // The shortest duration is a minute.
    if (m_durationHour == 0 && m_durationMinute == 0 && m_durationSecond == 0) m_durationMinute = 1;
    // Recorded after the correction above, so a later cancel returns to the corrected time. The
    // clock is sent back because its minute may have changed here.
    m_acceptedDuration = seconds(m_duration);
    std::vector<Ui::ScreenParamValue> params;
    addClock(params, m_duration);
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerLogSettingsScreenState::setIntervalTime() {
    // An interval longer than the duration falls back to one second: 0:02:00 within a duration of
    // 0:01:00 becomes 0:00:01. An equal interval is kept.
    if (seconds(m_interval) > seconds(m_duration)) setClock(m_interval, 1);
    m_acceptedInterval = seconds(m_interval);
    std::vector<Ui::ScreenParamValue> params;
    addClock(params, m_interval);
    // Setting or clearing the interval changes whether sample or average can be chosen, by the
    // same rule as the duration row in addStopModeParams.
    params.push_back(P::IsStorageRateEnabled.value(intervalSet()));
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerLogSettingsScreenState::selectStorageRate(int index) {
    m_storageRate = static_cast<std::uint32_t>(index);
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{
        P::StorageRateValue.value(text(m_storageRate == 0 ? Strings::Sample : Strings::Average))}));
}

void UiManagerLogSettingsScreenState::selectStoreAllReadings(std::uint32_t n) {
    m_storeAllReadings = n;
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{
        P::StoreAllReadingsValue.value(storeAllReadingsText()), P::IsStorageRateEnabled.value(n != 1)}));
}

void UiManagerLogSettingsScreenState::setNumberOfReadings() {
    // Caps the entry, so 2000000 becomes 1000000. The bound parameter is sent again below so that
    // the editor shows the capped number too.
    if (m_numberOfReadings >= readingsLimit) m_numberOfReadings = readingsLimit;
    m_acceptedReadings = m_numberOfReadings;
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{
        P::NumberOfReadingsValue.value((boost::wformat(L"%d") % whole(std::trunc(m_numberOfReadings))).str()),
        bind(P::NumberOfReadingsCurrentValue, m_numberOfReadings),
    }));
}

// The clock texts go out with their fields, but for the number of readings the editor's value is
// enough: its text changes only when a number is set, so it still shows the accepted one.
void UiManagerLogSettingsScreenState::cancelEdit() {
    setClock(m_duration, m_acceptedDuration);
    setClock(m_interval, m_acceptedInterval);
    m_numberOfReadings = m_acceptedReadings;
    std::vector<Ui::ScreenParamValue> params;
    addClock(params, m_duration);
    addClock(params, m_interval);
    params.push_back(bind(P::NumberOfReadingsCurrentValue, m_numberOfReadings));
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerLogSettingsScreenState::start() {
    if (m_diskFreeSpace == 0) return;
    std::vector<Ui::ScreenParamValue> params{
        P::StartStopCommand.value(Ui::Command(text(Strings::Stop), addCommand([this] { start(); })))};

    // Starts from the defaults of LogSettings. Fields that the chosen stop mode does not use keep
    // those defaults, whatever was entered for them on this screen.
    LogSettings record;
    // Shared by the manual and the readings mode: a choice of 1 stores every reading, while 10
    // sets storeEveryNth and leaves the 10 itself in storeAllReadings.
    const std::uint32_t everyNth =
        m_storeAllReadings == 1 ? LogSettings::storeEveryReading : LogSettings::storeEveryNth;
    switch (m_stopMode) {
    case LogSettings::stopManually:
        record.stopMode = LogSettings::stopManually;
        record.storeAllReadings = m_storeAllReadings;
        record.storeMode = everyNth;
        break;
    case LogSettings::stopAfterDuration:
        record.stopMode = LogSettings::stopAfterDuration;
        record.duration = seconds(m_duration);
        record.interval = seconds(m_interval);
        record.storeMode = intervalSet() ? LogSettings::storePerInterval : LogSettings::storeEveryReading;
        break;
    case LogSettings::stopAfterReadings:
        record.stopMode = LogSettings::stopAfterReadings;
        record.numberOfReadings = core::saturatingCast<std::uint32_t>(m_numberOfReadings, 0);
        record.storeAllReadings = m_storeAllReadings;
        record.storeMode = everyNth;
        break;
    // A stop mode outside the table leaves the default stop mode and store mode in the record; the
    // storage rate is still set below.
    default: break;
    }
    record.storageRate = m_storageRate == 0 ? LogSettings::storeSample : LogSettings::storeAverage;
    // Must come before the change of screen, because the logging screen reads these settings for
    // its stop text when it is shown.
    out().setLogSettings(record);
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));

    // If the measuring mode has no logging screen, the settings are stored all the same and this
    // screen stays.
    if (const std::optional<Ui::Screen> logging = loggingScreen(out().settings().measuringMode))
        manager().setState(newLoggingState(manager(), *logging));
}
