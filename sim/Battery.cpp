/*
 * Keeps a battery charge between 0 and 1 without a timer of its own. Each call that gets a tick
 * first runs advance(), which books the time since the last call under the old settings, and only
 * then reads or changes anything. A setter that skipped this would apply its new state to time
 * already past. Ticks must not go backwards, as a small step back would count as almost a full
 * turn of the 32-bit tick.
 */
#include "sim/Battery.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sim {

namespace {

// The cell's resting reading at 0 %, 5 %, ..., 100 % charge.
constexpr std::uint32_t CURVE[] = {3308, 3435, 3485, 3559, 3615, 3653, 3678, 3693, 3702, 3712, 3730,
                                   3755, 3791, 3826, 3857, 3892, 3931, 3969, 4012, 4060, 4128};

// NaN needs its own test, since std::clamp would hand it back unchanged.
double clampCharge(double c) { return std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0); }

// At 1 percent per minute this gives 1 / 100 / 60000 of a full charge per ms, so 100 minutes from
// empty to full.
double perMs(double percentPerMinute) {
    // The negated comparison catches NaN as well as negative speeds; both count as standing still.
    if (!(percentPerMinute >= 0) || std::isinf(percentPerMinute)) percentPerMinute = 0;
    return percentPerMinute / 100.0 / 60000.0;
}

}  // namespace

Battery::Battery(const BatteryOptions& options, std::uint32_t nowMs)
    : m_charge(clampCharge(options.charge)),
      m_connected(options.chargerConnected),
      m_perMs(perMs(options.percentPerMinute)),
      m_lastMs(nowMs) {}

void Battery::advance(std::uint32_t nowMs) {
    // Unsigned subtraction spans the wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const double elapsed = static_cast<std::uint32_t>(nowMs - m_lastMs);  // the tick wraps
    m_lastMs = nowMs;
    if (chargingNow())
        m_charge = std::min(1.0, m_charge + elapsed * m_perMs);
    else if (!m_connected)
        m_charge = std::max(0.0, m_charge - elapsed * m_perMs);
}

void Battery::setChargerConnected(bool connected, std::uint32_t nowMs) {
    advance(nowMs);
    m_connected = connected;
}

void Battery::setChargerEnabled(bool enabled, std::uint32_t nowMs) {
    advance(nowMs);
    m_enabled = enabled;
}

void Battery::setCharge(double charge, std::uint32_t nowMs) {
    advance(nowMs);
    m_charge = clampCharge(charge);
}

void Battery::setSpeed(double percentPerMinute, std::uint32_t nowMs) {
    advance(nowMs);
    m_perMs = perMs(percentPerMinute);
}

double Battery::charge(std::uint32_t nowMs) {
    advance(nowMs);
    return m_charge;
}

bool Battery::charging(std::uint32_t nowMs) {
    advance(nowMs);
    return chargingNow();
}

std::uint32_t Battery::restingValue(double charge) {
    const double position = clampCharge(charge) * (std::size(CURVE) - 1);
    // Capped at the last segment, so that CURVE[i + 1] exists: a full charge gives position 20, i
    // = 19 and fraction 1, hence 4128. A charge of 0.52 gives position 10.4 and 3730 + 0.4 * 25 =
    // 3740.
    const auto i = std::min<std::size_t>(static_cast<std::size_t>(position), std::size(CURVE) - 2);
    const double fraction = position - static_cast<double>(i);
    return static_cast<std::uint32_t>(std::lround(CURVE[i] + fraction * (double(CURVE[i + 1]) - double(CURVE[i]))));
}

platform::BatteryInfo Battery::info(std::uint32_t nowMs) {
    advance(nowMs);
    const bool charging = chargingNow();
    const std::uint32_t value = restingValue(m_charge) + (charging ? CHARGE_CURRENT_RISE : 0);
    return platform::BatteryInfo::make(m_connected && m_enabled ? 1 : 0, charging ? 1 : 0, value,
                                       m_connected ? CHARGER_INPUT_CONNECTED : 0);
}

}  // namespace sim
