// Zeroing, the pass-through path for the PC and the firmware upgrade, and
// where the upgrader's outcomes lead the manager.

#include "core/StringUtil.h"
#include "platform/Debug.h"
#include "sensor/AmManager.h"

// ---- Zeroing --------------------------------------------------------------------

void AmManager::startZeroing() { send<ToAmModule::ZeCommand>(); }

DeviceCommand::ZeroStatus AmManager::queryZeroing() {
    const DeviceCommand::ZeroStatus previous = m_zeroingStatus;
    send<ToAmModule::ZqCommand>();
    return previous;
}

void AmManager::abortZeroing() { send<ToAmModule::ZaCommand>(); }

void AmManager::saveZeroing() { send<ToAmModule::ZsCommand>(); }

void AmManager::handle(const FromAmModule::ZeResponse&) {
    m_zeroingStatus = DeviceCommand::zeroInProgress;
    platform::debugPrint(L"Zeroing started\r\n");
}

void AmManager::handle(const FromAmModule::ZaResponse&) {
    m_zeroingStatus = DeviceCommand::zeroAborted;
    platform::debugPrint(L"Zeroing aborted\r\n");
}

void AmManager::handle(const FromAmModule::ZsResponse&) { platform::debugPrint(L"Zeroing saved\r\n"); }

void AmManager::handle(const FromAmModule::ZqResponse& answer) {
    m_zeroingStatus = answer.status;
    const auto index = static_cast<std::uint32_t>(answer.status);
    platform::debugPrint(L"Zeroing Status: %s\r\n",
                         StringUtil::toWide(index < std::size(DeviceCommand::ZeroingStatusTexts)
                                                ? DeviceCommand::ZeroingStatusTexts[index]
                                                : ""));
}

// ---- Pass-through -----------------------------------------------------------------

void AmManager::SendPcMessageToAnalogModule(const std::string& text, const PcRequestOrigin& origin) {
    platform::debugPrint(L"SendPcMessageToAnalogModule '%hs'\r\n", StringUtil::printable(text));
    if (m_upgradeInProgress && origin != upgraderOrigin) {
        // The boot loader is being written: nothing else may reach it.
        platform::debugPrint(L"PC command refused during the firmware upgrade\r\n");
        m_events.passThroughFailure(origin);
        return;
    }
    if (!m_connected) {
        // Switched off, or a new head not yet reset: the PC hears so at once
        // instead of waiting for an answer that cannot come.
        m_events.passThroughFailure(origin);
        return;
    }
    auto command = std::make_unique<ToAmModule::PassThroughCommand>(text);
    command->sessionId = 0;
    command->originPort = origin.port;
    command->originRequest = origin.requestId;
    m_module->sendMessage(std::move(command));
}

namespace {
PcRequestOrigin originOf(const FromAmModule::Message& message) {
    return PcRequestOrigin{message.originPort, message.originRequest};
}
}  // namespace

void AmManager::handle(const FromAmModule::PassThroughResponse& response) {
    const PcRequestOrigin origin = originOf(response);
    if (origin == upgraderOrigin) {
        if (m_upgradeInProgress)
            m_upgrader.onResponse(response.reply);
        else
            platform::debugPrint(L"PassThrough response of no upgrade:%s\r\n", StringUtil::toWide(response.reply));
        return;
    }
    m_events.passThroughResponse(response.reply, origin);
    platform::debugPrint(L"PassThrough response:%s\r\n", StringUtil::toWide(response.reply));
}

void AmManager::handle(const FromAmModule::PassThroughCommunicationFailure& failure) {
    const PcRequestOrigin origin = originOf(failure);
    if (origin == upgraderOrigin) {
        if (m_upgradeInProgress) m_upgrader.onResponse("?ANALOG MODULE ERROR");
        return;
    }
    m_events.passThroughFailure(origin);
    platform::debugPrint(L"PC - comms failure:\r\n");
}

// ---- The firmware upgrade -----------------------------------------------------------

bool AmManager::upgradeDue() {
    m_upgrader.Init(this);
    return !m_upgrader.skipUpgrade();
}

bool AmManager::startUpgrade() { return m_upgrader.startProgram(); }

// The image could not be read: the module keeps its firmware, and the
// instrument measures with it.
void AmManager::upgradeNotStarted() {
    m_upgradeInProgress = false;
    setPcControlMode(false);
    // A module in its boot loader answers nothing of the start-up.
    if (!m_bootLoader) continueStartUp();
}

// The dialogue was given up: count it, and start afresh from a powered-up
// module, so that the next attempt (or, after the last, the measurement or
// the firmware error) follows.
void AmManager::upgradeFailed() {
    ++m_upgradeAttempts;
    setPcControlMode(false);
    powerOffAndOn();
    reset();
}

// The module runs the new firmware: the Brain restarts the link.
void AmManager::upgradeSucceeded() { m_events.sensorChanged(); }
