// The UI thread's keys, thread timers and backlight.

#include "core/ConfigurationManager.h"
#include "platform/Board.h"
#include "platform/Windowing.h"
#include "ui/Keys.h"
#include "ui/ScriptLayout.h"
#include "ui/UiModule.h"

using namespace platform::gdi;

namespace {

constexpr std::uint32_t powerKeyHoldMs = 1000;

}  // namespace

bool UiModule::filterKeyMessage(const MSG& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    std::uint32_t key = 0;
    if ((!down && !up) || !translateKey(static_cast<std::uint32_t>(message.wParam), key)) return false;
    if (up) {
        if (key == Ui::KEY_POWER) powerKeyReleased();
        return true;
    }
    if (key == Ui::KEY_POWER) {
        // Auto-repeat of a held Power key changes nothing: the hold timer runs.
        if ((message.lParam & KEY_REPEAT_BIT) == 0) startPowerKeyHoldTimer();
        return true;
    }
    // Held arrow keys come once per auto-repeat, and each goes on.
    if (!m_keypadFrozen) toTopLayouts([key](Ui::ScriptLayout& layout) { layout.handleKey(static_cast<int>(key)); });
    return true;
}

bool UiModule::dispatchTimerMessage(const MSG& message) {
    if (message.message != WM_TIMER || message.hwnd != nullptr) return false;
    const auto timer = m_timers.find(static_cast<std::uint32_t>(message.wParam));
    if (timer == m_timers.end()) return false;
    // A copy: the callback may remove its own timer (the Power key's does).
    const std::function<void()> callback = timer->second;
    callback();
    return true;
}

std::uint32_t UiModule::addTimer(std::uint32_t milliseconds, std::function<void()> callback) {
    const auto id = static_cast<std::uint32_t>(SetTimer(nullptr, 0, milliseconds, nullptr));
    m_timers[id] = std::move(callback);
    return id;
}

void UiModule::removeTimer(std::uint32_t id) {
    m_timers.erase(id);
    KillTimer(nullptr, id);
}

void UiModule::startPowerKeyHoldTimer() {
    // A press whose release never came (the window lost it) gives way to the new one.
    if (m_powerKeyTimer != 0) removeTimer(m_powerKeyTimer);
    m_powerKeyTimer = addTimer(powerKeyHoldMs, [this] { powerKeyHoldExpired(); });
}

void UiModule::powerKeyHoldExpired() {
    removeTimer(m_powerKeyTimer);
    m_powerKeyTimer = 0;
    // Also while the keypad is frozen.
    sendToBrain(std::make_unique<FromUiModule::PowerKeyHold>());
}

void UiModule::powerKeyReleased() {
    // Nothing known of the press, or the hold has already been reported.
    if (m_powerKeyTimer == 0) return;
    removeTimer(m_powerKeyTimer);
    m_powerKeyTimer = 0;
    if (m_keypadFrozen || m_viewLayers.empty()) return;
    toTopLayouts([](Ui::ScriptLayout& layout) { layout.handleKey(Ui::KEY_POWER); });
    cycleBacklight();
}

void UiModule::cycleBacklight() {
    // 60, 120, 240, 60, ...
    const std::uint32_t level = ConfigurationManager::backlightLevel();
    const std::uint32_t next = level <= 60 ? 120 : level <= 120 ? 240 : 60;
    ConfigurationManager::setBacklightLevel(next);
    platform::board().setBacklightLevel(next);
}
