/*
 * Copies a list of colours out of the script context and maps a numeric level to one of them, or
 * to the caller's own colour.
 */
#include "ui/elements/LevelColors.h"

#include <algorithm>

#include "core/Saturate.h"
#include "ui/ScriptRef.h"

namespace Ui {

void LevelColors::load(ScriptContext& context, const ScriptRef& member) {
    m_colors.clear();
    if (!member.isValid()) return;
    const auto key = context.parseArrayProperty<unsigned long>(member);
    for (unsigned long color : context.arrayProperty(key)) m_colors.push_back(static_cast<platform::COLORREF>(color));
}

platform::COLORREF LevelColors::pick(double level, platform::COLORREF foreColor) const {
    const int whole = std::max(core::saturatingCast<int>(level, 0), 0);
    // With three colours, level 5 becomes index 3 and picks m_colors[2]. An empty list forces
    // index 0, so foreColor is returned and nothing is read out of range.
    const std::size_t index = std::min(m_colors.size(), static_cast<std::size_t>(whole));
    return index == 0 ? foreColor : m_colors[index - 1];
}

}  // namespace Ui
