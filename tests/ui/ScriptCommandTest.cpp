/*
 * Turns JSON entries into ScriptCommand values, runs them and compares the outcome with what the
 * entry asked for. A test loads a document, parses its member "v" against the fixture's context,
 * then looks either at the call log of the fixture's services or at the properties held in the
 * context's bound set. Parsing and running stay separate steps: parsing may create properties for
 * captions and bindings, but the operation itself must wait for execute(). A name written in JSON
 * as X is found in the bound set as $X.
 */
#include "ui/ScriptCommandParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "ScriptTestSupport.h"

namespace {

using Ui::ScriptCommand;
using Ui::ScriptContext;
using Ui::ScriptContextPropertyKey;
using Ui::ScriptRef;
using Ui::UiString;
using uitest::bound;
using Calls = std::vector<std::wstring>;

class ScriptCommandTest : public uitest::ScriptFixture {
protected:
    // The member "v" of a new document.
    ScriptRef load(const std::string& json) { return loadDocument(json)[L"v"]; }
    // The dereference relies on parseCommandEntry having filled out whenever it returns; entries
    // it rejects leave by a script error instead. The command is returned by value, so it outlives
    // the pointer it was parsed into.
    ScriptCommand entry(const ScriptRef& ref) {
        std::unique_ptr<ScriptCommand> out;
        Ui::ScriptTypes::parseCommandEntry(out, ref, context);
        return *out;
    }
    ScriptCommand entry(const std::string& json) { return entry(load(json)); }
    // Just the parse runs inside the lambda, so a message returned here was raised before any
    // command was executed.
    std::string error(const std::string& json) {
        return scriptError([&] { entry(json); });
    }
    // Looks a property up without creating it and gives null when the name is absent, which lets
    // tests show that something was not written. It hides the free function of the same name, so
    // code in this class that needs a key has to write uitest::bound.
    template <typename T>
    const T* bound(const std::wstring& name) {
        return context.boundSet().getProperty<T>(name);
    }
};

// The call is the complete log expected after one run, so an extra or repeated call fails as well.
struct WordCase {
    const char* json;
    const wchar_t* call;
};

TEST_F(ScriptCommandTest, ParsingRunsNothingAndRunningCallsTheBoundOperation) {
    // NewSet is optional and counts only as a boolean: left out or given as the string "no" it
    // falls back to a new set, and just a real false gives "same". A wrong type is therefore
    // tolerated here, unlike in the members a word requires.
    const WordCase cases[] = {
        {R"({"v": {"Function": "SetView", "ViewName": "Main"}})", L"setView Main"},
        {R"({"v": {"Function": "PushOverlayView", "ViewName": "Menu"}})", L"pushOverlayView Menu new"},
        {R"({"v": {"Function": "PushOverlayView", "ViewName": "Menu", "NewSet": false}})", L"pushOverlayView Menu same"},
        {R"({"v": {"Function": "PushOverlayView", "ViewName": "Menu", "NewSet": "no"}})", L"pushOverlayView Menu new"},
        {R"({"v": {"Function": "PopOverlayView"}})", L"popOverlayView"},
        {R"({"v": {"Function": "PopOverlayViewSet"}})", L"popOverlayViewSet"},
        {R"({"v": {"Function": "SetScreen", "ScreenName": "Zero"}})", L"setScreen Zero"},
        {R"({"v": {"Function": "ApplyResourceSet", "SetName": "Dark"}})", L"applyResourceSet Dark"},
        {R"({"v": {"Function": "UserCommand", "Command": "Reset"}})", L"userCommand Reset"},
        // Members may come from a template.
        {R"({"Templates": {"Go": {"Function": "SetView"}}, "v": {"'Template": "Go", "ViewName": "T"}})", L"setView T"},
    };
    // Declared before the commands and so destroyed after them. Moving each document in here keeps
    // it alive while later entries are loaded and until the commands have run.
    std::vector<std::unique_ptr<Ui::ScriptDocument>> documents;
    std::vector<ScriptCommand> commands;
    for (const auto& c : cases) {
        commands.push_back(entry(c.json));
        documents.push_back(std::move(document));
    }
    EXPECT_TRUE(services.calls.empty());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Without this the log would still hold the calls of the commands before, and the
        // comparison with a single call would fail from the second case on.
        services.calls.clear();
        commands[i].execute();
        EXPECT_EQ(services.calls, Calls{cases[i].call}) << cases[i].json;
        EXPECT_TRUE(commands[i].isVisible());
        EXPECT_FALSE(commands[i].commandFlag());
    }
}

struct ErrorCase {
    const char* json;
    const char* message;
};

TEST_F(ScriptCommandTest, WordsAndTheirMembersAreChecked) {
    // Words are case sensitive, so "setview" is as unknown as "Jump". A Function that is not a
    // string fails on its type before any word is looked up. The SetProperty case has its Name and
    // Value but no Type, and Commands accepts an array or a binding, which 5 is neither.
    const ErrorCase cases[] = {
        {R"({"v": {"Function": "Jump"}})", "Unknown command in script"},
        {R"({"v": {"Function": "setview", "ViewName": "Main"}})", "Unknown command in script"},
        {R"({"v": {"Function": 3}})", "Element not present or wrong type"},
        {R"({"v": {"Function": "SetView"}})", "Element not present or wrong type"},
        {R"({"v": {"Function": "SetScreen", "ScreenName": 4}})", "Element not present or wrong type"},
        {R"({"v": {"Function": "SetProperty", "Name": "X", "Value": 1}})", "Element not present or wrong type"},
        {R"({"v": {"Commands": 5}})", "Not a binding"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.json), c.message) << c.json;
}

TEST_F(ScriptCommandTest, AnEntryOfNoKnownFormIsTheInvisibleCommandThatDoesNothing) {
    // Four ways to have no form: an object with neither Function nor Commands, a number, a bare
    // string even if it spells a known word, and a document without "v". None is an error, and the
    // caption "Only" is dropped rather than kept on the invisible command.
    for (const char* json : {R"({"v": {"Caption": "Only"}})", R"({"v": 5})", R"({"v": "SetView"})", R"({})"}) {
        const ScriptCommand command = entry(json);
        EXPECT_FALSE(command.isVisible()) << json;
        EXPECT_FALSE(command.hasFunction()) << json;
        EXPECT_EQ(command.caption(), ScriptCommand::Caption(std::wstring())) << json;
        command.execute();
    }
    ScriptCommand().execute();
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(ScriptCommandTest, CaptionVisibilityAndSubMenuAreReadInThisOrder) {
    // With nothing but a Function given, the three optional members still get anonymous properties
    // holding their defaults: #1 an empty caption, #2 visible, #3 not a submenu. The next free
    // name being #4 shows that no further one was made. Changing the reading order would shift
    // these numbers.
    const ScriptCommand command = entry(R"({"v": {"Function": "PopOverlayView"}})");
    const auto* caption = std::get_if<2>(&command.caption());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->name, L"#1");
    EXPECT_EQ(*caption->get(), UiString());
    EXPECT_EQ(std::get<1>(command.visibility()).name, L"#2");
    EXPECT_EQ(*bound<bool>(L"#2"), true);
    EXPECT_EQ(*bound<bool>(L"#3"), false);
    EXPECT_EQ(context.makeAnonymousName(), L"#4");

    // Icon takes precedence when both are present; the caption then holds the icon's key, the
    // fourth alternative, instead of the text's.
    const ScriptCommand icon = entry(R"({"v": {"Icon": {"IconId": 7}, "Caption": "unused", "Function": "PopOverlayView"}})");
    const auto* iconKey = std::get_if<3>(&icon.caption());
    ASSERT_NE(iconKey, nullptr);
    EXPECT_EQ(*iconKey->get(), 7);
}

TEST_F(ScriptCommandTest, ABoundVisibilityFollowsItsPropertyAndTheSubMenuFlagIsReadOnce) {
    // This makes a key only; $Shown has no value until the parse below binds it. $Sub is set
    // beforehand because its value is taken during that parse.
    const auto shown = uitest::bound<bool>(context, L"$Shown");
    const auto sub = uitest::bound<bool>(context, L"$Sub");
    context.setProperty(sub, true);
    const ScriptCommand command =
        entry(R"({"v": {"Function": "SetView", "ViewName": "V", "IsVisible": {"'Bind": "Shown"}, "IsSubMenu": {"'Bind": "Sub"}}})");
    // A binding made here starts with the entry's default, visible.
    EXPECT_TRUE(command.isVisible());
    context.setProperty(shown, false);
    EXPECT_FALSE(command.isVisible());
    context.setProperty(shown, true);
    EXPECT_TRUE(command.isVisible());
    EXPECT_TRUE(command.isSubMenu());
    // The flag was copied into the command, so this change cannot reach it, whereas visibility is
    // looked up through its key on each query.
    context.setProperty(sub, false);
    EXPECT_TRUE(command.isSubMenu());
}

TEST_F(ScriptCommandTest, ASubscriberOfACommandHearsOfItsCaptionAndVisibility) {
    // The command is stored as a property here, since a subscription needs a key. Its own value is
    // never set again below: both calls come from the properties its caption and visibility are
    // bound to.
    const auto key = context.parseProperty<ScriptCommand>(
        load(R"({"v": {"Caption": {"'Bind": "Title"}, "IsVisible": {"'Bind": "On"}, "Function": "PopOverlayView"}})"));
    uitest::CallLog log;
    auto connection = context.registerOnChanged(log.record(L"command"), key);
    context.setProperty(uitest::bound<UiString>(context, L"$Title"), UiString(L"Back"));
    context.setProperty(uitest::bound<bool>(context, L"$On"), true);
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(ScriptCommandTest, ListsRunTheirCommandsInOrder) {
    const ScriptCommand list = entry(R"({"v": [
        {"Function": "SetProperty", "Name": "X", "Type": "Number", "Value": 1},
        {"Function": "SetProperty", "Name": "X", "Type": "Number", "Value": 2}]})");
    // Parsing has not created $X. It is set to 0 next because a subscription needs an existing
    // property; that happens before registering, so the 0 is not recorded.
    EXPECT_EQ(bound<double>(L"$X"), nullptr);
    context.setProperty(uitest::bound<double>(context, L"$X"), 0.0);
    std::vector<double> seen;
    // Each write notifies at once, so the values are seen as they pass: 1 from the first command,
    // then 2 from the second. Looking at $X afterwards would show the 2 alone and prove no order.
    auto connection = context.registerOnChanged([&] { seen.push_back(*bound<double>(L"$X")); },
                                                uitest::bound<double>(context, L"$X"));
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.caption(), ScriptCommand::Caption(std::wstring()));
    list.execute();
    EXPECT_EQ(seen, (std::vector<double>{1, 2}));

    // Being invisible does not stop a command from running when execute() is called directly;
    // visibility is for whoever displays it.
    const ScriptCommand named = entry(R"({"v": {"Caption": "Both", "IsVisible": false, "Commands": [
        {"Function": "SetView", "ViewName": "A"}, {"'Bind": "Extra"}, {"Function": "UserCommand", "Command": "go"}]}})");
    EXPECT_FALSE(named.isVisible());
    EXPECT_EQ(*std::get<2>(named.caption()).get(), UiString(L"Both"));
    named.execute();
    // The bound entry holds the default command: it does nothing.
    EXPECT_EQ(services.calls, (Calls{L"setView A", L"userCommand go"}));
}

