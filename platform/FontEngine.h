#pragma once
// Text faces for the drawing layer. A LOGFONTW request becomes a FontFace:
// one face at one pixel size, with the device's text metrics and
// one-bit glyphs (no anti-aliasing). "Arial" is Liberation Sans (the same
// advance widths), regular or bold; characters the face lacks come from a
// CJK face. Lookup goes through fontconfig, glyphs through FreeType.
//
// Tests that need exact numbers independent of any font file switch to the
// box font (BoxFontScope): every glyph a filled box of fixed proportions.
//
// Metrics: for lfHeight < 0 the em is -lfHeight pixels, for lfHeight > 0 the
// cell (ascent + descent) is lfHeight, 0 asks for a 12-pixel em;
// tmAscent = ceil(winAscent * em / unitsPerEm), tmDescent likewise,
// tmHeight = ascent + descent, tmInternalLeading = tmHeight - em. Advances
// are the hinted ones, whole pixels.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GdiTypes.h"

namespace platform {

struct Glyph {
    LONG advance = 0;
    LONG left = 0;    // from the pen position to the first column
    LONG top = 0;     // from the baseline up to the first row
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint8_t> ink;  // width * height, 1 where the glyph is drawn
};

class FontFace {
public:
    virtual ~FontFace() = default;

    const TEXTMETRICW& metrics() const { return m_metrics; }
    LONG em() const { return m_em; }
    // Thread-safe; the references stay valid for the face's life.
    LONG advance(char32_t c) const;
    const Glyph& glyph(char32_t c) const;
    LONG textWidth(std::wstring_view text) const;

protected:
    FontFace() = default;
    virtual LONG loadAdvance(char32_t c) const = 0;
    virtual Glyph renderGlyph(char32_t c) const = 0;

    TEXTMETRICW m_metrics;
    LONG m_em = 0;

private:
    mutable std::mutex m_mutex;
    mutable std::map<char32_t, LONG> m_advances;
    mutable std::map<char32_t, std::unique_ptr<Glyph>> m_glyphs;
};

class FontEngine {
public:
    static FontEngine& instance();

    std::shared_ptr<const FontFace> face(const LOGFONTW& request);
    // The em in pixels that a request asks for (see above); 0 for the box font
    // is never returned: sizes are at least one pixel.
    static LONG requestedEm(LONG lfHeight, int unitsPerEm, int cellUnits);

    // The font file a face name maps to (empty when none is found).
    std::string fontFile(const std::wstring& faceName, bool bold);

    void setBoxFont(bool on);
    bool boxFont() const;

    struct Impl;

private:
    FontEngine();
    ~FontEngine();
    Impl* m_impl;
};

// While one lives, every font is the box font (for tests that need exact
// text sizes): em = character height, internal leading = ceil(em / 10),
// tmHeight = em + internal leading, descent = ceil(tmHeight / 5),
// every advance ceil(0.55 * em).
class BoxFontScope {
public:
    BoxFontScope() { FontEngine::instance().setBoxFont(true); }
    ~BoxFontScope() { FontEngine::instance().setBoxFont(false); }
    BoxFontScope(const BoxFontScope&) = delete;
    BoxFontScope& operator=(const BoxFontScope&) = delete;
};

}  // namespace platform
