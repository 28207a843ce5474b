/*
 * Exercises change notification in ScriptContext: who is called after a property is set, how
 * often, in which order, and when a subscription ends. Setting a property makes its subscribers
 * due, and they run at once unless a freezer holds them back until the outermost one is gone. A
 * subscription lives as long as its connection handle, which is held by the test or handed to the
 * context. Properties must exist before they are subscribed to, so the fixture sets its three
 * first. The later tests cover reset, exceptions and a context destroyed before its handles.
 */
#include "ui/ScriptContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/Debug.h"
#include "platform/Trap.h"
#include "ScriptTestSupport.h"

namespace {

using Ui::ScriptContext;
using Ui::ScriptContextFreezer;
using Ui::ScriptContextOnChangedConnection;
using Ui::ScriptContextPropertyKey;
using Ui::UiString;
using uitest::bound;
using uitest::CallLog;
using uitest::resource;
using Calls = std::vector<std::wstring>;

// The handle's destruction ends the subscription, so a copy would end it while the other still
// seemed connected. Ownership can only be moved.
static_assert(!std::is_copy_constructible_v<ScriptContextOnChangedConnection>);

class ScriptContextTest : public ::testing::Test {
protected:
    ScriptContext context{uitest::unusedServices()};
    CallLog log;
    // These initializers use the context, which must stay declared above them. A key only names
    // its property and creates nothing.
    ScriptContextPropertyKey<double> a = bound<double>(context, L"$a");
    ScriptContextPropertyKey<double> b = bound<double>(context, L"$b");
    ScriptContextPropertyKey<UiString> s = bound<UiString>(context, L"$s");

