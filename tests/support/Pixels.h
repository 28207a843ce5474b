#pragma once
// Pixels for drawing tests: a bitmap canvas with its memory context, the
// screen's pixels, bounding boxes by colour, and golden PNG files.
//
// Goldens live in tests/golden/. LPM_UPDATE_GOLDENS=1 rewrites them from the
// current drawing (scripts/update-goldens runs the tests that way); review the
// new pictures before committing them.

#include <string>
#include <vector>

#include "platform/GdiTypes.h"

namespace pixels {

using platform::COLORREF;
using platform::LONG;
using platform::RECT;

// A 32-bit bitmap selected into a memory context, filled with one colour.
class Canvas {
public:
    Canvas(LONG width, LONG height, COLORREF fill = 0x00FF00FF);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    platform::HDC dc() const { return m_dc; }
    operator platform::HDC() const { return m_dc; }
    platform::HBITMAP bitmap() const { return m_bitmap; }
    LONG width() const { return m_width; }
    LONG height() const { return m_height; }
    COLORREF at(LONG x, LONG y) const;
    std::vector<COLORREF> pixels() const;
    void fill(COLORREF colour);

private:
    LONG m_width;
    LONG m_height;
    platform::HDC m_dc;
    platform::HBITMAP m_bitmap;
    platform::HGDIOBJ m_previous;
};

// The smallest rectangle holding every pixel of that colour ({0,0,0,0}: none).
RECT boundingBox(const std::vector<COLORREF>& pixels, LONG width, COLORREF colour);
std::size_t countOf(const std::vector<COLORREF>& pixels, COLORREF colour);
// True when every pixel outside the rectangle still has the colour.
bool untouchedOutside(const std::vector<COLORREF>& pixels, LONG width, const RECT& inside, COLORREF colour);
// Rows of text, one character per pixel: the given colour as '#', any other '.'.
std::string picture(const std::vector<COLORREF>& pixels, LONG width, const RECT& area, COLORREF ink);

// Compares with tests/golden/<name>.png; an empty result means equal,
// otherwise it says what differs.
std::string compareWithGolden(const std::string& name, const std::vector<COLORREF>& pixels, LONG width, LONG height);

}  // namespace pixels
