/*
 * Drives the dialogue with the analog module from start-up to measuring, as a chain in which each
 * answer triggers the next commands. reset opens a new session and asks for the version; that
 * answer leads to a firmware upgrade or to the head's identification, and the head type decides
 * which settings are asked for. Answers collect in a loading block, and commit moves them to the
 * current block in one go and tells the Brain. m_connected decides whether ordinary commands leave
 * at all, m_settingsLoaded whether a change event starts a new request, and the two session ids
 * which messages still count. Stream text takes its own path, where the current measuring mode
 * selects the parser.
 */
#include "sensor/AmManager.h"

#include <cmath>
#include <limits>

#include "core/ConfigurationManager.h"
#include "core/Failure.h"
#include "core/StringUtil.h"
#include "platform/Debug.h"
#include "sensor/StreamLines.h"
#include "sensor/StreamParser.h"
#include "sensor/WavelengthSetting.h"

namespace {

// The bound check matters because the type code of a "HI" answer is stored in m_headType without
// one; a code past the table gives an empty name.
const wchar_t* sensorTypeName(std::uint32_t headType) {
    return headType < DeviceCommand::headTypeCount ? DeviceCommand::SensorTypeNames[headType] : L"";
}

}  // namespace

AmManager::AmManager(AmManagerEventInterface& events)
    : m_events(events), m_module(nullptr), m_loadingSettings(*this), m_currentSettings(*this), m_calibration(*this) {
    // The module must exist and m_module must point at it before reset, which sends the first
    // commands through that pointer. The setting and calibration objects built earlier from *this
    // only keep its address.
    m_ownModule.emplace();
    m_module = &*m_ownModule;
    reset();
}

// m_ownModule stays empty here. The port is kept as a plain pointer, so the caller owns it and
// must keep it alive as long as the manager.
AmManager::AmManager(AmManagerEventInterface& events, AmModulePort& port)
    : m_events(events), m_module(&port), m_loadingSettings(*this), m_currentSettings(*this), m_calibration(*this) {
    reset();
}

// Defined here because the header only declares WavelengthSetting, and destroying the unique_ptr
// members needs the complete type.
AmManager::~AmManager() = default;

// ---- Sending ------------------------------------------------------------------

void AmManager::send(std::unique_ptr<ToAmModule::Message> message) {
    // Stamps the current session, so the answer becomes stale as soon as a later reset or power
    // command raises the id. While m_connected is false the message is destroyed unsent and the
    // caller is not told.
    message->sessionId = m_commandSessionId;
    if (m_connected) m_module->sendMessage(std::move(message));
}

void AmManager::sendInNewSession(std::unique_ptr<ToAmModule::Message> message) {
    // The id rises even when the message is then dropped for want of a connection, so answers to
    // earlier commands are stale either way.
    ++m_commandSessionId;
    message->sessionId = m_commandSessionId;
    if (m_connected) m_module->sendAlertMessage(std::move(message));
}

// The limit keeps the addition from overflowing: index 0 gives 1, 2147483646 gives 2147483647, and
// anything above also gives 2147483647.
std::int32_t AmManager::numbered(std::uint32_t index) {
    return index >= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(index) + 1;
}

// ---- Messages -----------------------------------------------------------------

void AmManager::processMessage() {
    // Returns without effect when the queue holds nothing, so a wake-up without a message is
    // harmless.
    std::unique_ptr<FromAmModule::Message> message = m_module->getMessage();
    if (!message) return;
    const std::uint32_t id = message->sessionId;
    // Id 0 marks messages that belong to no session, such as answers to sendDirect, and passes at
    // any time. For example, with command session 7 and stream session 0xFFFFFFFE, an answer
    // stamped 6 is dropped.
    if (id != 0 && id != m_commandSessionId && id != m_streamSessionId) {
        platform::debugPrint(L"---------------------------------message->sessionId: %d\r\n", id);
        return;
    }
    // Double dispatch: the message calls back the handle overload for its own class.
    message->accept(*this);
}

// ---- Start-up -----------------------------------------------------------------

