/*
 * Checks how typed resource sets and script properties get from a JSON document into a
 * ScriptContext. The fixture loads a document and attaches the context to it; a test then applies
 * a set from Resources/Sets, which writes to the context's resource set, or calls createProperty,
 * which writes to its bound set under the name with a leading "$". Values are read back by name
 * and type together, and faults are compared as message text. The context lasts through a test, so
 * later checks can rely on values left by earlier calls.
 */
#include "ui/ScriptResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptFixture.h"
#include "ScriptTestSupport.h"
#include "core/PowerManager.h"
#include "ui/ScriptCommandParser.h"

namespace {

using Ui::ScriptContext;
using Ui::ScriptRef;
using Ui::ScriptValueVector;
using Ui::UiString;
using uitest::bound;
using uitest::resource;

class ScriptResourcesTest : public uitest::ScriptFixture {
protected:
    // Attaching comes second because it needs the document that loadDocument has just put in
    // place; commands run later reach the context through these services.
    ScriptRef load(const std::string& json) {
        const ScriptRef root = loadDocument(json);
        services.attach(context, *document);
        return root;
    }
    ScriptRef set(const wchar_t* name) { return document->root()[L"Resources"][L"Sets"][name]; }
    // A lookup that finds nothing under this name and type gives null. The test is then marked as
    // failed and T{} returned, so the caller's comparison goes on without dereferencing null.
    template <typename T>
    T resourceValue(const std::wstring& name) {
        const T* value = context.resourceSet().getProperty<T>(name);
        EXPECT_NE(value, nullptr) << "no resource";
        return value ? *value : T{};
    }
    template <typename T>
    T boundValue(const std::wstring& name) {
        const T* value = context.boundSet().getProperty<T>(name);
        EXPECT_NE(value, nullptr) << "no property";
        return value ? *value : T{};
    }
    // Gives the message of the script error the action raises, or an empty string when it runs
    // through, so success and failure are checked by the same comparison.
    template <typename Action>
    static std::string error(Action&& action) {
        return scriptError(std::forward<Action>(action));
    }
};

// Both sets declare the same three names with the same types, so applying the second overwrites
// the values of the first. 16777215 is 0xFFFFFF, the colour that Light's Back spells out as R, G
// and B of 255.
const char* const schemes = R"({"Resources": {"Sets": {
    "Light": {"Fore": {"Type": "Color", "Value": 0},
              "Back": {"Type": "Color", "Value": {"R": 255, "G": 255, "B": 255}},
              "Index": {"Type": "Number", "Value": 0}},
    "Dark":  {"Fore": {"Type": "Color", "Value": 16777215},
              "Back": {"Type": "Color", "Value": 0},
              "Index": {"Type": "Number", "Value": 1}}}}})";

TEST_F(ScriptResourcesTest, ASetIsAppliedUnderOneFreeze) {
    load(schemes);
    // Light goes first so that the three names hold values before the callback below dereferences
    // their keys.
    context.applyResourceSet(set(L"Light"));
    const auto fore = resource<unsigned long>(context, L"Fore");
    const auto back = resource<unsigned long>(context, L"Back");
    const auto index = resource<double>(context, L"Index");
    std::vector<std::vector<double>> seen;
    // One callback watches three keys and looks their values up anew when it runs. Without the
    // freeze there would be a row per change, with the two sets mixed: {16777215, 16777215, 0} if
    // Fore alone had changed.
    auto connection = context.registerOnChanged(
        [&] { seen.push_back({double(*fore.get()), double(*back.get()), *index.get()}); }, fore, back, index);
    context.applyResourceSet(set(L"Dark"));
    // Once, and with the whole set in place.
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{{16777215, 0, 1}}));
}

TEST_F(ScriptResourcesTest, TheApplyResourceSetCommandReachesTheContextThroughTheServices) {
    // Inserting at index 1 puts "v" right behind the opening brace; the trailing comma joins it to
    // "Resources" and keeps the JSON valid.
    load(std::string(schemes).insert(1, R"("v": {"Function": "ApplyResourceSet", "SetName": "Dark"}, )"));
    std::unique_ptr<Ui::ScriptCommand> command;
    Ui::ScriptTypes::parseCommandEntry(command, document->root()[L"v"], context);
    command->execute();
    EXPECT_EQ(resourceValue<double>(L"Index"), 1.0);
}

// The type is part of a resource's identity. Applying B adds a Number called X next to the Color
// from A, and neither replaces the other nor is removed when another set is applied.
TEST_F(ScriptResourcesTest, OneNameHoldsOneResourcePerType) {
    load(R"({"Resources": {"Sets": {
        "A": {"X": {"Type": "Color", "Value": 255}},
        "B": {"X": {"Type": "Number", "Value": 2.5}}}}})");
    context.applyResourceSet(set(L"A"));
    context.applyResourceSet(set(L"B"));
    EXPECT_EQ(resourceValue<unsigned long>(L"X"), 255ul);
    EXPECT_EQ(resourceValue<double>(L"X"), 2.5);
}

