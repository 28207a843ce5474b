// The Brain's log control: where log files go and what they are called,
// the start of a run, its status for the screens, and its end.

#include <cmath>

#include "brain/Brain.h"
#include "core/ConfigurationManager.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "sensor/WavelengthSetting.h"

namespace {

// Milliseconds between two looks at a running log.
constexpr std::uint32_t logPollMs = 1000;
// This and the next constant must match what activeFunction() returns: 1 on a dBm range, 4 with a
// finite reference.
constexpr std::uint32_t functionDbm = 1;
constexpr std::uint32_t functionNormalize = 4;

// Readings of these statuses are logged: values, out of range, missed and timed out.
bool loggable(std::uint32_t status) { return status <= 5 || (status >= 9 && status <= 11); }

// The current choice of a setting the head has.
std::optional<std::wstring> choiceText(const Setting* setting) {
    if (!setting) return std::nullopt;
    const std::vector<std::wstring>& choices = setting->choices();
    const std::uint32_t index = setting->currentIndex();
    // An index past the end, as with an empty list of choices, counts as no choice instead of
    // reading outside the vector.
    if (index >= choices.size()) return std::nullopt;
    return choices[index];
}

}  // namespace

bool Brain::logFolder(std::wstring& folder) {
    folder = LogFile::logFolder();
    return !folder.empty();
}

// Returns 0 both when there is no log drive and when the query fails, so a caller can't tell
// either from a full disk.
std::uint64_t Brain::diskFreeSpace() {
    const std::wstring drive = LogFile::logDrive();
    if (drive.empty()) return 0;
    const std::optional<platform::DiskSpace> space = platform::diskFreeSpace(drive);
    return space ? space->freeToCaller : 0;
}

std::vector<std::wstring> Brain::logFiles() {
    std::vector<std::wstring> names;
    std::wstring folder;
    // Without a log folder the list is empty, just as for a folder that holds no logs.
    if (!logFolder(folder)) return names;
    for (const platform::FoundFile& found : platform::findFiles(folder, L"*.txt"))
        if (!found.directory) names.push_back(found.name);
    return names;
}

// On false the name is left untouched. The name is not reserved: openLog asks for the next one
// again when a run starts.
bool Brain::nextLogFileName(std::wstring& name) {
    std::wstring folder;
    if (!logFolder(folder) || !m_amManager.isPowerHead()) return false;
    name = LogFile::nextFileName(folder, LogFile::safeFileNameBase(m_amManager.headSerialNumber()));
    return true;
}

// Needs a log folder and a power head. False also covers a log that would not open.
bool Brain::startLogging() {
    std::wstring folder;
    if (!logFolder(folder) || !m_amManager.isPowerHead()) return false;
    return openLog(folder, logStart());
}

// Gathers the state at the start of a run without changing the Brain. Values whose source is
// absent keep the defaults of LogStart.
LogStart Brain::logStart() {
    const AmManager& am = m_amManager;
    const AmManager::SettingsBlock& settings = am.settings();
    LogStart start;
    start.sensorSerialNumber = am.headSerialNumber();
    start.measuringMode = am.measuringMode();

    LogHeaderFields& h = start.header;
    // The bound check keeps an unknown head type from indexing past the name table.
    h.headTypeName = am.headType() < DeviceCommand::headTypeCount ? DeviceCommand::SensorTypeNames[am.headType()] : L"";
    h.sensorName = am.headName();
    h.sensorSerial = am.headSerialNumber();
    h.units = am.siText();
    h.measuringMode = settings.measuringMode ? settings.measuringMode->currentMode() : 0;
    h.range = choiceText(settings.range);
    h.wavelength = choiceText(settings.wavelength);
    h.pulseLength = choiceText(settings.pulseLength);
    h.diffuser = choiceText(settings.diffuser);
    h.filter = choiceText(settings.filter);
    h.pyroThreshold = choiceText(settings.pyroThreshold);
    h.threshold = choiceText(settings.threshold);
    // Index 0 leaves the average out of the header.
    if (settings.average && settings.average->currentIndex() != 0) h.average = choiceText(settings.average);
    // Milliseconds to seconds: 250 becomes 0.25.
    h.pfpPulseLength = am.epValue() * 0.001;
    // A module that gave no period has no frequency to show.
    h.powerSyncFrequency = am.aapcValue() > 0 ? 1'000'000.0 / am.aapcValue() : LogHeaderFields::NaN;
    h.dbm = am.isDbmRange();
    h.positionScaleX = am.btDistances().first;
    h.positionScaleY = am.btDistances().second;
    h.positionHasSize = am.btCapabilities().sizeEnabled;

    // The offset only helps to decide functionsOn below; it is not put into the header fields
    // here. NaN means none is set.
    double offset = LogHeaderFields::NaN;
    if (const Calculations* c = calculations()) {
        const CalculationFunction& f = c->function();
        offset = f.offset();
        h.fixedOffset = f.fixedOffset();
        h.scaleFactor = f.scaleFactor();
        h.reference = f.reference();
        h.density = f.density();
        start.dbOffset = f.dbOffset();
    }
    // One function in use is enough: a scale factor of 2 with all else unset gives true.
    start.functionsOn = std::isfinite(offset) || h.dbm || std::isfinite(h.fixedOffset) ||
                        std::isfinite(h.scaleFactor) || std::isfinite(h.reference) ||
                        !std::holds_alternative<std::monostate>(h.density);
    start.activeFunction = activeFunction();
    return start;
}

