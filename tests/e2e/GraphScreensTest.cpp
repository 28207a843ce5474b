// The needle, the line graph and the pulse chart in the real program, on
// the simulated module: each stored as the reading screen, watched through
// screen captures over the PC link. The needle swings past the middle when
// the laser's power steps from a third to two thirds of the range, the line
// graph's newest point climbs with it, and a pyroelectric head's pulses at
// their fixed rate fill the pulse chart with bars.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/GdiTypes.h"
#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;
using platform::COLORREF;

namespace {

constexpr COLORREF INK = 0x000000;     // the views' ForeColor
constexpr COLORREF NEEDLE = 0x0000DC;  // the "NeedleColor" resource

// A new instrument of the full feature set (word 8) whose stored reading
// screen (word 54) is the one given.
void storeReadingScreen(const std::filesystem::path& data, std::uint16_t screen) {
    lpmtest::storeEepromWords(data, {{8, 2}, {54, screen}});
}

struct Screen {
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 320 + x)]; }
};

// The program on the simulator with its USB link open.
class Running {
public:
    Running(const std::filesystem::path& data, std::vector<std::string> args, const std::string& shown)
        : m_lpm(data, withTrace(std::move(args))) {
        m_ready = m_lpm.waitFor("RS232 on /dev/") && m_lpm.waitFor("Drawn text: " + shown, std::chrono::seconds(20));
        if (const auto links = lpmtest::findPcLinkEndpoints(m_lpm.output()))
            m_pc = std::make_unique<lpmtest::PcUsbClient>(links->usbPort);
    }
    ~Running() { m_lpm.stop(SIGTERM); }

    bool ready() const { return m_ready && m_pc && m_pc->connected(); }
    std::string output() const { return m_lpm.output(); }
    int stop() { return m_lpm.stop(SIGTERM); }

    // Captures until the screen shows what the test waits for.
    std::optional<Screen> captureUntil(const std::function<bool(const Screen&)>& shown, std::chrono::seconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const auto capture = lpmtest::fetchCapture(*m_pc)) {
                Screen screen{capture->pixels};
                if (shown(screen)) return screen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }

private:
    static std::vector<std::string> withTrace(std::vector<std::string> args) {
        args.push_back("--trace-text");
        return args;
    }

    LpmProcess m_lpm;
    bool m_ready = false;
    std::unique_ptr<lpmtest::PcUsbClient> m_pc;
};

struct Box {
    int left = 320, top = 240, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

Box boxOf(const Screen& s, COLORREF colour, int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 219) {
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (s.at(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The chart's plot: right of the longest vertical run of ink in the chart's
// y axis column, above its x axis.
struct Plot {
    int left, top, right, bottom;  // bottom: the x axis row
};

std::optional<Plot> plotOf(const Screen& s, int axisX) {
    int best = 0, bestEnd = 0, run = 0;
    for (int y = 0; y < 219; ++y) {
        run = s.at(axisX, y) == INK ? run + 1 : 0;
        if (run > best) best = run, bestEnd = y;
    }
    if (best < 40) return std::nullopt;
    return Plot{axisX + 1, bestEnd - best + 1, 316, bestEnd};
}

// Ink of the plot that is not a dashed grid row: the rows of column x.
std::vector<int> traceRows(const Screen& s, const Plot& p, int x) {
    std::vector<int> rows;
    for (int y = p.top; y < p.bottom; ++y) {
        if (s.at(x, y) != INK) continue;
        int across = 0;
        for (int i = p.left; i < p.right; ++i) across += s.at(i, y) == INK;
        if (across < (p.right - p.left) / 2) rows.push_back(y);
    }
    return rows;
}

// The newest point's row: the head, the trace's rightmost ink.
std::optional<int> headRow(const Screen& s, const Plot& p) {
    for (int x = p.right - 1; x >= p.left; --x) {
        const auto rows = traceRows(s, p, x);
        if (!rows.empty()) return rows[rows.size() / 2];
    }
    return std::nullopt;
}

}  // namespace

TEST(GraphScreens, TheStoredNeedleSwingsWithTheLaser) {
    TempFolder data;
    storeReadingScreen(data.path(), 1);
    // A third of the 3 W range first, two thirds from the 12th second on.
    Running lpm(data.path(), {"--laser", "1", "--laser", "2@12"}, "Persist");
    ASSERT_TRUE(lpm.ready()) << lpm.output();
    const auto left = lpm.captureUntil(
        [](const Screen& s) {
            const Box b = boxOf(s, NEEDLE);
            return !b.empty() && b.right < 150;  // left of the middle on every dial
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(left) << "the needle at a third of the dial\n" << lpm.output();
    const auto right = lpm.captureUntil(
        [](const Screen& s) {
            const Box b = boxOf(s, NEEDLE);
            return !b.empty() && b.left > 170;
        },
        std::chrono::seconds(40));
    EXPECT_TRUE(right) << "the needle past the middle after the step\n" << lpm.output();
    EXPECT_EQ(lpm.stop(), 0);
    EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos);
}

TEST(GraphScreens, TheLineGraphsNewestPointFollowsTheLaser) {
    TempFolder data;
    storeReadingScreen(data.path(), 2);
    Running lpm(data.path(), {"--laser", "1", "--laser", "2@10"}, "20 Sec");
    ASSERT_TRUE(lpm.ready()) << lpm.output();
    std::optional<int> before, after;
    const auto low = lpm.captureUntil(
        [&](const Screen& s) {
            const auto plot = plotOf(s, 38);
            if (!plot) return false;
            before = headRow(s, *plot);
            // Settled near a third of the plot's height.
            return before && *before > plot->top + (plot->bottom - plot->top) * 55 / 100;
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(low) << lpm.output();
    const auto high = lpm.captureUntil(
        [&](const Screen& s) {
            const auto plot = plotOf(s, 38);
            if (!plot) return false;
            after = headRow(s, *plot);
            return after && *after < plot->top + (plot->bottom - plot->top) * 45 / 100;
        },
        std::chrono::seconds(40));
    ASSERT_TRUE(high) << "the trace climbed after the step\n" << lpm.output();
    // The trace runs from the old level up to the new one.
    const auto plot = plotOf(*high, 38);
    ASSERT_TRUE(plot);
    bool lowTrace = false;
    for (int x = plot->left; x < plot->right && !lowTrace; ++x)
        for (int y : traceRows(*high, *plot, x)) lowTrace = lowTrace || y >= *before - 3;
    EXPECT_TRUE(lowTrace);
    EXPECT_EQ(lpm.stop(), 0);
}

TEST(GraphScreens, APyroelectricHeadsPulsesFillThePulseChart) {
    TempFolder data;
    storeReadingScreen(data.path(), 9);
    Running lpm(data.path(), {"--head", "pyroelectric-frequency"}, "50");
    ASSERT_TRUE(lpm.ready()) << lpm.output();
    // Bars: runs of inked columns in the plot, one per pulse, a column apart.
    int bars = 0;
    const auto filled = lpm.captureUntil(
        [&](const Screen& s) {
            const auto plot = plotOf(s, 38);
            if (!plot) return false;
            bars = 0;
            bool inBar = false;
            for (int x = plot->left; x < plot->right; ++x) {
                const bool ink = s.at(x, plot->bottom - 1) == INK;
                bars += ink && !inBar;
                inBar = ink;
            }
            return bars >= 10;
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(filled) << bars << " bars\n" << lpm.output();
    EXPECT_EQ(lpm.stop(), 0);
    EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos);
}
