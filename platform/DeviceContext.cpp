#include "platform/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/FontEngine.h"
#include "platform/Framebuffer.h"

namespace platform {

namespace {

// A one-pixel dashed pen draws this many pixels, then leaves this many out.
constexpr LONG kDashOn = 6;
constexpr LONG kDashOff = 3;

struct StockObjects {
    StockObjects() {
        objects[WHITE_BRUSH] = std::make_unique<Brush>(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = std::make_unique<Brush>(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = std::make_unique<Brush>(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = std::make_unique<Brush>(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = std::make_unique<Brush>(RGB(0, 0, 0));
        objects[NULL_BRUSH] = std::make_unique<Brush>();
        objects[WHITE_PEN] = std::make_unique<Pen>(PS_SOLID, 1, RGB(255, 255, 255));
        objects[BLACK_PEN] = std::make_unique<Pen>(PS_SOLID, 1, RGB(0, 0, 0));
        objects[NULL_PEN] = std::make_unique<Pen>(PS_NULL, 1, 0);
        LOGFONTW system;
        system.lfHeight = -12;
        system.lfWeight = FW_NORMAL;
        system.lfPitchAndFamily = FF_SWISS;
        const wchar_t* face = L"Arial";
        for (int i = 0; face[i]; ++i) system.lfFaceName[i] = face[i];
        objects[SYSTEM_FONT] = std::make_unique<Font>(system);
        // A new memory context's bitmap: one colour pixel, so drawing there does nothing visible.
        bitmap = std::make_unique<Bitmap>(1, 1, 32);
        for (auto& o : objects)
            if (o) o->markStock();
        bitmap->markStock();
    }
    std::unique_ptr<GdiObject> objects[DEFAULT_PALETTE + 1];
    std::unique_ptr<Bitmap> bitmap;
};

StockObjects& stock() {
    static StockObjects* objects = new StockObjects;  // for the life of the process
    return *objects;
}

int kindOf(const RectSet& set) { return set.kind(); }

}  // namespace

GdiObject* stockObject(int id) {
    if (id < 0 || id > DEFAULT_PALETTE) return nullptr;
    return stock().objects[id].get();
}

Bitmap* stockBitmap() { return stock().bitmap.get(); }

// ---- construction -------------------------------------------------------------

DeviceContext::DeviceContext(Kind kind, HWND window, POINT surfaceOffset, SIZE deviceSize,
                             std::optional<RectSet> systemClip)
    : m_kind(kind), m_window(window), m_surfaceOffset(surfaceOffset), m_deviceSize(deviceSize),
      m_systemClip(std::move(systemClip)), m_pen(static_cast<Pen*>(stockObject(BLACK_PEN))),
      m_brush(static_cast<Brush*>(stockObject(WHITE_BRUSH))), m_font(static_cast<Font*>(stockObject(SYSTEM_FONT))),
      m_bitmap(kind == Kind::Memory ? stockBitmap() : nullptr) {}

std::unique_ptr<DeviceContext> DeviceContext::forScreen() {
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::Screen, nullptr, POINT{}, SIZE{SCREEN_WIDTH, SCREEN_HEIGHT}, std::nullopt));
}

std::unique_ptr<DeviceContext> DeviceContext::forWindow(HWND window, POINT screenOrigin, SIZE clientSize,
                                                        RectSet systemClip) {
    return std::unique_ptr<DeviceContext>(
        new DeviceContext(Kind::Window, window, screenOrigin, clientSize, std::move(systemClip)));
}

std::unique_ptr<DeviceContext> DeviceContext::forMemory() {
    return std::unique_ptr<DeviceContext>(new DeviceContext(Kind::Memory, nullptr, POINT{}, SIZE{1, 1}, std::nullopt));
}

DeviceContext::~DeviceContext() {
    m_pen->deselected();
    m_brush->deselected();
    m_font->deselected();
    if (m_bitmap) m_bitmap->deselected();
}

WORD DeviceContext::bitsPixel() const { return m_bitmap && m_bitmap->isMono() ? 1 : 32; }

HGDIOBJ DeviceContext::select(HGDIOBJ object) {
    if (!object) return nullptr;
    auto swap = [&](auto*& slot, auto* next) -> HGDIOBJ {
        auto* previous = slot;
        previous->deselected();
        next->selected();
        slot = next;
        return previous;
    };
    switch (object->type()) {
    case OBJ_PEN:
        return swap(m_pen, static_cast<Pen*>(object));
    case OBJ_BRUSH:
        return swap(m_brush, static_cast<Brush*>(object));
    case OBJ_FONT:
        return swap(m_font, static_cast<Font*>(object));
    case OBJ_BITMAP: {
        auto* bitmap = static_cast<Bitmap*>(object);
        if (m_kind != Kind::Memory) return nullptr;
        if (bitmap == m_bitmap) return bitmap;
        // A bitmap is in at most one context at a time.
        if (bitmap->isSelected()) return nullptr;
        HGDIOBJ previous = swap(m_bitmap, bitmap);
        m_deviceSize = SIZE{bitmap->surface.width, bitmap->surface.height};
        clipChanged();
        return previous;
    }
    default:
        return nullptr;
    }
}

// ---- access to the target ---------------------------------------------------------

DeviceContext::Access::Access(const DeviceContext& dc, bool writes) : m_dc(dc), m_writes(writes) {
    if (dc.m_kind == Kind::Memory) {
        m_surface = &dc.m_bitmap->surface;
        dc.m_bitmap->loadFromDib();
    } else {
        m_lock = std::unique_lock(Framebuffer::instance().mutex());
        m_surface = &Framebuffer::instance().surface();
    }
}

DeviceContext::Access::~Access() {
    if (!m_writes) return;
    if (m_dc.m_kind == Kind::Memory) {
        m_dc.m_bitmap->quantize(m_dc.m_bitmap->surface.bounds());
        m_dc.m_bitmap->storeToDib();
    } else {
        Framebuffer::instance().touched();
    }
}

POINT DeviceContext::toSurface(LONG x, LONG y) const {
    return POINT{x + viewportOrigin.x + m_surfaceOffset.x, y + viewportOrigin.y + m_surfaceOffset.y};
}

RECT DeviceContext::toSurface(const RECT& r) const {
    return offset(r, viewportOrigin.x + m_surfaceOffset.x, viewportOrigin.y + m_surfaceOffset.y);
}

const RectSet& DeviceContext::effectiveClip() const {
    if (!m_clipCache) {
        // A memory context without a bitmap of its own draws nowhere.
        if (m_kind == Kind::Memory && m_bitmap->isStock()) {
            m_clipCache = RectSet();
            return *m_clipCache;
        }
        const RECT surfaceBounds = m_kind == Kind::Memory ? m_bitmap->surface.bounds()
                                                          : RECT{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        RectSet clip(intersect(surfaceBounds, offset(deviceBounds(), m_surfaceOffset)));
        if (m_systemClip) {
            RectSet system = *m_systemClip;
            system.offset(m_surfaceOffset.x, m_surfaceOffset.y);
            clip.intersect(system);
        }
        if (m_appClip) {
            RectSet app = *m_appClip;
            app.offset(m_surfaceOffset.x, m_surfaceOffset.y);
            clip.intersect(app);
        }
        m_clipCache = std::move(clip);
    }
    return *m_clipCache;
}

// ---- clipping ---------------------------------------------------------------------

int DeviceContext::intersectClip(const RECT& logical) {
    const RECT device = offset(logical, viewportOrigin);
    if (!m_appClip) m_appClip = RectSet(deviceBounds());
    m_appClip->intersect(device);
    clipChanged();
    return kindOf(*m_appClip);
}

int DeviceContext::excludeClip(const RECT& logical) {
    const RECT device = offset(logical, viewportOrigin);
    if (!m_appClip) m_appClip = RectSet(deviceBounds());
    m_appClip->subtract(device);
    clipChanged();
    return kindOf(*m_appClip);
}

int DeviceContext::selectClip(const RectSet* deviceRegion) {
    clipChanged();
    if (!deviceRegion) {
        m_appClip.reset();
        return SIMPLEREGION;
    }
    m_appClip = *deviceRegion;
    return kindOf(*m_appClip);
}

int DeviceContext::clipBox(RECT& logical) const {
    const RectSet& clip = effectiveClip();
    if (clip.empty()) {
        logical = RECT{};
        return NULLREGION;
    }
    logical = offset(clip.bounds(), -(viewportOrigin.x + m_surfaceOffset.x), -(viewportOrigin.y + m_surfaceOffset.y));
    return clip.kind();
}

bool DeviceContext::rectVisible(const RECT& logical) const { return effectiveClip().intersects(toSurface(logical)); }

// ---- lines and shapes -----------------------------------------------------------------

raster::Pattern DeviceContext::brushPattern(const Brush& brush) const {
    raster::Pattern p;
    p.solid = brush.colour;
    if (brush.kind == Brush::Kind::Pattern) {
        p.tile = &brush.pattern;
        p.origin = POINT{brushOrigin.x + m_surfaceOffset.x, brushOrigin.y + m_surfaceOffset.y};
    }
    return p;
}

void DeviceContext::moveTo(LONG x, LONG y) {
    currentPosition = POINT{x, y};
    m_dashPosition = 0;
}

void DeviceContext::penPixel(raster::Plotter& plotter, LONG x, LONG y) {
    COLORREF colour = m_pen->colour;
    if (m_pen->isDashed()) {
        const bool on = m_dashPosition % (kDashOn + kDashOff) < kDashOn;
        ++m_dashPosition;
        if (!on) {
            if (bkMode != OPAQUE) return;
            colour = bkColour;
        }
    }
    const LONG w = m_pen->width;
    if (w <= 1) {
        plotter.plot(x, y, colour);
    } else {
        // A square nib, centred on the path (the extra pixel of even widths to the right and below).
        const LONG a = (w - 1) / 2;
        plotter.box(RECT{x - a, y - a, x - a + w, y - a + w}, colour);
    }
}

void DeviceContext::lineTo(LONG x, LONG y) {
    const POINT from = toSurface(currentPosition.x, currentPosition.y);
    const POINT to = toSurface(x, y);
    currentPosition = POINT{x, y};
    if (m_pen->isNull()) return;
    Access access(*this, true);
    raster::Plotter plotter(access.surface(), effectiveClip());
    // Bresenham from the start to the end point; the end point is not drawn.
    LONG px = from.x;
    LONG py = from.y;
    const LONG dx = std::abs(to.x - from.x);
    const LONG dy = -std::abs(to.y - from.y);
    const LONG sx = from.x < to.x ? 1 : -1;
    const LONG sy = from.y < to.y ? 1 : -1;
    LONG err = dx + dy;
    while (px != to.x || py != to.y) {
        penPixel(plotter, px, py);
        const LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
}

namespace {
RECT normalized(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}
}  // namespace

void DeviceContext::rectangle(RECT r) {
    r = toSurface(normalized(r));
    if (isEmpty(r)) return;
    Access access(*this, true);
    const RectSet& clip = effectiveClip();
    // The frame lies inside the rectangle, pen-width thick; the brush fills the rest.
    const LONG w = m_pen->isNull() ? 0 : m_pen->width;
    const RECT inner = inflate(r, -w, -w);
    if (m_brush->kind != Brush::Kind::Null && !isEmpty(inner))
        raster::patBlt(access.surface(), clip, inner, brushPattern(*m_brush), 0xF0);
    if (w > 0) {
        RectSet frame(r);
        frame.subtract(inner);
        frame.intersect(clip);
        raster::fill(access.surface(), frame, r, m_pen->colour);
    }
}

void DeviceContext::ellipse(RECT r) {
    r = toSurface(normalized(r));
    if (isEmpty(r)) return;
    Access access(*this, true);
    raster::Plotter plotter(access.surface(), effectiveClip());
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    const double a = width(r) / 2.0;
    const double b = height(r) / 2.0;
    const LONG w = m_pen->isNull() ? 0 : m_pen->width;
    const double ia = a - w;
    const double ib = b - w;
    const bool filled = m_brush->kind != Brush::Kind::Null;
    const raster::Pattern pattern = brushPattern(*m_brush);
    // Pixels whose centres lie inside the ellipse, row by row; the outline is
    // the ring between it and the ellipse shrunk by the pen width.
    auto span = [](double c, double radiusX, double radiusY, double dy, LONG& x0, LONG& x1) {
        if (radiusX <= 0 || radiusY <= 0 || std::fabs(dy) > radiusY) return false;
        const double half = radiusX * std::sqrt(std::max(0.0, 1.0 - (dy / radiusY) * (dy / radiusY)));
        x0 = static_cast<LONG>(std::ceil(c - half - 0.5 - 1e-9));
        x1 = static_cast<LONG>(std::floor(c + half - 0.5 + 1e-9)) + 1;
        return x0 < x1;
    };
    std::vector<COLORREF> row;
    for (LONG y = r.top; y < r.bottom; ++y) {
        if (y < plotter.bounds().top || y >= plotter.bounds().bottom) continue;
        const double dy = y + 0.5 - cy;
        LONG o0, o1;
        if (!span(cx, a, b, dy, o0, o1)) continue;
        LONG i0 = 0, i1 = 0;
        const bool inner = span(cx, ia, ib, dy, i0, i1);
        if (inner && filled) {
            if (pattern.tile) {
                for (LONG x = i0; x < i1; ++x) plotter.plot(x, y, pattern.at(x, y));
            } else {
                plotter.span(y, i0, i1, pattern.solid);
            }
        }
        if (w == 0) continue;
        if (inner) {
            plotter.span(y, o0, i0, m_pen->colour);
            plotter.span(y, i1, o1, m_pen->colour);
        } else {
            plotter.span(y, o0, o1, m_pen->colour);
        }
    }
    // A null pen leaves the whole ellipse to the brush.
    if (w == 0 && filled) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            LONG o0, o1;
            if (!span(cx, a, b, y + 0.5 - cy, o0, o1)) continue;
            if (pattern.tile) {
                for (LONG x = o0; x < o1; ++x) plotter.plot(x, y, pattern.at(x, y));
            } else {
                plotter.span(y, o0, o1, pattern.solid);
            }
        }
    }
}

void DeviceContext::fillRect(const RECT& r, const Brush& brush) {
    if (brush.kind == Brush::Kind::Null) return;
    Access access(*this, true);
    raster::patBlt(access.surface(), effectiveClip(), toSurface(r), brushPattern(brush), 0xF0);
}

void DeviceContext::invertRect(const RECT& r) {
    Access access(*this, true);
    raster::invert(access.surface(), effectiveClip(), toSurface(r));
}

void DeviceContext::patBlt(const RECT& r, DWORD rop) {
    Access access(*this, true);
    raster::patBlt(access.surface(), effectiveClip(), toSurface(normalized(r)), brushPattern(*m_brush), rop3Index(rop));
}

bool DeviceContext::bitBlt(const RECT& dst, DeviceContext* source, POINT sourceTopLeft, DWORD rop) {
    const BYTE index = rop3Index(rop);
    if (raster::ropUsesSource(index) && !source) return false;
    const RECT target = toSurface(dst);
    if (!source || !raster::ropUsesSource(index)) {
        Access access(*this, true);
        raster::patBlt(access.surface(), effectiveClip(), target, brushPattern(*m_brush), index);
        return true;
    }
    const POINT from = source->toSurface(sourceTopLeft.x, sourceTopLeft.y);
    // The source's own clip does not limit what is read, its bounds do.
    Access sourceAccess(*source, false);
    Access access(*this, true);
    raster::bitBlt(access.surface(), effectiveClip(), target, &sourceAccess.surface(), from, brushPattern(*m_brush),
                   index);
    return true;
}

bool DeviceContext::maskBlt(const RECT& dst, DeviceContext* source, POINT sourceTopLeft, const Bitmap& mask,
                            POINT maskTopLeft, DWORD rop4) {
    const BYTE fore = rop3Index(rop4);
    const BYTE back = static_cast<BYTE>((rop4 >> 24) & 0xFF);
    if (!source && (raster::ropUsesSource(fore) || raster::ropUsesSource(back))) return false;
    const RECT target = toSurface(dst);
    std::optional<Access> sourceAccess;
    POINT from{};
    if (source) {
        from = source->toSurface(sourceTopLeft.x, sourceTopLeft.y);
        sourceAccess.emplace(*source, false);
    }
    Access access(*this, true);
    raster::maskBlt(access.surface(), effectiveClip(), target, sourceAccess ? &sourceAccess->surface() : nullptr, from,
                    mask.surface, maskTopLeft, brushPattern(*m_brush), fore, back);
    return true;
}

bool DeviceContext::transparentImage(const RECT& dst, DeviceContext& source, const RECT& sourceRect, COLORREF key) {
    const RECT target = toSurface(dst);
    const RECT from = source.toSurface(sourceRect);
    Access sourceAccess(source, false);
    Access access(*this, true);
    raster::transparentBlt(access.surface(), effectiveClip(), target, sourceAccess.surface(), from, key);
    return true;
}

void DeviceContext::drawIcon(LONG x, LONG y, const Icon& icon, UINT flags) {
    const RECT target = toSurface(RECT{x, y, x + icon.width(), y + icon.height()});
    Access access(*this, true);
    const RectSet& clip = effectiveClip();
    const raster::Pattern none;
    const Surface& mask = icon.mask().surface;
    if (flags & DI_MASK) raster::bitBlt(access.surface(), clip, target, &mask, POINT{0, 0}, none, 0x88);
    if (flags & DI_IMAGE) {
        if (icon.colour())
            raster::bitBlt(access.surface(), clip, target, &icon.colour()->surface, POINT{0, 0}, none, 0x66);
        else
            raster::bitBlt(access.surface(), clip, target, &mask, POINT{0, icon.height()}, none, 0x66);
    }
}

void DeviceContext::setPixel(LONG x, LONG y, COLORREF c) {
    const POINT p = toSurface(x, y);
    Access access(*this, true);
    if (effectiveClip().contains(p)) access.surface().at(p.x, p.y) = c & COLOR_MASK;
}

COLORREF DeviceContext::getPixel(LONG x, LONG y) {
    const POINT p = toSurface(x, y);
    Access access(*this, false);
    if (!effectiveClip().contains(p)) return CLR_INVALID;
    return access.surface().at(p.x, p.y);
}

// ---- text -------------------------------------------------------------------------

std::shared_ptr<const FontFace> DeviceContext::face() const { return m_font->face(); }

TEXTMETRICW DeviceContext::textMetrics() const { return face()->metrics(); }

SIZE DeviceContext::textExtent(std::wstring_view text) const {
    const auto f = face();
    return SIZE{f->textWidth(text), f->metrics().tmHeight};
}

void DeviceContext::drawTextLine(Surface& target, const RectSet& clip, const FontFace& face, LONG x, LONG top,
                                 std::wstring_view text) {
    raster::Plotter plotter(target, clip);
    const RECT& bounds = plotter.bounds();
    const LONG baseline = top + face.metrics().tmAscent;
    LONG pen = x;
    const COLORREF colour = textColour & COLOR_MASK;
    for (wchar_t c : text) {
        const Glyph& g = face.glyph(static_cast<char32_t>(c));
        const LONG gx = pen + g.left;
        const LONG gy = baseline - g.top;
        pen += g.advance;
        const RECT box{gx, gy, gx + g.width, gy + g.height};
        if (!intersects(box, bounds)) continue;
        for (LONG row = 0; row < g.height; ++row) {
            const std::uint8_t* ink = g.ink.data() + static_cast<std::size_t>(row) * g.width;
            for (LONG col = 0; col < g.width; ++col)
                if (ink[col]) plotter.plot(gx + col, gy + row, colour);
        }
    }
}

void DeviceContext::textOut(LONG x, LONG y, UINT options, const RECT* rect, std::wstring_view text) {
    if (text.empty()) {
        // An opaque fill (no font needed).
        if (rect && (options & ETO_OPAQUE)) {
            Access access(*this, true);
            raster::fill(access.surface(), effectiveClip(), toSurface(*rect), bkColour);
        }
        return;
    }
    const auto f = face();
    const TEXTMETRICW& m = f->metrics();
    if (textAlign & TA_UPDATECP) {
        x = currentPosition.x;
        y = currentPosition.y;
    }
    const LONG textWidth = f->textWidth(text);
    LONG left = x;
    switch (textAlign & TA_CENTER) {
    case TA_CENTER:
        left = x - textWidth / 2;
        break;
    case TA_RIGHT:
        left = x - textWidth;
        break;
    default:
        break;
    }
    LONG top = y;
    switch (textAlign & TA_BASELINE) {
    case TA_BASELINE:
        top = y - m.tmAscent;
        break;
    case TA_BOTTOM:
        top = y - m.tmHeight;
        break;
    default:
        break;
    }
    if (textAlign & TA_UPDATECP) {
        if ((textAlign & TA_CENTER) == TA_LEFT) currentPosition.x += textWidth;
        if ((textAlign & TA_CENTER) == TA_RIGHT) currentPosition.x -= textWidth;
    }

    Access access(*this, true);
    RectSet clip = effectiveClip();
    if (rect && (options & ETO_OPAQUE)) raster::fill(access.surface(), clip, toSurface(*rect), bkColour);
    if (rect && (options & ETO_CLIPPED)) clip.intersect(toSurface(*rect));
    const POINT at = toSurface(left, top);
    if (bkMode == OPAQUE && textWidth > 0)
        raster::fill(access.surface(), clip, RECT{at.x, at.y, at.x + textWidth, at.y + m.tmHeight}, bkColour);
    drawTextLine(access.surface(), clip, *f, at.x, at.y, text);
}

namespace {

std::wstring withoutPrefixes(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 < text.size() && text[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Breaks one paragraph into lines no wider than maxWidth, between words. A
// word wider than a line stands alone on its line, uncut. The spaces at a
// break are dropped.
void wrapParagraph(std::wstring_view text, LONG maxWidth, const FontFace& face, std::vector<std::wstring>& lines) {
    std::size_t pos = 0;
    while (true) {
        std::size_t lineStart = pos;
        std::size_t lineEnd = pos;  // end of the last word that fits
        std::size_t i = pos;
        bool broke = false;
        while (i < text.size()) {
            std::size_t wordEnd = i;
            while (wordEnd < text.size() && text[wordEnd] != L' ') ++wordEnd;
            const LONG candidate = face.textWidth(text.substr(lineStart, wordEnd - lineStart));
            if (candidate > maxWidth && lineEnd > lineStart) {
                broke = true;
                break;
            }
            lineEnd = wordEnd;
            i = wordEnd;
            while (i < text.size() && text[i] == L' ') ++i;
        }
        if (!broke) {
            lines.emplace_back(text.substr(lineStart));
            return;
        }
        lines.emplace_back(text.substr(lineStart, lineEnd - lineStart));
        pos = i;
    }
}

}  // namespace

int DeviceContext::drawText(std::wstring_view input, RECT& rect, UINT format) {
    const auto f = face();
    const TEXTMETRICW& m = f->metrics();
    const std::wstring text = (format & DT_NOPREFIX) ? std::wstring(input) : withoutPrefixes(input);

    std::vector<std::wstring> lines;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n') one += c;
        lines.push_back(std::move(one));
    } else {
        std::size_t start = 0;
        const LONG maxWidth = width(rect);
        while (true) {
            std::size_t end = text.find_first_of(L"\r\n", start);
            const std::wstring_view paragraph = std::wstring_view(text).substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
            if (format & DT_WORDBREAK)
                wrapParagraph(paragraph, maxWidth, *f, lines);
            else
                lines.emplace_back(paragraph);
            if (end == std::wstring::npos) break;
            if (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
            start = end + 1;
            if (start >= text.size()) break;  // a final line break opens no empty line
        }
    }

    const LONG lineHeight = m.tmHeight;
    const LONG total = lineHeight * static_cast<LONG>(lines.size());
    std::vector<LONG> widths;
    LONG widest = 0;
    for (const std::wstring& line : lines) {
        widths.push_back(f->textWidth(line));
        widest = std::max(widest, widths.back());
    }
    if (format & DT_CALCRECT) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    LONG y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect.top + (height(rect) - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - lineHeight;
    }
    Access access(*this, true);
    RectSet clip = effectiveClip();
    if (!(format & DT_NOCLIP)) clip.intersect(toSurface(rect));
    for (std::size_t i = 0; i < lines.size(); ++i, y += lineHeight) {
        LONG x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (width(rect) - widths[i]) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - widths[i];
        const POINT at = toSurface(x, y);
        if (bkMode == OPAQUE && widths[i] > 0)
            raster::fill(access.surface(), clip, RECT{at.x, at.y, at.x + widths[i], at.y + lineHeight}, bkColour);
        drawTextLine(access.surface(), clip, *f, at.x, at.y, lines[i]);
    }
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect.top : total;
}

}  // namespace platform
