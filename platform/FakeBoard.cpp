/*
 * Plays back scripted battery records and analog values, and logs charger switches for a test to
 * check afterwards. Script and readers may run on different threads, so one mutex guards the
 * battery, analog and charger data. The getters return copies, which stay valid once the lock is
 * released.
 */
#include "platform/FakeBoard.h"

namespace platform {

// m_installation is declared last, so it is built after the mutex and containers and destroyed
// before them.
FakeBoard::FakeBoard() : BoardBase(std::make_unique<BoardEeprom>()), m_installation(*this) {}

FakeBoard::FakeBoard(const std::filesystem::path& eepromFile)
    : BoardBase(std::make_unique<BoardEeprom>([eepromFile] { return eepromFile; })), m_installation(*this) {}

FakeBoard::~FakeBoard() = default;

void FakeBoard::queueBattery(const BatteryInfo& info) {
    std::lock_guard lock(m_fakeMutex);
    m_battery.push_back(info);
}

void FakeBoard::queueBattery(std::uint32_t batteryValue, std::uint32_t chargerInput, std::uint8_t status,
                             std::uint8_t chargeState) {
    // Takes no lock here: the overload it calls does, and one thread must not lock a std::mutex
    // twice.
    queueBattery(BatteryInfo::make(status, chargeState, batteryValue, chargerInput));
}

void FakeBoard::setBattery(const BatteryInfo& info) {
    std::lock_guard lock(m_fakeMutex);
    m_battery.clear();
    m_lastBattery = info;
}

// With A and B queued, three reads give A, B, B and count as three. Before a record is queued or
// set, the default one is returned.
BatteryInfo FakeBoard::batteryInfo() {
    std::lock_guard lock(m_fakeMutex);
    ++m_batteryReads;
    if (!m_battery.empty()) {
        m_lastBattery = m_battery.front();
        m_battery.pop_front();
    }
    return m_lastBattery;
}

std::uint32_t FakeBoard::batteryReads() const {
    std::lock_guard lock(m_fakeMutex);
    return m_batteryReads;
}

std::size_t FakeBoard::queuedBatteryRecords() const {
    std::lock_guard lock(m_fakeMutex);
    return m_battery.size();
}

std::vector<bool> FakeBoard::chargerSwitches() const {
    std::lock_guard lock(m_fakeMutex);
    return m_chargerSwitches;
}

void FakeBoard::onChargerSwitched(bool on) {
    std::lock_guard lock(m_fakeMutex);
    m_chargerSwitches.push_back(on);
}

void FakeBoard::setAnalogValue(std::uint32_t channel, std::int32_t first, std::int32_t second) {
    std::lock_guard lock(m_fakeMutex);
    m_analog[channel] = {first, second};
}

bool FakeBoard::analogValue(std::uint32_t channel, std::int32_t& first, std::int32_t& second) {
    std::lock_guard lock(m_fakeMutex);
    auto it = m_analog.find(channel);
    if (it == m_analog.end()) {
        first = second = 0;
        return false;
    }
    first = it->second.first;
    second = it->second.second;
    return true;
}

void FakeBoard::setVersions(BoardVersion bsp, std::uint8_t hardware) {
    m_bspVersion = bsp;
    m_hardwareVersion = hardware;
}

}  // namespace platform
