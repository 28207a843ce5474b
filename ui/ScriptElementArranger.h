#pragma once
// Places one entry: reads its edges and alignment, asks the arranger for
// the entry's size inside the space its edges leave (which creates or
// re-places the entry's content on the way), and aligns that size in the
// space. Arrangers differ in how they size the entry, how they find a
// record named in "Of", and what they do once the entry is placed. Every
// rectangle here is absolute in the layout's frame.

#include <optional>
#include <string>

#include "platform/GdiTypes.h"
#include "ui/MenuLocation.h"

namespace Ui {

class ScriptRef;

class ScriptElementArranger {
public:
    virtual ~ScriptElementArranger() = default;

    // The size the entry wants inside {left, top, right, bottom}.
    virtual platform::SIZE entrySize(platform::LONG left, platform::LONG top, platform::LONG right,
                                     platform::LONG bottom) = 0;
    // The absolute rectangle of the record named in "Of".
    virtual platform::RECT ofRect(const std::wstring& name) = 0;
    virtual void entryPlaced(const platform::RECT& available, const platform::RECT& placed) {
        (void)available;
        (void)placed;
    }

    // "Menu" alignment needs a menu location; without one it is a ScriptError.
    void arrange(platform::RECT& placed, const ScriptRef& entry, const platform::RECT& available,
                 const std::optional<MenuLocation>& menuLocation);
};

}  // namespace Ui
