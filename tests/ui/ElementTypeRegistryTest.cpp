// The element type registry and the element base: lookups, scopes, the
// common properties, measuring with the collapse rules.

#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/elements/ScriptGuiElement.h"

using namespace platform::gdi;

namespace {

// The base fixture keeps its stub registry in force for the length of a test, so the layouts below
// can name the types Stub and ForeStub. The registry tests above use plain TEST instead, because
// they expect the built-in registry to be current when they start.
class ElementBaseTest : public uitest::LayoutFixture {};

// A layout that does nothing, for factories that never use it.
struct NoLayout : Ui::LayoutInterface {
    void requestRelayout() override {}
    void invalidate(const Ui::ScriptGuiElement&) override {}
    void invalidateRect(const Ui::ScriptGuiElement&, const RECT&) override {}
    void invalidateForeground(const Ui::ScriptGuiElement&) override {}
    POINT clientToScreen(const Ui::ScriptGuiElement&, POINT point) const override { return point; }
    Ui::ScriptContextPropertyKey<unsigned long> defaultBackColor() const override { return {}; }
    Ui::ScriptContextPropertyKey<unsigned long> defaultForeColor() const override { return {}; }
};

// Fills the factory column for registries that are compared by address and not used to make
// elements.
std::unique_ptr<Ui::ScriptGuiElement> none(const std::wstring&, Ui::LayoutInterface&, Ui::ScriptContext&) {
    return nullptr;
}

TEST(ElementTypeRegistryTest, TypeNamesAreMatchedExactlyAndTheFirstRowWins) {
    int made = 0;
    // Each factory leaves its tag in made and returns no element, so the test can tell which of
    // two rows with the same name was called.
    auto counting = [&made](int tag) -> Ui::ElementFactory {
        return [&made, tag](const std::wstring&, Ui::LayoutInterface&, Ui::ScriptContext&) {
            made = tag;
            return std::unique_ptr<Ui::ScriptGuiElement>();
        };
    };
    const Ui::ElementTypeRegistry registry({{L"Text", counting(1)}, {L"LCD", counting(2)}, {L"Text", counting(3)}});
    ASSERT_NE(registry.find(L"LCD"), nullptr);
    EXPECT_EQ(registry.find(L"text"), nullptr);
    EXPECT_EQ(registry.find(L"Text "), nullptr);
    EXPECT_EQ(registry.find(L""), nullptr);
    // The inner catch checks the message and throws again, because EXPECT_THROW has to see the
    // exception leave the block to check its type.
    EXPECT_THROW(
        {
            try {
                registry.factory(L"text");
            } catch (const Ui::ScriptError& e) {
                EXPECT_STREQ(e.what(), "UiScriptLayout: Unknown element 'Type'");
                throw;
            }
        },
        Ui::ScriptError);

    uitest::RecordingUiServices services;
    Ui::ScriptContext context(services);
    NoLayout layout;
    // Both rows 1 and 3 are named "Text"; a made of 1 shows that the later row does not replace
    // the earlier one.
    registry.factory(L"Text")(L"T", layout, context);
    EXPECT_EQ(made, 1);
}

TEST(ElementTypeRegistryTest, AScopePutsARegistryInForceUntilItEnds) {
    const Ui::ElementTypeRegistry outer({{L"Outer", none}});
    const Ui::ElementTypeRegistry inner({{L"Inner", none}});
    // The scopes are told apart by the address of the current registry. They nest: b ends before
    // a, so leaving the blocks goes from inner to outer and then back to the built-in one.
    EXPECT_EQ(&Ui::ElementTypeRegistry::current(), &Ui::ElementTypeRegistry::builtIn());
    {
        Ui::ElementTypeRegistryScope a(outer);
        {
            Ui::ElementTypeRegistryScope b(inner);
            EXPECT_EQ(&Ui::ElementTypeRegistry::current(), &inner);
        }
        EXPECT_EQ(&Ui::ElementTypeRegistry::current(), &outer);
    }
    EXPECT_EQ(&Ui::ElementTypeRegistry::current(), &Ui::ElementTypeRegistry::builtIn());
}

// The stub asks for 30x20. A direction with no room, or one that is collapsed, becomes 0 while the
// other keeps its size: a width of 0 gives {0, 20}. One zeroed direction is enough to hide the
// element.
TEST_F(ElementBaseTest, MeasuringZeroesWhatIsCollapsedOrNotAvailable) {
    struct Case {
        const char* flags;
        int width, height;
        SIZE expected;
        bool visible;
    };
    const Case cases[] = {
        {"", 100, 50, {30, 20}, true},
        {"", 0, 50, {0, 20}, false},
        {"", 100, 0, {30, 0}, false},
        {R"(, "IsCollapsed": true)", 100, 50, {0, 0}, false},
        {R"(, "IsHCollapsed": true)", 100, 50, {0, 20}, false},
        {R"(, "IsVCollapsed": true)", 100, 50, {30, 0}, false},
        {R"(, "IsHCollapsed": false, "IsVCollapsed": false)", 100, 50, {30, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " in " << c.width << "x" << c.height);
        // The flags go in before the closing brace, which is why each non-empty one starts with a
        // comma.
        entries(std::string(R"([{"Name": "A", "Type": "Stub", "Width": 30, "Height": 20)") + c.flags + "}]");
        Ui::ScriptGuiElement& a = elementAt(L"::A");
        EXPECT_EQ(a.measure(nullptr, c.width, c.height), c.expected);
        EXPECT_EQ(a.isVisible(), c.visible);
        if (!c.visible) {
            // Measured again with room in both directions, the rows hidden by a zero width or
            // height show again, while those with a flag set to true stay hidden.
            a.measure(nullptr, 100, 50);
            EXPECT_EQ(a.isVisible(), std::string(c.flags).find("true") == std::string::npos)
                << "the hidden flag lasts until the next measure";
        }
    }
}

TEST_F(ElementBaseTest, OnlyAChangeOfTheEffectiveCollapseAsksForARelayout) {
    entries(R"([{"Name": "A", "Type": "Stub", "IsCollapsed": {"'Bind": "C"}, "IsHCollapsed": {"'Bind": "H"},
                 "IsVisible": {"'Bind": "V"}}])");
    setBound(L"C", true);
    EXPECT_TRUE(layout->relayoutRequested());
    // Carries out the pending request, so that the next check sees just the change after it.
    layout->relayoutIfRequested();
    setBound(L"H", true);
    EXPECT_FALSE(layout->relayoutRequested()) << "collapsed already in both directions";
    // H is still true here, so the width stays 0 and the height alone changes, which is enough for
    // a relayout.
    setBound(L"C", false);
    EXPECT_TRUE(layout->relayoutRequested()) << "the height comes back";
    layout->relayoutIfRequested();
    setBound(L"H", true);
    EXPECT_FALSE(layout->relayoutRequested()) << "set to the value it has";

    setBound(L"V", false);
    EXPECT_FALSE(layout->relayoutRequested()) << "visibility only repaints";
    EXPECT_FALSE(elementAt(L"::A").isVisible());
}

TEST_F(ElementBaseTest, LayerIsReadExactly) {
    entries(R"([{"Name": "A", "Type": "Stub", "Layer": "Foreground"}, {"Name": "B", "Type": "ForeStub", "Layer": "Background"},
                {"Name": "C", "Type": "ForeStub"}])");
    EXPECT_EQ(elementAt(L"::A").layer(), Ui::LAYER_FOREGROUND);
    EXPECT_EQ(elementAt(L"::B").layer(), Ui::LAYER_BACKGROUND);
    // Ticked only as a foreground element.
    layout->tick();
    // B has the same type as C, but its entry moves it to the background, so the pending area is
    // C's rectangle alone.
    EXPECT_EQ(*layout->pendingForeground(), layout->elementRect(&elementAt(L"::C")));
    // The layer has to be a string; a number fails the build and does not fall back to the type's
    // own layer.
    EXPECT_EQ(buildError(R"({"Layout": [{"Name": "A", "Type": "Stub", "Layer": 2}]})"), "Element not present or wrong type");
}

}  // namespace
