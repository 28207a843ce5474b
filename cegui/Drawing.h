#pragma once
// Guarded wrappers of the drawing calls. Each returns what the call returns;
// a call that fails (returns 0) is reported with its text and halts the
// thread, since a drawing left half done would show wrong values.

#include <string>

#include "platform/GdiTypes.h"

namespace cegui {

using platform::BOOL;
using platform::COLORREF;
using platform::DWORD;
using platform::HBITMAP;
using platform::HDC;
using platform::POINT;
using platform::RECT;
using platform::SIZE;
using platform::UINT;

BOOL bitBlt(HDC destination, const RECT& destinationLocation, HDC source, POINT sourceTopLeft, DWORD rop);
BOOL maskBlt(HDC destination, const RECT& destinationLocation, HDC source, POINT sourceTopLeft, HBITMAP mask,
             POINT maskTopLeft, DWORD rop4);
// Fills with one colour (an opaque text output without text); the context's
// background colour is restored.
BOOL fillSolidRect(HDC dc, const RECT& location, COLORREF colour);
// With the selected pen and brush.
BOOL rectangle(HDC dc, const RECT& location);
SIZE textExtent(HDC dc, const std::wstring& text);
BOOL extTextOut(HDC dc, const std::wstring& text, POINT at, const RECT& bounds, UINT options);
BOOL extTextOut(HDC dc, const std::wstring& text, POINT at);
// Returns the previous origin.
POINT setViewportOrigin(HDC dc, POINT origin);
POINT viewportOrigin(HDC dc);
// Returns the height of the text; with DT_CALCRECT rect becomes its extent.
int drawText(HDC dc, const std::wstring& text, RECT& rect, UINT format);
BOOL invertRect(HDC dc, const RECT& rect);
// A line from one point to the other, the end point left out.
BOOL line(HDC dc, POINT from, POINT to);
BOOL ellipse(HDC dc, const RECT& rect);
BOOL patBlt(HDC dc, const RECT& rect, DWORD rop);
// Returns the previous brush origin.
POINT setBrushOrigin(HDC dc, POINT origin);
// Copies source to destination leaving out the pixels of the transparent colour.
BOOL transparentImage(HDC destination, const RECT& destinationLocation, HDC source, const RECT& sourceLocation,
                      COLORREF transparent);

}  // namespace cegui
