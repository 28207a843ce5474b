/*
 * Builds a real Brain in each test and checks what construction, a restart and its timers leave
 * behind. The capture, fake clock and fake board are created before the Brain, so they are in
 * place while its constructor runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brain/Brain.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Tick.h"

TEST(Brain, BuildsItsThreadsInOrder) {
    platform::DebugCapture capture;
    Brain brain;
    const std::wstring out = capture.text();
    const auto am = out.find(L"Thread 'AM' (0x");
    const auto ui = out.find(L"Thread 'UI' (0x");
    const auto pc = out.find(L"Thread 'PC' (0x");
    // These must hold before the order is compared: npos is the largest value, so a missing 'PC'
    // line would still pass as later than 'UI'.
    ASSERT_NE(am, std::wstring::npos);
    ASSERT_NE(ui, std::wstring::npos);
    ASSERT_NE(pc, std::wstring::npos);
    EXPECT_LT(am, ui);
    EXPECT_LT(ui, pc);
    EXPECT_EQ(brain.uiManager().currentScreen(), UiManager::InitializationScreen);
}

TEST(Brain, RestartReturnsToThePowerOnState) {
    platform::DebugCapture capture;
    Brain brain;
    // Moves the keypad flag, control mode and screen away from their starting values, so the
    // checks after the restart cannot pass on untouched state.
    brain.freezeKeypad(true);
    brain.setPcControlMode(true);
    EXPECT_EQ(brain.uiManager().currentScreen(), UiManager::PcControlScreen);
    brain.RestartApplication();
    EXPECT_TRUE(capture.contains(L"MESSAGE: ==================================== !!! RestartApplication !!! in '"));
    EXPECT_FALSE(brain.keypadFrozen());
    EXPECT_FALSE(brain.amManager().pcControlMode());
    EXPECT_EQ(brain.uiManager().currentScreen(), UiManager::InitializationScreen);
    EXPECT_TRUE(std::isnan(brain.savedOffset()));
    EXPECT_EQ(brain.zeroState(), 0u);
}

TEST(Brain, SupervisesTheBatteryFromItsMainTimers) {
    platform::FakeTick tick(5000);
    platform::FakeBoard board;
    board.setBattery(platform::BatteryInfo::make(0, 0, 3800, 0));
    platform::DebugCapture capture;
    Brain brain;
    EXPECT_EQ(board.chargerSwitches(), std::vector<bool>{true});
    EXPECT_EQ(brain.powerManager().status(), powerNoBattery);
    // The clock goes from 5000 to 6999, where the status still stands, then to 7000, where it
    // changes: exactly 2000 ms after construction.
    tick.advance(1999);
    brain.fireDueTimers();
    EXPECT_EQ(brain.powerManager().status(), powerNoBattery);
    tick.advance(1);
    brain.fireDueTimers();
    EXPECT_EQ(brain.powerManager().status(), powerBattery4);
}
