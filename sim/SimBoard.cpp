/*
 * Answers board queries from a simulated battery and a few fixed figures. Methods that touch
 * m_battery take m_batteryMutex, and those that depend on time hand the battery the current tick.
 * Shut-down and reset both finish in the m_endProcess callback.
 */
#include "sim/SimBoard.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Thread.h"
#include "platform/Tick.h"

namespace sim {

// An empty endProcess is replaced by requestShutdown, so onShutDown() and onReset() can call it
// without a test.
SimBoard::SimBoard(const BatteryOptions& battery, std::function<void()> endProcess)
    : BoardBase(std::make_unique<platform::BoardEeprom>(&platform::BoardEeprom::dataFolderFile)),
      m_battery(battery, platform::tickMs()),
      m_endProcess(endProcess ? std::move(endProcess) : std::function<void()>(&platform::requestShutdown)) {}

platform::BatteryInfo SimBoard::batteryInfo() {
    std::lock_guard lock(m_batteryMutex);
    return m_battery.info(platform::tickMs());
}

bool SimBoard::analogValue(std::uint32_t channel, std::int32_t& first, std::int32_t& second) {
    // batteryInfo() locks the mutex itself and returns a copy. The mutex is not recursive, so this
    // method must not hold it here.
    const platform::BatteryInfo info = batteryInfo();
    const bool module = analogModulePowered();
    const bool charging = info.chargeState() != 0;
    const bool onCharger = info.chargerInput() > platform::CHARGER_PRESENT;
    std::int32_t value;
    switch (channel) {
        case 8: value = module ? 240 : 180; break;                         // 5 V supply current
        case 9: value = static_cast<std::int32_t>(info.chargerInput()); break;  // charger input voltage
        // Positive means charging. On the charger but not charging gives 0; otherwise the battery
        // carries the load, -260 with the module powered and -200 without.
        case 10: value = charging ? 450 : onCharger ? 0 : -(module ? 260 : 200); break;  // battery current
        case 11: value = 0; break;                                         // USB 0 voltage (no host)
        case 12: value = 5000; break;                                      // USB 1 voltage
        case 13: value = module ? 5000 : 0; break;                         // module supply
        case 14: value = static_cast<std::int32_t>(info.batteryValue()); break;  // battery voltage
        case 15: value = 5000; break;                                      // 5 V supply voltage
        default:
            first = second = 0;
            return false;
    }
    first = value;
    // The second reading is the converter's raw count (12 bits over 20 V / 2 A).
    second = std::clamp(value * 4095 / 20000, -4095, 4095);
    return true;
}

void SimBoard::setChargerConnected(bool connected) {
    std::lock_guard lock(m_batteryMutex);
    m_battery.setChargerConnected(connected, platform::tickMs());
}

bool SimBoard::chargerConnected() const {
    std::lock_guard lock(m_batteryMutex);
    return m_battery.chargerConnected();
}

double SimBoard::charge() const {
    std::lock_guard lock(m_batteryMutex);
    return m_battery.charge(platform::tickMs());
}

void SimBoard::onChargerSwitched(bool on) {
    std::lock_guard lock(m_batteryMutex);
    m_battery.setChargerEnabled(on, platform::tickMs());
}

void SimBoard::onShutDown() {
    platform::debugPrint(L"Board: shut-down requested; ending the program\r\n");
    m_endProcess();
}

void SimBoard::onReset() {
    platform::debugPrint(L"Board: reset requested; ending the program\r\n");
    m_endProcess();
}

}  // namespace sim

namespace platform {

// A program that links this definition gets the simulated board with default battery options and
// the real process end.
std::unique_ptr<Board> makeDefaultBoard() { return std::make_unique<sim::SimBoard>(); }

}  // namespace platform
