/*
 * Gives drawing tests an off-screen bitmap and ways to judge what was drawn on it. A Canvas owns a
 * memory context with its bitmap, and pixels() copies the surface out as one flat array. The free
 * functions work on such arrays: pixel (x, y) is at y * width + x, so the caller passes the width
 * that belongs to the array. compareWithGolden either writes the array as the new golden or reads
 * the stored one and reports the differences as text.
 */
#include "support/Pixels.h"

#include <cstdlib>
#include <unistd.h>
#include <filesystem>

#include "platform/Gdi.h"
#include "platform/Png.h"

namespace pixels {

using namespace platform::gdi;

Canvas::Canvas(LONG width, LONG height, COLORREF colour) : m_width(width), m_height(height) {
    HDC screen = nullptr;
    m_dc = CreateCompatibleDC(screen);
    m_bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    // The object that was selected before is kept, because the destructor selects it back before
    // it deletes the bitmap and then the context.
    m_previous = SelectObject(m_dc, m_bitmap);
    fill(colour);
}

Canvas::~Canvas() {
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

COLORREF Canvas::at(LONG x, LONG y) const { return m_bitmap->surface.at(x, y); }

std::vector<COLORREF> Canvas::pixels() const { return m_bitmap->surface.pixels; }

// The top byte is cleared, so a pixel filled here equals a plain 0x00BBGGRR colour in the
// comparisons below.
void Canvas::fill(COLORREF colour) {
    for (COLORREF& p : m_bitmap->surface.pixels) p = colour & 0x00FFFFFF;
}

RECT boundingBox(const std::vector<COLORREF>& px, LONG width, COLORREF colour) {
    RECT box{};
    for (std::size_t i = 0; i < px.size(); ++i) {
        if (px[i] != colour) continue;
        const LONG x = static_cast<LONG>(i % static_cast<std::size_t>(width));
        const LONG y = static_cast<LONG>(i / static_cast<std::size_t>(width));
        // Each match adds a one-pixel rectangle with exclusive right and bottom edges. With width
        // 10, index 23 is x 3, y 2 and adds {3, 2, 4, 3}.
        box = unionOf(box, RECT{x, y, x + 1, y + 1});
    }
    return box;
}

std::size_t countOf(const std::vector<COLORREF>& px, COLORREF colour) {
    std::size_t n = 0;
    for (COLORREF p : px) n += p == colour;
    return n;
}

bool untouchedOutside(const std::vector<COLORREF>& px, LONG width, const RECT& inside, COLORREF colour) {
    for (std::size_t i = 0; i < px.size(); ++i) {
        const POINT p{static_cast<LONG>(i % static_cast<std::size_t>(width)),
                      static_cast<LONG>(i / static_cast<std::size_t>(width))};
        if (!contains(inside, p) && px[i] != colour) return false;
    }
    return true;
}

std::string picture(const std::vector<COLORREF>& px, LONG width, const RECT& area, COLORREF ink) {
    std::string out;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x)
            out += px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

std::string compareWithGolden(const std::string& name, const std::vector<COLORREF>& px, LONG width, LONG height) {
    const std::filesystem::path file = std::filesystem::path(LPM_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
    const char* update = std::getenv("LPM_UPDATE_GOLDENS");
    // Only a value that starts with '1' rewrites the golden; in that mode nothing is compared, and
    // an empty result means the file was written.
    if (update && *update == '1') {
        std::filesystem::create_directories(file.parent_path());
        std::string error;
        return platform::writePng(file, px, width, height, &error) ? std::string() : "cannot write " + file.string() + ": " + error;
    }
    std::string error;
    auto golden = platform::readPng(file, &error);
    if (!golden) return "no golden " + file.string() + " (" + error + "); run scripts/update-goldens";
    // The size is checked before the pixels, since equal indices mean the same place only when the
    // widths agree.
    if (golden->width != width || golden->height != height) return "the golden has another size";
    std::size_t differing = 0;
    RECT where{};
    for (std::size_t i = 0; i < px.size(); ++i) {
        if (golden->pixels[i] == px[i]) continue;
        ++differing;
        const LONG x = static_cast<LONG>(i % static_cast<std::size_t>(width));
        const LONG y = static_cast<LONG>(i / static_cast<std::size_t>(width));
        where = unionOf(where, RECT{x, y, x + 1, y + 1});
    }
    if (!differing) return {};
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's pictures.
    const std::filesystem::path actual = std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()) + ".actual.png");
    platform::writePng(actual, px, width, height);
    return std::to_string(differing) + " pixels differ within {" + std::to_string(where.left) + ", " +
           std::to_string(where.top) + ", " + std::to_string(where.right) + ", " + std::to_string(where.bottom) +
           "}; the drawing is in " + actual.string();
}

}  // namespace pixels
