// The view stack on the screen: layers placed and drawn, overlays pushed and
// popped, keys and the Power key, the tick and user commands, with stub
// elements registered as the only element type.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "UiModuleFixture.h"
#include "core/ConfigurationManager.h"
#include "platform/Framebuffer.h"
#include "platform/Utf8.h"
#include "platform/Windowing.h"
#include "support/Pixels.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptError.h"
#include "ui/ScriptLayout.h"
#include "ui/Window.h"
#include "support/StubElements.h"

using namespace platform::gdi;
using uitest::UiModuleFixture;

namespace {

// One log for the whole program run, made on first use. The elements are created by a factory and
// cannot be handed a log by the test, so they share this one. It outlives each test, which is why
// SetUp() empties it.
uitest::StubLog& stubLog() {
    static uitest::StubLog log;
    return log;
}
std::vector<std::wstring>& events() { return stubLog().events; }

// A foreground stub ("Width" x "Height", keys claimed by the mask
// "Claims") that writes down its ticks too and repaints when its back
// colour changes.
class Swatch : public uitest::StubElement {
public:
    Swatch(const std::wstring& name, Ui::LayoutInterface& layout, Ui::ScriptContext& context)
        : StubElement(name, layout, context, true, stubLog()) {}
    // The base class loads first, then the element listens to its back colour. A change of colour
    // alters neither size nor place, so the layout is asked for a repaint of just this element.
    void load(const Ui::ScriptRef& entry) override {
        StubElement::load(entry);
        m_repaint = context().registerOnChanged([this] { this->layout().invalidate(*this); }, backColorKey());
    }
    // Writes the tick down and asks for no redraw, so that counting ticks never changes the
    // picture.
    void tick(bool& redraw) override {
        events().push_back(name() + L" tick");
        redraw = false;
    }

private:
    // The callback captures this, so the connection belongs to the element and goes when the
    // element does.
    Ui::ScriptContextOnChangedConnection m_repaint;
};

// A COLORREF has red in its lowest byte and blue in its highest. The JSON below gives the same
// colours in decimal: 255 is red, 65280 green, 16711680 blue and 8421504 grey.
constexpr COLORREF WHITE = 0xFFFFFF, RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, GREY = 0x808080;

// MainMenu: a 21-line bar in the menu panel and a body that screen
// parameters colour and show; Enter changes the view, Up opens an overlay.
const char* const views = R"({
  "Resources": {"StartupSets": [], "Sets": {}},
  "Views": {
    "MainMenu": {
      "BackColor": 16777215,
      "Keys": [{"Key": "Enter", "Command": {"Function": "SetView", "ViewName": "Numeric"}},
               {"Key": "Up", "Command": {"Function": "PushOverlayView", "ViewName": "A"}}],
      "MenuPanelLayout": [{"Name": "Bar", "Type": "Swatch", "Width": 320, "Height": 21, "Top": {"At": "Top"},
                           "BackColor": 255, "Claims": 545}],
      "Layout": [{"Name": "Body", "Type": "Swatch", "Width": {"'Bind": "BodyWidth"}, "Height": 50,
                  "Left": {"At": "Left", "Margin": 10}, "Top": {"At": "Top", "Margin": 20},
                  "BackColor": {"'If": {"'Bind": "Alarm"}, "Value": 16711680, "Else": 65280},
                  "IsVisible": {"'Bind": "ShowBody"}, "Claims": 64}]
    },
    "Numeric": {
      "MenuPanelLayout": [{"Name": "Soft", "Type": "Swatch", "Width": 320, "Height": 21, "Top": {"At": "Top"},
                           "BackColor": 16711680, "Claims": 256}],
      "Layout": []
    },
    "Initializing": {"MenuPanelLayout": [], "Layout": []},
    "Battery": {"Layout": []}
  },
  "OverlayViews": {
    "A": {"HAlign": "Menu", "VAlign": "Menu", "MenuPanelLayout": [],
          "Keys": [{"Key": "SoftKey1", "Command": {"Function": "PopOverlayView"}}],
          "Layout": [{"Name": "Pop", "Type": "Swatch", "Width": 60, "Height": 40, "Left": {"At": "Left"},
                      "Top": {"At": "Top"}, "BackColor": 8421504}]},
    "B": {"MenuPanelLayout": [], "Layout": []}
  }
})";

