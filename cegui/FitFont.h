#pragma once
// The font height at which a text fits a width.

#include <string>

#include "platform/GdiTypes.h"

namespace cegui {

// Starting from the font's own height, while the text is wider than width the
// height is scaled by width / text width (truncated toward zero, sign kept)
// and the text measured again. A text that fits keeps the font's height. The
// search stops at a height of one pixel; a width of 0 or less changes nothing.
int fitFontHeight(platform::HDC dc, platform::LOGFONTW font, const std::wstring& text, int width);

}  // namespace cegui
