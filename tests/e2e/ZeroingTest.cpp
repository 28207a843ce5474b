// Zeroing in the real program on the simulated module: started by a PC it
// runs to completion on the zeroing screen, which polls the module, and the
// PC's save and the screen's keys end it as a person sees it.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

// Asks until the answer is the one wanted or the time is over; the last answer.
std::string askUntil(lpmtest::PcLink& pc, const std::string& command, const std::string& wanted,
                     std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string answer;
    while (std::chrono::steady_clock::now() < deadline) {
        answer = pc.request(command).value_or("");
        if (answer == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return answer;
}

class Zeroing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lpm.waitFor("Drawn text: Zoom")) << lpm.output();
        const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
        ASSERT_TRUE(links) << lpm.output();
        pc.emplace(links->usbPort);
        ASSERT_TRUE(pc->connected());
    }
    void TearDown() override {
        EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
        EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos) << lpm.output();
    }

    TempFolder data;
    LpmProcess lpm{data.path(), {"--trace-text", "--usb-port", "0"}};
    std::optional<lpmtest::PcUsbClient> pc;
};

TEST_F(Zeroing, APcStartsItAndTheScreenRunsItToTheEndAndTheSave) {
    ASSERT_EQ(pc->request("$ZE").value_or(""), "*");
    EXPECT_TRUE(lpm.waitFor("Drawn text: Zeroing in progress.")) << lpm.output();
    EXPECT_EQ(askUntil(*pc, "$ZQ", "*ZEROING COMPLETED", std::chrono::seconds(30)), "*ZEROING COMPLETED");
    EXPECT_TRUE(lpm.waitFor("Drawn text: Zeroing completed successfully.")) << lpm.output();
    EXPECT_TRUE(lpm.waitFor("Drawn text: Save\r\n")) << lpm.output();
    EXPECT_EQ(pc->request("$ZS").value_or(""), "*SAVED");
    EXPECT_TRUE(lpm.waitFor("Drawn text: The new zero values have been saved to the instrument.")) << lpm.output();
}

TEST_F(Zeroing, ExitWhileItRunsAbortsItInTheModule) {
    ASSERT_EQ(pc->request("$ZE").value_or(""), "*");
    ASSERT_EQ(askUntil(*pc, "$ZQ", "*ZEROING COMPLETED", std::chrono::seconds(30)), "*ZEROING COMPLETED");
    // Start again from the keypad (soft key 1), then leave with soft key 4.
    ASSERT_EQ(pc->request("$SK 0").value_or(""), "*");
    ASSERT_EQ(askUntil(*pc, "$ZQ", "*ZEROING IN PROGRESS", std::chrono::seconds(10)), "*ZEROING IN PROGRESS");
    ASSERT_EQ(pc->request("$SK 3").value_or(""), "*");
    EXPECT_EQ(askUntil(*pc, "$ZQ", "*ZEROING ABORTED", std::chrono::seconds(10)), "*ZEROING ABORTED");
    EXPECT_TRUE(lpm.waitFor("Sending: $ZA")) << lpm.output();
}

}  // namespace
