#pragma once
// What a soft key or a menu row shows for a command: a text or an icon,
// read through the caption's property when it has one. The Menubar and the
// Menu draw their captions black on white into their own bitmaps.

#include <string>

#include "platform/GdiTypes.h"
#include "ui/IconId.h"

namespace Ui {

class ScriptCommand;

struct CommandCaption {
    bool isIcon = false;
    std::wstring text;
    IconId icon = 0;
};

CommandCaption captionOf(const ScriptCommand& command);

// The size of an icon resource; 0 x 0 when the module has no such icon.
platform::SIZE iconResourceSize(int id);
// Draws the icon resource in black with its top-left at (x, y); an unknown
// id draws nothing.
void drawBlackIcon(platform::HDC dc, int id, int x, int y);

}  // namespace Ui
