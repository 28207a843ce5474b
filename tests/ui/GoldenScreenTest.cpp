// One picture of a composed screen, compared with its golden PNG
// (tests/golden/screen.png; scripts/update-goldens rewrites it): the start-up
// picture, a view window drawing texts in the mapped Arial, a pop-up window
// over it, and the exception banner on top.

#include <gtest/gtest.h>

#include <cwchar>

#include "cegui/DcState.h"
#include "cegui/Drawing.h"
#include "cegui/ExceptionBanner.h"
#include "cegui/Font.h"
#include "cegui/Icon.h"
#include "cegui/Instance.h"
#include "cegui/ScreenDc.h"
#include "cegui/SelectedObject.h"
#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"
#include "ui/Window.h"
#include "ui/WindowLayout.h"
#include "ui/elements/GuiElement.h"

using namespace platform::gdi;

namespace {

// A filled rectangle with one text in bold Arial. It lies in the background layer, below the
// Status icon.
class Caption : public Ui::GuiElement {
public:
    Caption(std::wstring text, LONG height, UINT format, COLORREF back, COLORREF fore = RGB(0, 0, 0))
        : GuiElement(false), m_text(std::move(text)), m_font(font(height)), m_format(format), m_back(back),
          m_fore(fore) {}
    void draw(HDC dc, const RECT& rect) override {
        // The fill comes first and the text is drawn with a transparent background, so the fill
        // shows between the letters. The selected font, mode and colour are named locals because
        // they have to live until drawText has run.
        cegui::fillSolidRect(dc, rect, m_back);
        cegui::SelectedObject selected(dc, m_font);
        cegui::BkMode mode(dc, TRANSPARENT);
        cegui::TextColor colour(dc, m_fore);
        RECT r = rect;
        // DT_NOPREFIX draws an ampersand as itself and not as an underline mark.
        cegui::drawText(dc, m_text, r, m_format | DT_NOPREFIX);
    }
    int layer() const override { return Ui::LAYER_BACKGROUND; }

private:
    // Static, since it runs in the constructor's initializer list, before the object is complete.
    // A negative height asks GDI for the character height, not the cell height.
    static LOGFONTW font(LONG height) {
        LOGFONTW lf;
        lf.lfHeight = height;
        lf.lfWeight = FW_BOLD;
        std::wcscpy(lf.lfFaceName, L"Arial");
        return lf;
    }
    std::wstring m_text;
    cegui::Font m_font;
    UINT m_format;
    COLORREF m_back;
    COLORREF m_fore;
};

class Status : public Ui::GuiElement {
public:
    Status() : GuiElement(false), m_icon(103) {}
    // The top left corner of the rectangle places the icon; right and bottom are not used.
    void draw(HDC dc, const RECT& rect) override { cegui::drawIcon(dc, rect.left, rect.top, m_icon.handle(), RGB(0, 130, 0)); }
    int layer() const override { return Ui::LAYER_FOREGROUND; }

private:
    cegui::Icon m_icon;
};

// Dispatches what is waiting and returns once the queue is empty, without blocking for more.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

}  // namespace

TEST(Golden, ComposedScreen) {
    // Has to precede the LoadBitmapW call below, which takes its module from cegui::instance().
    cegui::setInstance(platform::applicationInstance());
    pump();
    {
        // The start-up picture, straight onto the screen.
        cegui::ScreenDc screen;
        HBITMAP picture = LoadBitmapW(cegui::instance(), 101);
        HDC source = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(source, picture);
        BitBlt(screen, 0, 0, 320, 240, source, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while a DC holds it, so the old object goes back in before
        // the DC and the picture are deleted.
        SelectObject(source, previous);
        DeleteDC(source);
        DeleteObject(picture);
    }
    Ui::Window base(0, 0, 320, 240);
    pump();  // the base window paints nothing: the picture stays

    Ui::Window view(0, 120, 320, 240);
    Ui::WindowLayout layout;
    layout.setBackgroundColor(RGB(255, 255, 255));
    Caption reading(L"12.34 mW", -36, DT_CENTER, RGB(255, 255, 255));
    Caption note(L"Thermopile \u2013 range 3 W \u65E5\u672C\u8A9E", -12, DT_LEFT | DT_WORDBREAK, RGB(230, 236, 245));
    Status status;
    layout.addItem(&reading, RECT{0, 0, 320, 60});
    // The 196 by 34 pixels leave DT_WORDBREAK room for a second line.
    layout.addItem(&note, RECT{4, 64, 200, 98});
    layout.addItem(&status, RECT{306, 100, 320, 120});
    view.setLayout(&layout);

    Ui::Window menu(200, 150, 300, 200);
    Ui::WindowLayout menuLayout;
    menuLayout.setBackgroundColor(RGB(40, 40, 60));
    Caption entry(L"Zero", -14, DT_CENTER, RGB(40, 40, 60), RGB(255, 255, 255));
    menuLayout.addItem(&entry, RECT{0, 10, 100, 40});
    menu.setLayout(&menuLayout);
    pump();

    // Drawn after the pump, so the windows' own painting cannot cover it.
    cegui::drawExceptionBanner(L" EXCEPTION 80000003 at 0001F2A0 in 'UI' ");

    const std::string difference =
        pixels::compareWithGolden("screen", platform::screenSnapshot(), platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT);
    EXPECT_TRUE(difference.empty()) << difference;
    // The layouts are declared after their windows and so are destroyed first; the windows must
    // let go of them before that.
    view.setLayout(nullptr);
    menu.setLayout(nullptr);
}
