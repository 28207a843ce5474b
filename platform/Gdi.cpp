/*
 * Implements GDI-style drawing calls as a thin layer over DeviceContext and the GDI object
 * classes. A call checks its handles and arguments, reports a refusal through fail, and otherwise
 * hands the work to the context, or to the pixel set inside a Region. Handles are plain pointers:
 * the create calls allocate with new, and the matching DeleteDC, DeleteObject or DestroyIcon frees
 * the object. An object must be selected out of its context before DeleteObject will free it. Text
 * calls that draw also leave a record with TextCapture while a capture is active.
 */
#include "platform/Gdi.h"

#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/DeviceContext.h"
#include "platform/FontEngine.h"
#include "platform/GdiObjects.h"
#include "platform/LastError.h"
#include "platform/TextCapture.h"

namespace platform {
// The inline namespace lets callers inside platform use these names unqualified, while
// platform::gdi still names them explicitly.
inline namespace gdi {

namespace {

// Sets the thread's last error and passes the failure value back, so a refusal fits in one return
// statement. T is deduced from the value; callers that pass nullptr must name the handle type,
// because nullptr alone would deduce std::nullptr_t.
template <typename T>
T fail(T result, std::uint32_t error = ERROR_INVALID_HANDLE) {
    setLastError(error);
    return result;
}

// A negative length means the text runs to its terminating zero. Null text gives an empty view
// whatever the length. The view points into the caller's buffer, so it is good only while that
// buffer lives.
std::wstring_view textOf(const wchar_t* text, int length) {
    if (!text) return {};
    if (length < 0) return std::wstring_view(text, std::wcslen(text));
    return std::wstring_view(text, static_cast<std::size_t>(length));
}

// Turns a position and a signed size into an ordered rectangle. With x = 10 and w = -4 the edges
// come out as 10 and 6 and are swapped, so the box covers columns 6 to 9.
RECT boxOf(int x, int y, int w, int h) {
    RECT r{x, y, x + w, y + h};
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

Region* regionOf(HRGN r) { return r; }

// Copies the text and the context's current font and colour state into a record. The text needs
// its own string because the view refers to the caller's buffer. When no font is selected, the
// face, height and weight keep the record's defaults. The position is the one the caller gave,
// with no viewport origin added here.
void noteText(HDC dc, TextRecord::Call call, std::wstring_view text, POINT at, const RECT* rect, UINT flags) {
    TextRecord record;
    record.call = call;
    record.text = std::wstring(text);
    if (const Font* font = dc->font()) {
        record.face = font->logFont.lfFaceName;
        record.height = font->logFont.lfHeight;
        record.weight = font->logFont.lfWeight;
    }
    record.at = at;
    if (rect) record.rect = *rect;
    record.flags = flags;
    record.align = dc->textAlign;
    record.textColour = dc->textColour;
    record.bkColour = dc->bkColour;
    record.bkMode = dc->bkMode;
    TextCapture::note(record);
}

}  // namespace

// ---- device contexts --------------------------------------------------------------

HDC CreateCompatibleDC(HDC) { return DeviceContext::forMemory().release(); }

// Frees the context that CreateCompatibleDC released from its smart pointer, so the handle must
// not be used afterwards.
BOOL DeleteDC(HDC dc) {
    if (!dc) return fail(FALSE);
    delete dc;
    return TRUE;
}

// ---- objects ------------------------------------------------------------------------

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!dc || !object) return fail<HGDIOBJ>(nullptr);
    HGDIOBJ previous = dc->select(object);
    // A null result from select means the object was refused. On success the caller gets the
    // previous object, which it needs in order to put it back before deleting its own.
    if (!previous) setLastError(ERROR_INVALID_PARAMETER);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object) return fail(FALSE);
    // Deleting a stock object succeeds without doing anything, so callers need not know whether a
    // handle came from GetStockObject.
    if (object->isStock()) return TRUE;
    // An object still selected is kept alive, since deleting it would leave a context pointing at
    // freed memory.
    if (object->isSelected()) return fail(FALSE, ERROR_INVALID_PARAMETER);
    delete object;
    return TRUE;
}

HGDIOBJ GetStockObject(int id) {
    GdiObject* object = stockObject(id);
    return object ? object : fail<HGDIOBJ>(nullptr, ERROR_INVALID_PARAMETER);
}

