/*
 * Checks a simulated battery on its own, then the board that carries it. The battery is handed the
 * tick with each call and works out its charge from the time passed, so those tests need no clock.
 * The board takes its time from the platform's tick, which the fixture replaces with one moved by
 * hand, and keeps its EEPROM in a data folder the fixture points to a temporary place.
 */
#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "sim/Battery.h"
#include "sim/SimBoard.h"
#include "support/LpmProcess.h"

namespace {

constexpr std::uint32_t MINUTE = 60000;

TEST(BatteryTest, DrainsUnpluggedChargesOnTheChargerAndRestsWhenTheChargerIsOff) {
    // The third setting is the speed: 10.0 moves the charge by 0.1 a minute, either way. From 5 to
    // 20 minutes that would add 1.5 to 0.5, and the last 20 minutes would take off 2.0, so both
    // ends are reached and held.
    sim::Battery battery({0.5, false, 10.0}, 0);
    EXPECT_NEAR(battery.charge(MINUTE), 0.40, 1e-9);
    battery.setChargerConnected(true, MINUTE);
    EXPECT_NEAR(battery.charge(2 * MINUTE), 0.50, 1e-9);
    battery.setChargerEnabled(false, 2 * MINUTE);
    EXPECT_NEAR(battery.charge(5 * MINUTE), 0.50, 1e-9);
    battery.setChargerEnabled(true, 5 * MINUTE);
    EXPECT_DOUBLE_EQ(battery.charge(20 * MINUTE), 1.0) << "stops at full";
    battery.setChargerConnected(false, 20 * MINUTE);
    EXPECT_DOUBLE_EQ(battery.charge(40 * MINUTE), 0.0) << "stops at empty";
}

TEST(BatteryTest, TheTickMayWrap) {
    sim::Battery battery({0.5, false, 60.0}, 0xFFFFFF00u);
    // From 0xFFFFFF00 to 0x100 is 512 ms when subtracted unsigned. At speed 60 the charge falls by
    // 0.6 a minute, here by 0.00512; a signed or widened difference would give something far off.
    EXPECT_NEAR(battery.charge(0x100u), 0.5 - 0.6 * 512 / MINUTE, 1e-9);
}

TEST(BatteryTest, RecordTellsChargerAndChargeState) {
    struct Case { bool connected, enabled; double charge; std::uint8_t status, chargeState; std::uint32_t input; };
    // Status needs the charger both connected and enabled, and the charge state also a battery
    // that is not full. The input voltage follows the plug alone, so it stays at 12000 with the
    // charger switched off.
    for (Case c : {Case{false, true, 0.5, 0, 0, 0}, Case{true, true, 0.5, 1, 1, 12000}, Case{true, true, 1.0, 1, 0, 12000},
                   Case{true, false, 0.5, 0, 0, 12000}}) {
        sim::Battery battery({c.charge, c.connected, 0.0}, 0);
        battery.setChargerEnabled(c.enabled, 0);
        auto info = battery.info(0);
        EXPECT_EQ(info.status(), c.status) << c.connected << c.enabled << c.charge;
        EXPECT_EQ(info.chargeState(), c.chargeState) << c.connected << c.enabled << c.charge;
        EXPECT_EQ(info.chargerInput(), c.input);
        EXPECT_EQ(info.chargerInput() > platform::CHARGER_PRESENT, c.connected);
        // Charging lifts the reading by 40 over the resting value; a full battery on the charger
        // reads the plain 4128.
        EXPECT_EQ(info.batteryValue(), sim::Battery::restingValue(c.charge) + (c.chargeState ? 40u : 0u));
    }
}

TEST(BatteryTest, ReadingFollowsTheDischargeCurve) {
    EXPECT_EQ(sim::Battery::restingValue(0.0), 3308u);
    EXPECT_EQ(sim::Battery::restingValue(0.45), 3712u);
    EXPECT_EQ(sim::Battery::restingValue(1.0), 4128u);
    EXPECT_EQ(sim::Battery::restingValue(2.0), 4128u);
    // Two close charges must differ, so the curve has to rise between its points and not in coarse
    // steps.
    EXPECT_LT(sim::Battery::restingValue(0.30), sim::Battery::restingValue(0.31));
}

class SimBoardTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setDataFolder(folder.path()); }
    // The data folder is a process-wide setting, so it is put back before the temporary folder is
    // destroyed.
    void TearDown() override { platform::setDataFolder("lpm-data"); }
    lpmtest::TempFolder folder;
    platform::FakeTick tick{1000};
};

TEST_F(SimBoardTest, EepromLivesInTheDataFolderAndSurvivesANewBoard) {
    {
        sim::SimBoard board;
        ASSERT_TRUE(board.writeEepromByte(52, 240));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "eeprom.bin"));
    sim::SimBoard board;
    // Starting from 0 keeps a read that delivers nothing from passing as 240.
    std::uint8_t b = 0;
    board.readEepromByte(52, b);
    EXPECT_EQ(b, 240);
}

TEST_F(SimBoardTest, ChargerSwitchAndPlugDriveTheBattery) {
    sim::SimBoard board({0.5, false, 60.0});
    // A tenth of a minute at speed 60 is worth 0.06: down to 0.44 unplugged, unchanged while
    // switched off, and back to 0.5 on charge.
    tick.advance(MINUTE / 10);
    EXPECT_NEAR(board.charge(), 0.44, 1e-9);
    board.setChargerConnected(true);
    EXPECT_GT(board.batteryInfo().chargerInput(), platform::CHARGER_PRESENT);
    board.enableCharger(false);
    tick.advance(MINUTE / 10);
    EXPECT_NEAR(board.charge(), 0.44, 1e-9);
    board.enableCharger(true);
    tick.advance(MINUTE / 10);
    EXPECT_NEAR(board.charge(), 0.5, 1e-9);
    EXPECT_EQ(board.batteryInfo().chargeState(), 1);
}

TEST_F(SimBoardTest, ShutDownAndResetAreRecordedPrintedAndEndOnlyTheProcess) {
    int ends = 0;
    // The callback stands in for ending the process, so the test outlives both requests and can
    // count them.
    sim::SimBoard board({}, [&] { ++ends; });
    platform::DebugCapture capture;
    board.shutDownDevice();
    board.resetSoftware();
    EXPECT_EQ(board.shutDownRequests(), 1u);
    EXPECT_EQ(board.resetRequests(), 1u);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(capture.contains(L"Board: shut-down requested"));
    EXPECT_TRUE(capture.contains(L"Board: reset requested"));
}

TEST_F(SimBoardTest, AnalogChannelsReportBatteryChargerAndModuleSupply) {
    sim::SimBoard board({0.45, false, 0.0});
    std::int32_t first = -1, second = -1;
    ASSERT_TRUE(board.analogValue(14, first, second));
    EXPECT_EQ(first, 3712);
    ASSERT_TRUE(board.analogValue(13, first, second));
    EXPECT_EQ(first, 0);
    board.setAnalogModulePower(true);
    ASSERT_TRUE(board.analogValue(13, first, second));
    EXPECT_EQ(first, 5000);
    // A channel the board does not know is refused and its outputs are cleared, so the 5000 read
    // before does not linger.
    EXPECT_FALSE(board.analogValue(16, first, second));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

}  // namespace
