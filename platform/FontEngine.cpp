/*
 * Turns font requests into shared faces that measure text and supply glyphs as one ink value per
 * pixel. FontEngine::face() resolves a name to a file through fontconfig, opens it with FreeType
 * and caches the face by file, boldness and height; without a usable file it falls back to a face
 * that draws boxes. A face answers advance() and glyph() from its own caches and calls its
 * loadAdvance() or renderGlyph() on a miss. Two kinds of lock are involved: a face's own for its
 * caches, and the engine's for FreeType, fontconfig and the engine's maps. A face's lock is
 * released before the engine's is taken.
 */
#include "platform/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H
#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <limits>
#include <tuple>

#include "platform/Debug.h"
#include "platform/Utf8.h"

namespace platform {

// ---- FontFace: the shared caches -------------------------------------------

LONG FontFace::advance(char32_t c) const {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_advances.find(c);
        if (it != m_advances.end()) return it->second;
    }
    // Loaded without the cache lock, as loading may wait for the engine's mutex. Two threads may
    // load the same character at once; emplace() keeps the first result and the other is equal.
    const LONG a = loadAdvance(c);
    std::lock_guard lock(m_mutex);
    m_advances.emplace(c, a);
    return a;
}

// Returns a reference into the cache. Each glyph is allocated separately, so it stays put while
// the map grows, but it lives no longer than the face: callers must hold on to the face meanwhile.
const Glyph& FontFace::glyph(char32_t c) const {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_glyphs.find(c);
        if (it != m_glyphs.end()) return *it->second;
    }
    auto g = std::make_unique<Glyph>(renderGlyph(c));
    std::lock_guard lock(m_mutex);
    auto [it, inserted] = m_glyphs.emplace(c, std::move(g));
    // If another thread stored the glyph first, this is that thread's copy and the one rendered
    // here is dropped.
    return *it->second;
}

// A plain sum of rounded advances, without kerning, so a text is as wide as its characters
// measured one by one.
LONG FontFace::textWidth(std::wstring_view text) const {
    LONG w = 0;
    for (wchar_t c : text) w += advance(static_cast<char32_t>(c));
    return w;
}

// A negative lfHeight gives the em size directly, a positive one the height of the whole cell, and
// 0 picks 12. With lfHeight 20, 2048 units per em and a cell of 2355 units, 20 * 2048 / 2355 =
// 17.39, which rounds to 17. The smallest LONG has no positive counterpart, so it is replaced
// before negating.
LONG FontEngine::requestedEm(LONG lfHeight, int unitsPerEm, int cellUnits) {
    if (lfHeight < 0) return lfHeight == std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : -lfHeight;
    if (lfHeight == 0) return 12;
    if (cellUnits <= 0) return lfHeight;
    const double em = std::floor(static_cast<double>(lfHeight) * unitsPerEm / cellUnits + 0.5);
    return em < 1 ? 1 : static_cast<LONG>(em);
}