    // Creates the three properties; without it each registration on them would halt as it does for
    // $missing.
    void SetUp() override {
        context.setProperty(a, 0.0);
        context.setProperty(b, 0.0);
        context.setProperty(s, UiString());
    }
};

TEST_F(ScriptContextTest, SettingTheCurrentValueNotifiesAndRegisteringDoesNot) {
    auto c = context.registerOnChanged(log.record(L"A"), a);
    EXPECT_TRUE(log.calls.empty());
    // The property already holds 0.0 from SetUp. Values are not compared, so two identical sets
    // give two calls.
    context.setProperty(a, 0.0);
    context.setProperty(a, 0.0);
    EXPECT_EQ(log.calls, (Calls{L"A", L"A"}));
}

TEST_F(ScriptContextTest, AFreezeCoalescesAndOnlyTheOutermostThawRuns) {
    auto c = context.registerOnChanged(log.record(L"A"), a, b, s);
    {
        ScriptContextFreezer outer(context);
        {
            // Ending this inner freeze runs nothing, because the outer one still counts. The three
            // changes, to a, b and s, end in one call when the outer scope closes.
            ScriptContextFreezer inner(context);
            context.setProperty(a, 1.0);
            context.setProperty(b, 2.0);
        }
        context.setProperty(s, UiString(L"x"));
        EXPECT_TRUE(log.calls.empty());
        // Every change is in place before any callback runs.
    }
    EXPECT_EQ(log.calls, Calls{L"A"});
    EXPECT_EQ(*a.get(), 1.0);
}

TEST_F(ScriptContextTest, DueCallbacksRunInRegistrationOrder) {
    auto first = context.registerOnChanged(log.record(L"first"), b);
    auto second = context.registerOnChanged(log.record(L"second"), a);
    auto third = context.registerOnChanged(log.record(L"third"), s, a);
    {
        ScriptContextFreezer freezer(context);
        // The changes come in the order s, a, b, the reverse of the registrations they make due.
        // The third callback becomes due twice, through s and a, but runs once and last.
        context.setProperty(s, UiString(L"x"));
        context.setProperty(a, 1.0);
        context.setProperty(b, 1.0);
    }
    EXPECT_EQ(log.calls, (Calls{L"first", L"second", L"third"}));
}

TEST_F(ScriptContextTest, AttachingTwiceGivesOneSubscriberEntry) {
    // The third key is a separate object with the same name, so identity goes by property, not by
    // key object. Attaching again later does not add an entry either.
    auto c = context.registerOnChanged(log.record(L"A"), a, a, bound<double>(context, L"$a"));
    context.attachOnChanged(c, a);
    EXPECT_EQ(context.boundSet().onChangedIds<double>(L"$a").size(), 1u);
    context.setProperty(a, 1.0);
    EXPECT_EQ(log.calls, Calls{L"A"});
}

TEST_F(ScriptContextTest, EndedSubscriptionsAreNeverCalled) {
    // Ended while pending.
    std::optional<ScriptContextOnChangedConnection> pending = context.registerOnChanged(log.record(L"pending"), a);
    // Ended by an earlier callback of the same loop, before its turn.
    std::optional<ScriptContextOnChangedConnection> later;
    // Registered before "later", so it runs first when both are due for the same change. The
    // handle it resets is captured by reference, as it is filled only after this registration.
    auto killer = context.registerOnChanged(
        [&] {
            log.calls.push_back(L"killer");
            later.reset();
        },
        a);
    later = context.registerOnChanged(log.record(L"later"), a);
    // Ends itself while it runs.
    std::optional<ScriptContextOnChangedConnection> self;
    // Resetting the handle from inside removes the callback that is being executed. It then still
    // uses its captures to log, so the callable has to survive until it returns.
    self = context.registerOnChanged(
        [&] {
            self.reset();
            log.calls.push_back(L"self");
        },
        a);
    {
        ScriptContextFreezer freezer(context);
        context.setProperty(a, 1.0);
        pending.reset();
    }
    EXPECT_EQ(log.calls, (Calls{L"killer", L"self"}));
    // Of four registrations only the killer's is left, so ended ones are also taken off the
    // property's list and not merely skipped.
    EXPECT_TRUE(context.boundSet().onChangedIds<double>(L"$a") == Ui::ScriptPropertySet::IdList{killer.id()});
}

TEST_F(ScriptContextTest, ASetInsideACallbackNotifiesAtOnce) {
    // Setting a makes both callbacks due. The set of b inside the first runs a loop of its own
    // before returning, so "second" is logged ahead of "first done"; the outer loop then gives the
    // second its turn for a.
    auto first = context.registerOnChanged(
        [&] {
            log.calls.push_back(L"first");
            context.setProperty(b, 5.0);
            log.calls.push_back(L"first done");
        },
        a);
    auto second = context.registerOnChanged(log.record(L"second"), a, b);
    context.setProperty(a, 1.0);
    EXPECT_EQ(log.calls, (Calls{L"first", L"second", L"first done", L"second"}));
}

TEST_F(ScriptContextTest, MovingAHandleMovesTheSubscription) {
    auto c = context.registerOnChanged(log.record(L"one"), a);
    // The subscription now belongs to the new handle, and the old one is left empty.
    ScriptContextOnChangedConnection moved(std::move(c));
    EXPECT_FALSE(c.connected());
    EXPECT_TRUE(moved.connected());
    // Assigning ends the target's old subscription.
    moved = context.registerOnChanged(log.record(L"two"), a);
    context.setProperty(a, 1.0);
    EXPECT_EQ(log.calls, Calls{L"two"});
    // Assigning an empty handle is a way to unsubscribe: the change to 2 is not reported and the
    // property's list is empty.
    moved = ScriptContextOnChangedConnection();
    context.setProperty(a, 2.0);
    EXPECT_EQ(log.calls, Calls{L"two"});
    EXPECT_TRUE(context.boundSet().onChangedIds<double>(L"$a").empty());
}

TEST_F(ScriptContextTest, ACallbackRegisteredWithoutKeysIsAttachedLater) {
    auto c = context.registerOnChanged(log.record(L"A"));
    // Nothing is attached yet, so this change goes unheard and is not delivered later either. The
    // single call expected comes from b.
    context.setProperty(a, 1.0);
    context.attachOnChanged(c, b);
    context.setProperty(b, 1.0);
    EXPECT_EQ(log.calls, Calls{L"A"});
}

TEST_F(ScriptContextTest, AttachingToAMissingPropertyHaltsAndEndsTheRegistration) {
    platform::DebugCapture capture;
    // The key a is attached before the missing one is reached, so the failure has to undo work
    // already done. The halt arrives as an exception, which lets the test go on and inspect that.
    EXPECT_THROW(context.registerOnChanged(log.record(L"A"), a, bound<double>(context, L"$missing")),
                 platform::ThreadHalt);
    EXPECT_TRUE(capture.contains(L"FAILED: 'p != propertyMap.end()' == false"));
    // The half-made registration left nothing behind on the first key.
    EXPECT_TRUE(context.boundSet().onChangedIds<double>(L"$a").empty());
}

TEST_F(ScriptContextTest, ResetEndsOwnSubscriptionsAndEmptiesTheBoundSet) {
    const auto colour = resource<unsigned long>(context, L"Fore");
    context.setProperty(colour, 0xFFul);
    EXPECT_EQ(context.makeAnonymousName(), L"#1");
    EXPECT_EQ(context.makeAnonymousName(), L"#2");
    // The context now owns this handle and ends it on reset, so "own" stays silent when the colour
    // changes afterwards, although the resource itself survives.
    context.adoptConnection(context.registerOnChanged(log.record(L"own"), a, colour));
    // A subscription held outside that is still attached to a bound property.
    auto outside = context.registerOnChanged(log.record(L"outside"), a, colour);

    context.reset();

    // Numbering of anonymous names starts over, which is possible because the properties that used
    // them are gone. The key a remains usable as a name but finds no value.
    EXPECT_EQ(context.makeAnonymousName(), L"#1");
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(*colour.get(), 0xFFul);
    context.setProperty(colour, 0x00ul);
    EXPECT_EQ(log.calls, Calls{L"outside"});
    EXPECT_EQ(context.resourceSet().onChangedIds<unsigned long>(L"Fore").size(), 1u);
    // Ending it now touches only the lists that still exist.
    outside.disconnect();
    EXPECT_TRUE(context.resourceSet().onChangedIds<unsigned long>(L"Fore").empty());
}

TEST_F(ScriptContextTest, ResetPropertyStoresTheDefaultAndNotifies) {
    context.setProperty(s, UiString(L"text"));
    auto c = context.registerOnChanged(log.record(L"A"), s);
    // Unlike reset() on the whole context, this keeps the property and its subscribers, so they
    // are told of the default like any other value.
    context.resetProperty(s);
    EXPECT_EQ(*s.get(), UiString());
    EXPECT_EQ(log.calls, Calls{L"A"});
}

TEST_F(ScriptContextTest, AThrowingCallbackLeavesTheContextUsable) {
    auto thrower = context.registerOnChanged([] { throw std::runtime_error("script fault"); }, a);
    auto other = context.registerOnChanged(log.record(L"other"), b);
    EXPECT_THROW(context.setProperty(a, 1.0), std::runtime_error);
    // The exception must not leave the context frozen or its callback loop marked as running;
    // otherwise this set would stay queued instead of notifying at once.
    context.setProperty(b, 1.0);
    EXPECT_EQ(log.calls, Calls{L"other"});
}

TEST_F(ScriptContextTest, AFreezeLeftByAnExceptionKeepsItsChangesQueued) {
    auto c = context.registerOnChanged(log.record(L"A"), a);
    try {
        // While the exception unwinds, the freezer lifts its freeze but runs no callbacks, since
        // one that threw during unwinding would terminate the program. The change to a stays due,
        // and the set of b, which this callback does not follow, delivers it.
        ScriptContextFreezer freezer(context);
        context.setProperty(a, 1.0);
        throw std::runtime_error("half applied");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(log.calls.empty());
    context.setProperty(b, 1.0);  // the next outermost thaw runs what was due
    EXPECT_EQ(log.calls, Calls{L"A"});
}

// Stands outside the fixture because the context has to die before the log and the handle, which
// are declared ahead of its scope.
TEST(ScriptContextLifetime, DestructionCallsNothingAndLeavesOutsideHandlesInert) {
    CallLog log;
    ScriptContextOnChangedConnection outside;
    {
        ScriptContext context(uitest::unusedServices());
        const auto a = bound<double>(context, L"$a");
        context.setProperty(a, 0.0);
        context.adoptConnection(context.registerOnChanged(log.record(L"own"), a));
        outside = context.registerOnChanged(log.record(L"outside"), a);
    }
    EXPECT_TRUE(log.calls.empty());
    // The handle is not told that its context died, so it still reports a subscription until
    // disconnect() clears it.
    EXPECT_TRUE(outside.connected());
    outside.disconnect();  // the context is gone: nothing is touched
    EXPECT_FALSE(outside.connected());
}

}  // namespace
