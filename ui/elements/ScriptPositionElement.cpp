/*
 * Shows a two-dimensional reading as a spot on a round target with a crosshair, and can keep a
 * mark for each earlier reading. preferredSize() fixes the plot square m_plot, in coordinates
 * relative to the element, and everything else is placed by it. A new reading goes through spot()
 * to a pixel position, is marked in the persistence bitmap if wanted, and is drawn in the
 * foreground pass. Screen and bitmap have their origins set so that the same m_plot coordinates
 * fit both, which lets drawMarker() and drawCrosshair() serve either.
 */
#include "ui/elements/ScriptPositionElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cegui/ClipRect.h"
#include "cegui/DcOrigin.h"
#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/Font.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "core/Saturate.h"
#include "platform/Gdi.h"
#include "ui/ScriptRef.h"
#include "ui/ScriptValueType.h"

namespace Ui {

using platform::COLORREF;
using platform::HDC;
using platform::POINT;
using platform::RECT;

namespace {

constexpr unsigned long white = 0xFFFFFF;
constexpr unsigned long lightGrey = 0xC8C8C8;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The gap the small centre circle leaves in the crosshair.
constexpr int centreGap = 7;

using platform::height;
using platform::width;
// preferredSize() makes the plot's sides odd, so this is a true middle pixel: 101 wide from 0
// gives 50, with 50 pixels on either side.
POINT middle(const RECT& r) { return POINT{r.left + width(r) / 2, r.top + height(r) / 2}; }

// floor(offset), as a pixel from `origin`, kept within one pixel of the plot
// on either side: far-off or infinite positions still land where the
// off-scale arrows see them, and never overflow.
int pixelAt(int origin, double offset, int low, int high) {
    // Stays in double until the range is checked, as converting a double that does not fit an int
    // is undefined. With low 0 and high 101, an offset of 50.5 gives 50, -7 gives -1 and infinity
    // gives 102.
    const double at = origin + std::floor(offset);
    if (!(at >= low - 1)) return low - 1;  // below, or not a number
    if (at > high + 1) return high + 1;
    return static_cast<int>(at);
}

// The half chord truncated; 0 where the centre lies outside the circle or
// the scale gives no usable ratio.
int halfChord(int radius, double centre, double scaleMax) {
    // The centre's distance from the middle in pixels, then Pythagoras. With radius 50, scaleMax
    // 10 and centre 6 the offset is 30, and the root of 2500 - 900 gives 40. A scaleMax of 0 makes
    // the offset infinite or NaN, which fails the test below.
    const double offset = radius / scaleMax * centre;
    const double squared = double(radius) * radius - offset * offset;
    return squared > 0 ? static_cast<int>(std::sqrt(squared)) : 0;
}

platform::SIZE sizeOf(const cegui::Icon& icon) { return icon ? cegui::iconSize(icon.handle()) : platform::SIZE{0, 0}; }

}  // namespace

ScriptPositionElement::ScriptPositionElement(const std::wstring& name, LayoutInterface& layout,
                                             ScriptContext& context)
    : ScriptGuiElement(name, layout, context, LAYER_BOTH, false), m_persistence(cegui::ScreenDc(), 1, 1) {}

ScriptPositionElement::~ScriptPositionElement() = default;

void ScriptPositionElement::load(const ScriptRef& entry) {
    ScriptGuiElement::load(entry);
    ScriptContext& c = context();
    m_ellipseColor = c.parsePropertyOrDefault<unsigned long>(entry[L"EllipseColor"], white);
    m_crosshairColor = c.parsePropertyOrDefault<unsigned long>(entry[L"CrosshairColor"], 0ul);
    m_xSpotColor = c.parsePropertyOrDefault<unsigned long>(entry[L"XSpotColor"], 0ul);
    m_persistColor = c.parsePropertyOrDefault<unsigned long>(entry[L"PersistColor"], lightGrey);
    m_crosshairHasCircle = c.parsePropertyOrDefault<bool>(entry[L"CrosshairHasCircle"], false);
    m_scaleXMin = c.parsePropertyOrDefault<double>(entry[L"ScaleXMin"], 0.0);
    m_scaleXMinLabel = c.parseProperty<UiString>(entry[L"ScaleXMinLabel"]);
    m_scaleXMax = c.parsePropertyOrDefault<double>(entry[L"ScaleXMax"], 0.0);
    m_scaleXMaxLabel = c.parseProperty<UiString>(entry[L"ScaleXMaxLabel"]);
    m_scaleYMin = c.parsePropertyOrDefault<double>(entry[L"ScaleYMin"], 0.0);
    m_scaleYMinLabel = c.parseProperty<UiString>(entry[L"ScaleYMinLabel"]);
    m_scaleYMax = c.parsePropertyOrDefault<double>(entry[L"ScaleYMax"], 0.0);
    m_scaleYMaxLabel = c.parseProperty<UiString>(entry[L"ScaleYMaxLabel"]);
    // NaN stands for "no reading": a missing coordinate hides the spot, and a missing size leaves
    // out its disc.
    m_readingX = c.parsePropertyOrDefault<double>(entry[L"ReadingX"], NaN);
    m_readingY = c.parsePropertyOrDefault<double>(entry[L"ReadingY"], NaN);
    m_readingSize = c.parsePropertyOrDefault<double>(entry[L"ReadingSize"], NaN);
    // Position and size share one callback, since spot() works them out together.
    m_readingConnection = c.registerOnChanged([this] { readingChanged(); }, m_readingX, m_readingY, m_readingSize);
    m_font = c.parseProperty<platform::LOGFONTW>(entry[L"Font"]);
    m_showCenter = c.parsePropertyOrDefault<bool>(entry[L"ShowCenter"], false);
    m_centerX = c.parsePropertyOrDefault<double>(entry[L"CenterX"], NaN);
    m_centerY = c.parsePropertyOrDefault<double>(entry[L"CenterY"], NaN);
    // A new centre or zoom moves every mark: they are cleared, not moved.
    m_centerConnection = c.registerOnChanged(
        [this] {
            clearPersistence();
            invalidateSelf();
        },
        m_showCenter, m_centerX, m_centerY);
    m_showPersistence = c.parsePropertyOrDefault<bool>(entry[L"ShowPersistence"], false);
    m_persistenceConnection = c.registerOnChanged(
        [this] {
            // The bitmap is cleared when switching on as well as off, so earlier marks never come
            // back.
            clearPersistence();
            invalidateForegroundSelf();
        },
        m_showPersistence);
    m_zoomFactor = c.parsePropertyOrDefault<double>(entry[L"ZoomFactor"], 1.0);
    m_zoomConnection = c.registerOnChanged(
        [this] {
            clearPersistence();
            invalidateSelf();
        },
        m_zoomFactor);
}

// Both coordinates must be known. spot(), drawCrosshair() and the choice to draw labels all ask
// here, so they agree on whether the centre is moved.
bool ScriptPositionElement::centreInUse() const {
    return currentValue(m_showCenter, false) && !std::isnan(currentValue(m_centerX, NaN)) &&
           !std::isnan(currentValue(m_centerY, NaN));
}

// All four or none: a single empty label drops the margins in preferredSize() and the labels in
// drawBackground().
bool ScriptPositionElement::hasLabels() const {
    return !currentValue(m_scaleXMinLabel).text().empty() && !currentValue(m_scaleXMaxLabel).text().empty() &&
           !currentValue(m_scaleYMinLabel).text().empty() && !currentValue(m_scaleYMaxLabel).text().empty();
}

platform::SIZE ScriptPositionElement::preferredSize(HDC dc, int availableWidth, int availableHeight) {
    platform::SIZE minLabel{0, 0};
    int maxLabelWidth = 0;
    if (hasLabels()) {
        const cegui::Font font(currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault()));
        cegui::SelectedObject selected(dc, font);
        minLabel = cegui::textExtent(dc, currentValue(m_scaleXMinLabel).text());
        maxLabelWidth = cegui::textExtent(dc, currentValue(m_scaleXMaxLabel).text()).cx;
    }
    // The labels left and right take their widths, and those above and below one text line each.
    // With 320 by 200 available, a minimum label of 20 by 12 and a maximum label 30 wide, this is
    // min(270, 176) = 176.
    int side = std::min(availableWidth - minLabel.cx - maxLabelWidth, availableHeight - 2 * minLabel.cy);
    // An odd side has a middle pixel for the crosshair; 176 becomes 175.
    if (side % 2 == 0) --side;
    side = std::max(side, 1);  // no room still keeps a plot of one pixel
    m_plot = RECT{minLabel.cx, minLabel.cy, minLabel.cx + side, minLabel.cy + side};

