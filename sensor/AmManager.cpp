#include "sensor/AmManager.h"

AmManager::AmManager(AmManagerEventInterface& events) : m_events(events) {}

void AmManager::processMessage() { m_module.getMessage(); }

void AmManager::reset() {}

void AmManager::powerOffAndOn() {}

void AmManager::setPcControlMode(bool on) { m_pcControlMode = on; }
