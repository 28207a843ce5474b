/*
 * Turns the bound power status into one icon id and draws it. A status change picks the icon and
 * restarts the phase, ticks then step the phase for the two animated statuses, and drawing reads
 * the icon they left. load() binds the status and sets the first icon, so it has to come before
 * the rest.
 */
#include "ui/elements/ScriptPowerStatusElement.h"

#include "cegui/Icon.h"
#include "ui/LayoutConstants.h"
#include "ui/ScriptRef.h"

namespace Ui {

namespace {
IconId iconOf(int status) {
    switch (status) {
    case powerBattery1:
    case powerBattery2:
    case powerBattery3:
    case powerBattery4:
    case powerBattery5:
        // Relies on the five battery values being consecutive and in icon order: powerBattery3,
        // two above powerBattery1, gives levelIcons[2], which is 104.
        return ScriptPowerStatusElement::levelIcons[status - powerBattery1];
    case powerExternal:
        return ScriptPowerStatusElement::levelIcons[4];
    case powerCharging:
        return ScriptPowerStatusElement::levelIcons[0];  // the animation's first step
    default:
        return 0;
    }
}
}  // namespace

void ScriptPowerStatusElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_status = context().parseProperty<PowerStatus>(entry[L"Status"]);
    if (const ScriptRef low = entry[L"LowColor"]; low.isValid())
        m_lowColor = context().parseProperty<unsigned long>(low);
    m_statusConnection = context().registerOnChanged([this] { statusChanged(); }, m_status);
    statusChanged();
}

void ScriptPowerStatusElement::statusChanged() {
    const int status = currentValue(m_status, powerNoBattery);
    if (status == m_lastStatus) return;  // the same status again restarts nothing
    m_lastStatus = status;
    m_phase = 0;
    m_icon = iconOf(status);
    invalidateSelf();
}

void ScriptPowerStatusElement::tick(bool& redraw) {
    if (m_lastStatus == powerCharging) {
        // After the fifth icon the phase wraps from 4 to 0. The other statuses leave redraw as the
        // caller set it.
        m_phase = (m_phase + 1) % 5;
        m_icon = levelIcons[m_phase];
        redraw = true;
    } else if (m_lastStatus == powerBattery1) {
        // Phase 1 sets icon 0, for which draw() returns early; statusChanged() starts at phase 0,
        // so the blink begins with the icon visible.
        m_phase ^= 1;
        m_icon = m_phase == 0 ? levelIcons[0] : 0;
        redraw = true;
    }
}

platform::SIZE ScriptPowerStatusElement::preferredSize(platform::HDC, int, int) {
    return LayoutConstants::statusIconSize;
}

void ScriptPowerStatusElement::draw(platform::HDC dc, const platform::RECT& rect) {
    if (m_icon == 0) return;
    const cegui::Icon icon(m_icon, LayoutConstants::statusIconSize.cx, LayoutConstants::statusIconSize.cy);
    // The lowest level is the one that warns (it also blinks).
    const bool low = m_lastStatus == powerBattery1 && m_lowColor;
    if (icon) cegui::drawIcon(dc, rect.left, rect.top, icon.handle(), low ? currentValue(*m_lowColor, 0ul) : foreColor());
}

}  // namespace Ui
