// The layout as a whole: entry headers and the errors of a description,
// paint order, key routing, user commands, colours and the services the
// layout gives its elements.

#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Windowing.h"
#include "ui/ScriptLayoutParsing.h"
#include "ui/Window.h"
#include "ui/elements/ScriptGuiElement.h"

using namespace platform::gdi;
using Events = std::vector<std::wstring>;

namespace {

class ScriptLayoutTest : public uitest::LayoutFixture {};

// Runs the message queue until it is empty and returns without waiting. Tests call it first to get
// rid of messages already queued, and later to have pending paints carried out, which also empties
// the layout's pending rectangles.
void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

TEST_F(ScriptLayoutTest, EntryHeadersTellTheKindOfEntry) {
    using Header = Ui::ScriptLayoutParsing::EntryHeader;
    struct Case {
        const char* entry;
        Header::Kind kind;
        const wchar_t* name;
    };
    // A "Move" decides the kind before anything else and also gives the name, so {"Name": 5,
    // "Move": "A"} is a Move of A. Next comes a "Type", if it is a string: 5 is passed over and
    // the "Group" beside it counts. For "Group" and "Locate" it is enough to be there; their
    // values, 5 and null here, are not examined at this stage.
    const Case cases[] = {
        {R"({"Name": "A", "Type": "T"})", Header::Element, L"A"},
        {R"({"Name": "A", "Type": "T", "Group": [], "Locate": []})", Header::Element, L"A"},
        {R"({"Name": "A", "Group": 5})", Header::Group, L"A"},
        {R"({"Name": "A", "Locate": null})", Header::Locate, L"A"},
        {R"({"Name": "A", "Type": 5, "Group": []})", Header::Group, L"A"},
        {R"({"Name": 5, "Move": "A"})", Header::Move, L"A"},
        {R"({"Move": "A", "Group": [], "Type": "T"})", Header::Move, L"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Header header = Ui::ScriptLayoutParsing::readEntryHeader(loadDocument(c.entry));
        EXPECT_EQ(header.kind, c.kind);
        EXPECT_EQ(header.name, c.name);
    }
}

TEST_F(ScriptLayoutTest, FaultsOfTheDescriptionAreScriptErrors) {
    struct Case {
        const char* view;
        bool positioned;
        std::string message;
    };
    const std::string wrongType = "Element not present or wrong type";
    const std::string notArray = "Element not array";
    // Entries are taken in order: "Of": "B" fails although B follows in the same list. Elements,
    // groups and "Locate" entries share their names, and a name inside a group is out of reach of
    // a "Move" outside it. "Menu" is a known alignment word, so it gets another message than a
    // word that belongs to the other axis.
    const Case cases[] = {
        {R"({"Layout": [{"Name": "A", "Group": [], "Locate": []}]})", false,
         "UiScriptLayoutParsing: Both 'Group' and 'Locate' found in layout element"},
        {R"({"Layout": [{"Name": "A"}]})", false,
         "UiScriptLayoutParsing: Neither 'Type' nor 'Group' nor 'Locate' found in layout element"},
        {R"({"Layout": [{"Type": "Stub"}]})", false,
         "UiScriptLayoutParsing: Neither 'Name' nor 'Move' found in layout element"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Left": {"At": "Top"}}]})", false,
         "UiScriptLayoutParsing: Invalid value for 'At'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Bottom": {"At": "Right"}}]})", false,
         "UiScriptLayoutParsing: Invalid value for 'At'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Left": {}}]})", false, wrongType},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Top": {"At": 1}}]})", false, wrongType},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "HAlign": "Top"}]})", false,
         "UiScriptLayoutParsing: Invalid value for 'HAlign'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "VAlign": "Left"}]})", false,
         "UiScriptLayoutParsing: Invalid value for 'VAlign'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "HAlign": "Menu"}]})", false,
         "UiScriptElementArrange: 'Menu' alignment is invalid here"},
        {R"({"VAlign": "Menu", "Layout": []})", true, "UiScriptElementArrange: 'Menu' alignment is invalid here"},
        {R"({"Left": {"At": "Left", "Of": "A"}, "Layout": []})", true, "ScriptLayout: View positions cannot have 'Of'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Left": {"At": "Left", "Of": "B"}}]})", false,
         "UiScriptLayout: 'Of' layout element doesn't exist"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Top": {"At": "Top", "Of": "B"}}, {"Name": "B", "Type": "Stub"}]})",
         false, "UiScriptLayout: 'Of' layout element doesn't exist"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub"}, {"Name": "A", "Type": "Stub"}]})", false,
         "UiScriptLayout: Element already exists"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub"}, {"Name": "A", "Locate": ["A"]}]})", false,
         "UiScriptLayout: Element already exists"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub"}, {"Name": "A", "Group": []}]})", false,
         "UiScriptLayout: Element already exists"},
        {R"({"Layout": [{"Move": "A"}]})", false, "UiScriptLayout: Can't move element - doesn't exist"},
        {R"({"Layout": [{"Name": "G", "Group": [{"Name": "A", "Type": "Stub"}]}, {"Move": "A"}]})", false,
         "UiScriptLayout: Can't move element - doesn't exist"},
        {R"({"Layout": [{"Name": "L", "Locate": ["Z"]}]})", false, "UiScriptLayout: Can't locate element - doesn't exist"},
        {R"({"Layout": [{"Name": "L", "Locate": []}]})", false, "UiScriptLayout: No elements to locate"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub"}, {"Name": "L", "Locate": [5]}]})", false, wrongType},
        {R"({"Layout": [{"Name": "L", "Locate": "A"}]})", false, notArray},
        {R"({"Layout": [{"Name": "G", "Group": {}}]})", false, notArray},
        {R"({"Layout": [{"Name": "A", "Type": "stub"}]})", false, "UiScriptLayout: Unknown element 'Type'"},
        {R"({"Layout": [{"Name": "A", "Type": "Stub", "Layer": "foreground"}]})", false, "Invalid value for 'Layer'"},
        {R"({"MenuPanelLayout": []})", false, notArray},
        {R"({"Layout": 5})", true, notArray},
        {R"({"Keys": [{"Key": "Menu"}], "Layout": []})", false, "UiScriptLayout: Unknown 'Key'"},
        {R"({"Keys": [{"Key": 3}], "Layout": []})", false, wrongType},
        {R"({"Keys": {"Key": "Up"}, "Layout": []})", false, notArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(buildError(c.view, c.positioned), c.message);
    }
}

