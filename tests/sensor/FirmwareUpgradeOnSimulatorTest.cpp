// The firmware upgrade end to end: the sensor manager and its "AM" thread
// write an image into the simulated module's flash through its boot loader;
// afterwards the flash must hold the image; a dialogue given up three times
// ends in the firmware error.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/Debug.h"
#include "tests/sensor/OnSimulator.h"
#include "tests/sensor/UpgradeImages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct UpgradeOnSimulator {
    explicit UpgradeOnSimulator(const Bytes& image, const std::function<void(sim::AnalogModule&)>& before = {})
        : image(image), on((images.write("AMA106.bin", this->image), "thermopile"), {}, before) {
        on.manager->upgrader().setWait([this](std::uint32_t ms) { waits.push_back(ms); });
    }
    // As the Brain does when the module reports its new firmware: restart the link.
    void restartLink() {
        on.manager->setPcControlMode(false);
        on.manager->powerOffAndOn();
        on.manager->reset();
    }
    bool measuring() {
        if (!on.untilEvent("settingsReloaded 1 -1")) return false;
        on.manager->startStreaming(false);
        return on.streamUntil([this] { return on.events.readings.size() >= 3; });
    }
    std::size_t sent(const std::string& text) const {
        const auto t = on.transcript();
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), text));
    }

    platform::DebugCapture debug;
    ImageFolder images;
    Bytes image;
    OnSimulator on;
    std::vector<std::uint32_t> waits;
};

// An image with gaps of empty blocks: at the start, inside, and at the end.
Bytes imageWithGaps() { return sim::makeFirmwareImage(106, 5, {0, 1, 7, 8, 9, 200, 430, 431}); }

TEST(FirmwareUpgradeOnSimulator, ANonBlankModule) {
    UpgradeOnSimulator u(imageWithGaps());
    ASSERT_TRUE(u.on.untilEvent("sensorChanged"));
    EXPECT_EQ(u.on.simulator->flash(), u.image);
    EXPECT_EQ(u.on.simulator->firmwareVersion(), 106);
    EXPECT_FALSE(u.on.simulator->inBootLoader());
    EXPECT_EQ(u.sent("DL"), 1u);
    EXPECT_EQ(u.sent("ES 216"), 1u);
    EXPECT_EQ(u.sent("FA A400 A400"), 1u) << "the address after the gap at the start";
    EXPECT_EQ(u.sent("FA B400 B400"), 1u);
    EXPECT_EQ(u.sent("FA 23200 23200"), 1u);
    ASSERT_FALSE(u.waits.empty());
    EXPECT_EQ(u.waits.front(), 2000u) << "the erase is waited for";
    EXPECT_EQ(std::vector<std::uint32_t>(u.waits.end() - 2, u.waits.end()), (std::vector<std::uint32_t>{500, 500}));

    // Restarted, the module runs the image's version: no upgrade, and readings.
    u.restartLink();
    ASSERT_TRUE(u.measuring());
    EXPECT_TRUE(u.debug.contains(L"FU Not Started, -1\r\n"));
    EXPECT_FALSE(u.on.manager->pcControlMode());
}

TEST(FirmwareUpgradeOnSimulator, ABlankModuleInItsBootLoader) {
    UpgradeOnSimulator u(imageWithGaps(), [](sim::AnalogModule& m) { m.eraseFlash(); });
    ASSERT_TRUE(u.on.untilEvent("sensorChanged"));
    EXPECT_EQ(u.on.simulator->flash(), u.image);
    EXPECT_EQ(u.sent("DL"), 0u) << "already in the boot loader";
    EXPECT_EQ(u.sent("ES 216"), 0u) << "blank: nothing to erase";
    EXPECT_EQ(std::count(u.waits.begin(), u.waits.end(), 2000u), 0);
    u.restartLink();
    ASSERT_TRUE(u.measuring());
}

TEST(FirmwareUpgradeOnSimulator, AGivenUpAttemptIsFollowedByTheNext) {
    // No answer to the blank check: the first attempt ends, the module is
    // powered again (its own firmware is still there) and the next attempt
    // writes the image.
    UpgradeOnSimulator u(imageWithGaps(), [](sim::AnalogModule& m) { m.failWord("BC", 3); });
    ASSERT_TRUE(u.on.untilEvent("sensorChanged"));
    EXPECT_EQ(u.on.manager->upgradeAttempts(), 1);
    EXPECT_EQ(u.on.simulator->flash(), u.image);
}

TEST(FirmwareUpgradeOnSimulator, AnImageTheBootLoaderDidNotStartStartsAtThePowerCycle) {
    // The image went in whole but the boot loader did not start it: the
    // power cycle after the attempt does, and the versions then match.
    UpgradeOnSimulator u(imageWithGaps(), [](sim::AnalogModule& m) { m.stayInBootLoader(true); });
    ASSERT_TRUE(u.measuring());
    EXPECT_EQ(u.on.manager->upgradeAttempts(), 1);
    EXPECT_FALSE(u.on.manager->pcControlMode());
    EXPECT_FALSE(u.on.manager->upgradeInProgress());
    EXPECT_FALSE(u.on.events.saw("sensorChanged"));
    EXPECT_FALSE(u.on.events.saw("firmwareError"));
}

TEST(FirmwareUpgradeOnSimulator, ThreeGivenUpAttemptsEndInTheFirmwareErrorAtTheVersion) {
    const struct {
        const char* what;
        std::function<void(sim::AnalogModule&)> fault;
        bool inBootLoader;
    } cases[] = {
        // The module never enters its boot loader.
        {"no boot loader", [](sim::AnalogModule& m) { m.failWord("DL", 9); }, false},
        // Every block arrives damaged: the flash was erased, so the module
        // stays in its boot loader.
        {"no block taken", [](sim::AnalogModule& m) { m.corruptNextBlocks(1000); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradeOnSimulator u(imageWithGaps(), c.fault);
        ASSERT_TRUE(u.on.untilEvent("firmwareError"));
        EXPECT_EQ(u.on.manager->upgradeAttempts(), 3);
        EXPECT_FALSE(u.on.manager->pcControlMode());
        EXPECT_FALSE(u.on.manager->upgradeInProgress());
        EXPECT_EQ(u.on.simulator->inBootLoader(), c.inBootLoader);
        // Nothing follows the version answer: no head is asked, nothing measured.
        EXPECT_FALSE(u.on.until([&] { return u.on.events.saw("settingsReloaded 1 -1"); },
                                std::chrono::milliseconds(300)));
        EXPECT_EQ(u.on.transcript().back(), "VE");
    }
    UpgradeOnSimulator u(imageWithGaps(), [](sim::AnalogModule& m) { m.corruptNextBlocks(1000); });
    ASSERT_TRUE(u.on.untilEvent("firmwareError"));
    EXPECT_EQ(u.on.simulator->flash(), Bytes(sim::flashSize, 0xFF)) << "no block was taken";
}

}  // namespace
