/*
 * Drives the timer lists and the microsecond clock with a tick set by hand, so that due times are
 * exact and no test sleeps. A Timer handle passes its start and stop through TimerInterface to the
 * lists, and a pass over the lists runs what is due at the current tick. Callbacks made by note
 * log their name and the tick, which the tests compare for order and time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Timer.h"
#include "core/TimerLists.h"
#include "platform/Tick.h"

namespace {

// The Brain's timer service over a fake tick, with a log of what fired.
class Timers : public TimerInterface {
public:
    void startTimer(std::uint64_t id, std::function<void()> cb, std::uint32_t delayMs, bool periodic,
                    bool deferred) override {
        lists.start(id, std::move(cb), delayMs, periodic, deferred);
    }
    void stopTimer(std::uint64_t id) override { lists.stop(id); }

    // The tick is read when the callback runs, so the log holds the firing time, not the due time:
    // a timer due at 1010 and run by a pass at 1049 logs 1049.
    std::function<void()> note(std::string name) {
        return [this, name] { fired.push_back(name + "@" + std::to_string(tick.now())); };
    }
    void at(std::uint32_t ms) {
        tick.set(ms);
        lists.fireDueTimers();
    }

    // Declared before the lists, so it exists when they are built and until they are destroyed.
    platform::FakeTick tick{1000};
    TimerLists lists;
    std::vector<std::string> fired;
};

using Fired = std::vector<std::string>;

}  // namespace

TEST(Timers, EqualDueTimesFireInStartOrder) {
    Timers t;
    Timer a(t), b(t), c(t);
    b.start(t.note("b"), 50, false);
    a.start(t.note("a"), 50, false);
    c.start(t.note("c"), 10, false);
    t.at(1049);
    EXPECT_EQ(t.fired, Fired({"c@1049"}));
    t.at(1050);
    EXPECT_EQ(t.fired, Fired({"c@1049", "b@1050", "a@1050"}));
}

TEST(Timers, StartingARunningTimerReplacesIt) {
    Timers t;
    Timer a(t);
    a.start(t.note("a"), 100, false);
    t.tick.set(1050);
    // The due time moves from 1100 to 1150, so the pass at 1100 must find nothing.
    a.start(t.note("a"), 100, false);
    t.at(1100);
    EXPECT_TRUE(t.fired.empty());
    t.at(1150);
    t.at(1400);
    EXPECT_EQ(t.fired, Fired({"a@1150"}));
}

TEST(Timers, LatePeriodicTimerFiresOnceAndKeepsItsGrid) {
    Timers t;
    Timer p(t);
    p.start(t.note("p"), 66, true);  // due 1066, 1132, ...
    t.at(1266);                      // 200 ms late
    EXPECT_EQ(t.fired, Fired({"p@1266"}));
    // Next due: the first multiple of 66 after 1266 counted from 1066: 1330.
    t.at(1329);
    EXPECT_EQ(t.fired.size(), 1u);
    // The missed times 1132, 1198 and 1264 are dropped. A period counted from the late pass would
    // end at 1332, so firing at 1330 proves the grid is kept.
    t.at(1330);
    EXPECT_EQ(t.fired, Fired({"p@1266", "p@1330"}));
}

TEST(Timers, CallbacksThatStartAndStopTimers) {
    Timers t;
    Timer periodic(t), other(t), oneShot(t), selfStop(t);
    // A periodic callback that starts another timer which becomes the earliest entry.
    periodic.start([&] { t.fired.push_back("periodic"); other.start(t.note("other"), 1, false); }, 100, true);
    // A one-shot that starts itself again keeps the new entry.
    oneShot.start([&] { t.fired.push_back("oneShot"); oneShot.start(t.note("again"), 500, false); }, 100, false);
    // A periodic timer that stops itself from its callback.
    selfStop.start([&] { t.fired.push_back("selfStop"); selfStop.stop(); }, 100, true);
    t.at(1100);
    EXPECT_EQ(t.fired, Fired({"periodic", "oneShot", "selfStop"}));
    t.at(1101);
    t.at(1200);
    // Three entries are due, in this order: other at 1201 (started again by the pass at 1200),
    // periodic at 1300, again at 1600.
    t.at(1600);
    EXPECT_EQ(t.fired, Fired({"periodic", "oneShot", "selfStop", "other@1101", "periodic", "other@1600", "periodic",
                              "again@1600"}))
        << "periodic fires once per pass even when late";
}

TEST(Timers, WaitTimes) {
    Timers t;
    EXPECT_EQ(t.lists.timeToWaitForNextTimer(), 0xFFFFFFFFu);
    Timer a(t);
    a.start(t.note("a"), 0xFFFFFFFFu, false);
    EXPECT_EQ(t.lists.timeToWaitForNextTimer(), 0xFFFFFFFEu);  // never "for ever" with an entry
    a.start(t.note("a"), 30, false);
    EXPECT_EQ(t.lists.timeToWaitForNextTimer(), 30u);
    // The timer was due at 1030. Unsigned 1030 - 1100 would wrap to a huge wait, so a late timer
    // has to give 0.
    t.tick.set(1100);
    EXPECT_EQ(t.lists.timeToWaitForNextTimer(), 0u);  // overdue
}

TEST(Timers, TickWrapNeitherFiresNorDelays) {
    Timers t;
    t.tick.set(0xFFFFFFF0u);
    Timer a(t);
    a.start(t.note("a"), 0x20, false);  // due 0x10 after the wrap
    // The due time 0x10 is numerically below this tick, so a plain comparison would fire the timer
    // too early.
    t.at(0xFFFFFFFFu);
    t.at(0x05);
    EXPECT_TRUE(t.fired.empty());
    EXPECT_EQ(t.lists.timeToWaitForNextTimer(), 0x0Bu);
    t.at(0x10);
    EXPECT_EQ(t.fired, Fired({"a@16"}));
}

TEST(Timers, DestroyedHandleStopsItsTimerAndIdsAreUnique) {
    Timers t;
    std::uint64_t first;
    {
        Timer a(t);
        first = a.id();
        a.start(t.note("a"), 10, true);
        EXPECT_EQ(t.lists.mainList().size(), 1u);
    }
    EXPECT_TRUE(t.lists.mainList().empty());
    Timer b(t);
    // An id is not used again after its handle is gone.
    EXPECT_EQ(b.id(), first + 1);
    b.start(t.note("deferred"), 10, false, true);
    EXPECT_TRUE(t.lists.mainList().empty());
    t.tick.set(1010);
    t.lists.fireDueTimers();
    EXPECT_TRUE(t.fired.empty());
    t.lists.fireDueDeferredTimers();
    EXPECT_EQ(t.fired, Fired({"deferred@1010"}));
}

TEST(Clock, CountsMicrosecondsAcrossAWrap) {
    platform::FakeTick tick(0xFFFFFF00u);
    Clock clock;
    const std::uint64_t start = clock.microseconds();
    tick.set(0x100);
    // From 0xFFFFFF00 to 0x100 is 0x200 ticks, 512 ms, hence 512000 microseconds.
    EXPECT_EQ(clock.microseconds() - start, 0x200u * 1000u);
}
