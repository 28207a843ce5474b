/*
 * Looks the icon up afresh from its key for each measure and each draw, so both follow the
 * property's current value.
 */
#include "ui/elements/ScriptImageElement.h"

#include "cegui/Icon.h"
#include "ui/ScriptRef.h"

namespace Ui {

void ScriptImageElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_icon = context().parseProperty<IconId>(entry[L"Icon"]);
}

platform::SIZE ScriptImageElement::preferredSize(platform::HDC, int, int) {
    // A property that is gone falls back to id 0 and takes the same path as an icon that fails to
    // load.
    const cegui::Icon icon(currentValue(m_icon, IconId{0}));
    return icon ? cegui::iconSize(icon.handle()) : platform::SIZE{0, 0};
}

void ScriptImageElement::draw(platform::HDC dc, const platform::RECT& rect) {
    const cegui::Icon icon(currentValue(m_icon, IconId{0}));
    if (icon) cegui::drawIcon(dc, rect.left, rect.top, icon.handle(), foreColor());
}

}  // namespace Ui