// Screen coordinates, with right and bottom just outside the window: a window of full width and 21
// lines at the bottom is {0, 219, 320, 240}.
RECT windowRect(const std::unique_ptr<Ui::Window>& window) {
    RECT rect{};
    GetWindowRect(window->handle(), &rect);
    return rect;
}

class ViewStack : public UiModuleFixture {
protected:
    // The log still holds the events of the test before, so it is emptied before the module
    // starts. The stub's registration is a member and therefore already in force when the views
    // are loaded.
    void SetUp() override {
        UiModuleFixture::SetUp();
        events().clear();
        start(views);
    }
    // Supplies the two values that Body's entry binds to. Alarm is left out on purpose: unset it
    // counts as false, and Body is green.
    void showMainMenu(bool showBody = true) {
        showScreen(L"MainMenu", {param(L"ShowBody", showBody), param(L"BodyWidth", 100.0)});
    }
    // Serves first, so that waiting messages and paints are done before the pixels are read.
    std::vector<COLORREF> screen() {
        serve();
        return platform::screenSnapshot();
    }
    // The events of one kind ("key", "command", "tick"); all events are dropped.
    std::vector<std::wstring> take(const std::wstring& kind) {
        // Matches a blank followed by the kind: from "Body key 6" and "Bar tick", take(L"key")
        // returns the first and drops both. A test that needs two kinds from the same step cannot
        // ask for them one after the other.
        std::vector<std::wstring> taken;
        for (const auto& e : events())
            if (e.find(L" " + kind) != std::wstring::npos) taken.push_back(e);
        events().clear();
        return taken;
    }

    // Declared before the scope that refers to it, so it is made first and destroyed last.
    Ui::ElementTypeRegistry registry{{{L"Swatch", Ui::makeElementFactory<Swatch>()}}};
    Ui::ElementTypeRegistryScope registryScope{registry};
};

}  // namespace

TEST_F(ViewStack, TheMenuPanelTakesTheBottomLinesItNeedsAndTheMainLayoutTheRest) {
    showMainMenu();
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    const auto& layer = *ui->viewLayers()[0];
    EXPECT_TRUE(layer.newSet);
    // Bar is 21 lines high, so the panel starts at 240 - 21 = 219 and the main window ends there,
    // without gap or overlap.
    EXPECT_EQ(windowRect(layer.menuPanelWindow), (RECT{0, 219, 320, 240}));
    EXPECT_EQ(windowRect(layer.mainWindow), (RECT{0, 0, 320, 219}));
    const auto pixels = screen();
    EXPECT_EQ(pixels::boundingBox(pixels, 320, RED), (RECT{0, 219, 320, 240}));
    // Body's margins put its corner at 10, 20. With a width of 100 and a height of 50 it ends at
    // 110, 70.
    EXPECT_EQ(pixels::boundingBox(pixels, 320, GREEN), (RECT{10, 20, 110, 70}));
    // The main window is white wherever Body is not: 320 * 219 - 100 * 50 = 65080 pixels.
    EXPECT_EQ(pixels::countOf(pixels, WHITE), 320u * 219 - 100 * 50);

    // An empty panel takes nothing, at the bottom edge.
    showScreen(L"Initializing", {}, 2);
    // Asks for the layers anew. The reference "layer" above belongs to the view that this screen
    // replaced and must not be used any more.
    EXPECT_EQ(windowRect(ui->viewLayers()[0]->menuPanelWindow), (RECT{0, 240, 0, 240}));
    EXPECT_EQ(windowRect(ui->viewLayers()[0]->mainWindow), (RECT{0, 0, 320, 240}));
}

