#pragma once
// The drawing calls, under the names and with the arguments the UI code was
// written against. Failures return 0/FALSE/null and set the thread's last
// error (platform/LastError.h), as the callers' checks expect.
//
// Notes where our layer makes a choice of its own:
// - New bitmaps are black; a new memory context holds a 1 x 1 stock bitmap
//   and draws nowhere until a bitmap is selected.
// - One-bit bitmaps are used as plain bits in raster operations (black 0,
//   white all ones); no colour mapping through the text and background colours.
// - Pens of width 0 and 1 draw one pixel. Wider pens draw a square nib along
//   lines, and a frame inside the rectangle for Rectangle and Ellipse. Dashes
//   (PS_DASH, one-pixel pens only) are 6 pixels on, 3 off; the gaps take the
//   background colour in OPAQUE mode.
// - Lines leave out their end point. Rectangle and Ellipse fill
//   [left, right) x [top, bottom): the outline with the pen, the inside with
//   the brush; a null pen leaves it all to the brush.
// - Text: glyphs without anti-aliasing; no kerning; ExtTextOut ignores the
//   spacing array.
// - DrawText: lines break at CR, LF and CR LF; DT_WORDBREAK breaks between
//   words and never inside one; DT_VCENTER and DT_BOTTOM act only with
//   DT_SINGLELINE; an empty text is one empty line; DT_CALCRECT sets right to
//   left + the widest line and bottom to top + lines x tmHeight.

#include <string>

#include "platform/GdiObjects.h"  // the handles convert to HGDIOBJ
#include "platform/GdiTypes.h"

namespace platform {
inline namespace gdi {

// ---- device contexts ----
HDC CreateCompatibleDC(HDC reference);
BOOL DeleteDC(HDC dc);

// ---- objects ----
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int id);
int GetObjectW(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP pattern);
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Rows of one-bit bitmaps are padded to 16 bits, bit 7 leftmost, 1 white;
// rows of 32-bit ones are COLORREF values. bits may be null (black).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height);
// 24- and 32-bit sections; *bits receives the rows (bottom first when biHeight > 0).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);

// ---- state ----
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetBrushOrgEx(HDC dc, POINT* origin);

// ---- drawing ----
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL MaskBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
             int maskX, int maskY, DWORD rop4);
BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, COLORREF transparent);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// ---- text ----
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size);
BOOL GetTextExtentExPointW(HDC dc, const wchar_t* text, int length, int maxExtent, int* fit, int* partialWidths,
                           SIZE* size);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT length,
                 const int* spacing);
int DrawTextW(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format);

// ---- clipping and regions ----
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
// 1 with a copy of the clip region in region, 0 when the context has none, -1 on error.
int GetClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* rect);
BOOL RectVisible(HDC dc, const RECT* rect);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);

// ---- icons ----
HICON CreateIconIndirect(const ICONINFO* info);
// The caller deletes the bitmaps it receives.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// Draws at the icon's own size whatever width and height ask for.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree, UINT flags);

}  // namespace gdi
}  // namespace platform
