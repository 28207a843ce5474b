#include "pclink/PcCommsManager.h"

PcCommsManager::PcCommsManager(PcCommsManagerOutInterface& out) : m_out(out) {}

void PcCommsManager::processMessage() {
    std::unique_ptr<FromPcCommsModule::Message> message = m_module.fromModuleQueue().read();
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
    message->origin = origin;
    m_module.toModuleQueue().write(message);
}

void PcCommsManager::sendEvent() {
    if (m_streaming) post(std::make_unique<ToPcCommsModule::Stream>("*EVENT\n"), m_currentRequest);
}

void PcCommsManager::sendStreamData(const std::string& text) {
    post(std::make_unique<ToPcCommsModule::Stream>(text), m_currentRequest);
}

void PcCommsManager::sendPassThroughResponse(const std::string& text, const PcRequestOrigin& origin) {
    post(std::make_unique<ToPcCommsModule::AzResponse>(text), origin);
}

void PcCommsManager::sendPassThroughFailure(const PcRequestOrigin& origin) {
    post(std::make_unique<ToPcCommsModule::AzResponse>("?ANALOG MODULE ERROR"), origin);
}

void PcCommsManager::setBaudRate(std::uint32_t baud) {
    post(std::make_unique<ToPcCommsModule::SetBaudRate>(baud), m_currentRequest);
}
