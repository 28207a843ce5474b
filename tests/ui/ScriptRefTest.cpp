/*
 * Checks how JSON documents are read through ScriptRef handles, which look members up in an object
 * and then along its chain of "'Template" links. A failed lookup gives an invalid handle that can
 * be indexed further, so a long path needs just one check at its end. The get functions throw a
 * ScriptError on a missing or wrongly typed value, and the tryGet functions return an empty
 * optional. Walking an array follows the same links. Cycles and chains of more than 64 links are
 * errors, raised during the lookup itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Debug.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"

namespace {

using Ui::ScriptDocument;
using Ui::ScriptError;
using Ui::ScriptRef;

// Runs f, which must throw a ScriptError with exactly this message.
template <typename F>
void expectScriptError(F&& f, const std::string& message) {
    // Only ScriptError is caught, so an exception of another type leaves the helper and fails the
    // test as unexpected.
    try {
        f();
        ADD_FAILURE() << "no ScriptError, expected \"" << message << "\"";
    } catch (const ScriptError& e) {
        // `message` is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(e.what(), message);
    }
}

// Throws if `list` does not lead to an array or if an element is no number, so an empty result
// means a truly empty array.
std::vector<double> numbersOf(const ScriptRef& list) {
    std::vector<double> out;
    Ui::ScriptTypes::forEachArrayElement(list, [&](const ScriptRef& e) { out.push_back(e.getNumber()); });
    return out;
}

}  // namespace

TEST(ScriptRef, MissingMembersGiveNullAndOnlyTheGettersFail) {
    const ScriptDocument doc = Ui::parseJsonDocument(R"({"s":"text","n":1,"b":true,"a":[1],"q":"1","z":null})");
    const ScriptRef root = doc.root();

    EXPECT_EQ(root[L"s"].getString(), L"text");
    EXPECT_EQ(root[L"n"].getNumber(), 1.0);
    EXPECT_TRUE(root[L"b"].getBool());
    EXPECT_TRUE(root[L"a"].isArray());
    // A JSON null is a value that exists, so its handle is valid, although tryGetString gives
    // nothing for it.
    EXPECT_TRUE(root[L"z"].isValid());

    // A member of nothing, of a string or of an array is nothing; so is a missing one.
    for (const ScriptRef& none : {ScriptRef()[L"x"], root[L"missing"], root[L"s"][L"x"], root[L"a"][L"x"], root[L"missing"][L"x"]}) {
        EXPECT_FALSE(none.isValid());
        EXPECT_FALSE(none.isArray());
        EXPECT_FALSE(none.tryGetString());
    }
    // Getters convert nothing.
    EXPECT_FALSE(root[L"q"].tryGetNumber());
    EXPECT_FALSE(root[L"n"].tryGetString());
    EXPECT_FALSE(root[L"n"].tryGetBool());
    EXPECT_FALSE(root[L"z"].tryGetString());

    // Starts here, so the captured lines come from the three failing getters below and from
    // nothing earlier.
    platform::DebugCapture capture;
    expectScriptError([&] { root[L"s"][L"x"].getString(); }, "Element not present or wrong type");
    expectScriptError([&] { root[L"q"].getNumber(); }, "Element not present or wrong type");
    expectScriptError([&] { root[L"n"].getBool(); }, "Element not present or wrong type");
    // Each error printed once, when it was made, however often it was copied.
    EXPECT_EQ(capture.lines(), (std::vector<std::wstring>(3, L"ScriptError: Element not present or wrong type")));
}

TEST(ScriptRef, MembersComeFromTheObjectThenItsTemplatesNearestFirst) {
    // "plain" reaches A through B, a chain of two links, and "own" adds a member that hides the
    // one from A.
    const ScriptDocument doc = Ui::parseJsonDocument(R"({
        "Templates": {
            "A": {"x": 1, "z": 1},
            "B": {"'Template": "A", "y": 2, "z": 2},
            "Odd": {"'Template": 5, "w": 1}
        },
        "plain": {"'Template": "B"},
        "own": {"'Template": "B", "x": 9},
        "lost": {"'Template": "Nowhere", "x": 3},
        "odd": {"'Template": "Odd"}
    })");
    const ScriptRef root = doc.root();
    struct Case {
        const wchar_t* object;
        const wchar_t* member;
        // Empty means that no object along the chain has the member as a number.
        std::optional<double> value;
    };
    const Case cases[] = {
        {L"plain", L"y", 2},  // from B
        {L"plain", L"x", 1},  // B lacks it: from A
        {L"plain", L"z", 2},  // B is nearer than A
        {L"own", L"x", 9},    // the object's own member wins
        {L"plain", L"v", std::nullopt},
        {L"lost", L"x", 3},  // a template that does not exist counts as none
        {L"lost", L"y", std::nullopt},
        {L"odd", L"w", 1},
        {L"odd", L"x", std::nullopt},  // a "'Template" that is no string counts as none
    };
    for (const Case& c : cases) {
        // Narrows the names one character at a time, which suffices because they are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.object, c.object + wcslen(c.object)) << "."
                                        << std::string(c.member, c.member + wcslen(c.member)));
        // Compares optionals, so a missing member and a wrong number both show up as a mismatch.
        EXPECT_EQ(root[c.object][c.member].tryGetNumber(), c.value);
    }
    // The link itself is an ordinary member.
    EXPECT_EQ(root[L"plain"][L"'Template"].getString(), L"B");
    EXPECT_EQ(doc.templates(), root[L"Templates"]);
}

// A template called A does exist, but under "Other". Links are looked up only in the root's
// "Templates".
TEST(ScriptRef, WithoutTemplatesEveryTemplateLookupIsNull) {
    const ScriptDocument doc = Ui::parseJsonDocument(R"({"o": {"'Template": "A"}, "Other": {"A": {"x": 1}}})");
    EXPECT_FALSE(doc.templates().isValid());
    EXPECT_FALSE(doc.root()[L"o"][L"x"].isValid());
    // forEachElement reports a non-array by returning false, where forEachArrayElement throws.
    EXPECT_FALSE(Ui::ScriptTypes::forEachElement(doc.root()[L"o"], [](const ScriptRef&) {}));
}

TEST(ScriptRef, ArrayWalkFollowsTemplatesToAnArray) {
    const ScriptDocument doc = Ui::parseJsonDocument(R"({
        "Templates": {"L": [1, 2, 3], "M": {"'Template": "L"}, "E": [], "O": {"x": 1}},
        "direct": [4, 5],
        "viaL": {"'Template": "L", "ignored": [9]},
        "viaM": {"'Template": "M"},
        "empty": {"'Template": "E"},
        "object": {"'Template": "O"},
        "missing": {"'Template": "Nope"},
        "text": "1"
    })");
    const ScriptRef root = doc.root();
    EXPECT_EQ(numbersOf(root[L"direct"]), (std::vector<double>{4, 5}));
    // The array comes from the template; "ignored" is a member of the linking object and adds no
    // elements.
    EXPECT_EQ(numbersOf(root[L"viaL"]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(numbersOf(root[L"viaM"]), (std::vector<double>{1, 2, 3}));
    // An empty array is still an array: the result is true and the callback never runs.
    EXPECT_TRUE(Ui::ScriptTypes::forEachElement(root[L"empty"], [](const ScriptRef&) { ADD_FAILURE(); }));
    // Four ways of not being an array: a template that is an object, a template that does not
    // exist, a string and a missing member.
    for (const wchar_t* name : {L"object", L"missing", L"text", L"absent"}) {
        EXPECT_FALSE(Ui::ScriptTypes::forEachElement(root[name], [](const ScriptRef&) {}));
        expectScriptError([&] { numbersOf(root[name]); }, "Element not array");
    }
    // Each element's handle belongs to the same document.
    Ui::ScriptTypes::forEachArrayElement(root[L"viaL"], [&](const ScriptRef& e) { EXPECT_EQ(e.document(), &doc); });
}

TEST(ScriptRef, TemplateCyclesAndOverlongChainsAreScriptErrors) {
    // T0 -> T1 -> ... -> T64: a chain of 64 links from T0, 65 from an object naming T0.
    std::string templates = R"("Self": {"'Template": "Self", "x": 1}, "P": {"'Template": "Q"}, "Q": {"'Template": "P", "y": 2},)";
    // Links T0 to T1 and so on up to T63 to T64, which makes exactly maxTemplateLinks links.
    for (int i = 0; i < Ui::maxTemplateLinks; ++i)
        templates += "\"T" + std::to_string(i) + "\": {\"'Template\": \"T" + std::to_string(i + 1) + "\"},";
    // The last template has no link, and its members can be found only by following the whole
    // chain.
    templates += "\"T" + std::to_string(Ui::maxTemplateLinks) + "\": {\"end\": 1, \"list\": [7]}";
    const ScriptDocument doc = Ui::parseJsonDocument("{\"Templates\": {" + templates + "}, \"o\": {\"'Template\": \"T0\"}}");
    const ScriptRef templatesRef = doc.templates();

    // Members that a link holds are found before the cycle is reached.
    EXPECT_EQ(templatesRef[L"Self"][L"x"].getNumber(), 1.0);
    // P lacks y, but Q, one link on, has it, so the search ends before Q's link back to P is
    // followed.
    EXPECT_EQ(templatesRef[L"P"][L"y"].getNumber(), 2.0);
    // The index operator itself throws, with no getter called. A cycle is thus an error even where
    // a missing member would just give an invalid handle.
    expectScriptError([&] { templatesRef[L"Self"][L"missing"]; }, "Template cycle: 'Self' leads back to itself");
    // The message names the first template linked from the starting object: Q when starting at P,
    // and P when starting at Q below.
    expectScriptError([&] { templatesRef[L"P"][L"missing"]; }, "Template cycle: 'Q' leads back to itself");
    expectScriptError([&] { Ui::ScriptTypes::forEachElement(templatesRef[L"Q"], [](const ScriptRef&) {}); },
                      "Template cycle: 'P' leads back to itself");

    // From T0 the member is 64 links away, which is just within the limit.
    EXPECT_EQ(templatesRef[L"T0"][L"end"].getNumber(), 1.0);
    EXPECT_EQ(numbersOf(templatesRef[L"T0"][L"list"]), (std::vector<double>{7}));
    EXPECT_TRUE(Ui::ScriptTypes::forEachElement(templatesRef[L"T0"][L"list"], [](const ScriptRef&) {}));
    // Starting at "o" adds one link, so T64 would be the 65th. The lookup fails although T64 does
    // hold "end".
    expectScriptError([&] { doc.root()[L"o"][L"end"]; }, "Template chain longer than 64 links at 'T64'");
}