namespace {

// Sizes beyond this are drawn at this size: nothing on a 320 x 240 screen
// needs more, and glyph memory stays bounded.
constexpr LONG kMaxEm = 2000;

// Rounds up, for a not negative and b positive: ceilDiv(11, 5) is 15 / 5 = 3.
LONG ceilDiv(long long a, long long b) { return static_cast<LONG>((a + b - 1) / b); }

// ---- the box font -----------------------------------------------------------

class BoxFace : public FontFace {
public:
    // Derives the metrics from the em alone, with a cell of 1.1 em. For lfHeight 22 the em is 225
    // / 11 = 20, the internal leading 2, the height 22, the descent 5, the ascent 17 and the
    // advance 11.
    BoxFace(LONG lfHeight, bool bold) {
        LONG em;
        if (lfHeight < 0) {
            em = lfHeight == std::numeric_limits<LONG>::min() ? kMaxEm : std::min(-lfHeight, kMaxEm);
        } else if (lfHeight == 0) {
            em = 12;
        } else {
            em = std::max<LONG>(1, std::min<LONG>(kMaxEm, (lfHeight * 10 + 5) / 11));
        }
        m_em = em;
        const LONG internal = ceilDiv(em, 10);
        m_metrics.tmHeight = em + internal;
        m_metrics.tmDescent = ceilDiv(m_metrics.tmHeight, 5);
        m_metrics.tmAscent = m_metrics.tmHeight - m_metrics.tmDescent;
        m_metrics.tmInternalLeading = internal;
        m_metrics.tmExternalLeading = 0;
        m_advance = ceilDiv(55LL * em, 100);
        m_metrics.tmAveCharWidth = m_advance;
        m_metrics.tmMaxCharWidth = m_advance;
        m_metrics.tmWeight = bold ? FW_BOLD : FW_NORMAL;
        m_metrics.tmPitchAndFamily = FF_SWISS;
    }

protected:
    LONG loadAdvance(char32_t) const override { return m_advance; }
    Glyph renderGlyph(char32_t c) const override {
        Glyph g;
        g.advance = m_advance;
        // Blanks keep their advance but get no ink.
        if (c == U' ' || c == U'\t' || c == 0xA0) return g;
        // A box from the top of the em to the baseline, a column in from each side.
        g.left = m_advance > 2 ? 1 : 0;
        g.width = std::max<LONG>(1, m_advance - 2 * g.left);
        // The top is counted upwards from the baseline. With ascent 17 and internal leading 2 the
        // box is 15 high and, at advance 11, 9 wide.
        g.top = m_metrics.tmAscent - m_metrics.tmInternalLeading;
        g.height = std::max<LONG>(1, g.top);
        g.ink.assign(static_cast<std::size_t>(g.width) * g.height, 1);
        return g;
    }

private:
    LONG m_advance = 1;
};

}  // namespace

// ---- FreeType ---------------------------------------------------------------

struct FontEngine::Impl {
    // One opened font file, shared by the faces made from it at different sizes. The pointer is
    // null when the file could not be opened.
    struct FaceFile {
        FT_Face face = nullptr;
    };

    std::mutex mutex;  // FreeType and fontconfig are used under it
    FT_Library library = nullptr;
    bool fontconfigReady = false;
    std::map<std::string, std::unique_ptr<FaceFile>> files;
    // From name and boldness to file; an empty file is remembered too, so a failed search is not
    // repeated.
    std::map<std::pair<std::wstring, bool>, std::string> lookups;
    std::map<std::tuple<std::string, bool, LONG>, std::shared_ptr<const FontFace>> faces;
    std::string fallbackFile;
    // Separate from fallbackFile, since an empty name may also mean that the search was made and
    // found nothing.
    bool fallbackLooked = false;
    std::atomic<bool> box{false};
    bool reportedMissing = false;

    FT_Face openFace(const std::string& file);  // under the mutex
    std::string match(const std::string& family, bool bold, const char* lang);
};

