/*
 * Lets a test drive a screen without a device and then check both what the screen asked for and
 * what it would read back. Overrides that act turn their name and simple arguments into one line
 * of text through record(), while plain queries copy or reference a field of the answers and leave
 * no trace in the log. Some setters do both, in that order. Timer requests bypass the log and go
 * to a TimerLists, whose callbacks wait for fireDueTimers(). A usual test fills in the answers,
 * lets the screen run, and compares takeCalls() with the expected lines.
 */
#pragma once
// A stand-in for the Brain as the screens see it. Actions are written to a
// call log ("setPfpPulseLength(0.25)", "startZeroing"); queries answer from
// `answers`, which a test fills in, and a setter with a matching query
// stores its value there, so that what a screen set reads back. Timers run
// on the platform clock (a fake one in tests) when the test fires them.

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/TimerLists.h"
#include "screens/UiManagerOutInterface.h"

namespace lpmtest {

class RecordingUiManagerOut : public UiManagerOutInterface {
public:
    // Marks a number that the test has not set. NaN compares unequal even to itself, so check for
    // it with std::isnan and not with ==.
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // One field for each value a query can return, with defaults that describe an idle instrument:
    // no battery, no head, nothing allowed, numbers unset. A test changes just the fields its
    // screen depends on.
    struct Answers {
        AmManager::ModuleInformation analogModuleInfo{};
        AmManager::DiagnosticReadings diagnosticReading{};
        AmManager::SettingsBlock settings{};
        AmManager::CalibrationFactorTable calibrationFactors{};
        PowerStatus powerStatus = powerNoBattery;
        double pfpPulseLength = NaN;
        double powerSyncFrequency = NaN;
        std::uint32_t batteryPercent = 0;
        bool isChargerConnected = false;
        bool isBatteryStatusZero = false;
        std::wstring serialNumberText{};
        std::wstring softwareVersionText{};
        Date instrumentCalibrationDate{};
        Date instrumentCalibrationDueDate{};
        bool isPowerHead = false;
        bool isEnergyHead = false;
        std::uint32_t headType = 0;
        std::wstring sensorName{};
        std::wstring sensorSerialNumber{};
        Date sensorCalibrationDate{};
        Date sensorCalibrationDueDate{};
        Sample currentRangeScale{};
        Sample rangeScale{};
        Sample rangeScaleAt{};
        bool hasAutoRange = false;
        std::wstring readingUnits{};
        std::uint32_t activeFunction = 0;
        Sample latestSample{};
        Sample processedReading{};
        double frequency = NaN;
        bool isEnergyReady = false;
        DeviceCommand::Bi2Result positionFeatures{};
        DeviceCommand::TwoReals positionScale{};
        bool hasPosition = false;
        DeviceCommand::TwoReals latestPosition{};
        PositionRecord positionReading{};
        bool isAverageAllowed = false;
        double offset = NaN;
        bool isFixedOffsetAllowed = false;
        double fixedOffset = NaN;
        bool isScaleFactorAllowed = false;
        double scaleFactor = NaN;
        bool isReferenceAllowed = false;
        double reference = NaN;
        bool isDensityAllowed = false;
        DensityShape density{};
        double dbOffset = NaN;
        // Zeroing calls do not move this status on. A test that plays through a zeroing sets each
        // new status here before the screen asks again.
        DeviceCommand::ZeroStatus queryZeroing = DeviceCommand::zeroNotStarted;
        bool exposureStatusFlag = false;
        AmExposureRecord exposureTotals{};
        LogSettings logSettings{};
        // The result that startLogging() returns, not a record that logging has started; with the
        // default the screen sees the start fail.
        bool startLogging = false;
        // The flag is the query's return value and the text below is its output. Setting the text
        // alone has no effect, because the name is handed out only while the flag is true.
        // logFolder and logFolderText work as the same kind of pair.
        bool nextLogFileName = false;
        std::wstring nextLogFileNameText;
        std::vector<std::wstring> logFiles{};
        bool logFolder = false;
        std::wstring logFolderText;
        Statistics statistics{};
        // Stored by setShowTotal(); a test reads it straight from the answers.
        bool showTotal = false;
        std::uint64_t diskFreeSpace = 0;
    };

    Answers answers;
    std::vector<std::string> calls;
    // The status from the latest reportLogStatus() call, value-initialised until there is one.
    // takeCalls() does not reset it.
    CChannelsLog::Status reportedLogStatus{};
    // What the Brain does when a log is stopped (it reports the final status).
    std::function<void(std::uint32_t)> onStopLogging;

    // The calls since the last take.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
    // Due callbacks run inside this call, so whatever they make the screen do is in the call log
    // when it returns.
    void fireDueTimers() { m_timers.fireDueTimers(); }

    // Starting or stopping a timer adds no line to the call log, so tests that compare the whole
    // log need not list timers.
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                    bool deferred) override {
        m_timers.start(id, std::move(callback), delayMs, periodic, deferred);
    }
    void stopTimer(std::uint64_t id) override { m_timers.stop(id); }

