#pragma once
// The sensor manager on the Brain thread: it commands the analog module
// through the "AM" thread and reports readings to the Brain. Until a head is
// identified it reports nothing, as with no sensor connected.

#include "platform/Wait.h"
#include "sensor/AmManagerEventInterface.h"
#include "sensor/AmModule.h"

class AmManager {
public:
    explicit AmManager(AmManagerEventInterface& events);

    platform::Handle getEventHandle() { return m_module.fromModuleReadHandle(); }
    void processMessage();
    void reset();
    void powerOffAndOn();
    void setPcControlMode(bool on);
    bool pcControlMode() const { return m_pcControlMode; }
    void setDefaultStreamMode(bool on) { m_defaultStreamMode = on; }

    AmModule& module() { return m_module; }

private:
    [[maybe_unused]] AmManagerEventInterface& m_events;
    AmModule m_module;
    bool m_pcControlMode = false;
    bool m_defaultStreamMode = false;
};
