#pragma once
// Bitmap and icon measures, icons loaded by id, and icons drawn in a colour.

#include "platform/GdiTypes.h"

namespace cegui {

platform::SIZE bitmapSize(platform::HBITMAP bitmap);
// An icon's image size: the colour bitmap's, or half the height of the mask
// of a one-bit icon (its AND and XOR halves one above the other).
platform::SIZE iconSize(platform::HICON icon);

// What GetIconInfo tells of an icon, with its measures. It owns the two
// bitmaps GetIconInfo hands out and deletes them when it goes.
class IconInfo {
public:
    IconInfo() = default;
    ~IconInfo();
    IconInfo(IconInfo&& other) noexcept;
    IconInfo& operator=(IconInfo&& other) noexcept;
    IconInfo(const IconInfo&) = delete;
    IconInfo& operator=(const IconInfo&) = delete;

    platform::ICONINFO info;
    platform::LONG width = 0;
    platform::LONG height = 0;
    bool monochrome = false;
};

IconInfo iconInfo(platform::HICON icon);

// A one-bit icon is drawn in the colour through its mask; any other icon as it is.
void drawIcon(platform::HDC dc, int x, int y, platform::HICON icon, platform::COLORREF colour);

// An icon resource of the module loaded by id (at its own size unless the
// resource has the one asked for), destroyed with the holder. Null when the
// module has no such icon.
class Icon {
public:
    explicit Icon(int id, int width = 0, int height = 0);
    ~Icon();
    Icon(Icon&& other) noexcept : m_icon(other.m_icon) { other.m_icon = nullptr; }
    Icon& operator=(Icon&&) = delete;
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    platform::HICON handle() const { return m_icon; }
    explicit operator bool() const { return m_icon != nullptr; }

private:
    platform::HICON m_icon;
};

}  // namespace cegui