    void shutDown() override { record("shutDown"); }
    // This and the other queries that return a reference point into answers. A later change to the
    // field shows through a reference the screen already holds, which stays valid as long as this
    // object lives.
    const AmManager::ModuleInformation& analogModuleInfo() override { return answers.analogModuleInfo; }
    void selectDiagnosticChannel(std::int32_t slowChannel, std::int32_t fastCode) override {
        record("selectDiagnosticChannel", slowChannel, fastCode);
    }
    const AmManager::DiagnosticReadings& diagnosticReading() override { return answers.diagnosticReading; }
    const AmManager::SettingsBlock& settings() override { return answers.settings; }
    const AmManager::CalibrationFactorTable& calibrationFactors() override { return answers.calibrationFactors; }
    PowerStatus powerStatus() override { return answers.powerStatus; }
    double pfpPulseLength() override { return answers.pfpPulseLength; }
    // The log text is rounded by the stream's default six digits, but the stored answer keeps the
    // full value. For 0.1234567 the log says "setPfpPulseLength(0.123457)" and pfpPulseLength()
    // returns 0.1234567.
    void setPfpPulseLength(double seconds) override {
        record("setPfpPulseLength", seconds);
        answers.pfpPulseLength = seconds;
    }
    double powerSyncFrequency() override { return answers.powerSyncFrequency; }
    void setPowerSyncFrequency(double hertz) override {
        record("setPowerSyncFrequency", hertz);
        answers.powerSyncFrequency = hertz;
    }
    std::uint32_t batteryPercent() override { return answers.batteryPercent; }
    bool isChargerConnected() override { return answers.isChargerConnected; }
    bool isBatteryStatusZero() override { return answers.isBatteryStatusZero; }
    // A bool is streamed as a digit, so the line to expect is "disableCharger(1)" or
    // "disableCharger(0)". isChargerConnected() keeps its answer either way.
    void disableCharger(bool on) override { record("disableCharger", on); }
    std::wstring serialNumberText() override { return answers.serialNumberText; }
    std::wstring softwareVersionText() override { return answers.softwareVersionText; }
    Date instrumentCalibrationDate() override { return answers.instrumentCalibrationDate; }
    Date instrumentCalibrationDueDate() override { return answers.instrumentCalibrationDueDate; }
    bool isPowerHead() override { return answers.isPowerHead; }
    bool isEnergyHead() override { return answers.isEnergyHead; }
    std::uint32_t headType() override { return answers.headType; }
    std::wstring sensorName() override { return answers.sensorName; }
    std::wstring sensorSerialNumber() override { return answers.sensorSerialNumber; }
    Date sensorCalibrationDate() override { return answers.sensorCalibrationDate; }
    Date sensorCalibrationDueDate() override { return answers.sensorCalibrationDueDate; }
    Sample currentRangeScale() override { return answers.currentRangeScale; }
    Sample rangeScale() override { return answers.rangeScale; }
    // The index is ignored: each n gets the same sample, so a test that needs different ranges has
    // to change the answer between queries.
    Sample rangeScaleAt(std::uint32_t /*n*/) override { return answers.rangeScaleAt; }
    bool hasAutoRange() override { return answers.hasAutoRange; }
    std::wstring readingUnits() override { return answers.readingUnits; }
    std::uint32_t activeFunction() override { return answers.activeFunction; }
    // Only logged. Samples and readings stay as the test set them, whether a measurement was
    // started or stopped.
    void startMeasurement(std::uint32_t arg) override { record("startMeasurement", arg); }
    void stopMeasurement() override { record("stopMeasurement"); }
    Sample latestSample() override { return answers.latestSample; }
    Sample processedReading() override { return answers.processedReading; }
    double frequency() override { return answers.frequency; }
    bool isEnergyReady() override { return answers.isEnergyReady; }
    DeviceCommand::Bi2Result positionFeatures() override { return answers.positionFeatures; }
    DeviceCommand::TwoReals positionScale() override { return answers.positionScale; }
    bool hasPosition() override { return answers.hasPosition; }
    DeviceCommand::TwoReals latestPosition() override { return answers.latestPosition; }
    PositionRecord positionReading() override { return answers.positionReading; }
    bool isAverageAllowed() override { return answers.isAverageAllowed; }
    double offset() override { return answers.offset; }
    // Applying or clearing leaves answers.offset alone. A test that expects the screen to show a
    // new offset sets it itself; the fixed offset, reference and dB offset calls follow the same
    // rule.
    void applyOffset() override { record("applyOffset"); }
    void clearOffset() override { record("clearOffset"); }
    bool isFixedOffsetAllowed() override { return answers.isFixedOffsetAllowed; }
    double fixedOffset() override { return answers.fixedOffset; }
    void setFixedOffset(double x) override {
        record("setFixedOffset", x);
        answers.fixedOffset = x;
    }
    void applyFixedOffset() override { record("applyFixedOffset"); }
    void clearFixedOffset() override { record("clearFixedOffset"); }
    bool isScaleFactorAllowed() override { return answers.isScaleFactorAllowed; }
    double scaleFactor() override { return answers.scaleFactor; }
    void setScaleFactor(double x) override {
        record("setScaleFactor", x);
        answers.scaleFactor = x;
    }
    bool isReferenceAllowed() override { return answers.isReferenceAllowed; }
    void setReference(double x) override {
        record("setReference", x);
        answers.reference = x;
    }
    void applyReference() override { record("applyReference"); }
    void clearReference() override { record("clearReference"); }
    double reference() override { return answers.reference; }
    bool isDensityAllowed() override { return answers.isDensityAllowed; }
    // The shape is left out of the log line, which is just "setDensity"; its values are checked
    // through answers.density.
    void setDensity(const DensityShape& shape) override {
        record("setDensity");
        answers.density = shape;
    }
    DensityShape density() override { return answers.density; }
    double dbOffset() override { return answers.dbOffset; }
    void setDbOffset(double x) override {
        record("setDbOffset", x);
        answers.dbOffset = x;
    }
    void applyDbOffset() override { record("applyDbOffset"); }
    void clearDbOffset() override { record("clearDbOffset"); }
    void startZeroing() override { record("startZeroing"); }
    // The rate is an integer and is therefore logged in full, as in "setRs232BaudRate(115200)",
    // without the six-digit rounding that doubles get.
    void setRs232BaudRate(std::uint32_t baud) override { record("setRs232BaudRate", baud); }
    void abortZeroing() override { record("abortZeroing"); }
    void abortZeroingIfRunning() override { record("abortZeroingIfRunning"); }
    void zeroingCompleted() override { record("zeroingCompleted"); }
    void zeroingFailed() override { record("zeroingFailed"); }
    void saveZeroing() override { record("saveZeroing"); }
    // Unlike the other queries here, this one is logged, so each poll of the status adds a
    // "queryZeroing" line that a test must expect.
    DeviceCommand::ZeroStatus queryZeroing() override {
        record("queryZeroing");
        return answers.queryZeroing;
    }
    void startExposure() override { record("startExposure"); }
    void stopExposure() override { record("stopExposure"); }
    void resetExposure() override { record("resetExposure"); }
    bool exposureStatusFlag() override { return answers.exposureStatusFlag; }
    AmExposureRecord exposureTotals() override { return answers.exposureTotals; }
    // As with the density, the log line carries no values; the settings are kept whole and
    // logSettings() returns them.
    void setLogSettings(const LogSettings& settings) override {
        record("setLogSettings");
        answers.logSettings = settings;
    }
    LogSettings logSettings() override { return answers.logSettings; }
    bool startLogging() override {
        record("startLogging");
        return answers.startLogging;
    }
    // The line is logged before the hook runs, so calls the hook causes come after it. If the hook
    // reports a final status, the order is "stopLogging(0)", then "reportLogStatus" for reason 0.
    // Without a hook the call is only logged.
    void stopLogging(std::uint32_t reason) override {
        record("stopLogging", reason);
        if (onStopLogging) onStopLogging(reason);
    }
    // The output is overwritten in both cases: on false the caller's string becomes empty, so an
    // old name cannot be taken for a new one.
    bool nextLogFileName(std::wstring& name) override {
        name = answers.nextLogFileName ? answers.nextLogFileNameText : std::wstring();
        return answers.nextLogFileName;
    }
    std::vector<std::wstring> logFiles() override { return answers.logFiles; }
    // Keeps the same contract as nextLogFileName(): false goes with an empty folder text.
    bool logFolder(std::wstring& folder) override {
        folder = answers.logFolder ? answers.logFolderText : std::wstring();
        return answers.logFolder;
    }
    Statistics statistics() override { return answers.statistics; }
    void resetStatistics() override { record("resetStatistics"); }
    // The log shows that a status came and when; its content is kept apart in reportedLogStatus,
    // where a second report replaces the first.
    void reportLogStatus(const CChannelsLog::Status& status) override {
        record("reportLogStatus");
        reportedLogStatus = status;
    }
    void setShowTotal(bool on) override {
        record("setShowTotal", on);
        answers.showTotal = on;
    }
    std::uint64_t diskFreeSpace() override { return answers.diskFreeSpace; }

private:
    // Accepts any number of arguments that can be written to a stream. Structures without an
    // operator<< cannot be passed, so their setters log the name alone.
    template <typename... Args>
    void record(const char* name, const Args&... args) {
        // A new stream for each call means that the default number format applies to each line.
        std::ostringstream text;
        text << name;
        // A call without arguments is logged as the bare name; without this branch the closing
        // bracket would be added to it as well.
        if constexpr (sizeof...(Args) > 0) {
            // The separator starts as the opening bracket and becomes a comma after the first
            // argument. For the values 3 and 7 the pieces are "(3", ", 7" and ")", which gives
            // "selectDiagnosticChannel(3, 7)".
            const char* separator = "(";
            ((text << separator << args, separator = ", "), ...);
            text << ')';
        }
        calls.push_back(text.str());
    }

    TimerLists m_timers;
};

}  // namespace lpmtest