// With a null out, the call ignores size and returns the number of bytes needed. Otherwise the
// buffer must hold the whole structure: a smaller one is refused rather than partly filled, and a
// larger one is accepted. Bitmaps and fonts are the two types it describes.
int GetObjectW(HGDIOBJ object, int size, void* out) {
    if (!object) return fail(0);
    switch (object->type()) {
    case OBJ_BITMAP:
        if (!out) return static_cast<int>(sizeof(BITMAP));
        if (size < static_cast<int>(sizeof(BITMAP))) return fail(0, ERROR_INVALID_PARAMETER);
        *static_cast<BITMAP*>(out) = static_cast<Bitmap*>(object)->info();
        return static_cast<int>(sizeof(BITMAP));
    case OBJ_FONT:
        if (!out) return static_cast<int>(sizeof(LOGFONTW));
        if (size < static_cast<int>(sizeof(LOGFONTW))) return fail(0, ERROR_INVALID_PARAMETER);
        *static_cast<LOGFONTW*>(out) = static_cast<Font*>(object)->logFont;
        return static_cast<int>(sizeof(LOGFONTW));
    default:
        return fail(0, ERROR_INVALID_PARAMETER);
    }
}

DWORD GetObjectType(HGDIOBJ object) { return object ? object->type() : fail<DWORD>(0); }

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) return fail<HPEN>(nullptr, ERROR_INVALID_PARAMETER);
    return new Pen(style, width, colour);
}

HBRUSH CreateSolidBrush(COLORREF colour) { return new Brush(colour); }

HBRUSH CreatePatternBrush(HBITMAP pattern) {
    if (!pattern) return fail<HBRUSH>(nullptr);
    // A DIB section's pixels can be changed through the pointer its creator received, so they are
    // loaded into the surface before the brush is made from it.
    pattern->loadFromDib();
    return new Brush(pattern->surface);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
    if (!font) return fail<HFONT>(nullptr, ERROR_INVALID_PARAMETER);
    return new Font(*font);
}

// Accepts one plane of 1 or 32 bits per pixel; a width or height of zero is allowed.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32))
        return fail<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
    auto* bitmap = new Bitmap(width, height, static_cast<WORD>(bitsPerPixel));
    if (bits) {
        if (bitsPerPixel == 1) {
            // Bytes per row, rounded up to whole 16-bit words: a width of 10 gives 25 / 16 = 1
            // word, or 2 bytes, and a width of 17 gives 2 words, or 4 bytes.
            const int stride = ((width + 15) / 16) * 2;
            const auto* bytes = static_cast<const BYTE*>(bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The leftmost pixel is the highest bit of its byte. For x = 10 this reads
                    // byte 1 of the row and shifts it right by 7 - 2 = 5.
                    const bool white = (bytes[y * stride + x / 8] >> (7 - x % 8)) & 1;
                    bitmap->surface.at(x, y) = white ? MONO_WHITE : MONO_BLACK;
                }
        } else {
            const auto* pixels = static_cast<const COLORREF*>(bits);
            // The 32-bit rows follow each other without padding, so one index runs through both
            // arrays. The mask drops the bits that are not part of a colour.
            for (std::size_t i = 0; i < bitmap->surface.pixels.size(); ++i) bitmap->surface.pixels[i] = pixels[i] & COLOR_MASK;
        }
    }
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC reference, int width, int height) {
    if (!reference) return fail<HBITMAP>(nullptr);
    if (width < 0 || height < 0) return fail<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
    // The depth comes from the reference context, so a one-bit context yields a one-bit bitmap.
    return new Bitmap(width, height, reference->bitsPixel());
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD) {
    if (!info) return fail<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The sign of biHeight gives the row order and its magnitude the row count: -48 means 48 rows
    // stored top first, 48 means the same number stored bottom first.
    const LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    if (h.biWidth <= 0 || rows <= 0 || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB)
        return fail<HBITMAP>(nullptr, ERROR_INVALID_PARAMETER);
    // The drawing surface is 32-bit even for a 24-bit section; makeDibSection receives the depth
    // and row order of the memory that the caller sees.
    auto* bitmap = new Bitmap(h.biWidth, rows, 32);
    bitmap->makeDibSection(h.biBitCount, h.biHeight < 0);
    if (bits) *bits = bitmap->dibBits();
    return bitmap;
}

// ---- state --------------------------------------------------------------------------

