/*
 * Checks how an array key behaves when subscribed to and when read through a view. Such a key is
 * built either from a list of element keys or from one key to a whole vector, and the two differ
 * in what triggers a callback. Views from arrayProperty look values up at each access, so the
 * tests change, shrink or remove the stored data after building a view. A small value type with
 * inputs of its own shows that subscriptions reach through a single value but not through a
 * vector.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScriptTestSupport.h"
#include "ui/ScriptContext.h"

namespace {

using Ui::ScriptContext;
using Ui::ScriptContextArrayPropertyKey;
using Ui::ScriptContextPropertyKey;
using Ui::ScriptValueVector;
using Ui::UiString;
using uitest::bound;
using uitest::CallLog;
using Calls = std::vector<std::wstring>;

// A value that, like a command, follows further properties of its own.
struct Captioned {
    // Keys, not values: a new caption changes the property behind the key and leaves the stored
    // Captioned untouched.
    ScriptContextPropertyKey<UiString> caption;
    ScriptContextPropertyKey<bool> visible;
};

}  // namespace

namespace Ui {
// A specialization has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed around it. It must also come before the first use with Captioned.
template <>
struct ScriptValueType<Captioned> : ScalarScriptValueType<900> {};
template <>
struct ScriptValueInputs<Captioned> {
    // Hands over the keys a subscriber must also be attached to. A key left out here would change
    // without the subscriber hearing of it.
    template <typename Attach>
    static void forEach(const Captioned& value, Attach&& attach) {
        attach(value.caption);
        attach(value.visible);
    }
};
}  // namespace Ui

namespace {

class ScriptArrayTest : public ::testing::Test {
protected:
    ScriptContext context{uitest::unusedServices()};
    CallLog log;

    // Stores each value under a fresh anonymous name and returns the keys in the order of the
    // values. Setting them creates the properties, which must exist before anything subscribes to
    // them.
    std::vector<ScriptContextPropertyKey<double>> elementKeys(const std::vector<double>& values) {
        std::vector<ScriptContextPropertyKey<double>> keys;
        for (double v : values) {
            keys.push_back(bound<double>(context, context.makeAnonymousName()));
            context.setProperty(keys.back(), v);
        }
        return keys;
    }
    // Copies the elements out through a new view, so the result reflects the time of the call.
    std::vector<double> read(const ScriptContextArrayPropertyKey<double>& key) {
        std::vector<double> values;
        for (double v : context.arrayProperty(key)) values.push_back(v);
        return values;
    }
};

TEST_F(ScriptArrayTest, AKeyListSubscribesToEveryElementAVectorKeyToTheVectorOnly) {
    const auto keys = elementKeys({1, 2, 3});
    const ScriptContextArrayPropertyKey<double> list = keys;
    const auto vectorKey = bound<ScriptValueVector<double>>(context, L"$v");
    context.setProperty(vectorKey, ScriptValueVector<double>{1, 2});
    const ScriptContextArrayPropertyKey<double> whole = vectorKey;
    const auto index = bound<double>(context, L"$index");
    context.setProperty(index, 0.0);

    // An array key and a plain key can share one subscription. The three changes below give "list"
    // for the third element, "list" for the index and "whole" for the vector; replacing the vector
    // does not reach the list.
    auto onList = context.registerOnChanged(log.record(L"list"), list, index);
    auto onWhole = context.registerOnChanged(log.record(L"whole"), whole);
    context.setProperty(keys[2], 30.0);
    context.setProperty(index, 1.0);
    context.setProperty(vectorKey, ScriptValueVector<double>{5});
    EXPECT_EQ(log.calls, (Calls{L"list", L"list", L"whole"}));
    EXPECT_EQ(read(list), (std::vector<double>{1, 2, 30}));
    EXPECT_EQ(read(whole), std::vector<double>{5});
}

TEST_F(ScriptArrayTest, AKeyListViewReadsCurrentValues) {
    const auto keys = elementKeys({1, 2, 3});
    // The view is built once and read twice, giving 3 and then 7, so it cannot be holding copies.
    const auto view = context.arrayProperty(ScriptContextArrayPropertyKey<double>(keys));
    EXPECT_EQ(view[2], 3.0);
    context.setProperty(keys[2], 7.0);
    EXPECT_EQ(view[2], 7.0);
}

TEST_F(ScriptArrayTest, AnEmptyViewHasNoElements) {
    const auto view = context.arrayProperty(ScriptContextArrayPropertyKey<double>(elementKeys({})));
    EXPECT_EQ(view.size(), 0);
    EXPECT_TRUE(view.begin() == view.end());
}

// The view keeps its size from when it was built, but never reads past the
// vector the property holds now, and never a vector that is gone.
TEST_F(ScriptArrayTest, AViewNeverReadsPastTheStoredVector) {
    const auto vectorKey = bound<ScriptValueVector<UiString>>(context, L"$items");
    context.setProperty(vectorKey, ScriptValueVector<UiString>{L"a", L"b", L"c"});
    const auto view = context.arrayProperty(ScriptContextArrayPropertyKey<UiString>(vectorKey));
    ASSERT_EQ(view.size(), 3);

    // The view still counts three elements while the vector now has one. Index 0 gives "x", index
    // 2 lies inside the view but past the vector and gives the default, and -1 and 3 lie outside
    // the view and give the default too.
    context.setProperty(vectorKey, ScriptValueVector<UiString>{L"x"});
    EXPECT_EQ(view[0], UiString(L"x"));
    EXPECT_EQ(view[2], UiString());
    EXPECT_EQ(view[-1], UiString());
    EXPECT_EQ(view[3], UiString());

    // The property still exists here but holds an empty vector, which is a different case from the
    // removal below.
    context.resetProperty(vectorKey);
    EXPECT_EQ(view[0], UiString());

    context.reset();  // the property itself is gone
    EXPECT_EQ(view[0], UiString());
    // Iteration follows the size fixed at the start, so it yields three default strings even with
    // the property gone.
    std::vector<UiString> all(view.begin(), view.end());
    EXPECT_EQ(all.size(), 3u);
}

TEST_F(ScriptArrayTest, ASubscriberOfAValueAlsoFollowsTheValuesOwnInputs) {
    const auto caption = bound<UiString>(context, L"#caption");
    const auto visible = bound<bool>(context, L"#visible");
    context.setProperty(caption, UiString(L"Menu"));
    context.setProperty(visible, true);
    const auto command = bound<Captioned>(context, L"$command");
    context.setProperty(command, Captioned{caption, visible});
    const auto commands = bound<ScriptValueVector<Captioned>>(context, L"$commands");
    // The vector holds the same two keys as the single value. The changes below would therefore
    // log "commands" as well if the inputs of elements were followed.
    context.setProperty(commands, ScriptValueVector<Captioned>{Captioned{caption, visible}});

    auto one = context.registerOnChanged(log.record(L"command"), command);
    // A vector of such values is followed as one property only.
    auto all = context.registerOnChanged(log.record(L"commands"), commands);
    context.setProperty(caption, UiString(L"Other"));
    context.setProperty(visible, false);
    EXPECT_EQ(log.calls, (Calls{L"command", L"command"}));
}

}  // namespace