void AmManager::reset() {
    // Must come before the sends below, which would otherwise be dropped after a sensor change or
    // a power-off.
    m_connected = true;
    m_settingsLoaded = false;
    m_keepMeasuringMode = false;
    m_instrumentCalibrationDate.reset();
    m_instrumentCalibrationDueDate.reset();
    m_sensorCalibrationDate.reset();
    m_sensorCalibrationDueDate.reset();
    m_currentRange = -1;
    m_pendingRange = -1;
    m_rangeChangePending = false;
    m_headVersion = 0;
    m_upgradeInProgress = false;
    // Empties the slots only. The setting objects they pointed at keep their contents until a
    // later commit or load overwrites them.
    m_loading = SettingsBlock{};
    m_current = SettingsBlock{};
    m_calibrationFactors = CalibrationFactorTable{};
    m_pulseLength = 0;
    m_lowFrequencyPeriod = 0;
    // The previous head's factors must not stand for the next head's.
    m_calibrationRecord = DeviceCommand::CqResult{};
    m_responseFactor.reset();

    // Raised before the first command, so the new queries carry the new id and late answers about
    // the previous head are dropped. m_upgradeAttempts is deliberately absent from this function's
    // list: it has to count across resets for the limit in the "VE" handler to work.
    ++m_commandSessionId;
    send<ToAmModule::HrdnCommand>(static_cast<std::int32_t>(ConfigurationManager::featureSet()));
    // The rest of the start-up hangs on this answer; nothing about the head is asked until it has
    // been handled.
    send<ToAmModule::VeCommand>();
    send<ToAmModule::PcContinuousSendMode>(false);
}

void AmManager::handle(const FromAmModule::VeResponse& answer) {
    // Kept in members because they outlive this call: the boot-loader flag is tested again below,
    // and the "HRRL" handler copies the version.
    m_bootLoader = answer.daFamily;
    m_moduleVersion = answer.version;
    if (!upgradeDue()) {
        continueStartUp();
        return;
    }
    // An image that went in whole and was not started is not written again.
    // The dialogue stops here: the instrument does not measure with firmware
    // it could not bring to its own version.
    if (m_upgradeAttempts >= maxUpgradeAttempts || m_upgrader.imageRejected()) {
        platform::debugPrint(L"FU: firmware error after %d failed upgrades\r\n", m_upgradeAttempts);
        m_events.firmwareError();
        return;
    }
    // Set before startUpgrade, together with PC control, which also turns the default stream mode
    // off.
    m_upgradeInProgress = true;
    setPcControlMode(true);
    const bool started = startUpgrade();
    // Told also when the image could not be read: the user hears that an
    // upgrade was due, and a module stuck in its boot loader ends in the
    // firmware error (nothing else can start it).
    m_events.firmwareUpgradeStarted();
    // A module that still runs its application is not an error here. Only one in its boot loader
    // has nothing to fall back on.
    if (!started && m_bootLoader) {
        platform::debugPrint(L"FU: firmware error: the module runs its boot loader and no image can be written\r\n");
        m_events.firmwareError();
    }
}

void AmManager::continueStartUp() {
    // The same "EV" value that stopStreaming restores, so start-up and the end of a stream leave
    // the module in the same event setting.
    send<ToAmModule::EvCommand>(2);
    send<ToAmModule::RrCommand>();
    send<ToAmModule::HrrlCommand>();
    askHead();
}

// The part of the start-up that a "setting changed" event repeats for a
// head without settings.
void AmManager::askHead() {
    // "HI" has to precede "HT": the "HT" handler falls back on the type code from "HI", and
    // requestSettings chooses its queries by the type text from "HI".
    send<ToAmModule::IiCommand>();
    send<ToAmModule::MaCommand>(0);
    send<ToAmModule::DsCommand>(0);
    send<ToAmModule::ZqCommand>();
    send<ToAmModule::Dc0Command>();
    send<ToAmModule::Dc1Command>();
    send<ToAmModule::HiCommand>();
    send<ToAmModule::HtCommand>();
}

// ---- Head identification ------------------------------------------------------