#define LPM_STATE_SETTER(Set, Get, Type, field, failValue)                                    \
    Type Set(HDC dc, Type value) {                                                            \
        if (!dc) return fail<Type>(failValue);                                                \
        Type previous = dc->field;                                                            \
        dc->field = value;                                                                    \
        return previous;                                                                      \
    }                                                                                         \
    Type Get(HDC dc) { return dc ? dc->field : fail<Type>(failValue); }

// Each of these lines defines a setter that returns the previous value and its getter. The last
// argument is what both return for a null context. For the alignment it is all ones, because 0 is
// a valid alignment.
LPM_STATE_SETTER(SetTextColor, GetTextColor, COLORREF, textColour, CLR_INVALID)
LPM_STATE_SETTER(SetBkColor, GetBkColor, COLORREF, bkColour, CLR_INVALID)
LPM_STATE_SETTER(SetTextAlign, GetTextAlign, UINT, textAlign, 0xFFFFFFFFu)
#undef LPM_STATE_SETTER

int SetBkMode(HDC dc, int mode) {
    if (!dc) return fail(0);
    if (mode != OPAQUE && mode != TRANSPARENT) return fail(0, ERROR_INVALID_PARAMETER);
    const int previous = dc->bkMode;
    dc->bkMode = mode;
    return previous;
}

int GetBkMode(HDC dc) { return dc ? dc->bkMode : fail(0); }

namespace {
// Shared by the viewport and brush origins; the member pointer picks the field. The old point is
// saved before the new one is stored, and previous may be null.
BOOL setPoint(HDC dc, POINT DeviceContext::*field, int x, int y, POINT* previous) {
    if (!dc) return fail(FALSE);
    if (previous) *previous = dc->*field;
    dc->*field = POINT{x, y};
    return TRUE;
}
BOOL getPoint(HDC dc, POINT DeviceContext::*field, POINT* out) {
    if (!dc || !out) return fail(FALSE);
    *out = dc->*field;
    return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    return setPoint(dc, &DeviceContext::viewportOrigin, x, y, previous);
}
BOOL GetViewportOrgEx(HDC dc, POINT* origin) { return getPoint(dc, &DeviceContext::viewportOrigin, origin); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
    return setPoint(dc, &DeviceContext::brushOrigin, x, y, previous);
}
BOOL GetBrushOrgEx(HDC dc, POINT* origin) { return getPoint(dc, &DeviceContext::brushOrigin, origin); }

// ---- drawing ------------------------------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) return fail(FALSE);
    if (previous) *previous = dc->currentPosition;
    dc->moveTo(x, y);
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!dc) return fail(FALSE);
    dc->lineTo(x, y);
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return fail(FALSE);
    dc->rectangle(RECT{left, top, right, bottom});
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) return fail(FALSE);
    dc->ellipse(RECT{left, top, right, bottom});
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !brush) return fail(0);
    if (!rect) return fail(0, ERROR_INVALID_PARAMETER);
    dc->fillRect(*rect, *brush);
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    if (!dc) return fail(FALSE);
    if (!rect) return fail(FALSE, ERROR_INVALID_PARAMETER);
    dc->invertRect(*rect);
    return TRUE;
}

// A negative width or height is allowed here and extends the box left or up from the starting
// point, unlike in the blits below, which refuse it.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!dc) return fail(FALSE);
    dc->patBlt(boxOf(x, y, width, height), rop);
    return TRUE;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    if (!destination) return fail(FALSE);
    if (width < 0 || height < 0) return fail(FALSE, ERROR_INVALID_PARAMETER);
    // A null source is passed on rather than refused here, since some raster operations need none.
    // When bitBlt returns false the call fails with an invalid handle error.
    if (!destination->bitBlt(RECT{x, y, x + width, y + height}, source, POINT{sourceX, sourceY}, rop))
        return fail(FALSE);
    return TRUE;
}

