// Calibration in the real program on the simulated thermopile: a factor
// edited and saved on the factor screen reaches the module, which keeps it
// across a restart of the program.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

constexpr int SOFT2 = 1, SOFT3 = 2, SOFT4 = 3, RIGHT = 4, UP = 6, DOWN = 7, ENTER = 8;

std::string drawn(const std::string& text) { return "Drawn text: " + text + "\r\n"; }

// The meter and its USB link, on the simulated thermopile.
class Meter {
public:
    explicit Meter(const std::filesystem::path& data) : lpm(data, {"--trace-text", "--usb-port", "0", "--head", "thermopile"}) {
        const bool started = lpm.waitFor("Drawn text: Zoom", std::chrono::seconds(20));
        EXPECT_TRUE(started) << lpm.output();
        const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
        EXPECT_TRUE(links) << lpm.output();
        if (started && links) pc.emplace(links->usbPort);
    }
    ~Meter() {
        EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
        EXPECT_EQ(lpm.output().find("ScriptError"), std::string::npos) << lpm.output();
    }

    void press(const std::vector<int>& keys) {
        for (int key : keys) ASSERT_EQ(pc->request("$SK " + std::to_string(key)).value_or(""), "*") << key;
    }
    // Waits for the text to be drawn after the output seen so far.
    bool drawnNext(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string out = lpm.output();
            const std::size_t at = out.find(drawn(text), m_seen);
            if (at != std::string::npos) {
                m_seen = at + 1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // From the reading screen to the factor of the head's overall sensitivity.
    void openOverallFactor() {
        // The reading screen's keys are paged: the main menu is on the fifth page.
        press({SOFT4, SOFT4, SOFT4, SOFT4, SOFT2});
        ASSERT_TRUE(drawnNext("Main Menu")) << lpm.output();
        press({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, ENTER});
        ASSERT_TRUE(drawnNext("Select Calibration Factor")) << lpm.output();
        // The list starts at its last factor, the response; the overall one is first.
        press({UP, UP, ENTER});
        ASSERT_TRUE(drawnNext("Cal. Factor:")) << lpm.output();
    }

    LpmProcess lpm;
    std::optional<lpmtest::PcUsbClient> pc;

private:
    std::size_t m_seen = 0;
};

TEST(Calibration, AFactorSavedOnTheScreenIsKeptByTheModuleAcrossARestart) {
    TempFolder data;
    {
        Meter meter(data.path());
        ASSERT_TRUE(meter.pc);
        meter.openOverallFactor();
        ASSERT_TRUE(meter.drawnNext("1.0000")) << meter.lpm.output();
        // The first decimal up by one: 1.1000, then Save.
        meter.press({RIGHT, UP, SOFT3});
        EXPECT_TRUE(meter.lpm.waitFor("Sending: $CQ 1 11000")) << meter.lpm.output();
        EXPECT_TRUE(meter.lpm.waitFor("Sending: $HC C")) << meter.lpm.output();
        EXPECT_TRUE(meter.drawnNext("1.1000")) << meter.lpm.output();
        // Leaving the screen after the save puts nothing back.
        meter.press({SOFT4});
        ASSERT_TRUE(meter.drawnNext("Select Calibration Factor")) << meter.lpm.output();
        EXPECT_EQ(meter.lpm.output().find("Sending: $CQ 1 10000"), std::string::npos) << meter.lpm.output();
    }
    Meter again(data.path());
    ASSERT_TRUE(again.pc);
    again.openOverallFactor();
    EXPECT_TRUE(again.drawnNext("1.1000")) << again.lpm.output();
}

}  // namespace