void AmManager::handle(const FromAmModule::HiResponse& answer) {
    m_headInformation = answer;
    m_headType = answer.typeCode;
    // What a position head told of itself does not stand for the head now identifying.
    m_beamCapabilities = DeviceCommand::Bi2Result{};
    m_positionExtents = DeviceCommand::TwoReals{};
    m_positionValues = DeviceCommand::TwoReals{std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::quiet_NaN()};
    platform::debugPrint(L"Head info:%s S/N:%s name:%s capabilities:%x\r\n", StringUtil::toWide(answer.typeText),
                         StringUtil::toWide(answer.serialNumber), StringUtil::toWide(answer.name), answer.capabilities);
    platform::debugPrint(L"Head type : %s \r\n", sensorTypeName(m_headType));
}

void AmManager::handle(const FromAmModule::HtResponse& answer) {
    // A disconnected or out-of-range value leaves the type that "HI" gave, and the switch below
    // then works with that one.
    if (answer.value != DeviceCommand::headDisconnected && answer.value >= 0 &&
        static_cast<std::uint32_t>(answer.value) < DeviceCommand::headTypeCount)
        m_headType = static_cast<std::uint32_t>(answer.value);
    // These queries go out before those of requestSettings. As the module answers in order, their
    // answers are stored by the time the settings are committed and announced.
    switch (m_headType) {
    case DeviceCommand::headThermopileBeamTrack:
        send<ToAmModule::Bi2Command>();
        send<ToAmModule::Bi5Command>();
        send<ToAmModule::QpCommand>();
        send<ToAmModule::VhCommand>();
        break;
    case DeviceCommand::headPyroelectricCp:
        send<ToAmModule::VhCommand>();
        break;
    case DeviceCommand::headThermopileBc:
        send<ToAmModule::BqCommand>(0);
        break;
    default:
        break;
    }
    if (isPowerHead()) {
        requestSettings();
    } else {
        // Nothing of the start-up's answers stands as this head's settings.
        m_loading = SettingsBlock{};
        // Committing an empty block still marks the settings as loaded and raises
        // settingsReloaded, so the Brain is not left waiting, and a later "setting changed" event
        // is acted on through askHead.
        commit();
    }
    platform::debugPrint(L"Head type : %s \r\n", sensorTypeName(m_headType));
}

bool AmManager::isPowerHead() const {
    // A comparison over the numeric order of the type codes: a type inserted between these two
    // would count as a power head and be asked for settings. The CP type is tested by itself.
    return (m_headType >= DeviceCommand::headThermopile && m_headType <= DeviceCommand::headPhotodiodeLumen) ||
           m_headType == DeviceCommand::headPyroelectricCp;
}

bool AmManager::isEnergyHead() const {
    return m_headType == DeviceCommand::headUnsupported || m_headType == DeviceCommand::headPyroelectric ||
           m_headType == DeviceCommand::headPdEnergy || m_headType == DeviceCommand::headRp;
}

std::wstring AmManager::headName() const { return StringUtil::toWide(m_headInformation.name); }

std::wstring AmManager::headSerialNumber() const { return StringUtil::toWide(m_headInformation.serialNumber); }

std::wstring AmManager::siText() const { return StringUtil::toWide(m_unitText); }

// Reads the object rather than the slot in m_current, so it needs no null check and gives the last
// mode held even while the slot is empty after a reset.
std::uint32_t AmManager::measuringMode() const { return m_currentSettings.mode.currentMode(); }

int AmManager::readingKind() const {
    // Null until a commit fills it; the tests below then give 1 for the thermopile and photodiode
    // types.
    const MeasuringModeSetting* mode = m_current.measuringMode;
    switch (m_headType) {
    case DeviceCommand::headThermopile:
    case DeviceCommand::headThermopileBeamTrack:
        // Only the two types above get this test. In PulsedPower mode a thermopile gives 0, while
        // a photodiode would give 1, because the shared test below looks for Energy alone.
        if (mode && mode->currentMode() == MeasuringModeValues::PulsedPower) return 0;
        [[fallthrough]];
    case DeviceCommand::headThermopileBc:
    case DeviceCommand::headPhotodiode:
    case DeviceCommand::headPhotodiodeRm:
    case DeviceCommand::headPhotodiodeLux:
    case DeviceCommand::headPhotodiodeLumen:
        return mode && mode->currentMode() == MeasuringModeValues::Energy ? 0 : 1;
    case DeviceCommand::headPyroelectricCp:
        return 2;
    default:
        // A head without settings has no reading kind of its own; the Brain
        // may still ask (a PC's continuous send). Pulses for the energy
        // heads, power otherwise, and the Brain thread goes on.
        REPORT_MESSAGE("Invalid head type");
        return isEnergyHead() ? 0 : 1;
    }
}

