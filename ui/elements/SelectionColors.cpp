/*
 * Resolves the two selection colours, holding a property key only for an entry that is present, so
 * that an absent one falls back to the element's opposite colour.
 */
#include "ui/elements/SelectionColors.h"

#include "ui/ScriptRef.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

void SelectionColors::load(ScriptContext& context, const ScriptRef& entry) {
    if (const ScriptRef back = entry[L"SelectedBackColor"]; back.isValid())
        m_back = context.parseProperty<unsigned long>(back);
    if (const ScriptRef fore = entry[L"SelectedForeColor"]; fore.isValid())
        m_fore = context.parseProperty<unsigned long>(fore);
}

platform::COLORREF SelectionColors::back(platform::COLORREF foreColor) const {
    // A given key without a value yields 0, which is black, not foreColor.
    return m_back ? static_cast<platform::COLORREF>(currentValue(*m_back, 0ul)) : foreColor;
}

platform::COLORREF SelectionColors::text(platform::COLORREF backColor) const {
    return m_fore ? static_cast<platform::COLORREF>(currentValue(*m_fore, 0ul)) : backColor;
}

}  // namespace Ui
