/*
 * Keeps a single step counter that key presses advance and draw translates into a stripe bitmap
 * and a brush origin. Nothing else is stored between paints: the bitmap and brush are made anew
 * each time.
 */
#include "ui/elements/ScriptLcdTestElement.h"

#include <algorithm>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Instance.h"
#include "cegui/SelectedObject.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "ui/ScriptLayout.h"
#include "ui/ScriptRef.h"

namespace Ui {

void ScriptLcdTestElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    m_exitCommand = context().parseProperty<ScriptCommand>(entry[L"ExitCommand"]);
}

void ScriptLcdTestElement::handleKey(int keyId) {
    if (keyId == KEY_POWER) {
        // A copy: the command may replace the view and this element with it.
        const ScriptCommand exit = currentValue(m_exitCommand);
        exit.execute();
        return;
    }
    // Wraps from 9 to 0, which also switches from vertical back to horizontal stripes.
    m_step = (m_step + 1) % 10;
    invalidateSelf();
}

platform::SIZE ScriptLcdTestElement::preferredSize(platform::HDC, int availableWidth, int availableHeight) {
    // A negative space is raised to 0.
    return platform::SIZE{std::max(availableWidth, 0), std::max(availableHeight, 0)};
}

void ScriptLcdTestElement::draw(platform::HDC dc, const platform::RECT& rect) {
    const bool horizontal = m_step < 5;
    const platform::HBITMAP stripes =
        platform::LoadBitmapW(cegui::instance(), horizontal ? horizontalStripes : verticalStripes);
    if (!stripes) return;
    const platform::HBRUSH pattern = platform::CreatePatternBrush(stripes);  // takes a copy of the bits
    platform::DeleteObject(stripes);
    if (!pattern) return;
    // Step 3 gives the origin (0, 3), step 7 gives (2, 0). GDI applies an origin to the next brush
    // selected, so this must precede the selection below.
    const cegui::BrushOrigin origin(dc, horizontal ? platform::POINT{0, m_step} : platform::POINT{m_step - 5, 0});
    const cegui::SelectedObject brush(dc, pattern, false);
    // What is being painted, but no more than the element's own rectangle.
    platform::RECT clip{};
    platform::GetClipBox(dc, &clip);
    const platform::RECT area = platform::intersect(clip, rect);
    if (!platform::isEmpty(area)) cegui::patBlt(dc, area, platform::PATCOPY);
}

}  // namespace Ui
