/*
 * Resolves fonts to faces, converts bitmap pixels between a section's byte rows and the drawing
 * surface, and sizes icons. The surface is the working copy: loadFromDib() fills it from the
 * section bytes, drawing changes it, and storeToDib() writes it back, so a skipped step leaves the
 * two out of step. Both do nothing for plain bitmaps.
 */
#include "platform/GdiObjects.h"

#include <cstring>

#include "platform/FontEngine.h"

namespace platform {

std::shared_ptr<const FontFace> Font::face() const {
    std::lock_guard lock(m_mutex);
    // Looked up again when a test switched the box font on or off since.
    const bool box = FontEngine::instance().boxFont();
    // Callers share ownership of the returned face, so replacing the cached one here does not free
    // a face still in use.
    if (!m_face || m_faceIsBox != box) {
        m_face = FontEngine::instance().face(logFont);
        m_faceIsBox = box;
    }
    return m_face;
}

BITMAP Bitmap::info() const {
    BITMAP b;
    b.bmWidth = surface.width;
    b.bmHeight = surface.height;
    const WORD bits = isDibSection() ? m_dibBitCount : bitsPixel;
    b.bmBitsPixel = bits;
    // Plain rows are padded to 16 bits, section rows to 32: a one-bit row 17 pixels wide takes 4
    // bytes.
    b.bmWidthBytes = isDibSection() ? m_dibStride : ((surface.width * bits + 15) / 16) * 2;
    b.bmBits = isDibSection() ? const_cast<std::uint8_t*>(m_dibBits.data()) : nullptr;
    return b;
}

void Bitmap::makeDibSection(WORD bitCount, bool topDown) {
    m_dibBitCount = bitCount;
    m_dibTopDown = topDown;
    // Five pixels of 24 bits are 120 bits, rounded up to 128, so a stride of 16 bytes. The
    // assign() below may move the buffer, which ends pointers taken from dibBits() or info().
    m_dibStride = ((surface.width * bitCount + 31) / 32) * 4;
    m_dibBits.assign(static_cast<std::size_t>(m_dibStride) * static_cast<std::size_t>(surface.height), 0);
}

void Bitmap::loadFromDib() {
    if (!isDibSection()) return;
    const int bytes = m_dibBitCount / 8;
    for (LONG y = 0; y < surface.height; ++y) {
        // Bottom-up sections hold the last row first: with height 4, surface row 0 comes from
        // section row 3.
        const LONG dibRow = m_dibTopDown ? y : surface.height - 1 - y;
        const std::uint8_t* src = m_dibBits.data() + static_cast<std::size_t>(dibRow) * m_dibStride;
        COLORREF* dst = surface.row(y);
        for (LONG x = 0; x < surface.width; ++x, src += bytes) dst[x] = RGB(src[2], src[1], src[0]);
    }
}

void Bitmap::storeToDib() {
    if (!isDibSection()) return;
    const int bytes = m_dibBitCount / 8;
    for (LONG y = 0; y < surface.height; ++y) {
        const LONG dibRow = m_dibTopDown ? y : surface.height - 1 - y;
        std::uint8_t* dst = m_dibBits.data() + static_cast<std::size_t>(dibRow) * m_dibStride;
        const COLORREF* src = surface.row(y);
        for (LONG x = 0; x < surface.width; ++x, dst += bytes) {
            dst[0] = GetBValue(src[x]);
            dst[1] = GetGValue(src[x]);
            dst[2] = GetRValue(src[x]);
            // loadFromDib() ignores this fourth byte, so there is nothing to restore and it is
            // written as zero.
            if (bytes == 4) dst[3] = 0;
        }
    }
}

void Bitmap::quantize(const RECT& area) {
    if (!isMono()) return;
    const RECT r = intersect(area, surface.bounds());
    for (LONG y = r.top; y < r.bottom; ++y) {
        COLORREF* p = surface.row(y);
        for (LONG x = r.left; x < r.right; ++x) {
            const unsigned sum = GetRValue(p[x]) + GetGValue(p[x]) + GetBValue(p[x]);
            // The channel sum runs from 0 to 765. Grey 128 gives 384 and turns white, grey 127
            // gives 381 and turns black.
            p[x] = sum >= 384 ? MONO_WHITE : MONO_BLACK;
        }
    }
}

Icon::Icon(std::unique_ptr<Bitmap> mask, std::unique_ptr<Bitmap> colour)
    : m_mask(std::move(mask)), m_colour(std::move(colour)) {
    // Test the members, not the parameters, which are empty after the moves. Without a colour
    // image the mask must exist, and its height is halved: a 32 by 64 mask makes a 32 by 32 icon.
    if (m_colour) {
        m_width = m_colour->surface.width;
        m_height = m_colour->surface.height;
    } else {
        m_width = m_mask->surface.width;
        m_height = m_mask->surface.height / 2;
    }
}

std::unique_ptr<Bitmap> copyBitmap(const Bitmap& source) {
    auto copy = std::make_unique<Bitmap>(source.surface.width, source.surface.height, source.bitsPixel);
    // Only the surface is taken, so bytes written through dibBits() reach the copy only if
    // loadFromDib() ran first.
    copy->surface = source.surface;
    return copy;
}

}  // namespace platform
