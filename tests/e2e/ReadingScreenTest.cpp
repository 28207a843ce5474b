// The live reading of the real program: on its numeric screen the value the
// Reading element draws follows the simulated laser when its power steps,
// and the keypad (pressed by a PC) switches the graph type. What the screen
// draws is watched through the program's drawn-text trace (--trace-text),
// not through the pixels of its glyphs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

// The digits the screen drew alone on a line: the Reading element's value
// (its unit is drawn apart; the statistics are drawn with their units).
std::vector<double> drawnValues(const std::string& out) {
    static const std::regex line(R"(Drawn text: (-?\d+\.\d+)\r?\n)");
    std::vector<double> values;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
        values.push_back(std::stod((*it)[1]));
    return values;
}

bool near(double v, double target) { return std::fabs(v - target) <= 0.02 * target; }

// Waits until the screen drew a value near target `times` times.
bool waitForDrawn(const LpmProcess& lpm, double target, int times, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<double> values = drawnValues(lpm.output());
        if (std::count_if(values.begin(), values.end(), [&](double v) { return near(v, target); }) >= times)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A new instrument of the full feature set (word 8, the edition), whose
// stored reading screen (word 54) is the one given.
void storeSettings(const std::filesystem::path& data, std::uint16_t screen) {
    lpmtest::storeEepromWords(data, {{8, 2}, {54, screen}});
}

// The program's USB link, once it said where it is; null when it did not.
std::unique_ptr<lpmtest::PcUsbClient> connectUsb(LpmProcess& lpm) {
    if (!lpm.waitFor("RS232 on /dev/")) return nullptr;
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    return links ? std::make_unique<lpmtest::PcUsbClient>(links->usbPort) : nullptr;
}

// Keys pressed by the PC, each answered, with time for the screen to follow.
void pressKeys(lpmtest::PcUsbClient& pc, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        ASSERT_EQ(pc.request(key).value_or(""), "*") << key;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace

TEST(ReadingScreen, TheNumericScreenDrawsTheReadingAsTheLaserSteps) {
    TempFolder data;
    storeSettings(data.path(), 3);  // numeric
    LpmProcess lpm(data.path(), {"--trace-text", "--laser", "1", "--laser", "2@6"});
    ASSERT_TRUE(lpm.waitFor("Drawn text: Max:")) << lpm.output();

    // The thermopile settles at each power within a few seconds.
    const bool settledHigh = waitForDrawn(lpm, 2.0, 2, std::chrono::seconds(40));
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    const std::string out = lpm.output();
    ASSERT_TRUE(settledHigh) << out;

    const std::vector<double> values = drawnValues(out);
    // Up to 1 W first, then on to 2 W: the first power was shown settled, and
    // nothing before the step went past it.
    const auto step = std::find_if(values.begin(), values.end(), [](double v) { return v > 1.05; });
    ASSERT_NE(step, values.end());
    EXPECT_TRUE(std::any_of(values.begin(), step, [](double v) { return near(v, 1.0); })) << out;
    EXPECT_TRUE(std::all_of(step, values.end(), [](double v) { return v > 1.0 && v < 2.05; })) << out;
    EXPECT_NE(out.find("Drawn text: W\r\n"), std::string::npos) << "the unit beside the value";
    EXPECT_EQ(out.find("ScriptError"), std::string::npos);
}

// In AUTO the photodiode measures in the range its light fits, and the
// numeric screen shows the reading in that range's scale, not as over range.
TEST(ReadingScreen, AnAutoRangedPhotodiodeShowsItsReadingInAFittingScale) {
    TempFolder data;
    storeSettings(data.path(), 3);  // numeric
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "photodiode", "--laser", "0.0012"});
    ASSERT_TRUE(lpm.waitFor("Drawn text: Max:")) << lpm.output();
    const bool shown = waitForDrawn(lpm, 1.2, 3, std::chrono::seconds(20));
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    const std::string out = lpm.output();
    EXPECT_TRUE(shown) << out;
    EXPECT_NE(out.find("Drawn text: mW\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Drawn text: ----"), std::string::npos) << out;
    EXPECT_EQ(out.find("Drawn text: OVER"), std::string::npos) << out;
}

TEST(ReadingScreen, TheKeypadChoosesAnotherGraphType) {
    TempFolder data;
    storeSettings(data.path(), 0);  // the bar graph
    LpmProcess lpm(data.path(), {"--trace-text"});
    const auto usb = connectUsb(lpm);
    ASSERT_TRUE(usb) << lpm.output();
    // The bar graph first: its scale runs from 0 to the range's 3 W.
    ASSERT_TRUE(lpm.waitFor("Drawn text: Graph\r\n")) << lpm.output();
    ASSERT_EQ(lpm.output().find("Drawn text: Max:"), std::string::npos);
    // Down opens the graph types at the bar graph; three rows on is Statistics.
    pressKeys(*usb, {"$SK 7", "$SK 7", "$SK 7", "$SK 7", "$SK 8"});
    EXPECT_TRUE(lpm.waitFor("Drawn text: Max:")) << lpm.output();
    EXPECT_NE(lpm.output().find("Drawn text: Statistics\r\n"), std::string::npos) << "the menu showed the row";
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    // The choice is kept: the next start opens the numeric screen.
    LpmProcess again(data.path(), {"--trace-text"});
    EXPECT_TRUE(again.waitFor("Drawn text: Max:")) << again.output();
    EXPECT_EQ(again.stop(SIGTERM), 0);
}

// A thermopile in energy mode, before any pulse, says in its value area that
// it waits for one, and no unit stands there alone.
TEST(ReadingScreen, AThermopileInEnergyModeSaysItIsReadyForAPulse) {
    TempFolder data;
    storeSettings(data.path(), 0);  // the bar graph
    LpmProcess lpm(data.path(), {"--trace-text"});
    const auto usb = connectUsb(lpm);
    ASSERT_TRUE(usb) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Drawn text: Power\r\n")) << lpm.output();
    // Enter opens the modes at Power; one row down is Energy.
    pressKeys(*usb, {"$SK 8", "$SK 7", "$SK 8"});
    ASSERT_TRUE(lpm.waitFor("Drawn text: Energy\r\nDrawn text:", std::chrono::seconds(10))) << lpm.output();
    EXPECT_TRUE(lpm.waitFor("Drawn text: READY\r\n")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
    const std::string out = lpm.output();
    EXPECT_EQ(out.find("Drawn text: mJ\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Drawn text: J\r\n"), std::string::npos) << out;
}

// The thermopile with a filter measures continuously or holds its highest
// reading, as its settings' help says, and its row names the mode.
TEST(ReadingScreen, TheFilteredThermopileMeasuresContinuouslyOrHolds) {
    TempFolder data;
    storeSettings(data.path(), 0);  // the bar graph
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "thermopile-filter"});
    const auto usb = connectUsb(lpm);
    ASSERT_TRUE(usb) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Drawn text: Continuous\r\n")) << lpm.output();
    // Enter opens its two modes.
    pressKeys(*usb, {"$SK 8"});
    EXPECT_TRUE(lpm.waitFor("Drawn text: Hold\r\n")) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0) << lpm.output();
}
