/*
 * Checks how a JSON expression becomes a typed property key. A test parses a small document, reads
 * its member "v" through the context and looks at the key's name, its value or the error thrown.
 * Where an input is a binding or a resource, the test can set it afterwards and look at the same
 * key again, which exercises the evaluator behind it. The context outlives the documents and keeps
 * hidden names and bound properties from one read to the next, so tables whose rows must start
 * afresh call reset() first.
 */
#include "ui/ScriptExpression.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "ScriptTestSupport.h"

namespace {

using Ui::ScriptContext;
using Ui::ScriptContextFreezer;
using Ui::ScriptContextPropertyKey;
using Ui::ScriptRef;
using Ui::ScriptValueVector;
using Ui::UiString;
using uitest::bound;

class ScriptExpressionTest : public uitest::ScriptFixture {
protected:
    // The member "v" of a new document.
    ScriptRef load(const std::string& json) { return loadDocument(json)[L"v"]; }
    // Replaces the fixture's document but not the context. A key read earlier goes on following
    // its inputs after the JSON it came from is gone, which LogicFollowsBoundInputs relies on when
    // it reads three keys in a row.
    template <typename T>
    ScriptContextPropertyKey<T> read(const std::string& json) {
        return context.parseProperty<T>(load(json));
    }
    // The name comes without the "$" of bound names. Callers spell out T: a literal 0 would
    // otherwise deduce int, and a braced list would deduce nothing.
    template <typename T>
    void set(const std::wstring& name, const T& value) {
        context.setProperty(bound<T>(context, L"$" + name), value);
    }
    std::string error(const std::string& json) {
        return scriptError([&] { read<double>(json); });
    }
};

template <typename T>
T valueOf(const ScriptContextPropertyKey<T>& key) {
    // An absent property and one that holds the default would look alike in the returned value, so
    // the absent one is reported here; T{} then lets the test go on without a null dereference.
    const T* value = key.get();
    EXPECT_NE(value, nullptr) << "no property";
    return value ? *value : T{};
}

// The two names together tell how many hidden names a read took: target #1 with #5 next means
// four, while $X with #1 next means that a plain binding took none.
struct NumberingCase {
    const char* json;
    const wchar_t* target;  // the key's name
    const wchar_t* next;    // the next hidden name after the read
};

TEST_F(ScriptExpressionTest, HiddenNamesAreTakenTargetFirstThenInputsInReadingOrder) {
    // An absent "Index" still takes its number, so both '[] rows end at #5. An absent "Else" takes
    // none: the last row uses #1 for the target, #2 for the case and #3 for the value, which
    // leaves #4.
    const NumberingCase cases[] = {
        {R"({"v": 5})", L"#1", L"#2"},
        {R"({})", L"#1", L"#2"},
        {R"({"v": {"'Bind": "X"}})", L"$X", L"#1"},
        // Target #1, the literal index #2, the elements #3 and #4.
        {R"({"v": {"'[]": [10, 20], "Index": 1}})", L"#1", L"#5"},
        {R"({"v": {"'[]": [10, 20]}})", L"#1", L"#5"},
        // Target, then per option its case and value, then its "Else".
        {R"({"v": {"'If": [{"Case": true, "Value": 1, "Else": 2}]}})", L"#1", L"#5"},
        {R"({"v": {"'If": true, "Value": 1}})", L"#1", L"#4"},
    };
    for (const auto& c : cases) {
        context.reset();
        const auto key = read<double>(c.json);
        EXPECT_EQ(key.name, c.target) << c.json;
        EXPECT_EQ(context.makeAnonymousName(), c.next) << c.json;
    }

    context.reset();
    const auto index = read<double>(R"({"v": {"'[]": [10, 20], "Index": 1}})");
    EXPECT_EQ(valueOf(index), 20.0);
    EXPECT_EQ(valueOf(bound<double>(context, L"#2")), 1.0);
    EXPECT_EQ(valueOf(bound<double>(context, L"#3")), 10.0);
    EXPECT_EQ(valueOf(bound<double>(context, L"#4")), 20.0);

    context.reset();
    // #3 is at once the second input of the 'And and the target of the 'Not, so the nested
    // expression's own input comes after it as #4. It holds true because that input is false.
    const auto both = read<bool>(R"({"v": {"'And": [true, {"'Not": false}]}})");
    EXPECT_EQ(both.name, L"#1");
    EXPECT_EQ(valueOf(bound<bool>(context, L"#2")), true);
    EXPECT_EQ(valueOf(bound<bool>(context, L"#3")), true);   // the 'Not
    EXPECT_EQ(valueOf(bound<bool>(context, L"#4")), false);  // its input
}

TEST_F(ScriptExpressionTest, AbsentMembersAndNewBindingsHoldTheDefault) {
    EXPECT_EQ(valueOf(read<double>("{}")), 0.0);
    EXPECT_EQ(valueOf(context.parsePropertyOrDefault<double>(load("{}"), 7.0)), 7.0);
    // This read makes the property Fresh. The reader's default is true because a bool's own
    // default, false, would not show which of the two was used.
    EXPECT_EQ(valueOf(context.parsePropertyOrDefault<bool>(load(R"({"v": {"'Bind": "Fresh"}})"), true)), true);
    // A binding that exists keeps its value whatever the reader's default.
    set<double>(L"Set", 3.0);
    EXPECT_EQ(valueOf(context.parsePropertyOrDefault<double>(load(R"({"v": {"'Bind": "Set"}})"), 7.0)), 3.0);
    // An expression may come from a template.
    load(R"({"Templates": {"T": {"'Bind": "Set"}}, "v": {"'Template": "T"}})");
    EXPECT_EQ(context.parsePropertyOrDefault<double>(document->root()[L"v"], 0.0).name, L"$Set");
}

TEST_F(ScriptExpressionTest, ABindingFollowsItsPropertyAndSeesLaterSets) {
    const auto key = read<UiString>(R"({"v": {"'Bind": "Title"}})");
    uitest::CallLog log;
    auto connection = context.registerOnChanged(log.record(L"title"), key);
    set<UiString>(L"Title", UiString(L"Hello"));
    EXPECT_EQ(valueOf(key), UiString(L"Hello"));
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(ScriptExpressionTest, AResourceIsFoundByNameAndTypeAndFollowsResourceSets) {
    context.setProperty(uitest::resource<unsigned long>(context, L"Fore"), 0x0000FFul);
    const auto key = read<unsigned long>(R"({"v": {"'Resource": "Fore"}})");
    // The key points straight at the resource set and not at a copy among the bound properties, so
    // a later set of the resource shows through it.
    EXPECT_EQ(key.owner, &context.resourceSet());
    context.setProperty(uitest::resource<unsigned long>(context, L"Fore"), 0xFF0000ul);
    EXPECT_EQ(valueOf(key), 0xFF0000ul);
    // A colour is no number.
    EXPECT_EQ(error(R"({"v": {"'Resource": "Fore"}})"), "Resource not found");
}

struct ErrorCase {
    const char* json;
    const char* message;
};

TEST_F(ScriptExpressionTest, FaultsOfTheScriptAreScriptErrors) {
    // A 'Resource name that is no string fails by its type, one that is a string but is not found
    // fails the lookup. The last row needs the depth limit: expanding Self gives an 'If whose
    // options are Self again, so the reading would not end by itself.
    const ErrorCase cases[] = {
        {R"({"v": {"'Resource": "Missing"}})", "Resource not found"},
        {R"({"v": {"'Bind": 5}})", "Element not present or wrong type"},
        {R"({"v": {"'Resource": ["x"]}})", "Element not present or wrong type"},
        {R"({"v": {"'[]": 5}})", "Not a binding"},
        {R"({"v": {"'[]": {"'Template": "Missing"}}})", "Not a binding"},
        {R"({"v": {"'[]": {"'Resource": "NoVector"}}})", "Resource not found"},
        {R"({"v": {"'If": [{"Case": 1, "Value": 2}]}})", "Element not present or wrong type"},
        // An option that is the expression itself, through a template.
        {R"({"Templates": {"Self": {"'If": {"'Template": "Self"}}}, "v": {"'Template": "Self"}})",
         "Expression nested too deeply"},
    };
    for (const auto& c : cases) EXPECT_EQ(error(c.json), c.message) << c.json;
    EXPECT_THROW(context.parseArrayProperty<double>(load("{}")), Ui::ScriptError);
    EXPECT_THROW(context.parseProperty<bool>(load(R"({"v": {"'And": "x"}})")), Ui::ScriptError);
}

struct ValueCase {
    const char* json;
    double value;
};

TEST_F(ScriptExpressionTest, IfTakesTheFirstOptionThatApplies) {
    const ValueCase cases[] = {
        {R"({"v": {"'If": [{"Case": false, "Value": 1}, {"Case": true, "Value": 2}, {"Else": 3}]}})", 2},
        {R"({"v": {"'If": [{"Case": false, "Value": 1}, {"Case": false, "Value": 2}, {"Else": 3}]}})", 3},
        // No option applies: the default.
        {R"({"v": {"'If": [{"Case": false, "Value": 1}, {"Case": false, "Value": 2}]}})", 0},
        {R"({"v": {"'If": []}})", 0},
        // One object gives two options; nothing after an "Else" is reached.
        {R"({"v": {"'If": [{"Case": false, "Value": 1, "Else": 5}, {"Case": true, "Value": 6}]}})", 5},
        {R"({"v": {"'If": [{"Else": 4}, {"Case": true, "Value": 6}]}})", 4},
        {R"({"v": {"'If": [{"Case": true}]}})", 0},
        {R"({"v": {"'If": true, "Value": 1, "Else": 2}})", 1},
        {R"({"v": {"'If": false, "Value": 1, "Else": 2}})", 2},
        {R"({"v": {"'If": false, "Value": 1}})", 0},
        // Options from a template that is an array.
        {R"({"Templates": {"Opts": [{"Case": true, "Value": 7}]}, "v": {"'If": {"'Template": "Opts"}}})", 7},
    };
    for (const auto& c : cases) {
        context.reset();
        EXPECT_EQ(valueOf(read<double>(c.json)), c.value) << c.json;
    }
}

TEST_F(ScriptExpressionTest, TheSingleFormOfIfFollowsItsCaseAndItsValues) {
    const auto key = read<double>(R"({"v": {"'If": {"'Bind": "X"}, "Value": 1, "Else": {"'Bind": "B"}}})");
    EXPECT_EQ(valueOf(key), 0.0);
    set<double>(L"B", 9.0);
    EXPECT_EQ(valueOf(key), 9.0);
    set<bool>(L"X", true);
    EXPECT_EQ(valueOf(key), 1.0);
    set<bool>(L"X", false);
    EXPECT_EQ(valueOf(key), 9.0);
}

TEST_F(ScriptExpressionTest, AnIndexIsTruncatedTowardZeroAndOutsideTheArrayGivesTheDefault) {
    struct IndexCase {
        double index;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 1.9 is cut to 1 and gives 20, -0.5 is cut to 0 and gives 10, while 3 lies past the last
    // index, 2. 1e300 and NaN fit no integer type and converting them is undefined in C++, so the
    // range has to be settled while the index is still a double.
    const IndexCase cases[] = {{0, 10}, {1.9, 20}, {-0.5, 10}, {2, 30}, {3, 0}, {-1, 0}, {1e300, 0}, {nan, 0}};
    // One key serves the whole table with no reset between rows, so the row for 3 also shows that
    // the default replaces the 30 left by the row before.
    const auto key = read<double>(R"({"v": {"'[]": [10, 20, 30], "Index": {"'Bind": "I"}}})");
    for (const auto& c : cases) {
        set<double>(L"I", c.index);
        EXPECT_EQ(valueOf(key), c.value) << c.index;
    }
}

TEST_F(ScriptExpressionTest, AnIndexedVectorFollowsTheVectorAndTheIndex) {
    const auto key = read<UiString>(R"({"v": {"'[]": {"'Bind": "Names"}, "Index": {"'Bind": "I"}}})");
    EXPECT_EQ(valueOf(key), UiString());
    set<ScriptValueVector<UiString>>(L"Names", {UiString(L"a"), UiString(L"b"), UiString(L"c")});
    set<double>(L"I", 2);
    EXPECT_EQ(valueOf(key), UiString(L"c"));
    // The list shrinks under its index.
    set<ScriptValueVector<UiString>>(L"Names", {UiString(L"z")});
    EXPECT_EQ(valueOf(key), UiString());
    set<double>(L"I", 0);
    EXPECT_EQ(valueOf(key), UiString(L"z"));
}

struct LogicCase {
    const char* json;
    bool value;
};

TEST_F(ScriptExpressionTest, AndOrAndNot) {
    const LogicCase cases[] = {
        {R"({"v": {"'And": []}})", true},
        {R"({"v": {"'Or": []}})", false},
        {R"({"v": {"'And": [true, true]}})", true},
        {R"({"v": {"'And": [true, false, true]}})", false},
        {R"({"v": {"'Or": [false, true]}})", true},
        {R"({"v": {"'Or": [false, false]}})", false},
        {R"({"v": {"'Not": true}})", false},
        {R"({"v": {"'Not": {"'Not": true}}})", true},
        {R"({"v": {"'Not": {"'Or": [false, {"'And": []}]}}})", false},
        // "'And" is looked at before "'Or" and "'Not".
        {R"({"v": {"'Or": [true], "'And": [false]}})", false},
    };
    for (const auto& c : cases) {
        context.reset();
        EXPECT_EQ(valueOf(read<bool>(c.json)), c.value) << c.json;
    }
}

TEST_F(ScriptExpressionTest, LogicFollowsBoundInputs) {
    const auto both = read<bool>(R"({"v": {"'And": [true, {"'Bind": "X"}]}})");
    // Here the input is one property that holds a whole vector. Until Flags is set it is empty,
    // which an 'Or takes as false.
    const auto any = read<bool>(R"({"v": {"'Or": {"'Bind": "Flags"}}})");
    const auto notX = read<bool>(R"({"v": {"'Not": {"'Bind": "X"}}})");
    EXPECT_EQ(valueOf(both), false);
    EXPECT_EQ(valueOf(notX), true);
    set<bool>(L"X", true);
    EXPECT_EQ(valueOf(both), true);
    EXPECT_EQ(valueOf(notX), false);
    EXPECT_EQ(valueOf(any), false);
    set<ScriptValueVector<bool>>(L"Flags", {false, true});
    EXPECT_EQ(valueOf(any), true);
}

TEST_F(ScriptExpressionTest, EverySetOfAnInputRunsTheEvaluatorAndNotifiesTheTarget) {
    set<double>(L"I", 0);
    const auto key = read<double>(R"({"v": {"'[]": [5, 6], "Index": {"'Bind": "I"}}})");
    std::vector<double> seen;
    auto connection = context.registerOnChanged([&] { seen.push_back(*key.get()); }, key);
    set<double>(L"I", 0);
    set<double>(L"I", 0);
    {
        // Several inputs set in one batch: one run.
        ScriptContextFreezer freezer(context);
        set<double>(L"I", 1);
        context.setProperty(bound<double>(context, L"#2"), 50.0);  // the first element
        set<double>(L"I", 0);
    }
    EXPECT_EQ(seen, (std::vector<double>{5, 5, 50}));
}

TEST_F(ScriptExpressionTest, AChainSettlesWithinTheThawOfItsFirstInput) {
    // The 'Not evaluator is registered before the 'If that reads it, so it
    // runs first, and its nested set runs the 'If at once.
    const auto key = read<double>(R"({"v": {"'If": {"'Not": {"'Bind": "X"}}, "Value": {"'Bind": "A"}, "Else": 2}})");
    std::vector<double> seen;
    auto connection = context.registerOnChanged([&] { seen.push_back(*key.get()); }, key);
    // X makes the 'Not false, which selects the "Else" of 2. The target is notified once, because
    // the 'If hears of X only through the 'Not.
    set<bool>(L"X", true);
    EXPECT_EQ(seen, std::vector<double>{2});
    set<bool>(L"X", false);
    EXPECT_EQ(seen, (std::vector<double>{2, 0}));
    seen.clear();
    {
        // Both stages due in one thaw: the 'If runs inside the 'Not and
        // again in its own turn, and its target holds the settled value.
        ScriptContextFreezer freezer(context);
        set<double>(L"A", 4.0);
        // X is already false, yet setting it makes the 'Not due again. Values are stored at once
        // and only the callbacks wait, so the 'If sees A as 4 in both of its runs.
        set<bool>(L"X", false);
    }
    EXPECT_EQ(seen, (std::vector<double>{4, 4}));
}

TEST_F(ScriptExpressionTest, AResetEndsTheEvaluatorsEvenOfResourceInputs) {
    const auto flag = uitest::resource<bool>(context, L"Flag");
    context.setProperty(flag, false);
    const auto key = read<double>(R"({"v": {"'If": {"'Resource": "Flag"}, "Value": 1}})");
    context.setProperty(flag, true);
    EXPECT_EQ(valueOf(key), 1.0);
    context.reset();
    // The evaluator's target is gone with the bound set; setting its input
    // no longer reaches it.
    context.setProperty(flag, false);
    EXPECT_EQ(key.get(), nullptr);
    // The evaluator was registered in the resource set, outside the bound properties that went
    // away, so its removal has to be checked there.
    EXPECT_TRUE(context.resourceSet().onChangedIds<bool>(L"Flag").empty());
}

}  // namespace
