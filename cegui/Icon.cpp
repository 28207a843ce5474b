/*
 * Reads the measures of bitmaps and icons, loads icons from the module and draws them. GetIconInfo
 * hands out bitmap copies that the caller must delete, so its result is kept in an IconInfo, which
 * frees them on every way out.
 */
#include "cegui/Icon.h"

#include "cegui/Drawing.h"
#include "cegui/Failure.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/SelectedObject.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"

namespace cegui {

using namespace platform::gdi;

namespace {

BITMAP bitmapInfoOf(HBITMAP bitmap) {
    BITMAP bitmapInfo;
    CEGUI_VERIFY(GetObjectW(bitmap, sizeof(bitmapInfo), &bitmapInfo), "GetObject(bitmap, sizeof(bitmapInfo), &bitmapInfo)");
    return bitmapInfo;
}

// Fills in the measures from the colour bitmap, or the mask of a one-bit icon.
void measure(IconInfo& result) {
    const HBITMAP bitmap = result.info.hbmColor ? result.info.hbmColor : result.info.hbmMask;
    const BITMAP bitmapInfo = bitmapInfoOf(bitmap);
    result.width = bitmapInfo.bmWidth;
    // A one-bit icon without a colour bitmap has a mask of double height: 64 rows mean an icon 32
    // high.
    result.height = result.info.hbmColor ? bitmapInfo.bmHeight : bitmapInfo.bmHeight / 2;
    result.monochrome = bitmapInfo.bmBitsPixel == 1;
}

void release(ICONINFO& info) {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    info.hbmMask = nullptr;
    info.hbmColor = nullptr;
}

}  // namespace

SIZE bitmapSize(HBITMAP bitmap) {
    const BITMAP bitmapInfo = bitmapInfoOf(bitmap);
    return SIZE{bitmapInfo.bmWidth, bitmapInfo.bmHeight};
}

SIZE iconSize(HICON icon) {
    // Used as the holder even though only the size is wanted, so that both bitmaps are deleted on
    // return.
    IconInfo result;
    CEGUI_VERIFY(GetIconInfo(icon, &result.info), "GetIconInfo(icon, &iconInfo)");
    measure(result);
    return SIZE{result.width, result.height};
}

IconInfo::~IconInfo() { release(info); }

IconInfo::IconInfo(IconInfo&& other) noexcept
    : info(other.info), width(other.width), height(other.height), monochrome(other.monochrome) {
    other.info.hbmMask = nullptr;
    other.info.hbmColor = nullptr;
}

IconInfo& IconInfo::operator=(IconInfo&& other) noexcept {
    if (this != &other) {
        // The bitmaps held so far are deleted before the new ones are taken over; the self check
        // above keeps an object from deleting its own.
        release(info);
        info = other.info;
        width = other.width;
        height = other.height;
        monochrome = other.monochrome;
        other.info.hbmMask = nullptr;
        other.info.hbmColor = nullptr;
    }
    return *this;
}

IconInfo iconInfo(HICON icon) {
    IconInfo result;
    CEGUI_VERIFY(GetIconInfo(icon, &result.info), "::GetIconInfo(icon, &result)");
    measure(result);
    return result;
}

void drawIcon(HDC dc, int x, int y, HICON icon, COLORREF colour) {
    const IconInfo info = iconInfo(icon);
    if (!info.monochrome) {
        // Sizes of 0 without DI_DEFAULTSIZE draw the icon at its actual size.
        DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    // The image is the colour bitmap or the XOR half of the mask. Where mask
    // and image agree the brush colour goes in, elsewhere the screen stays.
    const HBITMAP image = info.info.hbmColor ? info.info.hbmColor : info.info.hbmMask;
    // In a mask 64 rows high the XOR half starts at row 32, which is the icon's height.
    const POINT imageOrigin{0, info.info.hbmColor ? 0 : info.height};
    // Selected with keep, because info owns the bitmap. The locals go in reverse order, so the
    // bitmap is deselected before info deletes it.
    MemoryDc memory(dc, image, true);
    SelectedObject brush(dc, CreateSolidBrush(colour), false);
    maskBlt(dc, RECT{x, y, x + info.width, y + info.height}, memory, imageOrigin, info.info.hbmMask, POINT{0, 0},
            0xB8E20000);
}

// Loaded without LR_SHARED, so the icon belongs to this holder and DestroyIcon is the right way to
// end it.
Icon::Icon(int id, int width, int height)
    : m_icon(static_cast<HICON>(LoadImageW(instance(), id, IMAGE_ICON, width, height, 0))) {}

Icon::~Icon() {
    if (m_icon) DestroyIcon(m_icon);
}

}  // namespace cegui
