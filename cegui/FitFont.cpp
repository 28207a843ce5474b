/*
 * Shrinks a font step by step until the text, measured in the real font, fits.
 */
#include "cegui/FitFont.h"

#include "cegui/Drawing.h"
#include "cegui/SelectedObject.h"
#include "platform/Gdi.h"

namespace cegui {

int fitFontHeight(platform::HDC dc, platform::LOGFONTW font, const std::wstring& text, int width) {
    int height = font.lfHeight;
    if (width <= 0) return height;
    SelectedObject selection(dc, platform::CreateFontIndirectW(&font), false);
    auto ratioOf = [&] {
        const platform::LONG cx = textExtent(dc, text).cx;
        return cx > 0 ? width / static_cast<double>(cx) : 1.0;
    };
    double ratio = ratioOf();
    const int sign = height > 0 ? 1 : -1;
    // Each round makes the height smaller in magnitude, so the loop ends. At height -20, a text
    // 200 wide and a width of 150 give 0.75 and so -15. A height of 0 never enters the loop.
    while (ratio < 1.0 && height * sign > 1) {
        int next = static_cast<int>(height * ratio);
        if (next == 0) next = sign;  // never the default size that 0 stands for
        height = next;
        font.lfHeight = height;
        // The new font replaces the previous trial font, which the selection deletes.
        selection.select(platform::CreateFontIndirectW(&font), false);
        ratio = ratioOf();
    }
    return height;
}

}  // namespace cegui
