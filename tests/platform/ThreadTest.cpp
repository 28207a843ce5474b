/*
 * Checks that a thread has its id and appears in the snapshot once constructed, and that
 * destroying one releases and joins it.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Thread.h"
#include "platform/ThreadTimes.h"

using namespace platform;

TEST(Thread, IdIsKnownAtStartAndAppearsInTheSnapshot) {
    Event release(Event::Reset::Manual);
    // Parked on the event, so it is still running when the snapshot is taken.
    Thread t([&] { waitOne(&release, INFINITE); });
    ASSERT_NE(t.id(), 0u);
    bool found = false;
    for (const ThreadTimes& times : threadTimesSnapshot()) found |= times.threadId == t.id();
    EXPECT_TRUE(found);
    release.set();
    t.join();
    EXPECT_FALSE(t.joinable());
}

TEST(Thread, JoinReleasesAParkedThread) {
    // Outside the block, so it outlives the thread that writes it.
    std::atomic<bool> sawRelease{false};
    {
        Thread t([&] {
            while (!currentThreadReleased()) sleepMs(1);
            sawRelease = true;
        });
    }  // the destructor releases and joins
    EXPECT_TRUE(sawRelease);
}
