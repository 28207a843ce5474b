/*
 * These tests follow messages through a MessageQueue and count live objects to see who owns them.
 * Writing moves ownership into the queue, and reading moves it to the caller. Whatever is left
 * goes with the queue, and a failed write deletes its message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/MessageQueue.h"
#include "platform/Debug.h"
#include "platform/Wait.h"

namespace {

// Counts live objects, so that a leak or a double delete shows.
struct Counted {
    static inline std::atomic<int> alive{0};
    explicit Counted(int v) : value(v) { ++alive; }
    virtual ~Counted() { --alive; }
    int value;
};

}  // namespace

TEST(MessageQueue, FifoWithOwnershipHandedOver) {
    MessageQueue<Counted> q;
    auto a = std::make_unique<Counted>(1);
    // A named pointer is taken by reference and comes back empty.
    q.write(a);
    EXPECT_EQ(a, nullptr);
    q.write(std::make_unique<Counted>(2));
    EXPECT_EQ(q.size(), 2u);
    // The returned pointer is a temporary, so the message is deleted at the end of the statement.
    EXPECT_EQ(q.read()->value, 1);
    EXPECT_EQ(q.read()->value, 2);
    EXPECT_EQ(Counted::alive, 0);
}

TEST(MessageQueue, EmptyReadIsSilent) {
    platform::DebugCapture capture;
    MessageQueue<Counted> q;
    EXPECT_EQ(q.read(), nullptr);
    EXPECT_EQ(capture.text(), L"");
}

TEST(MessageQueue, LeftoversAreDeletedOnceWithTheQueue) {
    {
        MessageQueue<Counted> q;
        for (int i = 0; i < 5; ++i) q.write(std::make_unique<Counted>(i));
        // Dropping the result deletes one of the five messages.
        q.read();
        EXPECT_EQ(Counted::alive, 4);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(MessageQueue, FailedWriteDeletesAndReports) {
    platform::DebugCapture capture;
    MessageQueue<Counted> q;
    auto m = std::make_unique<Counted>(7);
    platform::MsgQueue::failNextWrites(1);
    q.write(m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_EQ(capture.text(), L"MessageQueue Write Error: 8\r\n");
}

TEST(MessageQueue, WriterWakesAWaitingReader) {
    MessageQueue<Counted> q;
    constexpr int count = 10000;
    std::thread writer([&] {
        for (int i = 0; i < count; ++i) q.write(std::make_unique<Counted>(i));
    });
    int expected = 0;
    while (expected < count) {
        // The time limit turns a lost wake-up into a failure instead of a hang. The inner loop
        // then empties the queue, since several messages may have arrived by one wake-up.
        ASSERT_EQ(platform::waitOne(q.readHandle(), 5000), platform::WAIT_OBJECT_0);
        while (auto m = q.read()) ASSERT_EQ(m->value, expected++);
    }
    writer.join();
    EXPECT_EQ(Counted::alive, 0);
}
