/*
 * Paints one line of text straight onto the screen's context, and registers that painter with the
 * core. The GDI calls are made directly and not through the guarded wrappers, so a call that fails
 * here does not itself report a failure and halt.
 */
#include "cegui/ExceptionBanner.h"

#include "core/ExceptionBanner.h"
#include "platform/Gdi.h"
#include "platform/Windowing.h"

namespace cegui {

using namespace platform::gdi;

void drawExceptionBanner(const std::wstring& text) {
    // The context and font are made for each drawing (every 10 ms) and
    // released again, so that a halted thread holds nothing.
    HDC dc = GetDC(nullptr);
    // Without a screen context this drawing is skipped.
    if (!dc) return;
    LOGFONTW font;
    // A negative height asks for the character height in pixels, without the internal leading.
    font.lfHeight = -13;
    font.lfWidth = 0;
    font.lfWeight = FW_BOLD;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = FF_SWISS;
    const wchar_t face[] = L"Arial";
    for (int i = 0; face[i]; ++i) font.lfFaceName[i] = face[i];
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(dc, handle);
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, OPAQUE);
    ExtTextOutW(dc, 0, 0, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    // The font must leave the context before it is deleted, and the context is released last.
    SelectObject(dc, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, dc);
}

void installExceptionBanner() { core::setBannerPainter(drawExceptionBanner); }

}  // namespace cegui
