#pragma once
// The sensor manager on the Brain thread. It turns the requests of the Brain
// into commands for the "AM" thread, handles every answer, failure and
// block of stream text that thread posts, keeps what the module reported and
// tells the Brain through AmManagerEventInterface.
//
// Every command carries the command session id and every stream block the
// stream session id; a message with a non-zero id that is neither is stale
// and dropped. A new session (a power cycle, a reset) makes every answer to
// earlier commands stale; stopping the stream makes its queued text stale.

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/NumberFormat.h"
#include "platform/Wait.h"
#include "sensor/AM_Upgrade.h"
#include "sensor/AmManagerEventInterface.h"
#include "sensor/AmModule.h"
#include "sensor/AmModulePort.h"
#include "sensor/CalibrationFactor.h"
#include "sensor/DeviceCommands.h"
#include "sensor/MeasuringModeValues.h"
#include "sensor/Setting.h"
#include "sensor/TimestampExtender.h"

class WavelengthSetting;

class AmManager : public FromAmModule::Handler {
public:
    // The head's settings, one slot per kind; null where the head has none.
    struct SettingsBlock {
        MeasuringModeSetting* measuringMode = nullptr;
        RangeSetting* range = nullptr;
        Setting* threshold = nullptr;
        WavelengthSetting* wavelength = nullptr;
        Setting* filter = nullptr;
        Setting* pulseLength = nullptr;
        Setting* diffuser = nullptr;
        Setting* pyroThreshold = nullptr;
        Setting* lineFrequency = nullptr;
        Setting* average = nullptr;
        Setting* analogOutput = nullptr;
    };
    static constexpr std::size_t calibrationFactorCount = 7;
    using CalibrationFactorTable = std::array<CalibrationFactor*, calibrationFactorCount>;

    // The "HRRL" answer, the "RR" answer and the module version seen with the last "HRRL".
    struct ModuleInformation {
        std::string text;
        std::optional<std::int32_t> rr;
        std::optional<std::int32_t> moduleVersion;
    };
    // The last "SR", "SA" and "AD" answers.
    struct DiagnosticReadings {
        std::optional<std::int32_t> sr;
        std::optional<double> sa;
        std::optional<std::int32_t> ad;
    };

    // Starts the "AM" thread and the dialogue with the module.
    explicit AmManager(AmManagerEventInterface& events);
    // The same over a port of the caller's: no thread.
    AmManager(AmManagerEventInterface& events, AmModulePort& port);
    ~AmManager();
    AmManager(const AmManager&) = delete;
    AmManager& operator=(const AmManager&) = delete;

    // ---- Life and messages ----
    platform::Handle getEventHandle() { return m_module->fromModuleReadHandle(); }
    // Handles at most one message from the AM thread.
    void processMessage();
    // Starts the dialogue with the module afresh.
    void reset();

    // ---- Head and module state ----
    std::uint32_t headType() const { return m_headType; }
    bool isPowerHead() const;
    bool isEnergyHead() const;
    std::wstring headName() const;
    std::wstring headSerialNumber() const;
    const DeviceCommand::HiResult& headInformation() const { return m_headInformation; }
    std::int32_t headVersion() const { return m_headVersion; }
    std::wstring siText() const;
    std::uint32_t measuringMode() const;
    // 0 pulses, 1 power, 2 pulses with their frequency.
    int readingKind() const;
    const std::optional<TimeUtil::Date>& dc0CalibrationDate() const { return m_instrumentCalibrationDate; }
    const std::optional<TimeUtil::Date>& dc0CalibrationDueDate() const { return m_instrumentCalibrationDueDate; }
    const std::optional<TimeUtil::Date>& dc1CalibrationDate() const { return m_sensorCalibrationDate; }
    const std::optional<TimeUtil::Date>& dc1CalibrationDueDate() const { return m_sensorCalibrationDueDate; }
    const ModuleInformation& hrrlText() const { return m_moduleInformation; }
    const DiagnosticReadings& saSrValues() const { return m_diagnosticReadings; }
    std::int32_t epValue() const { return m_pulseLength; }
    std::int32_t aapcValue() const { return m_lowFrequencyPeriod; }
    const DeviceCommand::TwoReals& qpValues() const { return m_positionValues; }
    const DeviceCommand::Bi2Result& btCapabilities() const { return m_beamCapabilities; }
    const DeviceCommand::TwoReals& btDistances() const { return m_positionExtents; }
    const SettingsBlock& settings() const { return m_current; }
    const CalibrationFactorTable& calibrationFactors() const { return m_calibrationFactors; }
    std::int32_t currentRange() const { return m_currentRange; }
    bool pcControlMode() const { return m_pcControlMode; }

