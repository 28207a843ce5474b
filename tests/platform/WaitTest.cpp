/*
 * Checks which handle a wait reports, how a wait times out or fails, and that a message queue can
 * be waited on just like an event. Most waits pass a timeout of 0, so they only poll the state the
 * test has just set up. Two tests run in real time: one has a second thread set the event, the
 * other measures how long the wait took.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/LastError.h"
#include "platform/MsgQueue.h"
#include "platform/Wait.h"

using namespace platform;

TEST(Wait, ReportsTheFirstSignalledHandle) {
    Event a(Event::Reset::Auto), b(Event::Reset::Manual);
    EXPECT_EQ(waitAny({&a, &b}, 0), WAIT_TIMEOUT);
    b.set();
    // Set after b but reported first: the place in the list decides, not the order of setting.
    a.set();
    EXPECT_EQ(waitAny({&a, &b}, 0), WAIT_OBJECT_0 + 0);
    // The auto-reset event reset itself; the manual one stays set.
    EXPECT_FALSE(a.isSet());
    EXPECT_EQ(waitAny({&a, &b}, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(waitAny({&a, &b}, 0), WAIT_OBJECT_0 + 1);
    b.reset();
    EXPECT_EQ(waitAny({&a, &b}, 0), WAIT_TIMEOUT);
}

TEST(Wait, FailsForAnEmptyList) {
    EXPECT_EQ(waitAny({}, 0), WAIT_FAILED);
    EXPECT_EQ(lastError(), ERROR_INVALID_PARAMETER);
}

TEST(Wait, WakesWhenAnotherThreadSets) {
    Event e;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        e.set();
    });
    EXPECT_EQ(waitOne(&e, 5000), WAIT_OBJECT_0);
    // The thread refers to e on this stack, so it must end before the test returns.
    setter.join();
}

TEST(Wait, TimeOutTakesAboutItsTime) {
    Event e;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waitOne(&e, 30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(MsgQueueBacking, SignalledExactlyWhileNotEmpty) {
    MsgQueue q;
    int x = 0, y = 0;
    void* out = nullptr;
    EXPECT_FALSE(q.read(out));
    EXPECT_EQ(lastError(), ERROR_TIMEOUT);
    EXPECT_EQ(waitOne(&q, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(q.write(&x));
    ASSERT_TRUE(q.write(&y, true));
    EXPECT_EQ(q.count(), 2u);
    EXPECT_EQ(waitOne(&q, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(q.read(out));
    EXPECT_EQ(out, &x);
    EXPECT_EQ(waitOne(&q, 0), WAIT_OBJECT_0);  // still one left
    ASSERT_TRUE(q.read(out));
    EXPECT_EQ(out, &y);  // alert entries keep their place
    EXPECT_EQ(waitOne(&q, 0), WAIT_TIMEOUT);
}
