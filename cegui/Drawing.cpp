/*
 * Draws through GDI on behalf of the rest of the UI. Each wrapper passes its arguments to one GDI
 * call, or to two where a state must be set first, and hands the result to CEGUI_VERIFY together
 * with the call's text. The macro is expanded here, so a reported line is that of the wrapper and
 * not of its caller. Pens, brushes, fonts and text colours are not parameters: they are whatever
 * the caller has selected into the context beforehand.
 */
#include "cegui/Drawing.h"

#include "cegui/Failure.h"
#include "platform/Gdi.h"

namespace cegui {

using namespace platform::gdi;

// BitBlt wants a size and not a second corner, hence width() and height(). The source gives only
// its top left corner, as the copy is made without scaling.
BOOL bitBlt(HDC destination, const RECT& destinationLocation, HDC source, POINT sourceTopLeft, DWORD rop) {
    return CEGUI_VERIFY(BitBlt(destination, destinationLocation.left, destinationLocation.top, width(destinationLocation),
                               height(destinationLocation), source, sourceTopLeft.x, sourceTopLeft.y, rop),
                        "BitBlt(destination, destinationLocation.left, destinationLocation.top, "
                        "width(destinationLocation), height(destinationLocation), source, sourceTopLeft.x, "
                        "sourceTopLeft.y, rop)");
}

// The rop4 packs two raster operations: one for the pixels where the mask is 1, the other for
// those where it is 0.
BOOL maskBlt(HDC destination, const RECT& destinationLocation, HDC source, POINT sourceTopLeft, HBITMAP mask,
             POINT maskTopLeft, DWORD rop4) {
    return CEGUI_VERIFY(MaskBlt(destination, destinationLocation.left, destinationLocation.top,
                                width(destinationLocation), height(destinationLocation), source, sourceTopLeft.x,
                                sourceTopLeft.y, mask, maskTopLeft.x, maskTopLeft.y, rop4),
                        "MaskBlt(destination, destinationLocation.left, destinationLocation.top, "
                        "width(destinationLocation), height(destinationLocation), source, sourceTopLeft.x, "
                        "sourceTopLeft.y, mask, maskTopLeft.x, maskTopLeft.y, rop4)");
}

BOOL fillSolidRect(HDC dc, const RECT& location, COLORREF colour) {
    // An opaque text output paints its rectangle in the background colour, so the fill needs no
    // brush, but the colour has to be swapped in first and put back afterwards.
    const COLORREF previous = SetBkColor(dc, colour);
    const BOOL result = CEGUI_VERIFY(ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &location, nullptr, 0, nullptr),
                                     "ExtTextOut(dc, 0, 0, ETO_OPAQUE, &location, 0, 0, 0)");
    SetBkColor(dc, previous);
    return result;
}

BOOL rectangle(HDC dc, const RECT& location) {
    return CEGUI_VERIFY(Rectangle(dc, location.left, location.top, location.right, location.bottom),
                        "Rectangle(dc, location.left, location.top, location.right, location.bottom)");
}

// The whole text is measured on one line in the font now selected, so select the font before
// calling.
SIZE textExtent(HDC dc, const std::wstring& text) {
    SIZE result;
    // With no pointer for the count of fitting characters, the maximum extent of 0 is ignored and
    // does not cut the text short.
    CEGUI_VERIFY(GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr, nullptr, &result),
                 "::GetTextExtentPoint32(dc, text.c_str(), text.size(), &result)");
    return result;
}

// What bounds does depends on options: ETO_CLIPPED cuts the text at it, ETO_OPAQUE fills it with
// the background colour first. The null spacing array means the font's default spacing.
BOOL extTextOut(HDC dc, const std::wstring& text, POINT at, const RECT& bounds, UINT options) {
    return CEGUI_VERIFY(
        ExtTextOutW(dc, at.x, at.y, options, &bounds, text.c_str(), static_cast<UINT>(text.size()), nullptr),
        "::ExtTextOut(dc, at.x, at.y, options, &bounds, text.c_str(), text.size(), NULL)");
}