TEST_F(ViewStack, ScreenParametersChangeWhatIsDrawn) {
    showMainMenu();
    // Alarm is the condition of Body's colour. The box stays where it was and turns from green to
    // blue, with no new SetScreen.
    setParams({param(L"Alarm", true)});
    auto pixels = screen();
    EXPECT_EQ(pixels::countOf(pixels, GREEN), 0u);
    EXPECT_EQ(pixels::boundingBox(pixels, 320, BLUE), (RECT{10, 20, 110, 70}));
    // A new size is placed once the batch is applied.
    setParams({param(L"BodyWidth", 150.0), param(L"Alarm", false)});
    pixels = screen();
    // The left edge stays at 10, so a width of 150 moves the right edge to 160.
    EXPECT_EQ(pixels::boundingBox(pixels, 320, GREEN), (RECT{10, 20, 160, 70}));
    setParams({param(L"ShowBody", false)});
    pixels = screen();
    EXPECT_EQ(pixels::countOf(pixels, GREEN), 0u);
    // The hidden Body leaves no hole: its 100 x 50 pixels are painted white again, while the panel
    // keeps its 21 lines.
    EXPECT_EQ(pixels::countOf(pixels, WHITE), 320u * 219);
}

TEST_F(ViewStack, OverlaysCoverTheViewWhereTheyDrawAndGoAgain) {
    showMainMenu();
    // View A aligns itself to the menu on both axes, so this point becomes its top left corner.
    // Its one element is 60 x 40, which gives the window {200, 100, 260, 140}.
    ui->setMenuLocation({200, 100, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y});
    ui->pushOverlayView(L"A", true);
    EXPECT_EQ(windowRect(ui->viewLayers()[1]->mainWindow), (RECT{200, 100, 260, 140}));
    auto pixels = screen();
    EXPECT_EQ(pixels::boundingBox(pixels, 320, GREY), (RECT{200, 100, 260, 140}));
    EXPECT_EQ(pixels::boundingBox(pixels, 320, GREEN), (RECT{10, 20, 110, 70})) << "the view stays visible around it";
    // The location holds for every later push until it is set again.
    ui->pushOverlayView(L"A", false);
    EXPECT_EQ(windowRect(ui->viewLayers()[2]->mainWindow), (RECT{200, 100, 260, 140}));
    // The second A was pushed without starting a set, so it belongs to the first one's, and a
    // single call removes both.
    ui->popOverlayViewSet();
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    pixels = screen();
    EXPECT_EQ(pixels::countOf(pixels, GREY), 0u);
    EXPECT_EQ(pixels::boundingBox(pixels, 320, GREEN), (RECT{10, 20, 110, 70}));
}

TEST_F(ViewStack, OverlaySetsArePoppedToTheLayerThatStartedThem) {
    // Popping a set takes layers from the top down to and including the nearest one that started a
    // set, but never the view itself. With {false, true, false} the upper two go, which leaves the
    // view and the first overlay: 2. Where no overlay started a set, the search ends at the view
    // with a fault.
    const struct {
        std::vector<bool> overlays;  // newSet of each pushed overlay
        bool wholeSet;               // popOverlayViewSet, else popOverlayView
        std::size_t left;
        bool fault;
    } cases[] = {
        {{}, true, 1, true},
        {{}, false, 1, true},
        {{false}, true, 1, true},  // the overlay goes, then only the view is left
        {{true, false}, true, 1, false},
        {{true, true}, true, 2, false},
        {{true, false}, false, 2, false},
        {{false, true, false}, true, 2, false},
    };
    for (const auto& c : cases) {
        // Shows the view again in each round, which also clears away overlays that the case before
        // has left.
        showMainMenu();
        for (bool newSet : c.overlays) ui->pushOverlayView(L"B", newSet);
        std::string fault;
        try {
            if (c.wholeSet)
                ui->popOverlayViewSet();
            else
                ui->popOverlayView();
        } catch (const Ui::ScriptError& e) {
            fault = e.what();
        }
        // The string stays empty when nothing is thrown, so one comparison covers the cases with a
        // fault and those without.
        EXPECT_EQ(fault, c.fault ? "No overlay views to pop!" : "") << c.overlays.size();
        EXPECT_EQ(ui->viewLayers().size(), c.left) << c.overlays.size();
    }
    // The last case leaves an overlay on the view. Setting a view removes that as well, and the
    // new bottom layer starts a set of its own.
    ui->setView(L"Initializing");
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    EXPECT_TRUE(ui->viewLayers()[0]->newSet);
}