TEST_F(ScriptResourcesTest, TheTypeTablesNameEveryValueTypeAndItsVector) {
    const std::vector<std::wstring> scalars = {L"Script", L"String", L"Font",       L"PowerStatus",
                                               L"Command", L"IconId", L"Number",     L"Color",
                                               L"Bool",    L"TextFormat", L"NumberFormatter", L"TimeStamp"};
    // Order counts in the comparison: the 12 scalar names come first, then the same 12 in the same
    // order with "[]" appended, 24 rows in both tables.
    std::vector<std::wstring> expected = scalars;
    for (const auto& name : scalars) expected.push_back(name + L"[]");
    for (const auto* table : {&Ui::scriptResourceTypes(), &Ui::scriptPropertyTypes()}) {
        std::vector<std::wstring> names;
        for (const auto& row : *table) names.push_back(row.typeName);
        EXPECT_EQ(names, expected);
    }
}

// The value is raw JSON text, since it is spliced unquoted into the document built for the case.
struct LiteralCase {
    const char* type;
    const char* value;
};

TEST_F(ScriptResourcesTest, EveryTypeTakesItsLiteral) {
    const LiteralCase cases[] = {
        {"Script", R"({"any": 1})"},  {"String", R"("text")"},       {"Font", R"({"Height": 16})"},
        {"IconId", R"({"IconId": 3})"}, {"Number", "4"},               {"Color", "5"},
        {"Bool", "true"},             {"NumberFormatter", "6"},      {"Command", R"({"Function": "PopOverlayView"})"},
        {"PowerStatus", "7"},         {"TimeStamp", R"({"Year": 1})"}, {"TimeStamp[]", "[8]"},
        {"Number[]", "[1, 2]"},       {"String[]", R"(["a"])"},      {"Command[]", "[]"},
        {"Bool[]", "[]"},             {"Font[]", "[{}]"},            {"Color[]", "[1]"},
        {"TextFormat", R"("Right")"}, {"TextFormat[]", R"(["Center"])"},
    };
    for (const auto& c : cases) {
        // The literal appears twice: bare as "v" for createProperty, and as "Value" beside its
        // "Type" in "r" for setResource. "P" and "R" are reused by every case, yet values of
        // different types do not overwrite each other, which is why the checks after the loop
        // still find them.
        load(std::string(R"({"v": )") + c.value + R"(, "r": {"Type": ")" + c.type + R"(", "Value": )" + c.value + "}}");
        const std::wstring type = document->root()[L"r"][L"Type"].getString();
        EXPECT_EQ(error([&] { context.createProperty(L"P", type, document->root()[L"v"]); }), "") << c.type;
        // rfind with position 0 is a starts-with test, so it matches "Command" and "Command[]"
        // alike. Both work as properties but are refused as resources.
        const bool command = type.rfind(L"Command", 0) == 0;
        EXPECT_EQ(error([&] { context.setResource(L"R", document->root()[L"r"]); }),
                  command ? "UiScriptContext: Command resources are not supported" : "")
            << c.type;
    }
    EXPECT_EQ(boundValue<ScriptValueVector<platform::LOGFONTW>>(L"$P").size(), 1u);
    // Types without a literal form hold their default whatever the value.
    EXPECT_EQ(static_cast<int>(resourceValue<PowerStatus>(L"R")), 0);
    // The list keeps the length of its JSON array, so [8] gives one default time stamp.
    EXPECT_EQ(resourceValue<ScriptValueVector<CTimeStamp>>(L"R").size(), 1u);
    EXPECT_EQ(resourceValue<ScriptValueVector<double>>(L"R"), (ScriptValueVector<double>{1, 2}));
}

TEST_F(ScriptResourcesTest, TypeNamesAreComparedExactly) {
    // The value 1 is a valid number, so nothing but the type name can make these calls fail:
    // another spelling, a lower-case initial or a trailing space is enough.
    load(R"({"Resources": {"Sets": {"S": {"X": {"Type": "Colour", "Value": 1}}}}, "v": 1})");
    const ScriptRef one = document->root()[L"v"];
    EXPECT_EQ(error([&] { context.createProperty(L"X", L"number", one); }), "UiScriptContext: Unknown property type");
    EXPECT_EQ(error([&] { context.createProperty(L"X", L"Number ", one); }), "UiScriptContext: Unknown property type");
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"S")); }), "UiScriptContext: Unknown resource type");
}