TEST_F(ScriptLayoutTest, GroupsThatNestWithoutEndAreScriptErrors) {
    // Builds the layout directly, with the templates beside the view at the root of the document
    // and T as the list of entries. An empty result means that the layout was built.
    auto error = [this](const std::string& templates) {
        return scriptError([&] {
            const Ui::ScriptRef root =
                loadDocument(R"({"Templates": )" + templates + R"(, "View": {"Layout": {"'Template": "T"}}})");
            area = RECT{0, 0, 320, 240};
            layout = std::make_unique<Ui::ScriptLayout>(root[L"View"], root[L"View"][L"Layout"], context, area, false,
                                                        std::nullopt);
        });
    };
    EXPECT_EQ(error(R"({"T": [{"Name": "G", "Group": {"'Template": "T"}}]})"), "UiScriptLayout: Groups nested too deeply");
    // Twenty templates, each holding the next one twice: a million entries.
    std::string doubling = R"({"T20": [{"Name": "x", "Type": "Stub"}])";
    // Adds T19 down to T1 and then T, each with two groups filled from the next template. The text
    // stays short, but T20 would be expanded 2 to the 20th, or 1,048,576, times. Only 20 groups
    // lie inside one another, well under the depth limit, so it takes a limit on the number of
    // entries to stop this.
    for (int level = 19; level >= 0; --level) {
        const std::string name = level == 0 ? "T" : "T" + std::to_string(level);
        const std::string inner = "T" + std::to_string(level + 1);
        doubling += ", \"" + name + R"(": [{"Name": "a", "Group": {"'Template": ")" + inner +
                    R"("}}, {"Name": "b", "Group": {"'Template": ")" + inner + R"("}}])";
    }
    EXPECT_EQ(error(doubling + "}"), "UiScriptLayout: Too many layout elements");
    // Sixty-four levels are fine.
    std::string nested = R"({"Name": "X", "Type": "Stub"})";
    // Wraps X in exactly maxGroupDepth groups, the deepest nesting that must still be accepted.
    // The groups can all be called G because each stands in a list of its own.
    for (int level = 0; level < Ui::maxGroupDepth; ++level) nested = R"({"Name": "G", "Group": [)" + nested + "]}";
    entries("[" + nested + "]");
    EXPECT_EQ(layout->items().size(), 1u);
}

TEST_F(ScriptLayoutTest, ElementsArePaintedInTheOrderOfTheirPaths) {
    entries(R"([{"Name": "H", "Type": "Stub", "BackColor": 4},
                {"Name": "A", "Type": "Stub", "BackColor": 1},
                {"Name": "G", "Group": [{"Name": "x", "Type": "Stub", "BackColor": 3}]},
                {"Name": "F", "Type": "Stub", "BackColor": 2}])");
    // The items are sorted by path, ::A, ::F, ::G:x, ::H, and not kept in the order of the
    // description. The x goes by its group's name and so lands before H, although it would come
    // last by its own.
    ASSERT_EQ(layout->items().size(), 4u);
    EXPECT_EQ(layout->items()[2].element, layout->element(L"::G:x"));

    const cegui::MemoryDc surface(cegui::ScreenDc(), 320, 240);
    layout->paintBackground(surface);
    EXPECT_EQ(log.events, (Events{L"A draw", L"F draw", L"x draw", L"H draw"}));
    EXPECT_EQ(GetPixel(surface, 100, 100), 4u) << "the last path paints over the others";
}

TEST_F(ScriptLayoutTest, ABindingWinsOverTheElementThatClaimedTheKey) {
    // Claims has one bit for each key number, so 496, which is 16 + 32 + 64 + 128 + 256, claims
    // the keys 4 to 8.
    build(R"({"Keys": [{"Key": "Enter", "Command": {"Function": "SetScreen", "ScreenName": "Main"}},
                       {"Key": "Up", "Command": {"Function": "SetScreen", "ScreenName": "First"}},
                       {"Key": "Up", "Command": {"Function": "SetScreen", "ScreenName": "Second"}},
                       {"Key": "Down"}],
              "Layout": [{"Name": "M", "Type": "Stub", "Claims": 496}]})",
          true);
    layout->handleKey(Ui::KEY_ENTER);
    // Up is bound twice and the later binding wins, so First is not seen.
    layout->handleKey(Ui::KEY_UP);
    layout->handleKey(Ui::KEY_DOWN);  // bound to the default command: nothing
    layout->handleKey(Ui::KEY_LEFT);
    layout->handleKey(Ui::KEY_SOFTKEY1);  // neither bound nor claimed
    EXPECT_EQ(services.calls, (Events{L"setScreen Main", L"setScreen Second"}));
    EXPECT_EQ(log.events, (Events{L"M key 6"}));
}

