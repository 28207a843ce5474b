#pragma once
// The objects behind the drawing handles: pens, brushes, fonts, bitmaps,
// regions and icons. A handle is a pointer to one of these. Objects are
// made by the Create... calls and freed by DeleteObject (DestroyIcon for
// icons); stock objects live for the process and are never freed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/RectSet.h"
#include "platform/Surface.h"

namespace platform {

class FontFace;

class GdiObject {
public:
    explicit GdiObject(DWORD type) : m_type(type) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    DWORD type() const { return m_type; }
    bool isStock() const { return m_stock; }
    void markStock() { m_stock = true; }
    // How many device contexts have it selected: a selected object cannot be
    // deleted. Stock objects are shared by all threads and not counted.
    void selected() {
        if (!m_stock) ++m_selections;
    }
    void deselected() {
        if (!m_stock && m_selections > 0) --m_selections;
    }
    bool isSelected() const { return m_selections > 0; }

private:
    DWORD m_type;
    bool m_stock = false;
    int m_selections = 0;
};

class Pen : public GdiObject {
public:
    Pen(int style, int width, COLORREF colour)
        : GdiObject(OBJ_PEN), style(style), width(width < 1 ? 1 : width), colour(colour & COLOR_MASK) {}
    bool isNull() const { return style == PS_NULL; }
    // Dashes are drawn only by one-pixel pens; wider ones draw solid.
    bool isDashed() const { return style == PS_DASH && width == 1; }

    int style;
    int width;  // widths 0 and 1 both draw one pixel
    COLORREF colour;
};

class Brush : public GdiObject {
public:
    enum class Kind { Solid, Null, Pattern };
    explicit Brush(COLORREF c) : GdiObject(OBJ_BRUSH), kind(Kind::Solid), colour(c & COLOR_MASK) {}
    Brush() : GdiObject(OBJ_BRUSH), kind(Kind::Null) {}
    explicit Brush(Surface p) : GdiObject(OBJ_BRUSH), kind(Kind::Pattern), pattern(std::move(p)) {}

    Kind kind;
    COLORREF colour = 0;
    Surface pattern;  // Pattern brushes: a copy of the bitmap they were made from
};

class Font : public GdiObject {
public:
    explicit Font(const LOGFONTW& lf) : GdiObject(OBJ_FONT), logFont(lf) {}
    // The face at the requested size, looked up on first use. Stock fonts are
    // shared by threads, hence the lock.
    std::shared_ptr<const FontFace> face() const;

    LOGFONTW logFont;

private:
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const FontFace> m_face;
    mutable bool m_faceIsBox = false;
};

class Bitmap : public GdiObject {
public:
    // bitsPixel 1 (black and white) or 32 (COLORREF pixels). New bitmaps are black.
    Bitmap(LONG w, LONG h, WORD bitsPixel) : GdiObject(OBJ_BITMAP), surface(w, h), bitsPixel(bitsPixel) {}

    bool isMono() const { return bitsPixel == 1; }
    BITMAP info() const;

    // Device-independent sections keep the pixels their owner reads and writes
    // (rows of 24- or 32-bit BGR) in m_dibBits; drawing works on the surface
    // and the two are converted before and after each operation.
    void makeDibSection(WORD bitCount, bool topDown);
    bool isDibSection() const { return m_dibBitCount != 0; }
    void* dibBits() { return m_dibBits.data(); }
    void loadFromDib();
    void storeToDib();
    // After drawing into a one-bit bitmap: every pixel back to black or white.
    void quantize(const RECT& area);

    Surface surface;
    WORD bitsPixel;

private:
    WORD m_dibBitCount = 0;
    bool m_dibTopDown = false;
    LONG m_dibStride = 0;
    std::vector<std::uint8_t> m_dibBits;
};

class Region : public GdiObject {
public:
    Region() : GdiObject(OBJ_REGION) {}
    explicit Region(RectSet s) : GdiObject(OBJ_REGION), set(std::move(s)) {}
    RectSet set;
};

// An icon: an AND mask and an image. A colour icon has a colour bitmap of its
// size beside a one-bit mask; a one-bit icon has only the mask, twice as
// high: the AND half above the XOR half.
class Icon {
public:
    Icon(std::unique_ptr<Bitmap> mask, std::unique_ptr<Bitmap> colour);

    LONG width() const { return m_width; }
    LONG height() const { return m_height; }
    const Bitmap& mask() const { return *m_mask; }
    const Bitmap* colour() const { return m_colour.get(); }

private:
    std::unique_ptr<Bitmap> m_mask;
    std::unique_ptr<Bitmap> m_colour;
    LONG m_width;
    LONG m_height;
};

// Copies a bitmap (surface and depth; a section's copy is a plain bitmap).
std::unique_ptr<Bitmap> copyBitmap(const Bitmap& source);

}  // namespace platform
