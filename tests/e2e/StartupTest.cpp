#include <gtest/gtest.h>

#include <csignal>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

TEST(Startup, ThreadsAnnounceThemselvesInOrderAndSigintEndsCleanly) {
    TempFolder data;
    LpmProcess lpm(data.path());
    ASSERT_TRUE(lpm.waitFor("Thread 'PC' (0x")) << lpm.output();
    const std::string out = lpm.output();
    const auto brain = out.find("Thread 'Brain' (0x");
    const auto timing = out.find("Thread 'Timing' (0x");
    const auto am = out.find("Thread 'AM' (0x");
    const auto ui = out.find("Thread 'UI' (0x");
    const auto pc = out.find("Thread 'PC' (0x");
    ASSERT_NE(brain, std::string::npos);
    EXPECT_LT(brain, timing);
    EXPECT_LT(am, ui);
    EXPECT_LT(ui, pc);
    EXPECT_EQ(lpm.stop(SIGINT), 0) << lpm.output();
}

TEST(Startup, TimingReportEveryFiveSeconds) {
    TempFolder data;
    LpmProcess lpm(data.path());
    ASSERT_TRUE(lpm.waitFor("}\r\n", std::chrono::seconds(12))) << lpm.output();
    EXPECT_NE(lpm.output().find("){"), std::string::npos);
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
}

TEST(Startup, HelpAndBadArguments) {
    TempFolder data;
    LpmProcess help(data.path(), {"--help"});
    EXPECT_TRUE(help.waitFor("usage: lpm"));
    EXPECT_EQ(help.stop(0), 0);
    LpmProcess bad(data.path(), {"--bogus"});
    EXPECT_TRUE(bad.waitFor("unknown argument"));
    EXPECT_EQ(bad.stop(0), 2);
}