namespace {

class FreeTypeFace : public FontFace {
public:
    // Runs with the engine's mutex already held by FontEngine::face(), so it must not lock it
    // again. The FT_Face objects belong to the engine; this object owns just its two sizes.
    FreeTypeFace(FontEngine::Impl& engine, FT_Face primary, FT_Face fallback, LONG lfHeight, bool bold)
        : m_engine(engine), m_primary(primary), m_fallback(fallback) {
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(primary, FT_SFNT_OS2));
        const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(primary, FT_SFNT_HHEA));
        const int upem = primary->units_per_EM > 0 ? primary->units_per_EM : 2048;
        int winAscent = os2 ? os2->usWinAscent : primary->ascender;
        // FreeType's descender is negative below the baseline while usWinDescent is positive,
        // hence the sign change.
        int winDescent = os2 ? os2->usWinDescent : -primary->descender;
        // A font without usable heights gets a cell of one em, split 4 to 1; a zero sum would also
        // leave requestedEm() nothing to scale by.
        if (winAscent + winDescent <= 0) {
            winAscent = upem * 4 / 5;
            winDescent = upem / 5;
        }
        m_em = std::min(kMaxEm, FontEngine::requestedEm(lfHeight, upem, winAscent + winDescent));
        // Both parts are rounded up so that the cell does not cut into the font's stated extent.
        // With 1854 and 434 units of 2048 at em 16, 14.5 becomes 15 and 3.4 becomes 4: height 19,
        // internal leading 3.
        m_metrics.tmAscent = ceilDiv(static_cast<long long>(winAscent) * m_em, upem);
        m_metrics.tmDescent = ceilDiv(static_cast<long long>(winDescent) * m_em, upem);
        m_metrics.tmHeight = m_metrics.tmAscent + m_metrics.tmDescent;
        m_metrics.tmInternalLeading = std::max<LONG>(0, m_metrics.tmHeight - m_em);
        if (hhea) {
            // The line gap counts only as far as the cell does not already contain it. With
            // Line_Gap 67 and both height pairs adding up to 2288, the gap stays 67, which at em
            // 16 is (1072 + 1024) / 2048 = 1 pixel.
            const long long gap = static_cast<long long>(hhea->Line_Gap) -
                                  ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
            m_metrics.tmExternalLeading = gap > 0 ? static_cast<LONG>((gap * m_em + upem / 2) / upem) : 0;
        }
        if (os2) m_metrics.tmAveCharWidth = static_cast<LONG>((static_cast<long long>(os2->xAvgCharWidth) * m_em + upem / 2) / upem);
        m_metrics.tmMaxCharWidth =
            ceilDiv(static_cast<long long>(primary->bbox.xMax - primary->bbox.xMin) * m_em, upem);
        m_metrics.tmWeight = bold ? FW_BOLD : FW_NORMAL;
        m_metrics.tmPitchAndFamily = FF_SWISS;
        m_metrics.tmCharSet = DEFAULT_CHARSET;

        // Each size object keeps its own scaled, hinted state: set once here.
        if (FT_New_Size(primary, &m_primarySize) == 0) {
            // FT_Set_Pixel_Sizes() changes the face's active size, so the new one must be
            // activated first or another face's size would be altered.
            FT_Activate_Size(m_primarySize);
            FT_Set_Pixel_Sizes(primary, 0, static_cast<FT_UInt>(m_em));
        } else {
            m_primarySize = nullptr;
        }
        if (fallback && FT_New_Size(fallback, &m_fallbackSize) == 0) {
            FT_Activate_Size(m_fallbackSize);
            FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(m_em));
        } else {
            m_fallbackSize = nullptr;
        }
    }

    // Takes the engine's mutex, so the last reference to a face must not be released by a thread
    // that holds it.
    ~FreeTypeFace() override {
        std::lock_guard lock(m_engine.mutex);
        if (m_primarySize) FT_Done_Size(m_primarySize);
        if (m_fallbackSize) FT_Done_Size(m_fallbackSize);
    }