    // ---- Derived from the settings ----
    bool isAutoRange() const;
    bool isDbmRange() const;
    bool hasAutoRange() const;
    // Milliseconds; 0 without an average setting.
    std::int32_t currentAverage() const;
    // The range of number 0, the last range and the range in use as value and unit.
    NumberFormat::ValueWithUnit rangeText() const;
    NumberFormat::ValueWithUnit rangeTextAt() const;
    NumberFormat::ValueWithUnit rangeValueText() const;

    // ---- Commands ----
    void powerOffAndOn();
    void setAmPower(bool on);
    void setPcControlMode(bool on);
    void setDefaultStreamMode(bool on);
    void setPcContinuousSendMode(bool on);
    void sendWrSaSrAd(std::int32_t slowChannel, std::int32_t fastInput);
    void sendEp(std::int32_t pulseLength);
    void sendAapc(std::int32_t periodUs);
    void sendSo(double offset);
    void clearSo();
    void sendXpR();
    void sendXpP();
    void sendXpI();
    void startStreaming(bool withTimestamps);
    void stopStreaming();

    // ---- Zeroing ----
    void startZeroing();
    // The status of the previous "ZQ" answer; asks the module again.
    DeviceCommand::ZeroStatus queryZeroing();
    void abortZeroing();
    void saveZeroing();
    DeviceCommand::ZeroStatus zeroingStatus() const { return m_zeroingStatus; }

    // ---- Pass-through ----
    // The text goes to the module as it stands (the sender supplies "$" and
    // any line end); the raw answer goes back to the origin.
    virtual void SendPcMessageToAnalogModule(const std::string& text, const PcRequestOrigin& origin);
    // The origin of the firmware upgrade's own commands; no PC request has it.
    static constexpr PcRequestOrigin upgraderOrigin{0, 0};

    // A command straight to the "AM" thread with session id 0: it goes also
    // while the manager waits for a reset, and its answer is never stale.
    template <typename Command, typename... Args>
    void sendDirect(Args&&... args) {
        auto message = std::make_unique<Command>(std::forward<Args>(args)...);
        message->sessionId = 0;
        m_module->sendMessage(std::move(message));
    }

    AM_Upgrade& upgrader() { return m_upgrader; }
    bool upgradeInProgress() const { return m_upgradeInProgress; }
    std::int32_t upgradeAttempts() const { return m_upgradeAttempts; }
    // Failed upgrades after which the firmware error is shown.
    static constexpr std::int32_t maxUpgradeAttempts = 3;

    // ---- FromAmModule::Handler ----
#define LPM_AM_MANAGER_SLOT(Class, Payload) void handle(const FromAmModule::Class& message) override;
    LPM_FROM_AM_MODULE_MESSAGES(LPM_AM_MANAGER_SLOT)
#undef LPM_AM_MANAGER_SLOT

private:
    friend class AM_Upgrade;

    // ---- The calibration factors: get reads the last answers, set writes ----
    enum class FactorKind { overall, laser, response };
    template <typename Base, FactorKind kind>
    class ModuleFactor : public Base {
    public:
        explicit ModuleFactor(AmManager& manager) : m_manager(&manager) {}
        double get() const override { return m_manager->factorValue(kind); }
        bool set(double factor, bool save) override { return m_manager->writeFactor(kind, factor, save); }

    protected:
        AmManager* m_manager;
    };
    class ThermoOverallFactor final : public ModuleFactor<ThermoCalibrationFactor, FactorKind::overall> {
    public:
        using ModuleFactor::ModuleFactor;
        double sensitivity() const override;
    };
#define LPM_AM_MANAGER_FACTOR(Class, Kind)                            \
    class Class final : public ModuleFactor<CalibrationFactor, Kind> { \
    public:                                                            \
        using ModuleFactor::ModuleFactor;                              \
    };
    LPM_AM_MANAGER_FACTOR(EnergyCalibration, FactorKind::overall)
    LPM_AM_MANAGER_FACTOR(PhotoOverallCalibration, FactorKind::overall)
    LPM_AM_MANAGER_FACTOR(PyroOverallCalibration, FactorKind::overall)
    LPM_AM_MANAGER_FACTOR(PowerWithLaserCalibration, FactorKind::laser)
    LPM_AM_MANAGER_FACTOR(EnergyWithLaserCalibration, FactorKind::laser)
    LPM_AM_MANAGER_FACTOR(ResponseCalibration, FactorKind::response)
#undef LPM_AM_MANAGER_FACTOR

