#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// Standard output and the debug output on one pipe, as on a terminal: the
// links are said once, and no line names the path the program was built from.
TEST(Startup, EachStartLineIsSaidOnceAndNoLineNamesABuildPath) {
    TempFolder data;
    LpmProcess lpm(data.path());
    // The RS232 line comes last, after the USB line and its copy, if any.
    ASSERT_TRUE(lpm.waitFor("RS232 on ")) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Thread 'UartRx'")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
    const std::string out = lpm.output();
    auto count = [&out](const std::string& text) {
        std::size_t n = 0;
        for (auto at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("USB on 127.0.0.1:"), 1u) << out;
    EXPECT_EQ(count("RS232 on "), 1u) << out;
    EXPECT_EQ(out.find(LPM_SOURCE_DIR), std::string::npos) << out;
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

TEST(Startup, ValuesThatAreMissingOrNotWhatTheyLookLikeAreRefused) {
    TempFolder data;
    const auto file = data.path() / "a-file";
    std::ofstream(file) << "x";
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--stream-rate"}, "lpm: --stream-rate needs a value"},
        {{"--data"}, "lpm: --data needs a value"},
        {{"--data", ""}, "lpm: the data folder must be named"},
        {{"--data", file.string()}, "is not a folder"},
        {{"--stream-rate", "-18446744073709551615"}, "lpm: bad stream rate"},
        {{"--laser", "0x10"}, "lpm: bad laser step"},
        {{"--laser", "1@nan"}, "lpm: bad laser step"},
        {{"--beam", "1"}, "lpm: bad beam step"},
        {{"--beam", "1,-2,-3"}, "lpm: bad beam step"},  // positions may be negative, a size may not
        {{"--beam", "1,,2"}, "lpm: bad beam step"},
        {{"--beam", "1,2@-1"}, "lpm: bad beam step"},
        {{"--battery", "1e1000"}, "lpm: bad percentage"},
    };
    for (const auto& c : cases) {
        LpmProcess lpm(data.path(), c.args);
        EXPECT_TRUE(lpm.waitFor(c.says)) << c.args.front() << lpm.output();
        EXPECT_EQ(lpm.stop(0), 2) << c.args.front();
    }
    EXPECT_FALSE(std::filesystem::exists(data.path() / "eeprom.bin"));
}

TEST(Startup, AStormOfSignalsWhileTheProgramEndsIsHarmless) {
    TempFolder data;
    LpmProcess lpm(data.path());
    ASSERT_TRUE(lpm.waitFor("Thread 'PC' (0x")) << lpm.output();
    // Signals keep coming until the process is gone, through the destruction
    // of everything the handler might have touched. They go through a pidfd,
    // which names this process only, even once its id is free again.
    ASSERT_GT(lpm.pid(), 0);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, lpm.pid(), 0));
    ASSERT_GE(pidfd, 0);
    std::atomic<bool> ended{false};
    std::thread storm([&] {
        while (!ended && ::syscall(SYS_pidfd_send_signal, pidfd, SIGINT, nullptr, 0) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    const int status = lpm.stop(SIGINT);
    ended = true;
    storm.join();
    ::close(pidfd);
    EXPECT_EQ(status, 0) << lpm.output();
    EXPECT_EQ(lpm.output().find("runtime error"), std::string::npos) << lpm.output();
    EXPECT_EQ(lpm.output().find("ThreadSanitizer"), std::string::npos) << lpm.output();
}