protected:
    LONG loadAdvance(char32_t c) const override {
        std::lock_guard lock(m_engine.mutex);
        FT_GlyphSlot slot = load(c);
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest: 480 (7.5 pixels) gives 512
        // >> 6 = 8.
        return slot ? static_cast<LONG>((slot->advance.x + 32) >> 6) : 0;
    }

    Glyph renderGlyph(char32_t c) const override {
        std::lock_guard lock(m_engine.mutex);
        Glyph g;
        // The slot belongs to the shared FT_Face and the next load overwrites it, so its contents
        // are copied out before the mutex is released.
        FT_GlyphSlot slot = load(c);
        if (!slot) return g;
        g.advance = static_cast<LONG>((slot->advance.x + 32) >> 6);
        // An embedded bitmap needs no rendering. If rendering fails, the glyph still keeps its
        // advance, so the text layout holds.
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<LONG>(bm.width);
        g.height = static_cast<LONG>(bm.rows);
        g.ink.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        for (LONG y = 0; y < g.height; ++y) {
            // Rows are pitch bytes apart, which can be more than the width needs because of
            // padding.
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            for (LONG x = 0; x < g.width; ++x) {
                bool on;
                // One bit per pixel, leftmost in the highest bit: x = 10 is in byte 1, shifted
                // right by 5.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    on = (src[x >> 3] >> (7 - (x & 7))) & 1;
                else
                    on = src[x] >= 128;  // an embedded grey strike: threshold it
                g.ink[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
            }
        }
        return g;
    }

private:
    // The glyph loaded into its face's slot, from the primary face or, when
    // it lacks the character, the fallback. Under the engine's mutex.
    FT_GlyphSlot load(char32_t c) const {
        FT_Face face = m_primary;
        FT_Size size = m_primarySize;
        FT_UInt index = FT_Get_Char_Index(m_primary, c);
        // Index 0 means the font lacks the character. If the fallback lacks it too, index 0 stays
        // with the primary face and loads its missing-glyph shape.
        if (index == 0 && m_fallback) {
            const FT_UInt other = FT_Get_Char_Index(m_fallback, c);
            if (other != 0) {
                face = m_fallback;
                size = m_fallbackSize;
                index = other;
            }
        }
        // Needed on every load, because faces of other sizes share this FT_Face and may have
        // activated theirs. A size that could not be created ends here as well, giving advance 0
        // and no ink.
        if (!size || FT_Activate_Size(size) != 0) return nullptr;
        // Measuring and drawing both load through here with the same hinting, so advances agree
        // with the shapes drawn.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return nullptr;
        return face->glyph;
    }

    FontEngine::Impl& m_engine;
    FT_Face m_primary;
    FT_Face m_fallback;
    FT_Size m_primarySize = nullptr;
    FT_Size m_fallbackSize = nullptr;
};

std::wstring faceNameOf(const LOGFONTW& lf) {
    std::wstring name;
    // The bound matters when the name fills the whole array and leaves no terminator.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name += lf.lfFaceName[i];
    return name;
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    // Both must end together, or "Ari" would equal "Arial".
    return i == a.size() && !b[i];
}

}  // namespace

// Opens each file at most once. A failure is stored as null and so is not tried again.
FT_Face FontEngine::Impl::openFace(const std::string& file) {
    auto it = files.find(file);
    if (it != files.end()) return it->second->face;
    auto entry = std::make_unique<FaceFile>();
    // FreeType maps the file and reads only what it needs: the CJK fallback
    // face alone is some 17 MB, of which a Latin screen touches nothing.
    if (!library || FT_New_Face(library, file.c_str(), 0, &entry->face) != 0) entry->face = nullptr;
    FT_Face face = entry->face;
    files.emplace(file, std::move(entry));
    return face;
}

std::string FontEngine::Impl::match(const std::string& family, bool bold, const char* lang) {
    // A failed start is tried again on the next search.
    if (!fontconfigReady) fontconfigReady = FcInit();
    if (!fontconfigReady) return {};
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // fontconfig answers with the closest font it has, so a file found here may belong to another
    // family than the one asked for.
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (found) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        // path points into found, so the name had to be copied before this.
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return file;
}

FontEngine& FontEngine::instance() {
    // Never destroyed: faces held by stock objects may outlive static destruction.
    static FontEngine* engine = new FontEngine;
    return *engine;
}

FontEngine::FontEngine() : m_impl(new Impl) {
    // Without the library openFace() yields null, and requests end up with the box font.
    if (FT_Init_FreeType(&m_impl->library) != 0) m_impl->library = nullptr;
    // fontconfig keeps memory of its own until it is finished; faces stay.
    std::atexit([] {
        Impl& impl = *instance().m_impl;
        std::lock_guard lock(impl.mutex);
        if (impl.fontconfigReady) FcFini();
        impl.fontconfigReady = false;
    });
}

