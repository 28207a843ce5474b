// The beam-position screen of the real program, on the simulated position
// head with its beam placed from the command line: the keypad (pressed by a
// PC) chooses the tracking mode, and screen captures over the PC link show
// the spot where the beam is on the target, and an off-target beam as the
// arrow at the target's edge. The target is found in the capture by its
// crosshair, so the test does not depend on the view's layout.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using namespace std::chrono_literals;
using lpmtest::LpmProcess;
using lpmtest::PcUsbClient;
using lpmtest::TempFolder;

namespace {

using Pixels = std::vector<platform::COLORREF>;
constexpr platform::COLORREF spotColour = 0x0000DC;  // the view's "SpotColor"
constexpr platform::COLORREF ink = 0x000000;
constexpr double extent = 10.0;  // the simulated head's, mm

platform::COLORREF at(const Pixels& p, int x, int y) { return p[static_cast<std::size_t>(y * 320 + x)] & 0xFFFFFF; }

// The target as the capture shows it: its crosshair's centre and its plot.
struct Target {
    int cx = 0, cy = 0, top = 0, bottom = 0;
    double perMm() const { return (bottom - top) / (2 * extent); }
    int left() const { return cx - (bottom - top) / 2; }  // the side is odd
    int right() const { return left() + (bottom - top); }
};

// The crosshair is the longest black row and column left of the readings;
// the vertical line runs from the plot's top to its bottom.
std::optional<Target> findTarget(const Pixels& p) {
    Target t;
    int bestRow = 0, bestColumn = 0;
    for (int y = 20; y < 217; ++y) {
        int n = 0;
        for (int x = 0; x < 200; ++x) n += at(p, x, y) == ink;
        if (n > bestRow) bestRow = n, t.cy = y;
    }
    for (int x = 0; x < 200; ++x) {
        int n = 0;
        for (int y = 20; y < 217; ++y) n += at(p, x, y) == ink;
        if (n > bestColumn) bestColumn = n, t.cx = x;
    }
    if (bestRow < 100 || bestColumn < 100) return std::nullopt;
    // Past the small ring round the middle, out to the ends of the line.
    int y = t.cy + 8;
    while (y < 219 && at(p, t.cx, y) == ink) ++y;
    t.bottom = y;
    y = t.cy - 8;
    while (y > 0 && at(p, t.cx, y) == ink) --y;
    t.top = y + 1;
    return t;
}

// Where the spot's colour is in a rectangle: its middle and its width; none
// when it has none.
struct Blot {
    double x, y;
    int width;
};
std::optional<Blot> blotIn(const Pixels& p, int left, int top, int right, int bottom) {
    int l = 320, t = 240, r = -1, b = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, 240); ++y)
        for (int x = std::max(left, 0); x < std::min(right, 320); ++x)
            if (at(p, x, y) == spotColour) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    if (r < 0) return std::nullopt;
    return Blot{(l + r) / 2.0, (t + b) / 2.0, r - l + 1};
}

// The full feature set on a new instrument.
void newInstrument(const std::filesystem::path& data) {
    std::string eeprom(2048, '\xFF');
    eeprom[8] = 2;
    eeprom[9] = 0;
    std::ofstream(data / "eeprom.bin", std::ios::binary) << eeprom;
}

struct Meter {
    Meter(const TempFolder& data, std::vector<std::string> args) : lpm(data.path(), std::move(args)) {
        if (!lpm.waitFor("RS232 on /dev/")) return;
        if (const auto links = lpmtest::findPcLinkEndpoints(lpm.output())) usb.emplace(links->usbPort);
    }
    // Captures until one satisfies the condition, or the time is up.
    template <typename Condition>
    std::optional<Pixels> captureUntil(Condition condition, std::chrono::seconds timeout = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto capture = lpmtest::fetchCapture(*usb); capture && condition(capture->pixels))
                return capture->pixels;
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }
    LpmProcess lpm;
    std::optional<PcUsbClient> usb;
};

}  // namespace

TEST(PositionScreen, TheSpotIsWhereTheBeamIsAndAnOffTargetBeamShowsItsArrow) {
    TempFolder data;
    newInstrument(data.path());
    {
        Meter meter(data, {"--trace-text", "--head", "thermopile-position", "--beam", "5,-2.5,3"});
        ASSERT_TRUE(meter.usb && meter.usb->connected()) << meter.lpm.output();
        // The bar graph first; the mode menu (Enter), one row down to "Track", chosen.
        ASSERT_TRUE(meter.lpm.waitFor("Drawn text: Graph\r\n", 20s)) << meter.lpm.output();
        for (const char* key : {"$SK 8", "$SK 7", "$SK 8"}) {
            ASSERT_EQ(meter.usb->request(key).value_or(""), "*") << key;
            std::this_thread::sleep_for(300ms);
        }
        ASSERT_TRUE(meter.lpm.waitFor("Drawn text: +5.00mm\r\n", 20s)) << meter.lpm.output();
        EXPECT_TRUE(meter.lpm.waitFor("Drawn text: \xE2\x88\x92" "2.50mm\r\n")) << "Y, with the minus sign";
        EXPECT_TRUE(meter.lpm.waitFor("Drawn text: +3.00mm\r\n")) << "the size";

        const auto shot = meter.captureUntil([](const Pixels& p) {
            return findTarget(p) && blotIn(p, 0, 0, 200, 219).has_value();
        });
        ASSERT_TRUE(shot) << meter.lpm.output();
        const Target t = *findTarget(*shot);
        const auto spot = blotIn(*shot, t.left(), t.top, t.right(), t.bottom);
        ASSERT_TRUE(spot);
        // 5 mm right and 2.5 mm down from the middle, on a disc 3 mm across.
        EXPECT_NEAR(spot->width, 3 * t.perMm(), 1.5) << "the disc and the target agree on the scale";
        EXPECT_NEAR(spot->x, t.cx + 5 * t.perMm(), 1.5);
        EXPECT_NEAR(spot->y, t.cy + 2.5 * t.perMm(), 1.5);
        EXPECT_EQ(meter.lpm.stop(SIGTERM), 0) << meter.lpm.output();
    }
    {
        // The mode and the screen were kept; the beam leaves the target on its
        // right after a second, 5 mm above the middle.
        Meter meter(data, {"--head", "thermopile-position", "--beam", "0,0", "--beam", "30,5,3@1"});
        ASSERT_TRUE(meter.usb && meter.usb->connected()) << meter.lpm.output();
        std::optional<Target> target;
        const auto shot = meter.captureUntil([&](const Pixels& p) {
            target = findTarget(p);
            if (!target) return false;
            // The arrow: the spot's colour at the right edge, on the middle row.
            return at(p, target->right() - 3, target->cy) == spotColour;
        });
        ASSERT_TRUE(shot) << meter.lpm.output();
        const Target& t = *target;
        EXPECT_FALSE(blotIn(*shot, t.left(), t.top, t.cx, t.bottom)) << "nothing of the beam on the left half";
        const auto upper = blotIn(*shot, t.cx + 1, t.top, t.right(), t.cy - 10);
        ASSERT_TRUE(upper) << "the half disc at the edge, 5 mm up";
        EXPECT_NEAR(upper->y, t.cy - 5 * t.perMm(), 1.5);
        EXPECT_EQ(meter.lpm.stop(SIGTERM), 0) << meter.lpm.output();
    }
}
