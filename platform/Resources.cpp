/*
 * Turns entries of the built-in resource table into new GDI bitmaps and icons. Both loaders look
 * the id up in the table, check that the entry's kind suits the request, and then build the object
 * either from rows of characters or from PNG data. Failures come back as null with the last error
 * set.
 */
#include "platform/Resources.h"

#include <memory>

#include "platform/Gdi.h"
#include "platform/GdiObjects.h"
#include "platform/LastError.h"
#include "platform/Png.h"
#include "platform/ResourceTable.h"

namespace platform {

namespace {

constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

struct Instance {
    int unused = 0;
};

const resources::Entry* findEntry(HINSTANCE instance, int id) {
    if (instance != applicationInstance()) return nullptr;
    for (std::size_t i = 0; i < resources::entryCount; ++i)
        if (resources::entries[i].id == id) return &resources::entries[i];
    return nullptr;
}

// Gives null only when the PNG data cannot be decoded; a picture becomes a 32-bit bitmap,
// character rows a one-bit one.
HBITMAP bitmapOf(const resources::Entry& e) {
    if (e.kind == resources::Kind::Picture) {
        auto surface = decodePng(e.png, e.pngSize);
        if (!surface) return nullptr;
        auto* bitmap = new Bitmap(surface->width, surface->height, 32);
        bitmap->surface = std::move(*surface);
        return bitmap;
    }
    auto* bitmap = new Bitmap(e.width, e.height, 1);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) bitmap->surface.at(x, y) = e.rows[y][x] == '#' ? MONO_BLACK : MONO_WHITE;
    return bitmap;
}

HICON iconOf(const resources::Entry& e) {
    // A one-bit icon: the AND mask above the XOR image, in one bitmap.
    auto mask = std::make_unique<Bitmap>(e.width, 2 * e.height, 1);
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            const char c = e.rows[y][x];
            // A pixel is ANDed with the upper half, then XORed with the lower: '.' gives white and
            // black, which keeps the screen, '#' black and black, which paints black, and 'o'
            // black and white, which paints white. In a 16-row icon, row 3 has its XOR part in row
            // 19.
            mask->surface.at(x, y) = c == '.' ? MONO_WHITE : MONO_BLACK;
            mask->surface.at(x, y + e.height) = c == 'o' ? MONO_WHITE : MONO_BLACK;
        }
    return new Icon(std::move(mask), nullptr);
}

}  // namespace

HINSTANCE applicationInstance() {
    // Only the address matters: it is the one handle value that findEntry accepts.
    static Instance instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

inline namespace gdi {

HBITMAP LoadBitmapW(HINSTANCE instance, int id) {
    const resources::Entry* e = findEntry(instance, id);
    if (!e || e->kind == resources::Kind::Icon) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HBITMAP bitmap = bitmapOf(*e);
    // The entry exists but its picture did not decode, hence a different error from the one for a
    // missing id.
    if (!bitmap) setLastError(ERROR_INVALID_PARAMETER);
    return bitmap;
}

void* LoadImageW(HINSTANCE instance, int id, UINT type, int, int, UINT) {
    if (type == IMAGE_BITMAP) return LoadBitmapW(instance, id);
    const resources::Entry* e = findEntry(instance, id);
    if (type != IMAGE_ICON || !e || e->kind != resources::Kind::Icon) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return iconOf(*e);
}

}  // namespace gdi
}  // namespace platform