FontEngine::~FontEngine() = default;

// Affects later calls of face(); faces already handed out keep drawing as before.
void FontEngine::setBoxFont(bool on) { m_impl->box = on; }
bool FontEngine::boxFont() const { return m_impl->box; }

std::string FontEngine::fontFile(const std::wstring& faceName, bool bold) {
    std::lock_guard lock(m_impl->mutex);
    std::wstring name = faceName.empty() ? std::wstring(L"Arial") : faceName;
    // Liberation Sans has Arial's advance widths, so texts measure as on the device.
    if (equalsNoCase(name, L"Arial")) name = L"Liberation Sans";
    // Built after the substitution, so an empty name, "Arial" and "arial" share one entry.
    const auto key = std::make_pair(name, bold);
    auto it = m_impl->lookups.find(key);
    if (it != m_impl->lookups.end()) return it->second;
    std::string file = m_impl->match(toUtf8(name), bold, nullptr);
    m_impl->lookups.emplace(key, file);
    return file;
}

std::shared_ptr<const FontFace> FontEngine::face(const LOGFONTW& request) {
    const bool bold = request.lfWeight >= 600;
    if (m_impl->box) {
        std::lock_guard lock(m_impl->mutex);
        const auto key = std::make_tuple(std::string("<box>"), bold, request.lfHeight);
        // A new key creates a null slot, filled on the next line.
        auto& slot = m_impl->faces[key];
        if (!slot) slot = std::make_shared<BoxFace>(request.lfHeight, bold);
        return slot;
    }
    // Must come before the lock below: fontFile() takes the same mutex, which is not recursive.
    const std::string file = fontFile(faceNameOf(request), bold);
    std::vector<std::shared_ptr<const FontFace>> dropped;  // released after the lock
    std::lock_guard lock(m_impl->mutex);
    // Keyed by file rather than by name, so names that resolve to the same file share a face.
    const auto key = std::make_tuple(file, bold, request.lfHeight);
    auto found = m_impl->faces.find(key);
    if (found != m_impl->faces.end()) return found->second;

    FT_Face primary = file.empty() ? nullptr : m_impl->openFace(file);
    if (!m_impl->fallbackLooked) {
        m_impl->fallbackLooked = true;
        m_impl->fallbackFile = m_impl->match("WenQuanYi Zen Hei", false, "zh-cn");
    }
    FT_Face fallback = m_impl->fallbackFile.empty() ? nullptr : m_impl->openFace(m_impl->fallbackFile);
    // The same file gives the same pointer, and asking that face a second time for a missing
    // character would be pointless.
    if (fallback == primary) fallback = nullptr;

    std::shared_ptr<const FontFace> face;
    if (primary) {
        face = std::make_shared<FreeTypeFace>(*m_impl, primary, fallback, request.lfHeight, bold);
    } else {
        if (!m_impl->reportedMissing) {
            m_impl->reportedMissing = true;
            debugPrint(L"Fonts: no face for '%s', drawing boxes\r\n", faceNameOf(request));
        }
        face = std::make_shared<BoxFace>(request.lfHeight, bold);
    }
    // Keep the cache bounded: fitting loops try many sizes.
    if (m_impl->faces.size() >= 256) {
        for (auto it = m_impl->faces.begin(); it != m_impl->faces.end();)
            if (it->second.use_count() == 1) {
                // Destroying a face here would lock the engine's mutex a second time. The vector
                // was declared before the lock, so it is destroyed after the unlock.
                dropped.push_back(std::move(it->second));
                it = m_impl->faces.erase(it);
            } else {
                ++it;
            }
    }
    m_impl->faces.emplace(key, face);
    return face;
}

}  // namespace platform
