#pragma once
// What every board keeps the same way: the EEPROM store, and the switches
// and inputs it records (charger, module power, backlight, keys, pins,
// shut-down and reset requests). A board adds its battery and its analog
// channels, and what a shut-down or reset does beyond being recorded.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Board.h"
#include "platform/BoardEeprom.h"

namespace platform {

class BoardBase : public Board {
public:
    explicit BoardBase(std::unique_ptr<BoardEeprom> eeprom, BoardVersion bspVersion = {1, 5},
                       std::uint8_t hardwareVersion = 3);

    bool readEepromByte(std::uint32_t address, std::uint8_t& byte) override;
    bool writeEepromByte(std::uint32_t address, std::uint8_t byte) override;
    bool readEeprom(std::uint32_t address, std::uint8_t* bytes, std::uint32_t count) override;
    bool writeEeprom(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count) override;

    void enableCharger(bool on) override;
    bool chargerEnabled() const override;

    void shutDownDevice() override;
    void resetSoftware() override;
    std::uint32_t shutDownRequests() const override { return m_shutDowns; }
    std::uint32_t resetRequests() const override { return m_resets; }

    void setAnalogModulePower(bool on) override;
    bool analogModulePowered() const override;
    void setAnalogModulePowerListener(std::function<void(bool on)> listener) override;

    void setBacklightLevel(std::uint32_t level) override;
    std::uint32_t backlightLevel() const override;

    std::uint32_t readKeys() const override { return m_keys; }
    void setKeyDown(std::uint32_t key, bool down) override;

    int gpioLevel(std::uint32_t gpio) override;
    void setGpioLevel(std::uint32_t gpio, bool level) override;

    BoardVersion bspVersion() const override { return m_bspVersion; }
    std::uint8_t hardwareVersion() const override { return m_hardwareVersion; }

protected:
    // Called after the request was recorded, outside every lock of the board.
    virtual void onShutDown() {}
    virtual void onReset() {}
    // Called after the charger was switched, outside every lock of the board.
    virtual void onChargerSwitched(bool /*on*/) {}

    std::unique_ptr<BoardEeprom> m_eeprom;
    BoardVersion m_bspVersion;
    std::uint8_t m_hardwareVersion;

private:
    mutable std::mutex m_mutex;  // the switches below; never held while calling out
    bool m_chargerEnabled = true;
    bool m_modulePowered = false;
    std::uint32_t m_backlight = 120;
    std::function<void(bool)> m_powerListener;
    std::map<std::uint32_t, int> m_gpio;
    std::atomic<std::uint32_t> m_keys{0};
    std::atomic<std::uint32_t> m_shutDowns{0};
    std::atomic<std::uint32_t> m_resets{0};
};

}  // namespace platform