// ---- Requesting and committing the settings -----------------------------------

void AmManager::requestSettings() {
    // Forgets any range answer that came before this request, so commit can only take one that
    // arrives while these settings load.
    m_pendingRange = -1;
    // While this is false, "GU" answers go to m_pendingRange and further "setting changed" events
    // are ignored, so one request is not restarted by its own side effects.
    m_settingsLoaded = false;
    // Starting from empty slots is what makes a setting the head does not answer end up null
    // instead of showing an older one.
    m_loading = SettingsBlock{};
    send<ToAmModule::RqCommand>(0);
    send<ToAmModule::CqCommand>(0, 0);
    send<ToAmModule::MmCommand>(0);
    send<ToAmModule::GuCommand>();
    send<ToAmModule::SiCommand>();
    // askHead sends "MA" and "DS" too, but any slot their answers filled was dropped when
    // m_loading was emptied, so they are asked again. For the lists numbered from 1, argument 0
    // selects no choice.
    send<ToAmModule::MaCommand>(0);
    send<ToAmModule::DsCommand>(0);
    send<ToAmModule::AwCommand>();
    send<ToAmModule::AqCommand>(0);
    // The extra queries follow the type text of the head, not m_headType; a text other than these
    // three gets the common queries only.
    const std::string& type = m_headInformation.typeText;
    if (type == "SI") {
        send<ToAmModule::FqCommand>(0);
        send<ToAmModule::AAPcCommand>(0);
    } else if (type == "TH") {
        send<ToAmModule::EtCommand>(0);
        send<ToAmModule::EpCommand>(0);
    } else if (type == "PY") {
        send<ToAmModule::UtCommand>(0);
        send<ToAmModule::DqCommand>(0);
        send<ToAmModule::PlCommand>(0);
    }
    // The module answers in order: "AR" comes last and commits.
    send<ToAmModule::ArCommand>();
}

namespace {
// Points the current slot at the current instance after it took the loading
// instance's content; a slot the head did not answer stays empty.
template <typename Slot, typename Instance>
void commitSlot(Slot*& current, Slot* loading, Instance& currentInstance, const Instance& loadingInstance) {
    // An empty loading slot leaves the current one as the caller prepared it: null, or for the
    // measuring mode possibly the kept pointer.
    if (!loading) return;
    // The content is copied into the object of the current set, so current slots do not point into
    // the loading set, which the next request overwrites.
    currentInstance = loadingInstance;
    current = &currentInstance;
}
}  // namespace

void AmManager::commit() {
    // After stopStreaming and until the next startStreaming or reset, the mode slot survives a
    // commit whose answers brought no mode. Otherwise it would turn null, and the stream handler
    // drops readings without a mode.
    MeasuringModeSetting* keptMode = m_keepMeasuringMode ? m_current.measuringMode : nullptr;
    m_current = SettingsBlock{};
    m_current.measuringMode = keptMode;
    SettingObjects& c = m_currentSettings;
    const SettingObjects& l = m_loadingSettings;
    MeasuringModeSetting* mode = m_current.measuringMode;
    commitSlot(mode, m_loading.measuringMode, c.mode, l.mode);
    m_current.measuringMode = mode;
    commitSlot(m_current.range, m_loading.range, c.range, l.range);
    commitSlot(m_current.threshold, m_loading.threshold, c.threshold, l.threshold);
    // Handled apart from the others because the wavelength settings are held by two owning
    // pointers and are not members of SettingObjects.
    commitWavelength();
    commitSlot(m_current.filter, m_loading.filter, c.filter, l.filter);
    commitSlot(m_current.pulseLength, m_loading.pulseLength, c.pulseLength, l.pulseLength);
    commitSlot(m_current.diffuser, m_loading.diffuser, c.diffuser, l.diffuser);
    commitSlot(m_current.pyroThreshold, m_loading.pyroThreshold, c.pyroThreshold, l.pyroThreshold);
    commitSlot(m_current.lineFrequency, m_loading.lineFrequency, c.lineFrequency, l.lineFrequency);
    commitSlot(m_current.average, m_loading.average, c.average, l.average);
    commitSlot(m_current.analogOutput, m_loading.analogOutput, c.analogOutput, l.analogOutput);
    m_loading = SettingsBlock{};
    // A "GU" answer of 3 received during loading becomes the current range here and the pending
    // value returns to -1. Without such an answer the current range itself becomes -1.
    m_currentRange = m_pendingRange;
    m_pendingRange = -1;
    // Set before the event, so a listener that reacts at once already finds the new settings in
    // force.
    m_settingsLoaded = true;
    m_events.settingsReloaded(true, -1);
}

