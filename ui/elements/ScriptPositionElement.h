#pragma once
// "Position": the beam-position target of the position screens. A square
// plot with its inscribed circle, a crosshair (or the two chords through a
// chosen centre), optional scale labels, and the beam spot: an icon at the
// measured position, on a disc of the measured size when there is one.
// Positions off the plot show arrows at its edges. With persistence on,
// every position since the last clear stays marked in an off-screen bitmap.
//
// Plot, circle, crosshair and labels are drawn in the background pass; the
// marks and the spot in the foreground pass, so a new position repaints
// only the foreground.

#include <optional>

#include "cegui/Icon.h"
#include "cegui/MemoryDc.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptGuiElement.h"

namespace Ui {

class ScriptPositionElement : public ScriptGuiElement {
public:
    // Icons of the spot, the persistence mark and the off-scale arrows.
    static constexpr int spotIcon = 109;
    static constexpr int persistIcon = 129;
    static constexpr int rightIcon = 105;
    static constexpr int leftIcon = 106;
    static constexpr int topIcon = 117;
    static constexpr int bottomIcon = 107;

    // Where the spot goes, in element coordinates; no point while the
    // position is unknown or the scale has no span.
    struct Spot {
        std::optional<platform::POINT> point;
        std::optional<int> diameter;
    };

    // The scale of one axis, its ends divided by the zoom factor.
    struct Scale {
        double xMin, xMax, yMin, yMax;
    };

    ScriptPositionElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);
    ~ScriptPositionElement() override;

    void drawBackground(platform::HDC dc, const platform::RECT& rect) override;
    void drawForeground(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    // The largest square of odd side that leaves room for the labels.
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    const platform::RECT& plot() const { return m_plot; }
    Spot spot() const;

    // The spot of a position (centre already added) on a plot for a scale;
    // pure, so that the mapping can be checked on its own.
    static Spot spotOf(const platform::RECT& plot, const Scale& scale, double x, double y, double size);
    // A zoom factor that divides: anything not above 0 counts as 1.
    static double usableZoom(double zoom);

private:
    bool centreInUse() const;
    // All four labels given: only then is room kept for them and are they drawn.
    bool hasLabels() const;
    void clearPersistence();
    void readingChanged();
    // The icon centred on the point, and an arrow at each edge the point is beyond.
    void drawMarker(platform::HDC dc, platform::POINT at, const cegui::Icon& icon, platform::COLORREF iconColour,
                    platform::COLORREF arrowColour) const;
    void drawCrosshair(platform::HDC dc) const;
    void drawLabels(platform::HDC dc) const;

    platform::RECT m_plot{0, 0, 1, 1};
    cegui::MemoryDc m_persistence;
    cegui::Icon m_spotIcon{spotIcon};
    cegui::Icon m_persistIcon{persistIcon};
    cegui::Icon m_rightIcon{rightIcon};
    cegui::Icon m_leftIcon{leftIcon};
    cegui::Icon m_topIcon{topIcon};
    cegui::Icon m_bottomIcon{bottomIcon};

    ScriptContextPropertyKey<unsigned long> m_ellipseColor;
    ScriptContextPropertyKey<unsigned long> m_crosshairColor;
    ScriptContextPropertyKey<unsigned long> m_xSpotColor;
    ScriptContextPropertyKey<unsigned long> m_persistColor;
    ScriptContextPropertyKey<bool> m_crosshairHasCircle;
    ScriptContextPropertyKey<double> m_scaleXMin;
    ScriptContextPropertyKey<double> m_scaleYMin;
    ScriptContextPropertyKey<UiString> m_scaleXMaxLabel;
    ScriptContextPropertyKey<UiString> m_scaleYMaxLabel;
    ScriptContextPropertyKey<double> m_scaleXMax;
    ScriptContextPropertyKey<double> m_scaleYMax;
    ScriptContextPropertyKey<UiString> m_scaleXMinLabel;
    ScriptContextPropertyKey<UiString> m_scaleYMinLabel;
    ScriptContextPropertyKey<double> m_readingX;
    ScriptContextPropertyKey<double> m_readingY;
    ScriptContextPropertyKey<double> m_readingSize;
    ScriptContextOnChangedConnection m_readingConnection;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<bool> m_showCenter;
    ScriptContextPropertyKey<double> m_centerX;
    ScriptContextPropertyKey<double> m_centerY;
    ScriptContextOnChangedConnection m_centerConnection;
    ScriptContextPropertyKey<bool> m_showPersistence;
    ScriptContextOnChangedConnection m_persistenceConnection;
    ScriptContextPropertyKey<double> m_zoomFactor;
    ScriptContextOnChangedConnection m_zoomConnection;
};

}  // namespace Ui
