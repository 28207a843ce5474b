#pragma once
// The reading-level colours that the Reading and Barchart elements share:
// gui.json lists them once ("LevelColors", read at load), and a reading
// level picks one of them, or the element's ForeColor.

#include <vector>

#include "platform/GdiTypes.h"
#include "ui/ScriptContext.h"

namespace Ui {

class ScriptRef;

class LevelColors {
public:
    // Copies the values of the member's array; an absent member gives none.
    void load(ScriptContext& context, const ScriptRef& member);
    // Level 0 (or below, or not a number) is ForeColor; level n the n-th
    // colour, levels beyond the list the last one.
    platform::COLORREF pick(double level, platform::COLORREF foreColor) const;
    std::size_t size() const { return m_colors.size(); }

private:
    std::vector<platform::COLORREF> m_colors;
};

}  // namespace Ui
