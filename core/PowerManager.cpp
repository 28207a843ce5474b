/*
 * Turns battery records into one power status, driven by a repeating timer whose callback is poll.
 * Off the charger, poll averages a ring of samples through a running sum and levelOf maps the
 * average to a level; on the charger, the charge state decides and the ring is emptied. The sum
 * must match the ring's contents, so the two change together. The out interface is called after
 * the new status is stored, so it can read status() at once.
 */
#include "core/PowerManager.h"

#include <iterator>

#include "platform/Board.h"

namespace {

// Battery levels 2..5 begin at these averages; a rise to a level needs 50 more.
constexpr std::uint32_t LEVEL_THRESHOLDS[] = {3358, 3653, 3730, 3892};
constexpr std::uint32_t RISE_THRESHOLDS[] = {3408, 3703, 3780, 3942};

// Counts the thresholds at or below the average from level 1 up: with LEVEL_THRESHOLDS, 3700
// passes 3358 and 3653 and gives level 3.
PowerStatus levelOf(std::uint32_t average, const std::uint32_t (&thresholds)[4]) {
    int level = 1;
    for (std::uint32_t t : thresholds)
        if (t <= average) ++level;
    return static_cast<PowerStatus>(level);
}

bool isBatteryLevel(PowerStatus s) { return s >= powerBattery1 && s <= powerBattery5; }

}  // namespace

PowerManager::PowerManager(PowerManagerOutInterface& out)
    : m_out(&out), m_samples(AVERAGED_SAMPLES), m_pollTimer(out) {
    platform::board().enableCharger(true);
    m_pollTimer.start([this] { poll(); }, POLL_MS, true);
}

PowerManager::~PowerManager() { m_pollTimer.stop(); }

std::uint32_t PowerManager::batteryValue() { return platform::board().batteryInfo().batteryValue(); }

bool PowerManager::isChargerConnected() {
    return platform::board().batteryInfo().chargerInput() > platform::CHARGER_PRESENT;
}

bool PowerManager::isBatteryStatusZero() { return platform::board().batteryInfo().status() == 0; }

void PowerManager::disableCharger(bool on) { platform::board().enableCharger(!on); }

void PowerManager::shutDown() { platform::board().shutDownDevice(); }

void PowerManager::poll() {
    platform::Board& board = platform::board();
    const PowerStatus previous = m_status;
    const platform::BatteryInfo info = board.batteryInfo();

    if (info.chargerInput() > platform::CHARGER_PRESENT) {
        m_status = info.chargeState() != 0 ? powerCharging : powerExternal;
        m_samples.clear();
        m_sum = 0;
    } else {
        if (m_samples.full()) {
            const std::uint32_t value = info.batteryValue();
            // The oldest sample must leave the sum before push_back overwrites it in the full
            // ring.
            m_sum = m_sum + value - m_samples.front();
            m_samples.push_back(value);
        } else {
            // After start or after the charger came off: a full minute's worth
            // at once, from fresh records (this poll's first one is not used).
            while (!m_samples.full()) {
                const std::uint32_t value = board.batteryInfo().batteryValue();
                m_samples.push_back(value);
                m_sum += value;
            }
        }
        const std::uint32_t average = m_sum / static_cast<std::uint32_t>(m_samples.size());
        PowerStatus level = levelOf(average, LEVEL_THRESHOLDS);
        // From level 2, an average of 3670 gives 3 at first, but it is below 3703, so the level
        // stays 2.
        if (isBatteryLevel(previous) && level > previous) level = levelOf(average, RISE_THRESHOLDS);
        m_status = level;
    }

    if (m_status != previous) m_out->powerStatusChanged();
}
