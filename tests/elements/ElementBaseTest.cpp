// What every element shares: the table of element types, the common
// properties and what their changes ask of the layout.

#include <gtest/gtest.h>

#include "ElementFixture.h"
#include "support/StubElements.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/ScriptError.h"

namespace {

using elementtest::ElementFixture;

// Checks the built-in type table row by row, then the properties that elements of different types
// have in common, using stub types in place of the real ones. The table test makes each element
// through its factory without loading an entry, so the layer and tick it sees are the type's own.
// The later tests load an entry, change bound properties and read the element or the calls that
// reached the recording layout.
TEST(ElementTypeTableTest, EveryTypeInOrderWithItsLayerAndTick) {
    struct Type {
        const wchar_t* name;
        int layer;
        bool ticks;
    };
    const Type types[] = {
        {L"Text", 1, false},      {L"PowerStatus", 2, true}, {L"Menubar", 1, false},     {L"Menu", 1, false},
        {L"Border", 1, false},    {L"Image", 1, false},      {L"Reading", 2, false},     {L"Barchart", 3, false},
        {L"SpecialText", 2, true}, {L"Settings", 1, false},  {L"Needle", 3, false},      {L"Position", 3, false},
        {L"LineGraph", 3, false}, {L"LCD", 3, false},        {L"Edit", 1, false},        {L"List", 1, false},
        {L"PulseChart", 3, false},
    };
    const auto rows = Ui::builtInElementTypes();
    // Must stop the test on a mismatch, since the loop indexes both tables with the same number.
    ASSERT_EQ(rows.size(), std::size(types));
    uitest::RecordingUiServices services;
    Ui::ScriptContext context(services);
    elementtest::RecordingLayout layout(context);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(testing::Message() << std::string(rows[i].typeName.begin(), rows[i].typeName.end()));
        EXPECT_EQ(rows[i].typeName, types[i].name);
        // A row may carry a name without a factory; the registry must then not find that name, and
        // there is no element to examine.
        if (!rows[i].factory) {
            EXPECT_EQ(Ui::ElementTypeRegistry::builtIn().find(rows[i].typeName), nullptr) << "not built: unknown";
            continue;
        }
        const auto element = rows[i].factory(L"X", layout, context);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->name(), L"X");
        EXPECT_EQ(element->layer(), types[i].layer);
        EXPECT_EQ(element->ticks(), types[i].ticks);
    }
}

class CommonPropertiesTest : public ElementFixture {
protected:
    // The order of these members matters: the stub types are made with the log, and the scope puts
    // those types in force for load(), so each must exist before the next.
    uitest::StubLog log;
    Ui::ElementTypeRegistry stubs = uitest::stubElementTypes(log);
    Ui::ElementTypeRegistryScope scope{stubs};
};

TEST_F(CommonPropertiesTest, ColoursAbsentFromTheEntryFollowTheView) {
    load(R"({"Type": "Stub", "BackColor": 255})");
    EXPECT_EQ(element->foreColor(), fore);
    EXPECT_EQ(element->backColor(), 0x0000FFu);
    // The ul suffix makes setBound use unsigned long, the type under which the layout registered
    // the view's colours.
    setBound(L"Fore", 0x123456ul);
    setBound(L"Back", 0x00FF00ul);
    EXPECT_EQ(element->foreColor(), 0x123456u);
    EXPECT_EQ(element->backColor(), 0x0000FFu) << "its own colour stays";
}

TEST_F(CommonPropertiesTest, ChangesOfTheCommonPropertiesRouteToTheLayout) {
    load(R"({"Type": "Stub", "IsVisible": {"'Bind": "V"}, "IsCollapsed": {"'Bind": "C"},
             "IsHCollapsed": {"'Bind": "H"}, "IsVCollapsed": {"'Bind": "W"}})");
    struct Case {
        const wchar_t* name;
        bool value;
        const char* route;
    };
    // The rows build on each other. Hiding keeps the element's space, so V only repaints. Once C
    // collapses both directions, W and H change nothing; when C goes, W still holds the height, so
    // only the width returns, and clearing W brings a second relayout. Setting W to false again is
    // no change.
    const Case cases[] = {
        {L"V", false, "invalidate"},      {L"V", true, "invalidate"},
        {L"H", true, "relayout"},  {L"C", true, "relayout"},  // the height goes too
        {L"W", true, "none"},             {L"H", false, "none"},  // still collapsed both ways
        {L"C", false, "relayout"}, {L"W", false, "relayout"},
        {L"W", false, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + 1) << " = " << c.value);
        EXPECT_EQ(routeOf([&] { setBound(c.name, c.value); }), c.route);
    }
}

TEST_F(CommonPropertiesTest, LayerWordsAreExact) {
    EXPECT_EQ(load(R"({"Type": "Stub", "Layer": "Foreground"})").layer(), Ui::LAYER_FOREGROUND);
    // The entry's word decides the layer, whatever type the element has.
    EXPECT_EQ(load(R"({"Type": "ForeStub", "Layer": "Background"})").layer(), Ui::LAYER_BACKGROUND);
    EXPECT_EQ(scriptError([&] { load(R"({"Type": "Stub", "Layer": "foreground"})"); }), "Invalid value for 'Layer'");
}

}  // namespace