TEST_F(ScriptResourcesTest, FaultsOfASetAreScriptErrorsAndLeaveItHalfApplied) {
    load(R"({"Resources": {"Sets": {
        "Bad": {"A": {"Type": "Number", "Value": 1}, "B": {"Value": 2}, "C": {"Type": "Number", "Value": 3}},
        "Untyped": {"A": {"Type": 5}},
        "NotArray": {"L": {"Type": "Number[]", "Value": 5}},
        "Partial": {"L": {"Type": "Bool[]", "Value": [true, 5, false]}},
        "Template": {"'Template": "X"},
        "NotAnObject": [1]}}})");
    const std::string wrongType = "Element not present or wrong type";
    // Members are applied in document order up to the first fault. "A" is stored, "B" has no
    // "Type" and throws, and "C" is not reached.
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"Bad")); }), wrongType);
    EXPECT_EQ(resourceValue<double>(L"A"), 1.0);
    EXPECT_EQ(context.resourceSet().getProperty<double>(L"C"), nullptr);
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"Untyped")); }), wrongType);
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"NotArray")); }), "Element not array");
    // The list is created before its elements are read, so the failed literal leaves an empty one
    // behind; resourceValue would fail the test if there were none.
    EXPECT_TRUE(resourceValue<ScriptValueVector<double>>(L"L").empty());
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"Partial")); }), wrongType);
    // Elements are stored one by one: true is kept, 5 throws, and the false after it is not read.
    // The Number list "L" from the previous set has another type and plays no part here.
    EXPECT_EQ(resourceValue<ScriptValueVector<bool>>(L"L"), (ScriptValueVector<bool>{true}));
    // A set's own members are its resources, a "'Template" member included.
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"Template")); }), wrongType);
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"NotAnObject")); }), wrongType);
    EXPECT_EQ(error([&] { context.applyResourceSet(set(L"Missing")); }), wrongType);
}

TEST_F(ScriptResourcesTest, ACreatedPropertyCopiesAnExpressionOnce) {
    load(R"({"bind": {"'Bind": "Source"}, "and": {"'And": [true, {"'Bind": "Flag"}]}, "self": {"'Bind": "Copy"}})");
    const auto source = bound<double>(context, L"$Source");
    context.setProperty(source, 4.0);
    // createProperty evaluates the expression and stores the result. The copy takes 4 from
    // "$Source" and is not bound to it, so the later 5 does not arrive.
    context.createProperty(L"Copy", L"Number", document->root()[L"bind"]);
    EXPECT_EQ(boundValue<double>(L"$Copy"), 4.0);
    context.setProperty(source, 5.0);
    EXPECT_EQ(boundValue<double>(L"$Copy"), 4.0);
    // Copying a property onto itself still tells its subscribers.
    uitest::CallLog log;
    // The value stays 4 through the self-copy, so the one logged call shows that the notification
    // does not depend on a changed value.
    auto connection = context.registerOnChanged(log.record(L"copy"), bound<double>(context, L"$Copy"));
    context.createProperty(L"Copy", L"Number", document->root()[L"self"]);
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(boundValue<double>(L"$Copy"), 4.0);

    // The 'And's own evaluator (target "#1") keeps running; the copy stays.
    context.createProperty(L"Both", L"Bool", document->root()[L"and"]);
    EXPECT_FALSE(boundValue<bool>(L"$Both"));
    context.setProperty(bound<bool>(context, L"$Flag"), true);
    EXPECT_TRUE(boundValue<bool>(L"#1"));
    EXPECT_FALSE(boundValue<bool>(L"$Both"));
}

TEST_F(ScriptResourcesTest, AVectorPropertyIsReplacedOrCopied) {
    load(R"({"three": [1, 2, 3], "none": [], "bind": {"'Bind": "List"}, "resource": {"'Resource": "Missing"}})");
    const ScriptRef root = document->root();
    context.createProperty(L"List", L"Number[]", root[L"three"]);
    EXPECT_EQ(boundValue<ScriptValueVector<double>>(L"$List"), (ScriptValueVector<double>{1, 2, 3}));
    // The copy is taken before "List" is emptied; its surviving {1, 2, 3} shows that the two
    // properties do not share storage. Emptying also shows that a new literal replaces the old
    // elements and does not append to them.
    context.createProperty(L"Copy", L"Number[]", root[L"bind"]);
    context.createProperty(L"List", L"Number[]", root[L"none"]);
    EXPECT_TRUE(boundValue<ScriptValueVector<double>>(L"$List").empty());
    EXPECT_EQ(boundValue<ScriptValueVector<double>>(L"$Copy"), (ScriptValueVector<double>{1, 2, 3}));
    EXPECT_EQ(error([&] { context.createProperty(L"List", L"Number[]", root[L"resource"]); }), "Resource not found");
}

}  // namespace