TEST_F(ViewStack, AViewThatIsMissingOrHasNoPanelIsAFault) {
    // EXPECT_THROW looks at the type alone, so the inner block compares the text and then throws
    // the fault on for the outer check.
    EXPECT_THROW(
        {
            try {
                ui->setView(L"Nowhere");
            } catch (const Ui::ScriptError& e) {
                EXPECT_STREQ(e.what(), "Element not array");
                throw;
            }
        },
        Ui::ScriptError);
    EXPECT_TRUE(debug.contains(L"UiModule: no view 'Nowhere' in \"Views\""));
    EXPECT_THROW(ui->pushOverlayView(L"Nowhere", true), Ui::ScriptError);
    // Battery exists but has no MenuPanelLayout. An empty list is accepted, as in Initializing, a
    // missing one is not.
    EXPECT_THROW(ui->setView(L"Battery"), Ui::ScriptError);
    EXPECT_THROW(ui->applyResourceSet(L"Nowhere"), Ui::ScriptError);

    // A screen whose view is missing, shown by the Brain: the fault names the file.
    debug.clear();
    // The module runs on the calling thread here, so a fault raised while the message is handled
    // comes out of serve(), not out of post().
    post(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Zeroing"), std::vector<Ui::ScreenParamValue>{}), 1);
    EXPECT_THROW(serve(), Ui::ScriptError);
    EXPECT_TRUE(debug.contains(L"UiModule: no view 'Zeroing' in \"Views\""));
    EXPECT_TRUE(debug.contains(platform::fromUtf8((folder.path() / "gui.json").string()) + L": Element not array"));
}

TEST_F(ViewStack, KeysTypedReachTheTopLayoutsUnlessTheKeypadIsFrozen) {
    showMainMenu();
    // The numbers in the log are bit positions in the Claims mask. Body claims 64, which is bit 6;
    // Bar claims 545 = 512 + 32 + 1, which is bits 9, 5 and 0.
    press(VK_LEFT);   // claimed in the main layout
    press(VK_DOWN);   // claimed in the menu panel
    press(VK_F5);     // SoftKey1
    key(VK_DOWN, true);
    key(VK_DOWN, true, true);  // held: every repeat is a press
    key(VK_DOWN, false);
    // Three single presses, then the held key: its first press and its repeat each give a "Bar key
    // 5", and the releases give nothing.
    EXPECT_EQ(take(L"key"), (std::vector<std::wstring>{L"Body key 6", L"Bar key 5", L"Bar key 0",
                                                       L"Bar key 5", L"Bar key 5"}));

    // A hidden claimer gets nothing.
    setParams({param(L"ShowBody", false)});
    // Body is still in the layout and still claims key 6, but it is hidden, and no other element
    // of this view claims that key.
    press(VK_LEFT);
    EXPECT_TRUE(take(L"key").empty());

    postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(true), 1);
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_TRUE(take(L"key").empty());
    EXPECT_EQ(ui->viewLayers().size(), 1u);

    // Key-ups are taken and do nothing; keys without an id are not taken.
    MSG up{nullptr, WM_KEYUP, VK_DOWN, 0, 0, {}};
    MSG other{nullptr, WM_KEYDOWN, VK_F1, 0, 0, {}};
    MSG character{nullptr, 0x0102, 'a', 0, 0, {}};
    // Calls the filter directly, because its result is the point: true means that the message has
    // been taken and needs no further handling.
    EXPECT_TRUE(ui->filterKeyMessage(up));
    EXPECT_FALSE(ui->filterKeyMessage(other));
    EXPECT_FALSE(ui->filterKeyMessage(character));
}