BOOL extTextOut(HDC dc, const std::wstring& text, POINT at) {
    return CEGUI_VERIFY(
        ExtTextOutW(dc, at.x, at.y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr),
        "::ExtTextOut(dc, at.x, at.y, 0, NULL, text.c_str(), text.size(), NULL)");
}

// Pass the returned origin back in to undo the move. With the default mapping, after setting (10,
// 5) a point drawn at (3, 4) lands on device pixel (13, 9).
POINT setViewportOrigin(HDC dc, POINT origin) {
    POINT oldOrigin;
    CEGUI_VERIFY(SetViewportOrgEx(dc, origin.x, origin.y, &oldOrigin), "SetViewportOrgEx(dc, origin.x, origin.y, &oldOrigin)");
    return oldOrigin;
}

POINT viewportOrigin(HDC dc) {
    POINT result;
    CEGUI_VERIFY(GetViewportOrgEx(dc, &result), "GetViewportOrgEx(dc, &result)");
    return result;
}

// The length is passed explicitly, so the text is not scanned for its end. The rect is not const
// because DT_CALCRECT writes to it.
int drawText(HDC dc, const std::wstring& text, RECT& rect, UINT format) {
    return CEGUI_VERIFY(DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format),
                        "DrawText(dc, text.c_str(), text.size(), &rect, format)");
}

// Inverting the same rectangle a second time brings the old pixels back.
BOOL invertRect(HDC dc, const RECT& rect) { return CEGUI_VERIFY(InvertRect(dc, &rect), "InvertRect(dc, &rect)"); }

BOOL line(HDC dc, POINT from, POINT to) {
    // LineTo starts from the context's current position, so that has to be set first. A line from
    // (0, 0) to (5, 0) paints x = 0 to 4 and leaves the position at (5, 0).
    CEGUI_VERIFY(MoveToEx(dc, from.x, from.y, nullptr), "MoveToEx(dc, from.x, from.y, NULL)");
    return CEGUI_VERIFY(LineTo(dc, to.x, to.y), "LineTo(dc, to.x, to.y)");
}

BOOL ellipse(HDC dc, const RECT& rect) {
    return CEGUI_VERIFY(Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom),
                        "Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom)");
}

// Combines the selected brush with the pixels already there, as rop says; no source context takes
// part.
BOOL patBlt(HDC dc, const RECT& rect, DWORD rop) {
    return CEGUI_VERIFY(PatBlt(dc, rect.left, rect.top, width(rect), height(rect), rop),
                        "PatBlt(dc, rect.left, rect.top, width(rect), height(rect), rop)");
}

POINT setBrushOrigin(HDC dc, POINT origin) {
    POINT previous;
    CEGUI_VERIFY(SetBrushOrgEx(dc, origin.x, origin.y, &previous), "SetBrushOrgEx(dc, origin.x, origin.y, &previous)");
    return previous;
}

// Unlike bitBlt this takes a size for both sides, so the image is stretched or shrunk when the two
// rectangles differ.
BOOL transparentImage(HDC destination, const RECT& destinationLocation, HDC source, const RECT& sourceLocation,
                      COLORREF transparent) {
    return CEGUI_VERIFY(TransparentImage(destination, destinationLocation.left, destinationLocation.top,
                                         width(destinationLocation), height(destinationLocation), source,
                                         sourceLocation.left, sourceLocation.top, width(sourceLocation),
                                         height(sourceLocation), transparent),
                        "TransparentImage(destination, destinationLocation.left, destinationLocation.top, "
                        "width(destinationLocation), height(destinationLocation), source, sourceLocation.left, "
                        "sourceLocation.top, width(sourceLocation), height(sourceLocation), transparent)");
}

}  // namespace cegui