BOOL MaskBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
             int maskX, int maskY, DWORD rop4) {
    if (!destination) return fail(FALSE);
    if (width < 0 || height < 0) return fail(FALSE, ERROR_INVALID_PARAMETER);
    const RECT target{x, y, x + width, y + height};
    if (!mask) {
        // Without a mask, the fore operation everywhere.
        return BitBlt(destination, x, y, width, height, source, sourceX, sourceY, rop4 & 0x00FFFFFFu);
    }
    // The mask picks between two operations pixel by pixel, so it has to be a one-bit bitmap.
    if (!mask->isMono()) return fail(FALSE, ERROR_INVALID_PARAMETER);
    if (!destination->maskBlt(target, source, POINT{sourceX, sourceY}, *mask, POINT{maskX, maskY}, rop4))
        return fail(FALSE);
    return TRUE;
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      int sourceWidth, int sourceHeight, COLORREF transparent) {
    if (!destination || !source) return fail(FALSE);
    // Both sizes must be non-negative, but they need not be equal; the two rectangles are passed
    // on separately.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return fail(FALSE, ERROR_INVALID_PARAMETER);
    destination->transparentImage(RECT{x, y, x + width, y + height}, *source,
                                  RECT{sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight}, transparent);
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    if (!dc) return fail(CLR_INVALID);
    dc->setPixel(x, y, colour);
    // Returns the requested colour with the mask applied, not a value read back, so it does not
    // tell whether a pixel was actually drawn.
    return colour & COLOR_MASK;
}

COLORREF GetPixel(HDC dc, int x, int y) { return dc ? dc->getPixel(x, y) : fail(CLR_INVALID); }

// ---- text ---------------------------------------------------------------------------

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
    if (!dc) return fail(FALSE);
    if (!metrics) return fail(FALSE, ERROR_INVALID_PARAMETER);
    *metrics = dc->textMetrics();
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int length, SIZE* size) {
    // With no fit pointer the extent limit has no effect, so passing 0 is harmless.
    return GetTextExtentExPointW(dc, text, length, 0, nullptr, nullptr, size);
}

// Adds up the advances character by character. partialWidths is filled for the whole text,
// including the part beyond maxExtent, so it needs room for length entries. The height is tmHeight
// even for empty text.
BOOL GetTextExtentExPointW(HDC dc, const wchar_t* text, int length, int maxExtent, int* fit, int* partialWidths,
                           SIZE* size) {
    if (!dc) return fail(FALSE);
    if (!size || (length > 0 && !text)) return fail(FALSE, ERROR_INVALID_PARAMETER);
    // A negative length counts as empty text here, whereas DrawTextW takes it as zero-terminated.
    const std::wstring_view view = textOf(text, length < 0 ? 0 : length);
    const auto face = dc->face();
    LONG total = 0;
    int fitting = 0;
    for (std::size_t i = 0; i < view.size(); ++i) {
        total += face->advance(static_cast<char32_t>(view[i]));
        if (partialWidths) partialWidths[i] = total;
        // Keeps the longest count whose running total is within the limit. Advances of 6, 6 and 6
        // give totals of 6, 12 and 18, so a limit of 13 yields 2.
        if (total <= maxExtent) fitting = static_cast<int>(i + 1);
    }
    if (fit) *fit = fitting;
    *size = SIZE{total, face->metrics().tmHeight};
    return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT length, const int*) {
    if (!dc) return fail(FALSE);
    if (length > 0 && !text) return fail(FALSE, ERROR_INVALID_PARAMETER);
    const std::wstring_view view = textOf(text, static_cast<int>(length));
    // Empty text is not recorded, but it still goes to textOut together with the options and
    // rectangle, which can matter without any characters.
    if (!view.empty() && TextCapture::active()) noteText(dc, TextRecord::Call::ExtTextOut, view, POINT{x, y}, rect, options);
    dc->textOut(x, y, options, rect, view);
    return TRUE;
}

int DrawTextW(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
    if (!dc) return fail(0);
    if (!rect || (length != 0 && !text)) return fail(0, ERROR_INVALID_PARAMETER);
    const std::wstring_view view = textOf(text, length);
    // A call with DT_CALCRECT measures without drawing, so it leaves no record. The record is made
    // before drawText receives the caller's rectangle.
    if (!(format & DT_CALCRECT) && TextCapture::active())
        noteText(dc, TextRecord::Call::DrawText, view, POINT{rect->left, rect->top}, rect, format);
    return dc->drawText(view, *rect, format);
}

// ---- clipping and regions -------------------------------------------------------------

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->intersectClip(RECT{left, top, right, bottom}) : fail(ERROR);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return dc ? dc->excludeClip(RECT{left, top, right, bottom}) : fail(ERROR);
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) return fail(ERROR);
    // A null region is passed on as a null set, which removes the clip region instead of making an
    // empty one.
    return dc->selectClip(region ? &regionOf(region)->set : nullptr);
}

