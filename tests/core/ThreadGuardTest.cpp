/*
 * Checks what happens to a guarded thread that fails a check or lets an exception escape: it is
 * held and shows a banner with code, address and thread name until its owner releases it. The
 * tests wait for the banner by polling with a limit of about a second, then leave the scope of the
 * thread object, which ends the hold.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "core/ExceptionBanner.h"
#include "core/Failure.h"
#include "core/ThreadGuard.h"
#include "platform/Debug.h"

TEST(ExceptionBanner, Text) {
    const void* address = reinterpret_cast<const void*>(std::uintptr_t{0x1234abcd});
    EXPECT_EQ(core::exceptionBannerText(L"UI", 0x80000003u, address), L" EXCEPTION 80000003 at 1234ABCD in 'UI' ");
    // The name is cut to ten characters, and a null address prints as eight zeros.
    EXPECT_EQ(core::exceptionBannerText(L"ABCDEFGHIJKLMNOP", 0xE06D7363u, nullptr),
              L" EXCEPTION E06D7363 at 00000000 in 'ABCDEFGHIJ' ");
}

TEST(ThreadGuard, AFailedCheckHaltsOnlyItsThread) {
    platform::DebugCapture capture;
    std::atomic<int> otherRounds{0};
    std::atomic<bool> afterCheck{false};
    platform::Event stopOther(platform::Event::Reset::Manual);
    platform::Thread other = core::startThread(L"Other", [&] {
        while (platform::waitOne(&stopOther, 1) == platform::WAIT_TIMEOUT) ++otherRounds;
    });
    {
        platform::Thread failing = core::startThread(L"Failing", [&] {
            CHECK_CONDITION(false);
            afterCheck = true;
        });
        // The halted thread shows its banner until its owner releases it.
        for (int i = 0; i < 500 && !capture.contains(L" EXCEPTION 80000003 at "); ++i) platform::sleepMs(2);
        // The count is taken once the banner is up, so any increase shows the other thread running
        // while this one is held.
        const int before = otherRounds;
        platform::sleepMs(20);
        EXPECT_GT(otherRounds, before) << "the other thread runs on";
    }
    stopOther.set();
    other.join();
    // Read after the failing thread has been released, so this also shows that it does not carry
    // on past the check.
    EXPECT_FALSE(afterCheck);
    EXPECT_TRUE(capture.contains(L"Thread 'Failing' (0x"));
    EXPECT_TRUE(capture.contains(L"FAILED: 'false' == false in '"));
    EXPECT_TRUE(capture.contains(L" in 'Failing' \r\n"));
}

TEST(ThreadGuard, UncaughtExceptionShowsTheBannerWithItsCode) {
    platform::DebugCapture capture;
    std::atomic<int> painted{0};
    // The painter refers to the local counter, so it has to be removed before this test returns.
    core::setBannerPainter([&](const std::wstring& text) {
        if (text == L" EXCEPTION E06D7363 at 00000000 in 'Script' ") ++painted;
    });
    {
        platform::Thread t = core::startThread(L"Script", [] { throw std::runtime_error("bad gui.json"); });
        // Waits for three paintings, because a single one would not show that the banner is
        // repeated.
        for (int i = 0; i < 500 && painted < 3; ++i) platform::sleepMs(2);
    }
    core::setBannerPainter(nullptr);
    EXPECT_GE(painted, 3) << "the banner is redrawn while the thread is held";
    EXPECT_TRUE(capture.contains(L"bad gui.json"));
}