    struct CalibrationObjects {
        explicit CalibrationObjects(AmManager& manager)
            : thermoOverall(manager),
              energy(manager),
              photoOverall(manager),
              pyroOverall(manager),
              powerWithLaser(manager),
              energyWithLaser(manager),
              response(manager) {}
        ThermoOverallFactor thermoOverall;
        EnergyCalibration energy;
        PhotoOverallCalibration photoOverall;
        PyroOverallCalibration pyroOverall;
        PowerWithLaserCalibration powerWithLaser;
        EnergyWithLaserCalibration energyWithLaser;
        ResponseCalibration response;
    };
    double factorValue(FactorKind kind) const;
    bool writeFactor(FactorKind kind, double factor, bool save);

    // ---- The setting objects; select sends through the manager ----
    class ModeSetting final : public MeasuringModeSetting {
    public:
        explicit ModeSetting(AmManager& manager) : m_manager(&manager) {}
        void select(std::uint32_t index) override;
        void selectMode(std::uint32_t mode) override;
        void load(const DeviceCommand::MmResult& answer);

    private:
        AmManager* m_manager;
    };

    class RangeSet final : public RangeSetting {
    public:
        explicit RangeSet(AmManager& manager) : m_manager(&manager) {}
        void select(std::uint32_t index) override;
        std::int32_t indexOffset() const override { return -m_rangeOffset; }
        std::int32_t rangeOffset() const { return m_rangeOffset; }
        void load(const DeviceCommand::ArResult& answer);

    private:
        AmManager* m_manager;
        std::int32_t m_rangeOffset = 0;  // the range number of the first choice
    };

    // A plain list that the module numbers from 1: select sends index + 1.
    template <typename Command>
    class NumberedSet : public SettingImpl {
    public:
        explicit NumberedSet(AmManager& manager) : m_manager(&manager) {}
        void select(std::uint32_t index) override { m_manager->send<Command>(AmManager::numbered(index)); }
        void load(std::vector<std::wstring> choices, std::uint32_t index) { assign(std::move(choices), index); }

    protected:
        AmManager* m_manager;
    };
    using ThreshSet = NumberedSet<ToAmModule::EtCommand>;
    using FilterSet = NumberedSet<ToAmModule::FqCommand>;
    using PulselenSet = NumberedSet<ToAmModule::PlCommand>;
    using DiffSet = NumberedSet<ToAmModule::DqCommand>;
    using LineFreqSet = NumberedSet<ToAmModule::MaCommand>;

    class AverageSet final : public NumberedSet<ToAmModule::AqCommand> {
    public:
        using NumberedSet::NumberedSet;
        void load(const DeviceCommand::AqResult& answer);
        // Milliseconds of the current choice.
        std::int32_t currentPeriod() const;

    private:
        std::vector<std::int32_t> m_periodsMs;  // one per choice, 0 for "NONE"
    };

    // The choices "1V", "2V", "5V", "10V": select sends the volts.
    class AnalogOutputSet final : public SettingImpl {
    public:
        explicit AnalogOutputSet(AmManager& manager) : m_manager(&manager) {}
        void select(std::uint32_t index) override;
        void load(std::vector<std::wstring> choices, std::uint32_t index) { assign(std::move(choices), index); }

    private:
        AmManager* m_manager;
    };

    // "Min" and whole percents: select sends the threshold in hundredths of a percent.
    class PyroThresh final : public SettingImpl {
    public:
        explicit PyroThresh(AmManager& manager) : m_manager(&manager) {}
        void select(std::uint32_t index) override;
        void load(const DeviceCommand::UtResult& answer);
        double currentThreshold() const { return m_currentThreshold; }

    private:
        AmManager* m_manager;
        std::int32_t m_minimumRaw = 0;
        double m_currentThreshold = 0.0;  // raw × 0.0001
        std::int32_t m_firstPercent = 0;
    };

