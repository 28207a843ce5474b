// The start-up screens on the simulated module: its due dates lie ahead
// unless it is told they have passed.

#include <gtest/gtest.h>

#include "brain/BrainHarness.h"

using braintest::OnSimulator;

TEST(StartupOnSimulator, AFreshModuleLeadsStraightToTheReadingScreen) {
    OnSimulator s("thermopile");
    UiManager& ui = s.brain->uiManager();
    EXPECT_EQ(ui.currentScreen(), UiManager::InitializationScreen);
    ASSERT_TRUE(s.until([&] { return ui.currentScreen() != UiManager::InitializationScreen; }));
    EXPECT_EQ(ui.currentScreen(), UiManager::MeasurementScreen);
    EXPECT_TRUE(s.measuring());
}

TEST(StartupOnSimulator, OverdueCalibrationsShowTheCalibrationDueScreen) {
    sim::AnalogModule::Options options;
    options.calibrationOverdue = true;
    OnSimulator s("pyroelectric", options);
    UiManager& ui = s.brain->uiManager();
    ASSERT_TRUE(s.until([&] { return ui.currentScreen() != UiManager::InitializationScreen; }));
    EXPECT_EQ(ui.currentScreen(), UiManager::CalibrationDueScreen);
    EXPECT_EQ(s.brain->calculations(), nullptr) << "no measurement before Continue";
    // Both dates are yesterday's; an energy head's own does not count.
    ASSERT_TRUE(s.brain->instrumentCalibrationDueDate());
    ASSERT_TRUE(s.brain->sensorCalibrationDueDate());
    EXPECT_TRUE(TimeUtil::lessThan(*s.brain->instrumentCalibrationDueDate(), TimeUtil::Date::today()));
    EXPECT_FALSE(s.brain->isPowerHead());
}
