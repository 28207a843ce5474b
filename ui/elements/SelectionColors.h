#pragma once
// The colours of a selection that the Menu, Settings, List and Edit
// elements share: "SelectedBackColor" for the bar (or box) and
// "SelectedForeColor" for its text. Without them the selection is drawn
// inverted, the bar in the element's ForeColor and its text in BackColor;
// with one alone the other stays as inverted.

#include <optional>

#include "platform/GdiTypes.h"
#include "ui/ScriptContext.h"

namespace Ui {

class ScriptRef;

class SelectionColors {
public:
    void load(ScriptContext& context, const ScriptRef& entry);
    // Either colour was given: the selection is not plain inverted.
    bool isSet() const { return m_back.has_value() || m_fore.has_value(); }
    platform::COLORREF back(platform::COLORREF foreColor) const;
    platform::COLORREF text(platform::COLORREF backColor) const;

private:
    std::optional<ScriptContextPropertyKey<unsigned long>> m_back;
    std::optional<ScriptContextPropertyKey<unsigned long>> m_fore;
};

}  // namespace Ui
