// The pass/fail and exposure screens of the real program, driven by a PC
// pressing the keypad: limits set with the arrows and Enter, the verdict
// following the simulated laser; an exposure run chosen and ended by its
// stop rule, and the way back to a power mode. What the screen draws is
// watched through the drawn-text trace.

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

// A new instrument of the full feature set (word 8) whose stored reading
// screen (word 54) is the one given, and a stored upper pass/fail limit.
void storeSettings(const std::filesystem::path& data, char screen, double upperLimit) {
    std::string eeprom(2048, '\xFF');
    eeprom[8] = 2;
    eeprom[9] = 0;
    eeprom[54] = screen;
    eeprom[55] = 0;
    const auto bits = std::bit_cast<std::uint64_t>(upperLimit);
    for (int i = 0; i < 8; ++i) eeprom[154 + i] = static_cast<char>(bits >> (8 * i));
    std::ofstream(data / "eeprom.bin", std::ios::binary) << eeprom;
}

std::string drawn(const std::string& text) { return "Drawn text: " + text + "\r\n"; }

// Waits until the output holds the drawn text after `from`; gives where it begins.
std::size_t waitForDrawnAfter(const LpmProcess& lpm, const std::string& text, std::size_t from,
                              std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t at = lpm.output().find(drawn(text), from);
        if (at != std::string::npos) return at;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string::npos;
}

void press(lpmtest::PcLink& pc, const std::vector<int>& keys) {
    for (int key : keys) ASSERT_EQ(pc.request("$SK " + std::to_string(key)).value_or(""), "*") << key;
}

constexpr int SOFT1 = 0, SOFT2 = 1, RIGHT = 4, UP = 6, DOWN = 7, ENTER = 8;

}  // namespace

TEST(PassFailScreen, LimitsSetFromTheKeypadJudgeTheLaserAsItSteps) {
    TempFolder data;
    storeSettings(data.path(), 4, 0.009);
    // 1.5 mW within the limits to be set, then above, below and within them
    // again; the keys take a few seconds, well before the first step.
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "photodiode", "--laser", "0.0015", "--laser", "0.0025@15",
                                 "--laser", "0.0005@25", "--laser", "0.0015@33"});
    ASSERT_TRUE(lpm.waitFor("RS232 on /dev/")) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    lpmtest::PcUsbClient pc(links->usbPort);
    // The limits of a new instrument: none stored below, 9 mW above.
    ASSERT_TRUE(lpm.waitFor(drawn("9.000mW"), std::chrono::seconds(20))) << lpm.output();

    // Lower: from +0.000 E0 to +1.000 E-3 (sign, digit, three decimals, exponent).
    press(pc, {SOFT1, RIGHT, UP, RIGHT, RIGHT, RIGHT, RIGHT, DOWN, DOWN, DOWN, ENTER});
    // Upper: from +9.000 E-3 to +2.000 E-3.
    press(pc, {SOFT2, RIGHT, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER});
    const std::size_t lower = waitForDrawnAfter(lpm, "1.000mW", 0, std::chrono::seconds(10));
    const std::size_t set = waitForDrawnAfter(lpm, "2.000mW", 0, std::chrono::seconds(10));
    ASSERT_NE(lower, std::string::npos) << lpm.output();
    ASSERT_NE(set, std::string::npos) << lpm.output();

    const std::size_t over = waitForDrawnAfter(lpm, "OVER", set, std::chrono::seconds(30));
    const std::size_t under = waitForDrawnAfter(lpm, "UNDER", over == std::string::npos ? set : over,
                                                std::chrono::seconds(30));
    const std::size_t pass = waitForDrawnAfter(lpm, "PASS", under == std::string::npos ? set : under,
                                               std::chrono::seconds(30));
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    const std::string out = lpm.output();
    EXPECT_NE(over, std::string::npos) << out;
    EXPECT_NE(under, std::string::npos) << out;
    EXPECT_NE(pass, std::string::npos) << out;
    EXPECT_EQ(out.find("ScriptError"), std::string::npos) << out;

    // The limits are kept: the next start shows them.
    LpmProcess again(data.path(), {"--trace-text", "--head", "photodiode"});
    EXPECT_TRUE(again.waitFor(drawn("2.000mW"))) << again.output();
    EXPECT_TRUE(again.waitFor(drawn("1.000mW"))) << again.output();
    EXPECT_EQ(again.stop(SIGTERM), 0);
}

TEST(ExposureScreen, APcChoosesTheModeAndTheKeypadRunsAndLeavesIt) {
    TempFolder data;
    storeSettings(data.path(), 0, 0.0);
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "photodiode", "--laser", "0.001"});
    ASSERT_TRUE(lpm.waitFor("RS232 on /dev/")) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    lpmtest::PcUsbClient pc(links->usbPort);
    ASSERT_TRUE(lpm.waitFor(drawn("Graph"), std::chrono::seconds(20))) << lpm.output();

    // The module's own answer comes back.
    ASSERT_TRUE(pc.request("$MM 4").has_value());
    const std::size_t shown = waitForDrawnAfter(lpm, "Elapsed:", 0, std::chrono::seconds(20));
    ASSERT_NE(shown, std::string::npos) << lpm.output();
    // Down opens the stop methods (no pulses on a photodiode); the second
    // row's sub-menu offers the times, the first of them 1 s.
    press(pc, {DOWN, DOWN, RIGHT, ENTER});
    ASSERT_NE(waitForDrawnAfter(lpm, "1 Sec", shown, std::chrono::seconds(10)), std::string::npos) << lpm.output();
    // Right starts the run; after a second its rule ends it, its time shown.
    press(pc, {RIGHT});
    const std::size_t running = waitForDrawnAfter(lpm, "Stop", shown, std::chrono::seconds(10));
    ASSERT_NE(running, std::string::npos) << lpm.output();
    const std::size_t ended = waitForDrawnAfter(lpm, "Start", running, std::chrono::seconds(15));
    ASSERT_NE(ended, std::string::npos) << lpm.output();
    // The time is drawn with the rest of the ended run's screen, maybe just after "Start".
    EXPECT_NE(waitForDrawnAfter(lpm, "00:00:01", running, std::chrono::seconds(5)), std::string::npos)
        << lpm.output();

    // Enter opens the measuring modes at Exposure; two rows up is the power mode.
    const std::size_t before = lpm.output().size();
    press(pc, {ENTER, UP, UP, ENTER});
    EXPECT_NE(waitForDrawnAfter(lpm, "Graph", before, std::chrono::seconds(20)), std::string::npos) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    EXPECT_EQ(lpm.output().find("ScriptError"), std::string::npos) << lpm.output();
}
