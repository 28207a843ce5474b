/*
 * Passes EEPROM accesses straight to the store it owns, without the board's mutex, because the
 * store has its own lock. The mutex guards the charger state, module power, backlight, power
 * listener and pin levels, while the key bits and request counters are atomics. A switch is
 * recorded first and announced after the lock is released, so a hook or listener may call back
 * into the board.
 */
#include "platform/BoardBase.h"

namespace platform {

BoardBase::BoardBase(std::unique_ptr<BoardEeprom> eeprom, BoardVersion bspVersion, std::uint8_t hardwareVersion)
    : m_eeprom(std::move(eeprom)), m_bspVersion(bspVersion), m_hardwareVersion(hardwareVersion) {}

bool BoardBase::readEepromByte(std::uint32_t address, std::uint8_t& byte) { return m_eeprom->read(address, &byte, 1); }

bool BoardBase::writeEepromByte(std::uint32_t address, std::uint8_t byte) {
    return m_eeprom->write(address, &byte, 1);
}

bool BoardBase::readEeprom(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) {
    return m_eeprom->read(address, bytes, count);
}

bool BoardBase::writeEeprom(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) {
    return m_eeprom->write(address, bytes, count);
}

void BoardBase::enableCharger(bool on) {
    {
        std::lock_guard lock(m_mutex);
        m_chargerEnabled = on;
    }
    // Runs on each call, even when the charger already had this state.
    onChargerSwitched(on);
}

bool BoardBase::chargerEnabled() const {
    std::lock_guard lock(m_mutex);
    return m_chargerEnabled;
}

void BoardBase::shutDownDevice() {
    // Counted before the hook, so an override of onShutDown() already finds this request in
    // shutDownRequests().
    ++m_shutDowns;
    onShutDown();
}

void BoardBase::resetSoftware() {
    ++m_resets;
    onReset();
}

void BoardBase::setAnalogModulePower(bool on) {
    std::function<void(bool)> listener;
    {
        std::lock_guard lock(m_mutex);
        m_modulePowered = on;
        // Copied under the lock so that a concurrent replacement cannot destroy the function while
        // it runs; a replaced listener may still get a late call.
        listener = m_powerListener;
    }
    if (listener) listener(on);
}

bool BoardBase::analogModulePowered() const {
    std::lock_guard lock(m_mutex);
    return m_modulePowered;
}

void BoardBase::setAnalogModulePowerListener(std::function<void(bool on)> listener) {
    std::lock_guard lock(m_mutex);
    m_powerListener = std::move(listener);
}

void BoardBase::setBacklightLevel(std::uint32_t level) {
    std::lock_guard lock(m_mutex);
    m_backlight = level;
}

std::uint32_t BoardBase::backlightLevel() const {
    std::lock_guard lock(m_mutex);
    return m_backlight;
}

void BoardBase::setKeyDown(std::uint32_t key, bool down) {
    // Keeps the shift within the known keys: key 3 gives mask 0x8, a key from KEY_COUNT upwards is
    // ignored.
    if (key >= KEY_COUNT) return;
    const std::uint32_t bit = 1u << key;
    if (down)
        m_keys |= bit;
    else
        m_keys &= ~bit;
}

int BoardBase::gpioLevel(std::uint32_t gpio) {
    std::lock_guard lock(m_mutex);
    // A pin that was never set reads 0, and find() avoids adding it to the map.
    auto it = m_gpio.find(gpio);
    return it == m_gpio.end() ? 0 : it->second;
}

void BoardBase::setGpioLevel(std::uint32_t gpio, bool level) {
    std::lock_guard lock(m_mutex);
    m_gpio[gpio] = level ? 1 : 0;
}

}  // namespace platform