// ---- Module events ------------------------------------------------------------

void AmManager::handle(const FromAmModule::GeResponse& flags) {
    // Takes precedence over the other flags in the same answer: they concern a head that is no
    // longer the one identified.
    if (flags.sensorChanged) {
        // Nothing more goes to the module until the Brain resets the manager.
        m_settingsLoaded = false;
        m_connected = false;
        platform::debugPrint(L"sensor changed\r\n");
        m_events.sensorChanged();
        return;
    }
    // Not acted on while settings are loading. Heads without settings are identified again
    // instead, which ends in an empty commit through the "HT" handler.
    if (m_settingsLoaded && flags.settingChanged) {
        platform::debugPrint(L"setting changed\r\n");
        if (isPowerHead())
            requestSettings();
        else
            askHead();
    }
    if (flags.filterChanged) {
        platform::debugPrint(L"filter changed\r\n");
        m_events.filterChanged();
    }
    // Asked while the settings load too: their own "GU" may have been
    // answered before the step, and the commit would keep that range.
    if (m_connected && flags.rangeChanged) {
        platform::debugPrint(L"range changed\r\n");
        // If the same answer also reported a changed setting on a power head, this "GU" is queued
        // behind that request's "AR". Its answer then arrives after the commit and corrects the
        // range through the pending flag.
        m_rangeChangePending = true;
        send<ToAmModule::GuCommand>();
    }
}

