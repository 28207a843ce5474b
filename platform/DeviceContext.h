#pragma once
// A device context: where drawing goes (the screen, a window's part of the
// screen, or a bitmap) and the state drawing uses (pen, brush, font,
// colours, modes, origins, clip region).
//
// Coordinates: drawing calls take logical coordinates; device coordinates
// are logical plus the viewport origin; for a window's context the device
// origin is the window's top left on the screen. Clip regions
// (SelectClipRgn, GetClipRgn) and the brush origin are in device
// coordinates; IntersectClipRect, ExcludeClipRect, RectVisible and
// GetClipBox in logical ones. What is drawn is limited to the clip region,
// the target's bounds and, for a window, the part of it that is visible and
// being painted.
//
// One thread uses a context at a time. Contexts on the screen take the
// screen's lock for each operation.

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/GdiObjects.h"
#include "platform/GdiTypes.h"
#include "platform/Raster.h"
#include "platform/RectSet.h"

namespace platform {

class DeviceContext {
public:
    enum class Kind { Screen, Window, Memory };

    static std::unique_ptr<DeviceContext> forScreen();
    // A window's context: device (0, 0) is the client area's top left at
    // screenOrigin; drawing stays inside systemClip (device coordinates).
    static std::unique_ptr<DeviceContext> forWindow(HWND window, POINT screenOrigin, SIZE clientSize,
                                                    RectSet systemClip);
    static std::unique_ptr<DeviceContext> forMemory();
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Kind kind() const { return m_kind; }
    HWND window() const { return m_window; }
    // The format a compatible bitmap takes (1 or 32 bits per pixel).
    WORD bitsPixel() const;

    // ---- objects ----
    // The previous object of that kind, or null when the object cannot be
    // selected here (a bitmap into a screen context, or one already selected elsewhere).
    HGDIOBJ select(HGDIOBJ object);
    Pen* pen() const { return m_pen; }
    Brush* brush() const { return m_brush; }
    Font* font() const { return m_font; }
    Bitmap* bitmap() const { return m_bitmap; }

    // ---- state ----
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT viewportOrigin;
    POINT brushOrigin;
    POINT currentPosition;

    // ---- clipping ----
    int intersectClip(const RECT& logical);
    int excludeClip(const RECT& logical);
    // null removes the clip region.
    int selectClip(const RectSet* deviceRegion);
    const std::optional<RectSet>& clipRegion() const { return m_appClip; }
    // The bounding box of what can be drawn, in logical coordinates.
    int clipBox(RECT& logical) const;
    bool rectVisible(const RECT& logical) const;

    // ---- drawing (logical coordinates) ----
    void moveTo(LONG x, LONG y);
    void lineTo(LONG x, LONG y);
    void rectangle(RECT r);
    void ellipse(RECT r);
    void fillRect(const RECT& r, const Brush& brush);
    void invertRect(const RECT& r);
    void patBlt(const RECT& r, DWORD rop);
    bool bitBlt(const RECT& dst, DeviceContext* source, POINT sourceTopLeft, DWORD rop);
    bool maskBlt(const RECT& dst, DeviceContext* source, POINT sourceTopLeft, const Bitmap& mask, POINT maskTopLeft,
                 DWORD rop4);
    bool transparentImage(const RECT& dst, DeviceContext& source, const RECT& sourceRect, COLORREF key);
    void drawIcon(LONG x, LONG y, const Icon& icon, UINT flags);
    void setPixel(LONG x, LONG y, COLORREF c);
    COLORREF getPixel(LONG x, LONG y);

    // ---- text ----
    std::shared_ptr<const FontFace> face() const;
    TEXTMETRICW textMetrics() const;
    SIZE textExtent(std::wstring_view text) const;
    void textOut(LONG x, LONG y, UINT options, const RECT* rect, std::wstring_view text);
    // DrawText: returns the height of the text; DT_CALCRECT sets rect to the
    // text's extent and draws nothing.
    int drawText(std::wstring_view text, RECT& rect, UINT format);

private:
    DeviceContext(Kind kind, HWND window, POINT surfaceOffset, SIZE deviceSize, std::optional<RectSet> systemClip);

    // The target surface for the duration of one operation: locks the screen,
    // brings a device-independent section up to date, and afterwards writes
    // back what changed.
    class Access {
    public:
        Access(const DeviceContext& dc, bool writes);
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        Surface& surface() { return *m_surface; }

    private:
        const DeviceContext& m_dc;
        bool m_writes;
        std::unique_lock<std::recursive_mutex> m_lock;
        Surface* m_surface;
    };

    POINT toSurface(LONG x, LONG y) const;
    RECT toSurface(const RECT& logical) const;
    RECT deviceBounds() const { return RECT{0, 0, m_deviceSize.cx, m_deviceSize.cy}; }
    // In surface coordinates, cut to the surface.
    const RectSet& effectiveClip() const;
    void clipChanged() { m_clipCache.reset(); }
    raster::Pattern brushPattern(const Brush& brush) const;
    void penPixel(raster::Plotter& plotter, LONG x, LONG y);
    void drawTextLine(Surface& target, const RectSet& clip, const FontFace& face, LONG x, LONG top,
                      std::wstring_view text);

    Kind m_kind;
    HWND m_window;
    POINT m_surfaceOffset;
    SIZE m_deviceSize;
    std::optional<RectSet> m_systemClip;  // device coordinates
    std::optional<RectSet> m_appClip;     // device coordinates
    mutable std::optional<RectSet> m_clipCache;

    Pen* m_pen;
    Brush* m_brush;
    Font* m_font;
    Bitmap* m_bitmap;  // memory contexts only
    LONG m_dashPosition = 0;
};

// Stock objects: shared, never deleted.
GdiObject* stockObject(int id);
Bitmap* stockBitmap();

}  // namespace platform
