#pragma once
// What an element may ask of the layout that owns it: repaints of itself or
// of a part of it, a new arrangement (its size may have changed), the screen
// position of a point of its own, and the view's colours for elements that
// set none of their own. The element passes itself; an element the layout
// has no item for gets nothing repainted and an empty rectangle.

#include "platform/GdiTypes.h"
#include "ui/ScriptContextPropertyKey.h"

namespace Ui {

class ScriptGuiElement;

class LayoutInterface {
public:
    // Only marks the layout; the arrangement runs after the current batch
    // of script changes, never from inside the element's own call.
    virtual void requestRelayout() = 0;
    // The element's rectangle, with the cached background under it when the
    // element draws in the background pass.
    virtual void invalidate(const ScriptGuiElement& element) = 0;
    // A rectangle relative to the element's top-left, foreground only.
    virtual void invalidateRect(const ScriptGuiElement& element, const platform::RECT& rect) = 0;
    virtual void invalidateForeground(const ScriptGuiElement& element) = 0;
    // A point relative to the element's top-left, in screen coordinates.
    virtual platform::POINT clientToScreen(const ScriptGuiElement& element, platform::POINT point) const = 0;
    // The keys of the view's "BackColor" and "ForeColor".
    virtual ScriptContextPropertyKey<unsigned long> defaultBackColor() const = 0;
    virtual ScriptContextPropertyKey<unsigned long> defaultForeColor() const = 0;

protected:
    ~LayoutInterface() = default;
};

}  // namespace Ui
