/*
 * Guides the battery to its storage charge with a timer that calls refresh() once a second. Each
 * refresh either restarts the measurement, adds a reading to the filling window, or turns the full
 * window's average into a percentage and lets onCharger() or onBattery() choose the instruction,
 * the charger switch and the next phase. The phase is carried to the next refresh, where it
 * decides whether a plug change was asked for and whether a shut-down is under way.
 */
#include "screens/UiManagerBatteryScreenState.h"

#include <algorithm>
#include <array>
#include <boost/format.hpp>
#include <cstdint>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

namespace B = Ui::Params::Battery;
using Params = std::vector<Ui::ScreenParamValue>;

// The resting battery reading at 0 %, 5 %, ... 100 %.
constexpr std::array<std::int32_t, 21> chargeTable{3308, 3435, 3485, 3559, 3615, 3653, 3678, 3693, 3702, 3712, 3730,
                                                   3755, 3791, 3826, 3857, 3892, 3931, 3969, 4012, 4060, 4128};
// percentOf() moves in steps of 5, so only 40 and 45 fall within these limits; 35 is too low and
// 50 too high.
constexpr std::int32_t lowestPercent = 40;  // of the storage range
constexpr std::int32_t highestPercent = 49;
constexpr std::int32_t runDownBelow = 50;   // the text's promise

std::wstring text(std::uint16_t id) { return StringManager::getString(id); }

}  // namespace

// Relies on the table being in ascending order. An average of 3700 has eight entries at or below
// it, giving 5 * 8 - 5 = 35; at 3702 the ninth counts too and the result is 40.
std::int32_t UiManagerBatteryScreenState::percentOf(std::int32_t average) {
    const auto entries = std::count_if(chargeTable.begin(), chargeTable.end(), [&](std::int32_t e) { return e <= average; });
    return std::min<std::int32_t>(5 * static_cast<std::int32_t>(entries) - 5, 100);
}

UiManagerBatteryScreenState::UiManagerBatteryScreenState(UiManager& manager)
    : State(manager, UiManager::BatteryScreen), m_timer(manager.out()) {}

UiManagerBatteryScreenState::~UiManagerBatteryScreenState() = default;

void UiManagerBatteryScreenState::show() {
    // The values follow with the first refresh; the status icon at once.
    showScreen(std::make_unique<ToUiModule::SetScreen>(
        Ui::Screens::battery, Params{Ui::Params::Status::PowerStatus.value(out().powerStatus())}));
    m_timer.start([this] { refresh(); }, REFRESH_MS, true);
}

void UiManagerBatteryScreenState::exit() {
    // The timer stops before the charger is released, so no later refresh switches it off again.
    m_timer.stop();
    out().disableCharger(false);
}

void UiManagerBatteryScreenState::refresh() {
    // Clamped before the cast, as a larger unsigned value would not fit the signed type.
    const std::int32_t reading = static_cast<std::int32_t>(std::min<std::uint32_t>(out().batteryPercent(), INT32_MAX));
    // Read once: a plug-in between two reads would be lost as a change.
    const bool connected = out().isChargerConnected();
    const bool changed = connected != m_chargerConnected;
    m_chargerConnected = connected;

    Params params{B::ChargerStatus.value(text(connected ? Strings::ChargerIsConnected : Strings::ChargerIsDisconnected))};
    // A change the user was asked to make keeps the window and goes straight on to the next
    // instruction. Any other change, such as plugging in during the run-down, starts the
    // measurement again.
    if (changed && m_phase != askForCharger && m_phase != askToDisconnect) {
        restart(params);
    } else if (m_window.size() < WINDOW) {
        m_phase = filling;
        // The reading is added before the text is built, so the seconds shown run from 9 down to
        // 0; the refresh after that is the first to judge the charge.
        m_window.push_back(reading);
        m_windowSum += reading;
        params.push_back(B::BatteryPercent.value(std::wstring()));
        params.push_back(B::Instructions.value(
            (boost::wformat(text(Strings::PleaseWaitSeconds)) % static_cast<int>(WINDOW - m_window.size())).str()));
    } else {
        // The window moves only while the battery is at rest.
        if (out().isBatteryStatusZero()) {
            // The oldest reading must leave the sum before push_back overwrites it in the full
            // buffer.
            m_windowSum += reading - m_window.front();
            m_window.push_back(reading);
        }
        const auto average = static_cast<std::int32_t>(m_windowSum / static_cast<std::int64_t>(WINDOW));
        m_percent = percentOf(average);
        params.push_back(B::BatteryPercent.value((boost::wformat(text(Strings::BatteryAtPercent)) % m_percent % average).str()));
        if (connected)
            onCharger(params);
        else
            onBattery(params);
    }
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// Leaves m_phase alone: the emptied window makes the next refresh set it to filling, which also
// ends a shut-down in progress.
void UiManagerBatteryScreenState::restart(Params& params) {
    m_window.clear();
    m_windowSum = 0;
    m_shutdownCountdown = SHUTDOWN_COUNT;
    m_chargingCountdown = CHARGING_ROUND;
    out().disableCharger(true);
    params.push_back(B::BatteryPercent.value(std::wstring()));
    params.push_back(B::Instructions.value((boost::wformat(text(Strings::PleaseWaitSeconds)) % WINDOW).str()));
}

void UiManagerBatteryScreenState::onCharger(Params& params) {
    // Exactly 40 goes on charging, although onBattery() already accepts it; the user is asked to
    // disconnect from 45 up.
    if (m_percent > lowestPercent) {
        out().disableCharger(true);
        m_phase = askToDisconnect;
        params.push_back(B::Instructions.value(text(Strings::PleaseDisconnectCharger)));
        return;
    }
    m_phase = charging;
    const std::int32_t minutes = m_chargingCountdown / 60;
    const std::int32_t seconds = m_chargingCountdown - minutes * 60;
    params.push_back(B::Instructions.value(
        (boost::wformat(text(Strings::InstrumentIsChargingNextScreen)) % minutes % seconds).str()));
    --m_chargingCountdown;
    // From 600, the count keeps the charger on down to 1, off from 0 to -9, and at -10 starts a
    // new round with it on: 600 refreshes on, 10 off.
    if (m_chargingCountdown > 0) {
        out().disableCharger(false);
    } else if (m_chargingCountdown > -REST) {
        out().disableCharger(true);  // the battery rests before the next round
    } else {
        m_chargingCountdown = CHARGING_ROUND;
        out().disableCharger(false);
    }
}

void UiManagerBatteryScreenState::onBattery(Params& params) {
    // Once begun, the countdown goes on even if the percentage leaves the range; only a charger
    // change stops it, through restart().
    if (m_phase == shuttingDown || (m_percent >= lowestPercent && m_percent <= highestPercent)) {
        out().disableCharger(true);
        // Once: a shut-down that did not end the program leaves the count below 0.
        if (m_shutdownCountdown == 0) out().shutDown();
        params.push_back(B::Instructions.value(
            (boost::wformat(text(Strings::BatteryChargeIsWithinRange)) % m_shutdownCountdown).str()));
        --m_shutdownCountdown;
        m_phase = shuttingDown;
    } else if (m_percent < lowestPercent) {
        // The charger is enabled already here, before the user plugs it in.
        out().disableCharger(false);
        params.push_back(B::Instructions.value(text(Strings::PleaseConnectCharger)));
        m_phase = askForCharger;
    } else {
        out().disableCharger(true);
        m_phase = runningDown;
        params.push_back(B::Instructions.value(
            (boost::wformat(text(Strings::InstrumentWillTurnItselfOff)) % runDownBelow).str()));
    }
}
