// The built-in element types in a real layout: the places their sizes give
// them, the keys the display test takes and the ones a view binds first,
// and the battery's tick, which a background layer stops.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../ui/ScriptFixture.h"
#include "cegui/Instance.h"
#include "platform/FontEngine.h"
#include "platform/Resources.h"
#include "ui/ScriptLayout.h"
#include "ui/elements/ScriptLcdTestElement.h"
#include "ui/elements/ScriptPowerStatusElement.h"

using namespace platform::gdi;

namespace {

// Builds real layouts from JSON views on a 320 by 240 area and checks how the built-in elements
// behave inside them. A test first sets the bound properties its view refers to, then calls build,
// and after that reads rectangles by element path or sends ticks and keys through the layout.
// Because the layout is the only way in, these tests cover what it passes on to an element and
// what it keeps back, which tests of a lone element cannot show.
class ElementsInALayoutTest : public uitest::ScriptFixture {
protected:
    ElementsInALayoutTest() { cegui::setInstance(platform::applicationInstance()); }

    // Declared before the layout, so it is destroyed after it and the box font stays in force for
    // the layout's whole life.
    platform::BoxFontScope boxFont;
    std::unique_ptr<Ui::ScriptLayout> layout;

    // A positioned layout: the view's main one, which runs its key bindings.
    Ui::ScriptLayout& build(const std::string& viewJson) {
        // The old layout goes before the new document is loaded; the assignment below alone would
        // keep both alive while the new one is constructed.
        layout.reset();
        const Ui::ScriptRef view = loadDocument(R"({"View": )" + viewJson + "}")[L"View"];
        RECT area{0, 0, 320, 240};
        layout = std::make_unique<Ui::ScriptLayout>(view, view[L"Layout"], context, area, true, std::nullopt);
        return *layout;
    }
    RECT rectOf(const std::wstring& path) const { return layout->record(path)->absoluteRect(); }
    template <typename T>
    void setBound(const std::wstring& name, const T& value) {
        // The type T is part of the key, so a value has to be set with the same type that its
        // reader asks for.
        context.setProperty(Ui::ScriptContextPropertyKey<T>{L"$" + name, &context.boundSet()}, value);
    }
};

TEST_F(ElementsInALayoutTest, AStatusLineTakesTheSizesItsElementsAskFor) {
    setBound(L"S", powerCharging);
    build(R"({"Layout": [
        {"Name": "Title", "Type": "Text", "Text": "Main menu", "Top": {"At": "Top"}, "Left": {"At": "Left", "Margin": 2}},
        {"Name": "Battery", "Type": "PowerStatus", "Status": {"'Bind": "S"}, "Top": {"At": "Top"}, "Right": {"At": "Right"}},
        {"Name": "Logo", "Type": "Image", "Icon": {"IconId": 109}, "Top": {"At": "Top"}, "Right": {"At": "Left", "Of": "Battery"}},
        {"Name": "Nothing", "Type": "Image", "Top": {"At": "Top"}, "Left": {"At": "Left"}},
        {"Name": "Line", "Type": "Border", "Top": {"At": "Bottom", "Of": "Battery"}, "Left": {"At": "Left"},
         "Right": {"At": "Right"}}]})");
    // Nine characters of 7 pixels make 63, after the margin of 2.
    EXPECT_EQ(rectOf(L"::Title"), (RECT{2, 0, 2 + 9 * 7, 14}));
    EXPECT_EQ(rectOf(L"::Battery"), (RECT{306, 0, 320, 20}));
    // The logo's right edge is the battery's left edge, 306, so its 11 pixels start at 295.
    EXPECT_EQ(rectOf(L"::Logo"), (RECT{295, 0, 306, 11}));
    EXPECT_TRUE(platform::isEmpty(rectOf(L"::Nothing"))) << "no icon: no room";
    EXPECT_EQ(rectOf(L"::Line"), (RECT{0, 20, 320, 21}));

    // Charging: the battery asks for its foreground every second.
    layout->tick();
    ASSERT_TRUE(layout->pendingForeground());
    EXPECT_EQ(*layout->pendingForeground(), (RECT{306, 0, 320, 20}));
    // One tick has moved the icon on to 113; the next test shows 102 for the same status without a
    // tick.
    EXPECT_EQ(static_cast<Ui::ScriptPowerStatusElement*>(layout->element(L"::Battery"))->icon(), 113);
}

TEST_F(ElementsInALayoutTest, ABatteryInTheBackgroundLayerIsNotTicked) {
    setBound(L"S", powerCharging);
    build(R"({"Layout": [{"Name": "Battery", "Type": "PowerStatus", "Status": {"'Bind": "S"}, "Layer": "Background",
                          "Top": {"At": "Top"}, "Right": {"At": "Right"}}]})");
    layout->tick();
    EXPECT_FALSE(layout->pendingForeground());
    EXPECT_EQ(static_cast<Ui::ScriptPowerStatusElement*>(layout->element(L"::Battery"))->icon(), 102);
}

TEST_F(ElementsInALayoutTest, TheDisplayTestTakesEveryKeyTheViewDoesNotBind) {
    build(R"({"Keys": [{"Key": "SoftKey1", "Command": {"Function": "SetScreen", "ScreenName": "Bound"}}],
              "Layout": [{"Name": "Test", "Type": "LCD",
                          "ExitCommand": {"Function": "SetScreen", "ScreenName": "MainMenu"}}]})");
    // No anchors are given, and the element fills the whole area.
    EXPECT_EQ(rectOf(L"::Test"), (RECT{0, 0, 320, 240}));
    auto& lcd = static_cast<Ui::ScriptLcdTestElement&>(*layout->element(L"::Test"));
    // SoftKey1 goes to the view's binding and leaves the step alone. The other four keys reach the
    // element: together they bring the step to 3 and run ExitCommand once.
    for (int key : {Ui::KEY_SOFTKEY1, Ui::KEY_SOFTKEY2, Ui::KEY_UP, Ui::KEY_ENTER, Ui::KEY_POWER}) layout->handleKey(key);
    EXPECT_EQ(lcd.step(), 3) << "the bound key is not the element's";
    EXPECT_EQ(services.calls, (std::vector<std::wstring>{L"setScreen Bound", L"setScreen MainMenu"}));
}

}  // namespace