TEST_F(ScriptLayoutTest, TheElementArrangedLastOwnsAKeyAndAHiddenOwnerGetsNothing) {
    entries(R"([{"Name": "Z", "Type": "Stub", "Claims": 15},
                {"Name": "A", "Type": "Stub", "Claims": 2},
                {"Name": "P", "Type": "Stub", "Claims": 512, "IsVisible": {"'Bind": "ShowP"}},
                {"Name": "Q", "Type": "Stub", "Claims": 512, "IsVisible": false}])");
    // Entries are arranged in the order of the description, and a later claim takes a key over. Z
    // claims 0 to 3 (15), then A takes 1 (2). By path A would come before Z, and Z would then own
    // key 1.
    EXPECT_EQ(layout->keyOwner(0), layout->element(L"::Z"));
    EXPECT_EQ(layout->keyOwner(1), layout->element(L"::A"));
    EXPECT_EQ(layout->keyOwner(2), layout->element(L"::Z"));
    EXPECT_EQ(layout->keyOwner(3), layout->element(L"::Z"));

    // Key 9 (512) is claimed by P and then by Q. Being hidden does not cost Q the ownership, so
    // the press is dropped and not handed back to P.
    for (int key : {0, 1, 2, 3, 9}) layout->handleKey(key);
    EXPECT_EQ(log.events, (Events{L"Z key 0", L"A key 1", L"Z key 2", L"Z key 3"}))
        << "Power belongs to the hidden Q and goes to nobody";
}

