#pragma once
// A board for tests. While it lives it is the board (platform::board()), for
// every thread. Its EEPROM is memory only (blank), unless it is given a file.
// Battery records are scripted one by one: each batteryInfo() takes the next
// queued record, and the last one repeats once the queue has run dry.
// Everything the instrument switches is recorded.

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/BoardBase.h"

namespace platform {

class FakeBoard : public BoardBase {
public:
    FakeBoard();
    // The EEPROM kept in this file (tests of persistence).
    explicit FakeBoard(const std::filesystem::path& eepromFile);
    ~FakeBoard() override;

    // Battery script.
    void queueBattery(const BatteryInfo& info);
    void queueBattery(std::uint32_t batteryValue, std::uint32_t chargerInput = 0, std::uint8_t status = 0,
                      std::uint8_t chargeState = 0);
    // Drops the queue and repeats this record from now on.
    void setBattery(const BatteryInfo& info);
    BatteryInfo batteryInfo() override;
    std::uint32_t batteryReads() const;
    std::size_t queuedBatteryRecords() const;

    // Every charger switch, in order (true = on).
    std::vector<bool> chargerSwitches() const;

    void setAnalogValue(std::uint32_t channel, std::int32_t first, std::int32_t second);
    bool analogValue(std::uint32_t channel, std::int32_t& first, std::int32_t& second) override;

    void setVersions(BoardVersion bsp, std::uint8_t hardware);

protected:
    void onChargerSwitched(bool on) override;

private:
    mutable std::mutex m_fakeMutex;
    std::deque<BatteryInfo> m_battery;
    BatteryInfo m_lastBattery;
    std::uint32_t m_batteryReads = 0;
    std::vector<bool> m_chargerSwitches;
    std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> m_analog;
    BoardInstallation m_installation;
};

}  // namespace platform
