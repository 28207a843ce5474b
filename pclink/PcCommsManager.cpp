#include "pclink/PcCommsManager.h"

#include "pclink/PcResponses.h"

PcCommsManager::PcCommsManager(PcCommsManagerOutInterface& out) : m_out(out) {}

void PcCommsManager::processMessage() {
    std::unique_ptr<FromPcCommsModule::Message> message = m_module.readMessage();
    if (!message) return;
    m_currentRequest = message->origin;
    message->accept(*this);
}

void PcCommsManager::reset() {
    m_streaming = false;
    m_continuousSend = false;
    m_pcControl = false;
    m_counter = 0;
}

void PcCommsManager::post(std::unique_ptr<ToPcCommsModule::Message> message, const PcRequestOrigin& origin) {
    m_module.post(std::move(message), origin);
}

void PcCommsManager::sendEvent() {
    if (m_streaming) post(std::make_unique<ToPcCommsModule::Stream>(PcResponses::event + "\n"), m_currentRequest);
}

void PcCommsManager::sendStreamData(const std::string& text) {
    post(std::make_unique<ToPcCommsModule::Stream>(text), m_currentRequest);
}

void PcCommsManager::sendPassThroughResponse(const std::string& text, const PcRequestOrigin& origin) {
    post(std::make_unique<ToPcCommsModule::AzResponse>(text), origin);
}

void PcCommsManager::sendPassThroughFailure(const PcRequestOrigin& origin) {
    post(std::make_unique<ToPcCommsModule::Response>(PcResponses::analogModuleError), origin);
}

void PcCommsManager::setBaudRate(std::uint32_t baud) {
    post(std::make_unique<ToPcCommsModule::SetBaudRate>(baud), m_currentRequest);
}

void PcCommsManager::linkEvent(const FromPcCommsModule::UsbAttach&) { m_out.usbConnectionChanged(true); }
void PcCommsManager::linkEvent(const FromPcCommsModule::UsbDetach&) { m_out.usbConnectionChanged(false); }

// The command words are not handled yet: the PC hears that plainly rather
// than waiting for an answer that never comes.
void PcCommsManager::linkEvent(const FromPcCommsModule::Message& message) {
    post(std::make_unique<ToPcCommsModule::Response>(PcResponses::notRecognized), message.origin);
}

#define LPM_PC_MANAGER_HANDLE(Class, Payload) \
    void PcCommsManager::handle(const FromPcCommsModule::Class& message) { linkEvent(message); }
LPM_FROM_PC_COMMS_MESSAGES(LPM_PC_MANAGER_HANDLE)
#undef LPM_PC_MANAGER_HANDLE