    // One instance of every setting class.
    struct SettingObjects {
        explicit SettingObjects(AmManager& manager)
            : mode(manager),
              range(manager),
              threshold(manager),
              filter(manager),
              pulseLength(manager),
              diffuser(manager),
              pyroThreshold(manager),
              lineFrequency(manager),
              average(manager),
              analogOutput(manager) {}
        ModeSetting mode;
        RangeSet range;
        ThreshSet threshold;
        FilterSet filter;
        PulselenSet pulseLength;
        DiffSet diffuser;
        PyroThresh pyroThreshold;
        LineFreqSet lineFrequency;
        AverageSet average;
        AnalogOutputSet analogOutput;
    };

    template <typename Command, typename... Args>
    void send(Args&&... args) {
        send(std::make_unique<Command>(std::forward<Args>(args)...));
    }
    void send(std::unique_ptr<ToAmModule::Message> message);
    // The module's number of the choice at index: index + 1.
    static std::int32_t numbered(std::uint32_t index);
    void sendInNewSession(std::unique_ptr<ToAmModule::Message> message);

    void continueStartUp();
    void askHead();
    void requestSettings();
    void commit();
    // A choice-list answer into its loading instance, with its debug line.
    template <typename Set>
    void loadChoices(Set& instance, Setting*& slot, const DeviceCommand::ChoiceList& answer, const wchar_t* what);
    void printLoaded(const wchar_t* what, const Setting& setting) const;
    const RangeSet* currentRangeSetting(const wchar_t* asker) const;

    // The pieces that belong to wavelengths, calibration factors and the
    // firmware upgrade.
    bool upgradeDue();
    bool startUpgrade();
    // The upgrader's outcomes.
    void upgradeNotStarted();
    void upgradeFailed();
    void upgradeSucceeded();
    void loadWavelength(const FromAmModule::AwResponse& answer);
    void commitWavelength();
    void rebuildCalibrationFactors();

    AmManagerEventInterface& m_events;
    std::optional<AmModule> m_ownModule;
    AmModulePort* m_module;
    TimestampExtender m_timestamps;
    std::uint32_t m_streamSessionId = 0xFFFFFFFFu;
    std::uint32_t m_commandSessionId = 1;
    bool m_rangeChangePending = false;
    std::optional<TimeUtil::Date> m_instrumentCalibrationDate;
    std::optional<TimeUtil::Date> m_instrumentCalibrationDueDate;
    std::optional<TimeUtil::Date> m_sensorCalibrationDate;
    std::optional<TimeUtil::Date> m_sensorCalibrationDueDate;
    bool m_bootLoader = false;
    std::int32_t m_moduleVersion = 0;
    std::string m_instrumentSerialNumber;
    DeviceCommand::HiResult m_headInformation;
    std::int32_t m_headVersion = 0;
    std::uint32_t m_headType = DeviceCommand::headDisconnected;
    std::int32_t m_currentMeasuringMode = MeasuringModeValues::None;
    std::vector<std::int32_t> m_supportedMeasuringModes;
    std::string m_unitText;
    std::int32_t m_currentRange = -1;
    std::int32_t m_pendingRange = -1;
    DeviceCommand::ZeroStatus m_zeroingStatus = DeviceCommand::zeroNotStarted;
    DeviceCommand::Bi2Result m_beamCapabilities;
    DeviceCommand::TwoReals m_positionExtents;
    // NaN until the head answers "QP": no position is known before.
    DeviceCommand::TwoReals m_positionValues{std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::quiet_NaN()};
    DeviceCommand::BqResult m_kv75Modes;
    DeviceCommand::CqResult m_calibrationRecord;
    std::optional<double> m_responseFactor;
    bool m_connected = true;
    bool m_settingsLoaded = false;
    bool m_keepMeasuringMode = false;
    SettingsBlock m_loading;
    SettingsBlock m_current;
    ModuleInformation m_moduleInformation;
    DiagnosticReadings m_diagnosticReadings;
    CalibrationFactorTable m_calibrationFactors{};
    std::int32_t m_pulseLength = 0;
    std::int32_t m_lowFrequencyPeriod = 0;
    bool m_upgradeInProgress = false;
    std::int32_t m_upgradeAttempts = 0;
    SettingObjects m_loadingSettings;
    SettingObjects m_currentSettings;
    bool m_pcControlMode = false;
    AM_Upgrade m_upgrader;
    std::unique_ptr<WavelengthSetting> m_currentWavelength;
    std::unique_ptr<WavelengthSetting> m_loadingWavelength;
    CalibrationObjects m_calibration;
};