    m_persistence.createBitmap(dc, side, side);
    // Shifts the bitmap so that the plot's corner falls on its pixel (0, 0). Drawing code can then
    // use m_plot coordinates in it unchanged.
    cegui::setViewportOrigin(m_persistence, POINT{-m_plot.left, -m_plot.top});
    // Must follow the new bitmap and origin: the fill covers m_plot and gives the bitmap its
    // transparent colour.
    clearPersistence();
    return platform::SIZE{side + minLabel.cx + maxLabelWidth, side + 2 * minLabel.cy};
}

// Fills with the target's colour, which drawForeground() treats as transparent. Marks in that same
// colour would therefore not show.
void ScriptPositionElement::clearPersistence() {
    cegui::fillSolidRect(m_persistence, m_plot, currentValue(m_ellipseColor, white));
}

// Zero, negative, infinite and NaN factors all count as no zoom, which keeps the division in
// spot() sound.
double ScriptPositionElement::usableZoom(double zoom) { return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0; }

ScriptPositionElement::Spot ScriptPositionElement::spotOf(const RECT& plot, const Scale& scale, double x, double y,
                                                          double size) {
    Spot spot;
    const double spanX = scale.xMax - scale.xMin;
    const double spanY = scale.yMax - scale.yMin;
    // An unknown position, or a scale without span, has no place on the plot.
    if (std::isnan(x) || std::isnan(y) || !(spanX > 0) || !(spanY > 0)) return spot;
    // Pixels per scale unit. A plot 101 wide for -10 to 10 gives 5.05, so x = 0 lands at
    // floor(50.5) = 50, the middle pixel.
    const double sx = width(plot) / spanX;
    const double sy = height(plot) / spanY;
    // y is measured down from yMax because rows grow downwards while the scale grows upwards.
    spot.point = POINT{pixelAt(plot.left, (x - scale.xMin) * sx, plot.left, plot.right),
                       pixelAt(plot.top, (scale.yMax - y) * sy, plot.top, plot.bottom)};
    // A size below one pixel (none, zero or negative) leaves the spot an icon
    // alone; a disc larger than twice the plot shows nothing more.
    const double diameter = std::floor(sx * size + 0.5);
    // A NaN size fails this test as well. The cap is applied before the conversion to int, so even
    // an infinite size fits.
    if (diameter >= 1) spot.diameter = static_cast<int>(std::min(diameter, 2.0 * width(plot) + 2));
    return spot;
}