void AmManager::handle(const FromAmModule::GuResponse& answer) {
    // Both conditions are needed. An answer during loading only fills m_pendingRange and leaves
    // the flag set, so a later answer after the commit can still raise rangeChanged. Without a
    // pending change, a loaded range is left alone.
    if (m_settingsLoaded && m_rangeChangePending) {
        m_currentRange = answer.value;
        m_rangeChangePending = false;
        m_events.rangeChanged();
    } else {
        m_pendingRange = answer.value;
    }
    platform::debugPrint(L"current range: %d \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::CommunicationFailure& failure) {
    platform::debugPrint(L"AM comms failure\r\n");
    // Other codes are only logged; the dialogue goes on as it was.
    if (failure.code != 1) return;
    // The module did not answer three tries: power it again and start the
    // dialogue afresh, so a lost answer cannot leave the instrument waiting.
    powerOffAndOn();
    // Must follow the power command, so that its queries come after the power cycle. Each call
    // raises the session: from 5, the power command carries 6 and the queries 7, and whatever
    // answers 5 or 6 is dropped.
    reset();
}

// ---- Streaming ----------------------------------------------------------------

void AmManager::startStreaming(bool withTimestamps) {
    // With a stream running, a commit may clear the mode slot again.
    m_keepMeasuringMode = false;
    send<ToAmModule::EvCommand>(1);
    if (withTimestamps) send<ToAmModule::TsCommand>(2);
    // Sent after the event and timestamp settings, so the first lines already come in the
    // requested form. The id passed here is what processMessage later compares with the stream
    // blocks.
    send<ToAmModule::StartStreamData>(m_streamSessionId);
    // Each stream extends its timestamps from a fresh state. Doing it after the send loses
    // nothing, as stream blocks are handled only by a later processMessage on this thread.
    m_timestamps = TimestampExtender{};
}

void AmManager::stopStreaming() {
    // Done first, so text already queued is dropped: blocks stamped 0xFFFFFFFF no longer match
    // 0xFFFFFFFE. Stream ids count down from the top and command ids up from 1, which keeps the
    // two ranges apart.
    --m_streamSessionId;
    m_keepMeasuringMode = true;
    send<ToAmModule::StopStreamData>();
    send<ToAmModule::EvCommand>(2);
    send<ToAmModule::TsCommand>(1);
}

void AmManager::handle(const FromAmModule::StreamData& data) {
    const MeasuringModeSetting* mode = m_current.measuringMode;
    // Without a mode the line format is unknown, so the whole block is discarded.
    if (!mode) {
        platform::debugPrint(L"Streaming: Readings with no measurement mode!\r\n");
        return;
    }
    // A head that listed no mode streams in the tagged format.
    const std::uint32_t code = mode->currentMode();
    StreamLineSplitter lines(data.text);
    std::string_view content;
    if (MeasuringModeValues::isExposureMode(code)) {
        // Only the Exposure mode itself has the two-count line; the other exposure modes go
        // through the same parser with the flag off.
        const bool twoCounts = code == MeasuringModeValues::Exposure;
        while (lines.next(content)) {
            AmExposureRecord record;
            // A line that does not parse is skipped and the loop goes on with the next one.
            if (StreamParser::parseExposureLine(content, twoCounts, record)) m_events.readingReceived(record);
        }
    } else {
        while (lines.next(content)) {
            AmReading reading;
            if (StreamParser::parseTaggedLine(content, data.time, m_timestamps, reading)) m_events.trackReceived(reading);
        }
    }
}

void AmManager::handle(const FromAmModule::PcStreamData& data) { m_events.pcStreamData(data.text); }

// ---- Commands -----------------------------------------------------------------

void AmManager::powerOffAndOn() { sendInNewSession(std::make_unique<ToAmModule::PowerOffAndOn>()); }

void AmManager::setAmPower(bool on) {
    // The module's power goes through whatever the dialogue's state. Once it
    // is off, nothing more is asked of it (an answer already on its way, such
    // as a range change, would ask again and fail) until it is on again.
    ++m_commandSessionId;
    // Built by hand because sendInNewSession would drop the message while m_connected is false,
    // and then the power could never be switched back on.
    auto message = std::make_unique<ToAmModule::SetAMPower>(on);
    message->sessionId = m_commandSessionId;
    m_module->sendAlertMessage(std::move(message));
    // Switching on only lets commands through again. The version, head and settings are not asked
    // for until reset is called.
    m_connected = on;
}

void AmManager::setPcControlMode(bool on) {
    m_pcControlMode = on;
    send<ToAmModule::PcControlMode>(on);
    // The default stream mode is the opposite of PC control, so both are sent together to keep
    // them from disagreeing.
    send<ToAmModule::DefaultStreamMode>(!on);
}

void AmManager::setDefaultStreamMode(bool on) { send<ToAmModule::DefaultStreamMode>(on); }

void AmManager::setPcContinuousSendMode(bool on) { send<ToAmModule::PcContinuousSendMode>(on); }

void AmManager::sendWrSaSrAd(std::int32_t slowChannel, std::int32_t fastInput) {
    // "AD" goes last on purpose: its answer raises adValueReceived, and since answers keep the
    // order, the "SA" and "SR" values are already stored when the listener reads them.
    send<ToAmModule::WrCommand>(slowChannel);
    send<ToAmModule::SaCommand>();
    send<ToAmModule::SrCommand>();
    send<ToAmModule::AdCommand>(fastInput);
}

// epValue does not change here but when the module answers, so it shows what the module reported
// and not what was requested. The same holds for sendAapc and aapcValue.
void AmManager::sendEp(std::int32_t pulseLength) { send<ToAmModule::EpCommand>(pulseLength); }

void AmManager::sendAapc(std::int32_t periodUs) { send<ToAmModule::AAPcCommand>(periodUs); }

void AmManager::sendSo(double offset) { send<ToAmModule::SoCommand>(offset); }

// Clearing means sending an offset of zero; there is no separate command.
void AmManager::clearSo() { send<ToAmModule::SoCommand>(0.0); }

void AmManager::sendXpR() { send<ToAmModule::XpCommand>(std::string("R")); }

void AmManager::sendXpP() { send<ToAmModule::XpCommand>(std::string("P")); }

void AmManager::sendXpI() { send<ToAmModule::XpCommand>(std::string("I")); }

// ---- Answers that are stored --------------------------------------------------

void AmManager::handle(const FromAmModule::HrdnResponse&) {}

void AmManager::handle(const FromAmModule::RqResponse& answer) {
    // Stays empty when the head reports no response factor, which is distinct from a factor of 0.
    m_responseFactor = answer.factor;
    platform::debugPrint(L"response factors: %s \r\n", answer.factor ? platform::formatDebug(L"%f", *answer.factor)
                                                                     : std::wstring(L"No response factor!"));
}

void AmManager::handle(const FromAmModule::CqResponse& answer) {
    // The record keeps absent factors empty; the zeros substituted below appear in the debug line
    // only.
    m_calibrationRecord = answer;
    platform::debugPrint(L"calib factors:overall: %s \r\n",
                         platform::formatDebug(L"%f %f %f %.10f", answer.overall, answer.laser.value_or(0.0),
                                               answer.unused.value_or(0.0), answer.sensitivity.value_or(0.0)));
}

void AmManager::handle(const FromAmModule::XpResponse&) { platform::debugPrint(L"exposure response\r\n"); }

void AmManager::handle(const FromAmModule::HcResponse&) { platform::debugPrint(L"head saved! \r\n"); }

void AmManager::handle(const FromAmModule::IcResponse&) { platform::debugPrint(L"inst saved! \r\n"); }

void AmManager::handle(const FromAmModule::SoResponse&) { platform::debugPrint(L"offset set! \r\n"); }

void AmManager::handle(const FromAmModule::Dc0Response& answer) {
    // "DC0" carries the instrument's pair and "DC1" the sensor's, in both cases the calibration
    // date first and the due date second.
    m_instrumentCalibrationDate = answer.first;
    m_instrumentCalibrationDueDate = answer.second;
}

void AmManager::handle(const FromAmModule::Dc1Response& answer) {
    m_sensorCalibrationDate = answer.first;
    m_sensorCalibrationDueDate = answer.second;
}

void AmManager::handle(const FromAmModule::HrrlResponse& answer) {
    m_moduleInformation.text = answer.text;
    // Copied at this moment, so the text and the version shown with it belong together even if a
    // later "VE" answer changes m_moduleVersion.
    m_moduleInformation.moduleVersion = m_moduleVersion;
    platform::debugPrint(L"HrrlResponse: %s\r\n", StringUtil::toWide(answer.text));
}

void AmManager::handle(const FromAmModule::AdResponse& answer) {
    m_diagnosticReadings.ad = answer.value;
    platform::debugPrint(L"AdResponse: %d\r\n", answer.value);
    // Raised after the value is stored, so a listener can read all three diagnostic values through
    // saSrValues.
    m_events.adValueReceived(answer);
}

void AmManager::handle(const FromAmModule::SrResponse& answer) {
    m_diagnosticReadings.sr = answer.value;
    platform::debugPrint(L"SrResponse: %d\r\n", answer.value);
}

void AmManager::handle(const FromAmModule::SaResponse& answer) {
    m_diagnosticReadings.sa = answer.value;
    platform::debugPrint(L"SaResponse: %s \r\n", platform::formatDebug(L"%g", answer.value));
}

void AmManager::handle(const FromAmModule::RrResponse& answer) {
    m_moduleInformation.rr = answer.value;
    platform::debugPrint(L"RrResponse: \r\n");
}

void AmManager::handle(const FromAmModule::WrResponse&) { platform::debugPrint(L"WrResponse: \r\n"); }

void AmManager::handle(const FromAmModule::BqResponse& answer) {
    m_kv75Modes = answer;
    const auto& choices = answer.choices;
    // The conversion turns a negative index into a huge one, so the single comparison below
    // catches both ends and prints an empty name.
    const std::size_t index = static_cast<std::size_t>(answer.index);
    platform::debugPrint(L"KV75 mode: %s \r\n", index < choices.size() ? choices[index] : std::wstring());
}

void AmManager::handle(const FromAmModule::QpResponse& answer) {
    m_positionValues = answer;
    // Exactly (0, 0) is taken as no position and becomes NaN, the same value as before any answer;
    // (0, 1.5) is kept as it is.
    if (answer.first == 0.0 && answer.second == 0.0) {
        m_positionValues.first = std::numeric_limits<double>::quiet_NaN();
        m_positionValues.second = std::numeric_limits<double>::quiet_NaN();
    }
}

void AmManager::handle(const FromAmModule::Bi5Response& answer) {
    m_positionExtents = answer;
    platform::debugPrint(L"BT distances: %s \r\n", platform::formatDebug(L"%f %f", answer.first, answer.second));
}

void AmManager::handle(const FromAmModule::Bi2Response& answer) {
    m_beamCapabilities = answer;
    platform::debugPrint(L"BT position: %s, size: %hs \r\n",
                         std::wstring(answer.positionEnabled ? L"enabled" : L"disabled"),
                         answer.sizeEnabled ? "enabled" : "disabled");
}

void AmManager::handle(const FromAmModule::SiResponse& answer) {
    m_unitText = answer.text;
    platform::debugPrint(L"units: %hs \r\n", answer.text);
}

void AmManager::handle(const FromAmModule::AAPcResponse& answer) {
    m_lowFrequencyPeriod = answer.value;
    platform::debugPrint(L"Low Freq Power Cycle: %duSec \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::EpResponse& answer) {
    m_pulseLength = answer.value;
    platform::debugPrint(L"PFP Pulse Length modify to:%d \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::TsResponse& answer) {
    platform::debugPrint(L"timeStamp: %d \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::EvResponse& answer) {
    platform::debugPrint(L"event only: %d \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::BtResponse& answer) {
    const AmReading& r = answer.reading;
    platform::debugPrint(L"track: %s \r\n", platform::formatDebug(L"%x %f %f %f", r.flags, r.x, r.y, r.size));
    // The same event that tagged stream lines raise, so a queried track and a streamed one reach
    // the Brain alike.
    m_events.trackReceived(r);
}

void AmManager::handle(const FromAmModule::SeResponse& answer) {
    platform::debugPrint(L"energy: %s \r\n", platform::formatDebug(L"%f", answer.value));
    // Energy and power answers share this event, which carries only the value and the overload
    // flag; the receiver has to know which of the two it asked for.
    m_events.queriedReadingReceived(answer.value, answer.overload);
}

void AmManager::handle(const FromAmModule::SpResponse& answer) {
    platform::debugPrint(L"power: %s \r\n", platform::formatDebug(L"%f", answer.value));
    m_events.queriedReadingReceived(answer.value, answer.overload);
}

void AmManager::handle(const FromAmModule::VhResponse& answer) {
    // The start-up asks this only of beam-track and CP heads; for others the 0 set by reset
    // remains.
    m_headVersion = answer.value;
    platform::debugPrint(L"Head version: %ld \r\n", answer.value);
}

void AmManager::handle(const FromAmModule::IiResponse& answer) {
    m_instrumentSerialNumber = answer.text;
    platform::debugPrint(L"Instrument S/N:%s\r\n", StringUtil::toWide(answer.text));
}

// This answer and the three below are only logged: no stored setting changes on their account
// here.
void AmManager::handle(const FromAmModule::WnResponse&) { platform::debugPrint(L"range no: \r\n"); }

void AmManager::handle(const FromAmModule::WdResponse&) { platform::debugPrint(L"wavelength add: \r\n"); }

void AmManager::handle(const FromAmModule::WeResponse&) { platform::debugPrint(L"wavelength erase: \r\n"); }

void AmManager::handle(const FromAmModule::WlResponse&) { platform::debugPrint(L"wavelength modify to: \r\n"); }