// A pop-up that takes a key and goes leaves nothing for the view below to
// do with it: closing it with the first soft key does not also press the
// soft key of the bar it uncovers. Nor does the view a key replaces.
TEST_F(ViewStack, AKeyThatEndsOrReplacesItsLayerDoesNothingElse) {
    showMainMenu();
    // Up is bound by the view and claimed by neither Bar nor Body, so no key event gets into the
    // log here.
    press(VK_UP);  // MainMenu's binding opens A
    ASSERT_EQ(ui->viewLayers().size(), 2u);
    // This key is wanted twice: A binds it to PopOverlayView and Bar claims bit 0. Once A has
    // closed, Bar is uncovered while the press is still being handled, and must not get it.
    press(VK_F5);  // A's binding closes it; the Bar below claims the key too
    EXPECT_EQ(ui->viewLayers().size(), 1u);
    EXPECT_TRUE(take(L"key").empty());
    press(VK_F5);
    EXPECT_EQ(take(L"key"), std::vector<std::wstring>{L"Bar key 0"}) << "with nothing above, the Bar has it";

    press(VK_RETURN);  // MainMenu's binding shows Numeric, whose panel claims Enter
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    // Numeric's panel has the same place and size as MainMenu's, so the rectangle cannot tell the
    // two views apart. The event "Soft key 8" further down does.
    EXPECT_EQ(windowRect(ui->viewLayers()[0]->menuPanelWindow), (RECT{0, 219, 320, 240}));
    EXPECT_TRUE(take(L"key").empty());
    press(VK_RETURN);
    // Soft claims 256, which is bit 8. The second press is the first that the new view may see.
    EXPECT_EQ(take(L"key"), std::vector<std::wstring>{L"Soft key 8"});
}

TEST_F(ViewStack, PowerHeldForASecondTellsTheBrainAndAShortPressStepsTheBacklight) {
    // One action of a case. The time matters for Wait alone and stays 0 for the others.
    struct Step {
        enum { Down, Repeat, Up, Wait, Freeze, Thaw } what;
        std::uint32_t ms = 0;
    };
    // A short press steps the backlight from 120 to 240, from 240 to 60 and from 60 back to 120,
    // as "three short" runs through; 100, which is none of these, goes to 240. In "held with
    // repeats" the waits add up to 600 + 399 + 1 = 1000 ms, so a repeat does not start the time
    // again, and 2000 ms more bring no second report. A freeze stops the short press but not the
    // hold.
    const struct {
        const char* name;
        bool view;
        std::uint32_t stored;
        std::vector<Step> steps;
        std::vector<std::string> replies;
        std::vector<std::wstring> keys;
        std::uint32_t backlight;
    } cases[] = {
        {"short", true, 120, {{Step::Down}, {Step::Wait, 999}, {Step::Up}}, {}, {L"Bar key 9"}, 240},
        {"three short", true, 120,
         {{Step::Down}, {Step::Up}, {Step::Down}, {Step::Up}, {Step::Down}, {Step::Up}}, {},
         {L"Bar key 9", L"Bar key 9", L"Bar key 9"}, 120},
        {"short from 240", true, 240, {{Step::Down}, {Step::Up}}, {}, {L"Bar key 9"}, 60},
        {"short from an odd level", true, 100, {{Step::Down}, {Step::Up}}, {}, {L"Bar key 9"}, 240},
        {"held", true, 120, {{Step::Down}, {Step::Wait, 1000}, {Step::Up}}, {"PowerKeyHold@1"}, {}, 120},
        {"held with repeats", true, 120,
         {{Step::Down}, {Step::Wait, 600}, {Step::Repeat}, {Step::Wait, 399}, {Step::Repeat}, {Step::Wait, 1},
          {Step::Wait, 2000}, {Step::Up}},
         {"PowerKeyHold@1"}, {}, 120},
        {"held while frozen", true, 120, {{Step::Freeze}, {Step::Down}, {Step::Wait, 1000}, {Step::Up}},
         {"PowerKeyHold@1"}, {}, 120},
        {"short while frozen", true, 120, {{Step::Freeze}, {Step::Down}, {Step::Up}}, {}, {}, 120},
        {"short after the freeze", true, 120, {{Step::Freeze}, {Step::Thaw}, {Step::Down}, {Step::Up}}, {},
         {L"Bar key 9"}, 240},
        {"short without a view", false, 120, {{Step::Down}, {Step::Up}}, {}, {}, 120},
        {"held without a view", false, 120, {{Step::Down}, {Step::Wait, 1000}, {Step::Up}}, {"PowerKeyHold@0"}, {},
         120},
        {"release without a press", true, 120, {{Step::Up}}, {}, {}, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old module goes before the level is stored, and the new one is started after it, so
        // that start-up applies this case's level.
        ui.reset();
        ConfigurationManager::setBacklightLevel(c.stored);
        start(views);
        if (c.view) showMainMenu();
        // Throws away the replies, and then the events, that came up while the view was being
        // shown, so that the comparisons see just the steps.
        replies();
        take(L"key");
        for (const Step& step : c.steps) {
            switch (step.what) {
                case Step::Down: key(VK_F4, true); break;
                case Step::Repeat: key(VK_F4, true, true); break;
                case Step::Up: key(VK_F4, false); break;
                case Step::Wait: advance(step.ms); break;
                case Step::Freeze: postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(true), 1); break;
                case Step::Thaw: postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(false), 1); break;
            }
        }
        EXPECT_EQ(replies(), c.replies);
        EXPECT_EQ(take(L"key"), c.keys);
        EXPECT_EQ(ConfigurationManager::backlightLevel(), c.backlight);
        // The stored level and the level on the board are compared separately: a step has to
        // change both, and a hold neither.
        EXPECT_EQ(board.backlightLevel(), c.backlight);
        // The timer that measures the hold has to be gone after a release as well as after it has
        // run out. One left behind would report a hold later.
        EXPECT_EQ(ui->timerCount(), 1u) << "only the tick is left";
    }
}

