// A module that will not leave its boot loader, and an image it will not
// start: the instrument says so, stays calm, and still stops at once.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/LpmProcess.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;
using namespace std::chrono_literals;

namespace {

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Sends the signal and gives the time until the process ended.
std::chrono::milliseconds timedStop(LpmProcess& lpm, int signal, int& status) {
    const auto started = std::chrono::steady_clock::now();
    status = lpm.stop(signal, 5s);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

}  // namespace

TEST(StuckModule, AModuleInItsBootLoaderWithoutAnImageShowsTheFirmwareErrorAndStops) {
    TempFolder data;
    std::ofstream(data.path() / "analog-module.json")
        << R"({"head": "thermopile", "instrument": {"application valid": false}})";
    LpmProcess lpm(data.path());
    ASSERT_TRUE(lpm.waitFor("FU: firmware error: the module runs its boot loader", 10s)) << lpm.output();
    std::this_thread::sleep_for(3s);
    const std::string out = lpm.output();
    // About one flag query a second, not a million.
    EXPECT_LT(count(out, "Sending: $GE"), 10u);
    EXPECT_LT(out.size(), 20'000u);
    int status = -1;
    EXPECT_LT(timedStop(lpm, SIGTERM, status), 1s);
    EXPECT_EQ(status, 0);
}

TEST(StuckModule, AnImageTheModuleDoesNotStartIsWrittenOnceThenTheFirmwareError) {
    TempFolder data;
    std::filesystem::create_directories(data.path() / "windows");
    // The right size, but no firmware the boot loader would start.
    std::vector<char> noise(221184);
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    std::ofstream(data.path() / "windows" / "AMA106.bin", std::ios::binary).write(noise.data(), noise.size());
    LpmProcess lpm(data.path());
    // About 2 s of erase, 5 ms for each block and 1 s of restart.
    ASSERT_TRUE(lpm.waitFor("FU: firmware error after", 60s)) << lpm.output();
    std::this_thread::sleep_for(2s);
    const std::string out = lpm.output();
    EXPECT_EQ(count(out, "FU aborted in state 8"), 1u);
    EXPECT_EQ(count(out, "Sending: $ES 216"), 1u) << "the image is not written again";
    int status = -1;
    EXPECT_LT(timedStop(lpm, SIGINT, status), 1s);
    EXPECT_EQ(status, 0);
}