TEST_F(ScriptCommandTest, AListThatEmptiesItsOwnVectorStopsDoingAnything) {
    // The first command of the list replaces $L, the very vector being run, with an empty one. The
    // second would set $Y, but by its turn it is no longer in the vector, so $Y must stay absent.
    load(R"({"list": [
            {"Function": "SetProperty", "Name": "L", "Type": "Command[]", "Value": []},
            {"Function": "SetProperty", "Name": "Y", "Type": "Number", "Value": 1}],
         "v": {"Commands": {"'Bind": "L"}}})");
    context.createProperty(L"L", L"Command[]", document->root()[L"list"]);
    ASSERT_EQ(bound<Ui::ScriptValueVector<ScriptCommand>>(L"$L")->size(), 2u);
    entry(document->root()[L"v"]).execute();
    EXPECT_TRUE(bound<Ui::ScriptValueVector<ScriptCommand>>(L"$L")->empty());
    EXPECT_EQ(bound<double>(L"$Y"), nullptr);
}

TEST_F(ScriptCommandTest, ListsThatRunThemselvesEndInAScriptError) {
    // The single element of $L runs $L again, so execution would nest without end. It has to
    // surface as a script error that callers can catch, not as an exhausted stack.
    load(R"({"list": [{"Commands": {"'Bind": "L"}}], "v": {"Commands": {"'Bind": "L"}}})");
    context.createProperty(L"L", L"Command[]", document->root()[L"list"]);
    const ScriptCommand command = entry(document->root()[L"v"]);
    EXPECT_THROW(command.execute(), Ui::ScriptError);
}

TEST_F(ScriptCommandTest, ASetPropertyCommandReadsItsValueWhenItRuns) {
    // The command keeps the binding, not a value: each run copies what $Source holds at that
    // moment into $Copy. Between runs the two are independent, so "second" arrives only with the
    // second execute().
    const ScriptCommand command =
        entry(R"({"v": {"Function": "SetProperty", "Name": "Copy", "Type": "String", "Value": {"'Bind": "Source"}}})");
    EXPECT_EQ(bound<UiString>(L"$Copy"), nullptr);
    context.setProperty(uitest::bound<UiString>(context, L"$Source"), UiString(L"first"));
    command.execute();
    EXPECT_EQ(*bound<UiString>(L"$Copy"), UiString(L"first"));
    context.setProperty(uitest::bound<UiString>(context, L"$Source"), UiString(L"second"));
    EXPECT_EQ(*bound<UiString>(L"$Copy"), UiString(L"first"));
    command.execute();
    EXPECT_EQ(*bound<UiString>(L"$Copy"), UiString(L"second"));
}

}  // namespace