// Gives the current reading's place under the present centre and zoom, without a point if there is
// none to show. Both the live spot and the persistent marks use it, so they coincide.
ScriptPositionElement::Spot ScriptPositionElement::spot() const {
    double x = currentValue(m_readingX, NaN);
    double y = currentValue(m_readingY, NaN);
    // With a centre in use the reading counts from that centre, so it is added to get a position
    // on the scale.
    if (centreInUse()) {
        x += currentValue(m_centerX, NaN);
        y += currentValue(m_centerY, NaN);
    }
    // Zooming shrinks the scale's limits: factor 2 turns -10 to 10 into -5 to 5, and the same
    // reading moves twice as far from zero.
    const double z = 1 / usableZoom(currentValue(m_zoomFactor, 1.0));
    const Scale scale{z * currentValue(m_scaleXMin, 0.0), z * currentValue(m_scaleXMax, 0.0),
                      z * currentValue(m_scaleYMin, 0.0), z * currentValue(m_scaleYMax, 0.0)};
    return spotOf(m_plot, scale, x, y, currentValue(m_readingSize, NaN));
}

// Draws the icon at the position and, if that lies off the plot, an arrow on the edge towards it.
// dc is the screen or the persistence bitmap.
void ScriptPositionElement::drawMarker(HDC dc, POINT at, const cegui::Icon& icon, COLORREF iconColour,
                                       COLORREF arrowColour) const {
    cegui::ClipRect clip(dc, m_plot);
    auto draw = [&](const cegui::Icon& which, int left, int top, COLORREF colour) {
        if (which) cegui::drawIcon(dc, left, top, which.handle(), colour);
    };
    const platform::SIZE size = sizeOf(icon);
    draw(icon, at.x - size.cx / 2, at.y - size.cy / 2, iconColour);

    const POINT c = middle(m_plot);
    // The scale's maximum falls exactly on m_plot.right and still counts as on the scale. Anything
    // farther out was held at right + 1 by pixelAt() and gets an arrow.
    if (at.x > m_plot.right) {
        const platform::SIZE s = sizeOf(m_rightIcon);
        draw(m_rightIcon, m_plot.right - s.cx, c.y - s.cy / 2, arrowColour);
    } else if (at.x < m_plot.left) {
        const platform::SIZE s = sizeOf(m_leftIcon);
        draw(m_leftIcon, m_plot.left, c.y - s.cy / 2, arrowColour);
    }
    // Tested apart from x, so a position beyond a corner gets two arrows.
    if (at.y < m_plot.top) {
        const platform::SIZE s = sizeOf(m_topIcon);
        draw(m_topIcon, c.x - s.cx / 2, m_plot.top, arrowColour);
    } else if (at.y > m_plot.bottom) {
        const platform::SIZE s = sizeOf(m_bottomIcon);
        draw(m_bottomIcon, c.x - s.cx / 2, m_plot.bottom - s.cy, arrowColour);
    }
}

