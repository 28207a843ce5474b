/*
 * Drives a PowerManager step by step, with a fake board supplying battery records and a fake
 * listener holding its timer and counting status changes. A test sets or queues records, calls
 * poll, then checks the resulting status and how many records were read. On battery the status
 * follows an average over 30 samples, while charger input takes effect on the next poll. The
 * fixture builds a new manager for each test, and that manager has not polled yet when the test
 * body starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "core/PowerManager.h"
#include "platform/FakeBoard.h"

namespace {

// The Brain's side: timers fired by hand, status changes counted.
class FakeBrain : public PowerManagerOutInterface {
public:
    struct Started { std::function<void()> callback; std::uint32_t delayMs; bool periodic; };
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool periodic,
                    bool) override {
        // Starting the same id again replaces its entry, so the map's size counts distinct running
        // timers. The last flag is dropped and cannot be checked here.
        timers[id] = {std::move(callback), delayMs, periodic};
    }
    void stopTimer(std::uint64_t id) override { timers.erase(id); }
    void powerStatusChanged() override { ++changes; }

    std::map<std::uint64_t, Started> timers;
    int changes = 0;
};

constexpr std::uint32_t CHARGER_OFF = 0;

class PowerManagerTest : public ::testing::Test {
protected:
    platform::FakeBoard board;
    FakeBrain brain;
    // Declared after the brain so that it is destroyed first: its destructor stops the timer
    // through the brain, which must still exist.
    std::unique_ptr<PowerManager> power;

    void SetUp() override {
        board.setBattery(platform::BatteryInfo::make(0, 0, 3800, CHARGER_OFF));
        power = std::make_unique<PowerManager>(brain);
    }
    // The parameters are in a different order from make, which takes the charge state second and
    // the charger input last.
    void steady(std::uint32_t value, std::uint32_t charger = CHARGER_OFF, std::uint8_t chargeState = 0) {
        board.setBattery(platform::BatteryInfo::make(0, chargeState, value, charger));
    }
    // Polls until the whole minute's average is the value.
    void settleAt(std::uint32_t value) {
        steady(value);
        // The first poll of a new manager fills the whole average, and later ones replace one
        // sample each. A full round of polls is therefore enough to push out every older value.
        for (std::size_t i = 0; i < PowerManager::AVERAGED_SAMPLES; ++i) power->poll();
    }
};

TEST_F(PowerManagerTest, SwitchesTheChargerOnAndPollsEveryTwoSeconds) {
    EXPECT_EQ(board.chargerSwitches(), std::vector<bool>{true});
    EXPECT_EQ(power->status(), powerNoBattery);
    ASSERT_EQ(brain.timers.size(), 1u);
    // This refers to the map entry itself, which power.reset() erases, so it must not be used
    // after that call.
    const auto& timer = brain.timers.begin()->second;
    EXPECT_EQ(timer.delayMs, 2000u);
    EXPECT_TRUE(timer.periodic);
    EXPECT_EQ(board.batteryReads(), 0u);
    timer.callback();
    EXPECT_NE(power->status(), powerNoBattery);
    power.reset();
    EXPECT_TRUE(brain.timers.empty());
    EXPECT_EQ(board.chargerSwitches(), std::vector<bool>{true}) << "destruction leaves the charger alone";
}

TEST_F(PowerManagerTest, FirstPollFillsTheAverageFromFreshRecords) {
    board.queueBattery(3000);  // this poll's own record: not used
    // 3653 is the lowest average that still gives powerBattery3. If the 3000 took the place of one
    // of the 30 samples, the average would be about 3631 and the level would come out lower.
    for (int i = 0; i < 30; ++i) board.queueBattery(3653);
    power->poll();
    EXPECT_EQ(board.batteryReads(), 31u);
    EXPECT_EQ(power->status(), powerBattery3);
    EXPECT_EQ(brain.changes, 1);
    power->poll();
    EXPECT_EQ(board.batteryReads(), 32u) << "a full average takes one record per poll";
}

TEST_F(PowerManagerTest, LevelsFallAtOnceAndRiseFiftyHigher) {
    struct Case { std::uint32_t from, to; PowerStatus expected; };
    // Falling from powerBattery3, 3653 keeps the level and 3652 loses it. Rising from
    // powerBattery2, 3653 is not enough but 3703 is, so a value wavering around one limit does not
    // make the status flicker.
    for (Case c : {Case{3600, 3653, powerBattery2}, Case{3600, 3703, powerBattery3}, Case{3750, 3653, powerBattery3},
                   Case{3750, 3652, powerBattery2}, Case{3300, 3407, powerBattery1}, Case{3300, 3408, powerBattery2},
                   Case{3900, 3891, powerBattery4}, Case{3891, 3941, powerBattery4}, Case{3891, 3942, powerBattery5},
                   Case{3300, 4000, powerBattery5}, Case{4000, 3000, powerBattery1}}) {
        PowerManager fresh(brain);
        steady(c.from);
        fresh.poll();
        steady(c.to);
        // The average moves from the old value to the new one without overshooting, so the final
        // status depends only on the two ends of the case.
        for (std::size_t i = 0; i < PowerManager::AVERAGED_SAMPLES; ++i) fresh.poll();
        EXPECT_EQ(fresh.status(), c.expected) << c.from << " -> " << c.to;
    }
}

TEST_F(PowerManagerTest, ChargerCountsFromAnInputAbove10000) {
    settleAt(3800);
    ASSERT_EQ(power->status(), powerBattery4);
    steady(3800, 10000);
    power->poll();
    EXPECT_EQ(power->status(), powerBattery4) << "10000 is still the battery";
    steady(3800, 10001, 0);
    power->poll();
    EXPECT_EQ(power->status(), powerExternal);
    steady(3800, 10001, 1);
    power->poll();
    EXPECT_EQ(power->status(), powerCharging);

    // Unplugged: the minute's average starts again from 30 fresh records.
    const auto reads = board.batteryReads();
    steady(3500);
    power->poll();
    // One record shows that the charger is gone and 30 refill the average. Had the old 3800
    // samples been kept, a single 3500 would only have lowered the average to 3790.
    EXPECT_EQ(board.batteryReads(), reads + 31);
    EXPECT_EQ(power->status(), powerBattery2);
}

TEST_F(PowerManagerTest, TellsTheBrainOnlyOfChanges) {
    settleAt(3800);
    EXPECT_EQ(brain.changes, 1);
    settleAt(3800);
    EXPECT_EQ(brain.changes, 1);
    // Two polls with the same charger state add one change, not two.
    steady(3800, 12000, 1);
    power->poll();
    power->poll();
    EXPECT_EQ(brain.changes, 2);
}

TEST_F(PowerManagerTest, FreshRecordQueriesAndChargerAndShutDownCalls) {
    // No poll runs in this test, so the charger queries must read the board themselves. They take
    // the queued records in order: 10000 is not connected, 10001 is.
    board.queueBattery(3712, 10000, 0);
    board.queueBattery(3712, 10001, 0);
    board.queueBattery(3712, 10001, 1);
    EXPECT_FALSE(power->isChargerConnected());
    EXPECT_TRUE(power->isChargerConnected());
    EXPECT_FALSE(power->isBatteryStatusZero());
    EXPECT_EQ(power->batteryValue(), 3712u);
    power->disableCharger(true);
    power->disableCharger(false);
    // The first true comes from the constructor. The argument is inverted on its way to the board,
    // so disabling records false.
    EXPECT_EQ(board.chargerSwitches(), (std::vector<bool>{true, false, true}));
    power->shutDown();
    EXPECT_EQ(board.shutDownRequests(), 1u);
}

}  // namespace