TEST_F(ScriptLayoutTest, OnePressRunsTheViewsBindingOnce) {
    // The UI thread hands a key to the main layout and then to the menu
    // panel of the same view; the main layout runs the view's binding, the
    // panel only knows the key is bound.
    const std::string view = R"({"Keys": [{"Key": "SoftKey1", "Command": {"Function": "SetScreen", "ScreenName": "Next"}}],
        "MenuPanelLayout": [{"Name": "Bar", "Type": "Stub", "Claims": 15}],
        "Layout": [{"Name": "Body", "Type": "Stub", "Claims": 15}]})";
    // Both layouts are built from one view and so read the same "Keys". They differ in their
    // entries and in the last two arguments; the one built with true and a menu location runs the
    // binding.
    const Ui::ScriptRef root = loadDocument(R"({"View": )" + view + "}")[L"View"];
    RECT panelArea{0, 0, 320, 240};
    Ui::ScriptLayout panel(root, root[L"MenuPanelLayout"], context, panelArea, false, std::nullopt);
    RECT mainArea{0, 0, 320, 219};
    Ui::ScriptLayout main(root, root[L"Layout"], context, mainArea, true, Ui::MenuLocation{});
    // Knowing the binding is not the same as running it: the panel needs it to keep the key from
    // Bar, which claims it as well.
    EXPECT_TRUE(panel.hasKeyBinding(Ui::KEY_SOFTKEY1));

    main.handleKey(Ui::KEY_SOFTKEY1);
    panel.handleKey(Ui::KEY_SOFTKEY1);
    EXPECT_EQ(services.calls, (Events{L"setScreen Next"}));
    EXPECT_TRUE(log.events.empty()) << "a bound key reaches no element of either layout";

    panel.handleKey(Ui::KEY_SOFTKEY2);
    EXPECT_EQ(log.events, (Events{L"Bar key 1"}));
}

TEST_F(ScriptLayoutTest, ABindingMayDestroyItsOwnLayout) {
    build(R"({"Keys": [{"Key": "Left", "Command": {"Function": "PopOverlayView"}}], "Layout": [{"Name": "A", "Type": "Stub"}]})",
          true);
    // The layout goes away while its own handleKey is still running the command, so handleKey must
    // not touch a member of the layout once the command returns.
    services.afterCall = [this](const std::wstring&) { layout.reset(); };
    layout->handleKey(Ui::KEY_LEFT);
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(services.calls, (Events{L"popOverlayView"}));
}

TEST_F(ScriptLayoutTest, UserCommandsReachTheVisibleElementsInPathOrder) {
    entries(R"([{"Name": "B", "Type": "Stub"}, {"Name": "A", "Type": "Stub"},
                {"Name": "C", "Type": "Stub", "IsVisible": false}, {"Name": "D", "Type": "Stub", "IsHCollapsed": true}])");
    layout->userCommand(L"Go");
    EXPECT_EQ(log.events, (Events{L"A command Go", L"B command Go"}));
}

