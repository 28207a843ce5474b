/*
 * Draws a rectangle with a pen of limited thickness and either a solid or a hollow brush.
 * Thickness and fill are read from their properties at each use, so measuring and drawing follow
 * the current values.
 */
#include "ui/elements/ScriptBorderElement.h"

#include <algorithm>

#include "cegui/Drawing.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"

namespace Ui {

namespace {
// Far beyond any screen, small enough that the layout's sums stay in range.
constexpr int maxThickness = 1024;
}  // namespace

void ScriptBorderElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_thickness = context().parsePropertyOrDefault<double>(entry[L"Thickness"], 1.0);
    m_filled = context().parsePropertyOrDefault<bool>(entry[L"Filled"], false);
}

int ScriptBorderElement::thickness() const {
    // Converted to a whole number first, then limited: 5000 becomes 1024 and -3 becomes 0.
    return std::clamp(core::saturatingCast<int>(currentValue(m_thickness, 1.0), 1), 0, maxThickness);
}

platform::SIZE ScriptBorderElement::preferredSize(platform::HDC, int, int) {
    const int t = thickness();
    return platform::SIZE{t, t};
}

void ScriptBorderElement::draw(platform::HDC dc, const platform::RECT& rect) {
    cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_SOLID, thickness(), foreColor()), false);
    cegui::SelectedObject brush(dc);
    // The rectangle call outlines with the pen and fills with the brush, so an unfilled border
    // needs the hollow brush to leave its inside untouched. That one is a stock object belonging
    // to the system, hence the different flag from the brush created here.
    if (currentValue(m_filled, false))
        brush.select(platform::CreateSolidBrush(backColor()), false);
    else
        brush.select(platform::GetStockObject(platform::NULL_BRUSH), true);
    cegui::rectangle(dc, rect);
}

}  // namespace Ui