int GetClipRgn(HDC dc, HRGN region) {
    if (!dc || !region) return fail(-1);
    // Without a clip region the caller's region is left as it was, so its content means something
    // only when the result is 1.
    if (!dc->clipRegion()) return 0;
    region->set = *dc->clipRegion();
    return 1;
}

int GetClipBox(HDC dc, RECT* rect) {
    if (!dc) return fail(ERROR);
    if (!rect) return fail(ERROR, ERROR_INVALID_PARAMETER);
    return dc->clipBox(*rect);
}

BOOL RectVisible(HDC dc, const RECT* rect) {
    if (!dc) return fail(FALSE);
    if (!rect) return fail(FALSE, ERROR_INVALID_PARAMETER);
    return dc->rectVisible(*rect) ? TRUE : FALSE;
}

// The corners may come in any order: 10, 10, 0, 0 gives the same region as 0, 0, 10, 10.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    RECT r{left, top, right, bottom};
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return new Region(RectSet(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return fail<HRGN>(nullptr, ERROR_INVALID_PARAMETER);
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!region) return fail(FALSE);
    region->set = RectSet(RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
    if (!destination || !a || (mode != RGN_COPY && !b)) return fail(ERROR);
    // The work is done on a copy, so destination may be the same region as a or b, and an unknown
    // mode leaves it unchanged. RGN_COPY never reads b, which may then be null.
    RectSet result = a->set;
    switch (mode) {
    case RGN_AND:
        result.intersect(b->set);
        break;
    case RGN_OR:
        result.unite(b->set);
        break;
    case RGN_XOR:
        result.exclusiveOr(b->set);
        break;
    case RGN_DIFF:
        result.subtract(b->set);
        break;
    case RGN_COPY:
        break;
    default:
        return fail(ERROR, ERROR_INVALID_PARAMETER);
    }
    destination->set = std::move(result);
    return destination->set.kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) return fail(ERROR);
    region->set.offset(dx, dy);
    return region->set.kind();
}

int GetRgnBox(HRGN region, RECT* rect) {
    if (!region) return fail(ERROR);
    if (!rect) return fail(ERROR, ERROR_INVALID_PARAMETER);
    *rect = region->set.bounds();
    return region->set.kind();
}

// This test and the two like it below answer FALSE for a null argument without setting the last
// error. EqualRgn therefore also gives FALSE for two null regions.
BOOL PtInRegion(HRGN region, int x, int y) { return region && region->set.contains(POINT{x, y}) ? TRUE : FALSE; }

BOOL RectInRegion(HRGN region, const RECT* rect) {
    return region && rect && region->set.intersects(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) { return a && b && a->set.samePixels(b->set) ? TRUE : FALSE; }

// ---- icons --------------------------------------------------------------------------

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info || !info->hbmMask) return fail<HICON>(nullptr, ERROR_INVALID_PARAMETER);
    if (!info->hbmMask->isMono()) return fail<HICON>(nullptr, ERROR_INVALID_PARAMETER);
    std::unique_ptr<Bitmap> colour;
    if (info->hbmColor) {
        if (info->hbmColor->surface.width != info->hbmMask->surface.width ||
            info->hbmColor->surface.height != info->hbmMask->surface.height)
            return fail<HICON>(nullptr, ERROR_INVALID_PARAMETER);
        colour = copyBitmap(*info->hbmColor);
    } else if (info->hbmMask->surface.height % 2 != 0) {
        return fail<HICON>(nullptr, ERROR_INVALID_PARAMETER);
    }
    return new Icon(copyBitmap(*info->hbmMask), std::move(colour));
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (!icon) return fail(FALSE);
    if (!info) return fail(FALSE, ERROR_INVALID_PARAMETER);
    *info = ICONINFO{};
    // Fresh copies are released to the caller, so deleting them does not affect the icon. An icon
    // without a colour bitmap reports null for it.
    info->hbmMask = copyBitmap(icon->mask()).release();
    info->hbmColor = icon->colour() ? copyBitmap(*icon->colour()).release() : nullptr;
    return TRUE;
}

BOOL DestroyIcon(HICON icon) {
    if (!icon) return fail(FALSE);
    delete icon;
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int, int, UINT, HBRUSH, UINT flags) {
    if (!dc || !icon) return fail(FALSE);
    // Flags of 0 are treated as DI_NORMAL, so a caller that passes none still gets the whole icon.
    dc->drawIcon(x, y, *icon, flags == 0 ? DI_NORMAL : flags);
    return TRUE;
}

}  // namespace gdi
}  // namespace platform