void ScriptPositionElement::drawCrosshair(HDC dc) const {
    cegui::SelectedObject pen(dc, platform::CreatePen(platform::PS_SOLID, 1, currentValue(m_crosshairColor, 0ul)),
                              false);
    const RECT& p = m_plot;
    const POINT c = middle(p);
    // With a centre in use the lines cross at that centre and are shortened to end on the target's
    // circle.
    if (centreInUse()) {
        const double centreX = currentValue(m_centerX, NaN);
        const double centreY = currentValue(m_centerY, NaN);
        const double xMin = currentValue(m_scaleXMin, 0.0), xMax = currentValue(m_scaleXMax, 0.0);
        const double yMin = currentValue(m_scaleYMin, 0.0), yMax = currentValue(m_scaleYMax, 0.0);
        const int radius = width(p) / 2;
        // The centre on the unzoomed scale; a scale without span puts it in the middle.
        const int px = xMax - xMin > 0 ? pixelAt(p.left, (centreX - xMin) * (width(p) / (xMax - xMin)), p.left, p.right)
                                       : c.x;
        const int py = yMax - yMin > 0
                           ? pixelAt(p.top, (yMax - centreY) * (height(p) / (yMax - yMin)), p.top, p.bottom)
                           : c.y;
        // The horizontal line's length depends on how high it lies, hence centreY for hx, and the
        // vertical one's on centreX. The offsets count from zero on the scale, taken as the
        // circle's middle.
        const int hx = halfChord(radius, centreY, yMax);
        const int hy = halfChord(radius, centreX, xMax);
        cegui::line(dc, POINT{p.left + radius - hx, py}, POINT{p.left + radius + hx, py});
        cegui::line(dc, POINT{px, c.y - hy}, POINT{px, c.y + hy});
        return;
    }
    if (currentValue(m_crosshairHasCircle, false)) {
        cegui::SelectedObject brush(dc, platform::GetStockObject(platform::NULL_BRUSH), true);
        // The right and bottom edges of an ellipse's box are exclusive, so the extra 1 makes the
        // circle reach 7 pixels to each side of c. The null brush keeps the target's colour inside
        // it.
        cegui::ellipse(dc, RECT{c.x - centreGap, c.y - centreGap, c.x + centreGap + 1, c.y + centreGap + 1});
        cegui::line(dc, POINT{p.left, c.y}, POINT{c.x - centreGap, c.y});
        cegui::line(dc, POINT{c.x + centreGap, c.y}, POINT{p.right, c.y});
        cegui::line(dc, POINT{c.x, p.top}, POINT{c.x, c.y - centreGap});
        cegui::line(dc, POINT{c.x, c.y + centreGap}, POINT{c.x, p.bottom});
        return;
    }
    cegui::line(dc, POINT{p.left, c.y}, POINT{p.right, c.y});
    cegui::line(dc, POINT{c.x, p.top}, POINT{c.x, p.bottom});
}

