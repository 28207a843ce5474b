// Logging in the real program on the simulated thermopile, driven by keys a
// PC presses: a log set up and started on the log settings screen reaches
// the drive, the log files screen lists it and the viewer shows its lines
// as the file holds them; a drive pulled during a log ends it with the
// overlay and keeps what reached the drive.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/LpmProcess.h"
#include "support/PcClient.h"
#include "tests/logging/LogFileLines.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

enum Key { SK1 = 0, SK2 = 1, SK3 = 2, SK4 = 3, RIGHT = 4, LEFT = 5, UP = 6, DOWN = 7, ENTER = 8 };

class Logging : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(drive());
        lpm.emplace(data.path(), std::vector<std::string>{"--trace-text", "--usb-port", "0", "--head", "thermopile"});
        ASSERT_TRUE(lpm->waitFor("Drawn text: Zoom")) << lpm->output();
        const auto links = lpmtest::findPcLinkEndpoints(lpm->output());
        ASSERT_TRUE(links) << lpm->output();
        pc.emplace(links->usbPort);
        ASSERT_TRUE(pc->connected());
    }
    void TearDown() override {
        EXPECT_EQ(lpm->stop(SIGTERM), 0) << lpm->output();
        EXPECT_EQ(lpm->output().find("EXCEPTION"), std::string::npos) << lpm->output();
    }

    std::filesystem::path drive() const { return data.path() / "removable-disk"; }
    std::filesystem::path logFile() const { return drive() / "Log Files" / "987654_01.txt"; }

    void press(Key key) { ASSERT_EQ(pc->request("$SK " + std::to_string(key)).value_or(""), "*"); }
    // The text drawn again after `mark` (an offset into the output).
    bool drawnSince(std::size_t mark, const std::string& text,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (lpm->output().find("Drawn text: " + text, mark) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Presses the key and waits for what it draws.
    bool pressFor(Key key, const std::string& drawn) {
        const std::size_t mark = lpm->output().size();
        press(key);
        return drawnSince(mark, drawn);
    }
    // Pages the reading screen's soft keys until the caption shows, then
    // presses its key. A page draws its captions; one whose keys are all
    // hidden draws none, and after a while the next page is asked for.
    bool softKey(const std::string& caption, Key key) {
        static const char* const captions[] = {"Zoom", "Offset", "Graph", "Range", "Mode", "Laser", "Average",
                                               "Filter", "Pulse", "Menu", "Log", "Functions"};
        for (int page = 0; page < 8; ++page) {
            const std::size_t mark = lpm->output().size();
            press(SK4);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            bool drawn = false;
            while (!drawn && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                const std::string output = lpm->output();
                for (const char* c : captions)
                    drawn = drawn || output.find(std::string("Drawn text: ") + c + "\r\n", mark) != std::string::npos;
            }
            if (lpm->output().find("Drawn text: " + caption + "\r\n", mark) != std::string::npos) {
                press(key);
                return true;
            }
        }
        return false;
    }
    // From the reading screen to the log settings, with a log of `readings` readings set up.
    void setUpALog(int readings) {
        ASSERT_TRUE(softKey("Log", SK3));
        ASSERT_TRUE(drawnSince(0, "Log Settings")) << lpm->output();
        ASSERT_TRUE(pressFor(ENTER, "After Measurements"));  // the stop modes
        press(DOWN);
        press(DOWN);
        ASSERT_TRUE(pressFor(ENTER, "Readings:"));
        press(DOWN);
        // Its editor draws 00010000 digit by digit.
        ASSERT_TRUE(pressFor(ENTER, "1\r\nDrawn text: 0\r\nDrawn text: 0\r\nDrawn text: 0\r\nDrawn text: 0\r\n"));
        for (Key key : {RIGHT, RIGHT, RIGHT, DOWN}) press(key);  // 00000000
        for (int i = 0; i < 3; ++i) press(RIGHT);
        for (int i = 0; i < readings / 10; ++i) press(UP);  // 000000x0
        ASSERT_TRUE(pressFor(ENTER, std::to_string(readings) + "\r\n"));
    }
    std::string file() const {
        std::ifstream in(logFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder data;
    std::optional<LpmProcess> lpm;
    std::optional<lpmtest::PcUsbClient> pc;
};

}  // namespace

TEST_F(Logging, ALogMadeWithTheKeysIsOnTheDriveAndTheViewerShowsIt) {
    setUpALog(20);
    ASSERT_TRUE(pressFor(SK1, "At 20 Readings")) << lpm->output();
    // The log ends by itself after its 20 readings, with the summary.
    ASSERT_TRUE(drawnSince(0, "Total readings: 20", std::chrono::seconds(20))) << lpm->output();
    // A writer slowed down (a loaded machine, a checked build) finishes the
    // file's statistics just after the summary shows.
    std::string text = file();
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         text.find(";Total:20 ") == std::string::npos && std::chrono::steady_clock::now() < end; text = file())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const logtest::LogFileLines lines(text);
    ASSERT_EQ(lines.data.size(), 20u) << text;
    EXPECT_TRUE(lines.wholeReadingLines());
    EXPECT_NE(text.find(";Total:20 "), std::string::npos);

    // The summary goes, the log screen is left, and the main menu opens the log files.
    press(ENTER);
    ASSERT_TRUE(pressFor(SK4, "Zoom"));
    ASSERT_TRUE(softKey("Menu", SK2));
    ASSERT_TRUE(drawnSince(0, "Main Menu"));
    for (int i = 0; i < 5; ++i) press(DOWN);
    ASSERT_TRUE(pressFor(ENTER, "987654_01.txt")) << lpm->output();
    ASSERT_TRUE(drawnSince(0, "Logged 20 Readings"));

    // Enter opens it: the first page shows the file's first reading line.
    const std::string first = lines.data[0];
    const std::string timeStamp = first.substr(first.find_first_not_of(' '), first.find('\t') - first.find_first_not_of(' '));
    const std::size_t value = first.find_first_not_of(" \t", first.find('\t'));
    const std::string reading = first.substr(value, first.find(' ', value) - value);
    ASSERT_TRUE(pressFor(ENTER, "Readings: 1 to 10")) << lpm->output();
    EXPECT_TRUE(drawnSince(0, "Timestamp\n" + timeStamp + "\n")) << lpm->output();
    EXPECT_TRUE(drawnSince(0, "Power\n" + reading + "\n")) << lpm->output();
    EXPECT_TRUE(pressFor(SK2, "Readings: 11 to 20"));
}

TEST_F(Logging, APulledDriveEndsTheLogWithTheOverlayAndKeepsWhatReachedIt) {
    setUpALog(90);
    ASSERT_TRUE(pressFor(SK1, "At 90 Readings")) << lpm->output();
    // Wait until at least one second of readings reached the drive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (logtest::LogFileLines(file()).data.size() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::filesystem::path stick = data.path() / "pulled-stick";
    const std::size_t mark = lpm->output().size();
    std::filesystem::rename(drive(), stick);
    ASSERT_TRUE(drawnSince(mark, "External storage device\n not available.")) << lpm->output();

    std::ifstream in(stick / "Log Files" / "987654_01.txt", std::ios::binary);
    const logtest::LogFileLines lines(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_GE(lines.data.size(), 5u);
    EXPECT_TRUE(lines.wholeReadingLines());
    // Any key leaves the overlay for the reading screen.
    EXPECT_TRUE(pressFor(ENTER, "Zoom"));
}