TEST_F(ScriptLayoutTest, ABroadcastEndsWhenAnElementDestroyedTheLayout) {
    entries(R"([{"Name": "A", "Type": "Stub"}, {"Name": "B", "Type": "Stub"}, {"Name": "C", "Type": "Stub"}])");
    log.onCommand = [this](const std::wstring& name, const std::wstring&) {
        // The broadcast is still inside B's call when the layout and its elements are destroyed.
        // It has to notice this before it goes on to C, which no longer exists.
        if (name == L"B") layout.reset();
    };
    layout->userCommand(L"Close");
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(log.events, (Events{L"A command Close", L"B command Close"}));
}

TEST_F(ScriptLayoutTest, ABroadcastMayStartAnotherOnTheSameLayout) {
    entries(R"([{"Name": "A", "Type": "Stub"}, {"Name": "B", "Type": "Stub"}, {"Name": "C", "Type": "Stub"}])");
    log.onCommand = [this](const std::wstring& name, const std::wstring& word) {
        // The check of the word keeps this from recursing without end, since A receives the inner
        // command too. The inner broadcast runs to its end inside A's call; then the outer one
        // goes on with B and C.
        if (name == L"A" && word == L"Outer") layout->userCommand(L"Inner");
    };
    layout->userCommand(L"Outer");
    EXPECT_EQ(log.events, (Events{L"A command Outer", L"A command Inner", L"B command Inner", L"C command Inner",
                                  L"B command Outer", L"C command Outer"}));

    // The inner one destroys the layout: both end.
    log.clear();
    log.onCommand = [this](const std::wstring& name, const std::wstring& word) {
        if (name == L"A" && word == L"Outer") layout->userCommand(L"Inner");
        // Two broadcasts are on the stack here, the outer one inside A's call and the inner one
        // inside B's. Both must learn that the layout is gone: if only the inner one did, the
        // outer one would go on to a destroyed B.
        if (name == L"B" && word == L"Inner") layout.reset();
    };
    layout->userCommand(L"Outer");
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(log.events, (Events{L"A command Outer", L"A command Inner", L"B command Inner"}));
}

TEST_F(ScriptLayoutTest, ElementsFollowTheViewsColoursAndANewBackColorRepaintsEverything) {
    pump();
    build(R"({"BackColor": {"'Bind": "Back"}, "ForeColor": {"'Bind": "Fore"},
              "Layout": [{"Name": "A", "Type": "Stub", "Width": 10, "Height": 10, "Left": {"At": "Left"}, "Top": {"At": "Top"}},
                         {"Name": "B", "Type": "Stub", "ForeColor": 255, "BackColor": 65280, "Width": 10,
                          "Left": {"At": "Left", "Margin": 100}}]})");
    Ui::ScriptGuiElement& a = elementAt(L"::A");
    Ui::ScriptGuiElement& b = elementAt(L"::B");
    // A has no colours of its own, so it holds the layout's keys and not copies of their values.
    // That is why a later set of Fore or Back reaches it.
    EXPECT_EQ(a.foreColorKey(), layout->defaultForeColor());
    EXPECT_EQ(a.backColorKey(), layout->defaultBackColor());
    EXPECT_EQ(b.foreColor(), 255u);
    EXPECT_EQ(layout->backgroundColor(), 0xFFFFFFu) << "a new bound colour starts at the default";

    Ui::Window window(0, 0, 320, 240);
    // The window gets a plain pointer and the layout still belongs to the fixture, so the test
    // takes it out of the window again at the end.
    window.setLayout(layout.get());
    // Has the first paint done, so that the rectangle checked below comes from the new BackColor
    // alone.
    pump();
    setBound<unsigned long>(L"Fore", 0x102030);
    EXPECT_EQ(a.foreColor(), 0x102030u);
    EXPECT_EQ(b.foreColor(), 255u);
    setBound<unsigned long>(L"Back", 0x00C08040);
    EXPECT_EQ(layout->backgroundColor(), 0x00C08040u);
    EXPECT_EQ(*layout->pendingBackground(), (RECT{0, 0, 320, 240}));
    pump();
    // Pixels lie row by row, 320 to a row. The three looked at are (5, 5) in A, (50, 100) on bare
    // background and (105, 100) in B, which starts at 100, is 10 wide and keeps its own colour.
    const auto screen = platform::screenSnapshot();
    EXPECT_EQ(screen[5 * 320 + 5], 0x00C08040u) << "A paints with the view's BackColor";
    EXPECT_EQ(screen[100 * 320 + 50], 0x00C08040u);
    EXPECT_EQ(screen[100 * 320 + 105], 65280u);
    window.setLayout(nullptr);
}