void ScriptPositionElement::drawLabels(HDC dc) const {
    const cegui::Font font(currentValue(m_font, ScriptValueType<platform::LOGFONTW>::makeDefault()));
    cegui::SelectedObject selected(dc, font);
    cegui::TextColor colour(dc, foreColor());
    cegui::BkMode mode(dc, platform::TRANSPARENT);
    platform::TEXTMETRICW metrics{};
    platform::GetTextMetricsW(dc, &metrics);
    const POINT c = middle(m_plot);
    // The baseline is lowered by half the height of the letters proper, so they sit centred on the
    // middle row. An ascent of 12 with 2 of internal leading puts it 5 rows below.
    const int labelY = c.y + (metrics.tmAscent - metrics.tmInternalLeading) / 2;
    auto draw = [&](const ScriptContextPropertyKey<UiString>& label, platform::UINT align, POINT at) {
        cegui::TextAlign aligned(dc, align);
        cegui::extTextOut(dc, currentValue(label).text(), at);
    };
    // Each label is aligned to grow away from its edge of the plot, into the margin that
    // preferredSize() reserved for it.
    draw(m_scaleXMinLabel, platform::TA_BASELINE | platform::TA_RIGHT, POINT{m_plot.left, labelY});
    draw(m_scaleXMaxLabel, platform::TA_BASELINE | platform::TA_LEFT, POINT{m_plot.right, labelY});
    draw(m_scaleYMaxLabel, platform::TA_BOTTOM | platform::TA_CENTER, POINT{c.x, m_plot.top});
    draw(m_scaleYMinLabel, platform::TA_TOP | platform::TA_CENTER, POINT{c.x, m_plot.bottom});
}

void ScriptPositionElement::drawBackground(HDC dc, const RECT& rect) {
    // m_plot is relative to the element, so the origin moves to the element's corner before
    // anything, the clip included, is placed by it.
    cegui::DcOrigin origin(dc, rect.left, rect.top, false);
    cegui::ClipRect clip(dc, RECT{0, 0, width(rect), height(rect)});
    {
        cegui::SelectedObject pen(
            dc, platform::CreatePen(platform::PS_SOLID, 1, currentValue(m_crosshairColor, 0ul)), false);
        cegui::SelectedObject brush(dc, platform::CreateSolidBrush(currentValue(m_ellipseColor, white)), false);
        cegui::ellipse(dc, m_plot);
    }
    // Comes after the filled ellipse, which would otherwise paint over it.
    drawCrosshair(dc);
    // The labels name the ends of the unzoomed scale; under zoom the plot's edges stand for other
    // values.
    if (currentValue(m_zoomFactor, 1.0) == 1.0 && !centreInUse() && hasLabels()) drawLabels(dc);
}

// Layers the pass from the bottom up: old marks, then the reading's disc, then its icon and any
// arrows.
void ScriptPositionElement::drawForeground(HDC dc, const RECT& rect) {
    cegui::DcOrigin origin(dc, rect.left, rect.top, false);
    cegui::ClipRect clip(dc, m_plot);
    const COLORREF ellipse = currentValue(m_ellipseColor, white);
    // Without persistence the bitmap holds no marks, only the transparent colour.
    if (currentValue(m_showPersistence, false)) cegui::transparentImage(dc, m_plot, m_persistence, m_plot, ellipse);

    const Spot s = spot();
    // Without a position the old marks stay on view and just the live spot is missing.
    if (!s.point) return;
    const POINT at = *s.point;
    if (s.diameter) {
        const int d = *s.diameter;
        cegui::SelectedObject pen(dc, platform::GetStockObject(platform::NULL_PEN), true);
        cegui::SelectedObject brush(dc, platform::CreateSolidBrush(currentValue(m_xSpotColor, 0ul)), false);
        // Taking d / 2 off and adding the full d keeps odd diameters exact: 5 runs from at.x - 2
        // to at.x + 3.
        cegui::ellipse(dc, RECT{at.x - d / 2, at.y - d / 2, at.x - d / 2 + d, at.y - d / 2 + d});
    }
    // On a disc the spot is a light mark, alone it is in the spot's colour;
    // the arrows are always in the spot's colour, or they would not show on the target.
    const COLORREF spotColour = currentValue(m_xSpotColor, 0ul);
    drawMarker(dc, at, m_spotIcon, s.diameter ? ellipse : spotColour, spotColour);
}

// Leaves a mark for the new reading in the bitmap and asks for a repaint. The mark is stored as
// pixels, which is why a change of centre or zoom has to clear it.
void ScriptPositionElement::readingChanged() {
    const Spot s = spot();
    if (s.point && currentValue(m_showPersistence, false)) {
        const COLORREF persist = currentValue(m_persistColor, lightGrey);
        drawMarker(m_persistence, *s.point, m_persistIcon, persist, persist);
        // The marks never cover the crosshair.
        drawCrosshair(m_persistence);
    }
    // Also reached when the reading has no position, so that a spot shown before disappears.
    invalidateForegroundSelf();
}

}  // namespace Ui
