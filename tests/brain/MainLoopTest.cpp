/*
 * Checks the order in which a MainLoop round serves three queues and the timers. Queue handlers
 * and timer callbacks append to one shared log, so its contents after each round() show what ran
 * and in which order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brain/MainLoop.h"
#include "core/MessageQueue.h"
#include "core/Timer.h"
#include "platform/Tick.h"

namespace {

struct Note {
    explicit Note(std::string t) : text(std::move(t)) {}
    virtual ~Note() = default;
    std::string text;
};

// Three outbound queues and the timer service, served by one MainLoop.
class Loop : public TimerInterface {
public:
    // The queues and timer lists are declared before the loop because its constructor arguments
    // use them. The log comes after it, which works because the handlers touch it only when they
    // run.
    Loop()
        : loop(source(am), source(ui), source(pc), lists) {}

    void startTimer(std::uint64_t id, std::function<void()> cb, std::uint32_t delayMs, bool periodic,
                    bool deferred) override {
        lists.start(id, std::move(cb), delayMs, periodic, deferred);
    }
    void stopTimer(std::uint64_t id) override { lists.stop(id); }

    MessageSource source(MessageQueue<Note>& q) {
        return {q.readHandle(), [this, &q] {
                    // Takes a single message per call, and an empty queue adds nothing to the log.
                    if (auto m = q.read()) log.push_back(m->text);
                }};
    }

    platform::FakeTick tick{0};
    MessageQueue<Note> am, ui, pc;
    TimerLists lists;
    MainLoop loop;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(MainLoop, OneWakeServesOneMessageOfEachQueueAmThenPcThenUi) {
    Loop l;
    // Written in a different order from the expected one, so the log shows the loop's priorities
    // and not the order of arrival. The second PC note has to wait for the next round.
    l.ui.write(std::make_unique<Note>("ui1"));
    l.pc.write(std::make_unique<Note>("pc1"));
    l.pc.write(std::make_unique<Note>("pc2"));
    l.am.write(std::make_unique<Note>("am1"));
    ASSERT_TRUE(l.loop.round());
    EXPECT_EQ(l.log, Log({"am1", "pc1", "ui1"}));
    ASSERT_TRUE(l.loop.round());
    EXPECT_EQ(l.log, Log({"am1", "pc1", "ui1", "pc2"}));
}

TEST(MainLoop, DueTimersWaitWhileMessagesArrive) {
    Loop l;
    Timer t(l), deferred(l);
    t.start([&] { l.log.push_back("timer"); }, 10, false);
    deferred.start([&] { l.log.push_back("deferred"); }, 10, false, true);
    // Both timers were due at 10, so at 50 only the waiting message holds the ordinary one back.
    l.tick.set(50);
    l.ui.write(std::make_unique<Note>("ui"));
    ASSERT_TRUE(l.loop.round());
    // The message went first; only the deferred list fires after messages.
    EXPECT_EQ(l.log, Log({"ui", "deferred"}));
    ASSERT_TRUE(l.loop.round());  // all queues empty: the wait times out at once
    EXPECT_EQ(l.log, Log({"ui", "deferred", "timer"}));
}

TEST(MainLoop, WaitsForTheNextTimer) {
    Loop l;
    Timer t(l);
    // A delay of 0 is due at once, so the wait is 0 and the first round fires it.
    t.start([&] { l.log.push_back("timer"); }, 0, false);
    EXPECT_EQ(l.lists.timeToWaitForNextTimer(), 0u);
    ASSERT_TRUE(l.loop.round());
    EXPECT_EQ(l.log, Log({"timer"}));
}