TEST_F(ScriptLayoutTest, ElementsReachTheirItemThroughTheLayout) {
    pump();
    entries(R"([{"Name": "A", "Type": "ForeStub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 5},
                 "Top": {"At": "Top", "Margin": 7}},
                {"Name": "B", "Type": "Stub", "Width": 20, "Height": 10, "Left": {"At": "Left", "Margin": 50}, "Top": {"At": "Top"}}])");
    // A covers (5, 7) to (25, 17) and B (50, 0) to (70, 10). In the frame that begins at (5, 0)
    // they become (0, 7) to (20, 17) and (45, 0) to (65, 10), and the numbers below rest on these.
    Ui::ScriptGuiElement& a = elementAt(L"::A");
    Ui::ScriptGuiElement& b = elementAt(L"::B");
    Ui::ScriptLayout& l = *layout;
    // The items are in the frame of the window made where the entries are:
    // it begins at A's left edge (5) and B's top (0).
    EXPECT_EQ(l.clientToScreen(a, POINT{1, 2}), (POINT{1, 9})) << "without a window: client coordinates";

    Ui::Window window(20, 30, 320, 240);
    window.setLayout(&l);
    pump();
    EXPECT_EQ(l.clientToScreen(a, POINT{1, 2}), (POINT{21, 39}));
    // The rectangle is relative to A, so A's top of 7 moves its rows from 1..3 to 8..10.
    l.invalidateRect(a, RECT{1, 1, 3, 3});
    EXPECT_EQ(*l.pendingForeground(), (RECT{1, 8, 3, 10}));
    EXPECT_FALSE(l.pendingBackground());
    pump();
    l.invalidate(a);  // foreground only
    EXPECT_FALSE(l.pendingBackground());
    l.invalidate(b);  // a background element repaints its background too
    EXPECT_EQ(*l.pendingBackground(), (RECT{45, 0, 65, 10}));
    pump();
    l.invalidateForeground(b);
    EXPECT_EQ(*l.pendingForeground(), (RECT{45, 0, 65, 10}));
    EXPECT_FALSE(l.pendingBackground());
    pump();

    // An element the layout has no item for.
    uitest::StubElement stray(L"Stray", l, context, true, log);
    // With no item there is no rectangle to mark, so neither call leaves anything pending.
    l.invalidate(stray);
    l.invalidateForeground(stray);
    EXPECT_FALSE(l.pendingForeground());
    // Without an item the point is taken as relative to the window itself: (1, 2) plus the
    // window's corner (20, 30). The rectangle below stays as it is for the same reason.
    EXPECT_EQ(l.clientToScreen(stray, POINT{1, 2}), (POINT{21, 32}));
    l.invalidateRect(stray, RECT{1, 1, 2, 2});
    EXPECT_EQ(*l.pendingForeground(), (RECT{1, 1, 2, 2}));
    window.setLayout(nullptr);
}

}  // namespace