bool Brain::openLog(const std::wstring& folder, const LogStart& start) {
    const std::wstring edition = ConfigurationManager::editionName();
    // Starts from a fresh record so that nothing of an earlier run carries over.
    m_logFileInfo = LogFileInfo{};
    m_logFileInfo.notes = edition + L" log file.";
    m_logFileInfo.firstTitleFlag = false;
    m_logFileInfo.secondTitleFlag = true;
    // Only measuring modes 5 and 6 log positions.
    m_logFileInfo.positionFlag = start.measuringMode == 5 || start.measuringMode == 6;
    m_logFileInfo.functionsFlag = start.functionsOn;
    m_logFileInfo.fileName = LogFile::nextFileName(folder, LogFile::safeFileNameBase(start.sensorSerialNumber));

    LogHeaderFields fields = start.header;
    fields.editionName = edition;
    fields.editionCode2 = ConfigurationManager::editionCode2();
    fields.instrumentSerial = ConfigurationManager::serialNumber();
    fields.notes = m_logFileInfo.notes;
    // Composed last, because it needs the edition, serial number and notes filled in above.
    m_logFileInfo.header = LogFile::composeLogHeader(fields, platform::localTime());

    // The head's own units hold unless the function changes them: dBm readings become dB once a dB
    // offset is set, and normalized ones have no unit.
    std::wstring units = start.header.units;
    if (start.activeFunction == functionDbm)
        units = std::isfinite(start.dbOffset) ? L"dB" : L"dBm";
    else if (start.activeFunction == functionNormalize)
        units.clear();

    // A log that did not open is reported as such: the screens show that
    // there is nothing to log to instead of a run that never moves.
    if (!m_log.open(m_logFileInfo, m_logSettings, start.activeFunction, units)) return false;
    // Reached only with an open log, so a failed start begins no polling.
    m_logTimer.start([this] { pollLog(); }, logPollMs, true);
    return true;
}

void Brain::pollLog() {
    const CChannelsLog::Status status = m_log.status();
    // A log that reports itself done still goes through stopLogging, which ends this timer and
    // sends the final status to the screens.
    if (status.done)
        stopLogging(CChannelsLog::stopByUser);
    else
        m_uiManager.loggingStatusChanged(status);
}

void Brain::logReading(const AmReading& reading) {
    // Readings outside a run are dropped, as are those of other statuses: 5 and 9 pass, 6 does
    // not.
    if (m_log.isLogging() && loggable(reading.status)) m_log.postReading(reading);
}

void Brain::stopLogging(std::uint32_t reason) {
    // The timer stops first so that no further poll follows, and the status is read after the stop
    // so that the screens get the ended state.
    m_logTimer.stop();
    m_log.stop(reason);
    m_uiManager.loggingStatusChanged(m_log.status());
}

void Brain::reportLogStatus(const CChannelsLog::Status& status) { m_uiManager.loggingStatusChanged(status); }

// Saved at once; openLog hands the settings to the log at the next start.
void Brain::setLogSettings(const LogSettings& settings) {
    m_logSettings = settings;
    m_logSettings.save();
}

std::wstring Brain::serialNumberText() { return std::to_wstring(ConfigurationManager::serialNumber()); }

std::wstring Brain::softwareVersionText() { return L"1.56"; }