TEST_F(ViewStack, TheTickAndUserCommandsReachEveryLayerAndTheTopOne) {
    showMainMenu();
    ui->pushOverlayView(L"A", true);
    advance(1000);
    // Gives the order as well: the view's layer before the overlay, and within a layer the main
    // layout before the menu panel.
    EXPECT_EQ(take(L"tick"), (std::vector<std::wstring>{L"Body tick", L"Bar tick", L"Pop tick"}));
    // Together with the single millisecond after it, this pins the period: the second tick comes
    // at 2000 ms and not at 1999.
    advance(999);
    EXPECT_TRUE(take(L"tick").empty());
    advance(1);
    EXPECT_EQ(take(L"tick").size(), 3u);

    ui->userCommand(L"Zoom");
    // Unlike the tick, a user command goes to the top layer alone. Body and Bar hear it after the
    // overlay has been popped.
    EXPECT_EQ(take(L"command"), std::vector<std::wstring>{L"Pop command Zoom"});
    ui->popOverlayView();
    ui->userCommand(L"Zoom");
    EXPECT_EQ(take(L"command"), (std::vector<std::wstring>{L"Body command Zoom", L"Bar command Zoom"}));
    ui->userCommand(L"");
    EXPECT_TRUE(take(L"command").empty());
}

// A fault while views are shown ends the thread; the views, the context and
// the windows go on that thread, in order, before its banner.
TEST(ViewStackThread, AFaultWhileViewsAreShownEndsTheThreadCleanly) {
    // The folder, the board, the capture and the element registration stand outside the inner
    // block, so they are there before the module's thread starts and until it has been joined.
    lpmtest::TempFolder folder;
    std::ofstream(folder.path() / "gui.json") << views;
    platform::setAppFolder(folder.path());
    platform::FakeBoard board;
    platform::DebugCapture debug;
    cegui::setInstance(platform::applicationInstance());
    Ui::ElementTypeRegistry registry{{{L"Swatch", Ui::makeElementFactory<Swatch>()}}};
    Ui::ElementTypeRegistryScope registryScope{registry};
    {
        UiModule ui;
        std::vector<std::wstring> names{L"ShowBody"};
        ui.postMessage(std::make_unique<ToUiModule::SetScreen>(
            Ui::screenFromName(L"MainMenu"), std::vector<Ui::ScreenParamValue>{{&names[0], true, 0}}));
        // The overlay views in this file are A and B, so LogFinished is missing and the fault
        // comes while MainMenu is on the screen with live elements.
        ui.postMessage(std::make_unique<ToUiModule::SetOverlayView>(Ui::screenFromName(L"LogFinished")));
        // Waits up to about ten seconds for the banner. The line that names the missing view is
        // written before it, so both can be checked once the loop ends.
        for (int i = 0; i < 1000 && !debug.contains(L" EXCEPTION "); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(debug.contains(L"UiModule: no view 'LogFinished' in \"OverlayViews\""));
        EXPECT_TRUE(debug.contains(L" EXCEPTION ")) << platform::toUtf8(debug.text());
    }
    // Undoes the change for the tests that follow, since the folder is set for the whole process.
    platform::setAppFolder(LPM_SOURCE_DIR "/assets");
}
