// What the simulated head reads as a real one would: ranges and queried
// readings in the unit of the mode, calibration factors, wavelengths,
// attenuators, the pyroelectric threshold, zeroing and the beam position.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sensor/DeviceCommands.h"
#include "sim/HeadProfiles.h"
#include "tests/sim/SimulatedHead.h"

namespace {

using simtest::ask;
using simtest::WithHead;

// The number of a one-value answer ("@*1.2000E-03\n").
double valueOf(const std::string& answer) { return std::strtod(answer.c_str() + 2, nullptr); }

// The mean of the readings streamed over a second (status lines left out).
double meanReading(WithHead& head) {
    double sum = 0.0;
    int count = 0;
    for (const auto& line : head.lines(1000)) {
        char* end = nullptr;
        const double value = std::strtod(line.c_str() + 1, &end);
        if (end == line.c_str() + 1) continue;
        sum += value;
        ++count;
    }
    return count ? sum / count : std::nan("");
}

void setUp(WithHead& head, const std::vector<std::string>& commands) {
    for (const auto& command : commands) ask(head.module, "$" + command + "\n");
    ask(head.module, "$GE\n");
}

TEST(SimulatedHeadReadings, RangesAndTheQueriedReadingAreInTheUnitOfTheMode) {
    const double nan = std::nan("");
    const struct {
        const char* profile;
        int mode;
        const char* ranges;  // the "AR" answer
        double sp;           // the "SP" answer under the head's own light; NaN: not asked
        const char* range;   // the "GU" answer
    } cases[] = {
        {"thermopile", 2, "*-1 AUTO 30W 3W 300mW 30mW", 1.5, "*1"},
        {"thermopile", 3, "*-1 AUTO 30J 3J 300mJ 30mJ", nan, "*3"},
        {"thermopile-position", 14, "*-1 AUTO 30J 3J 300mJ 30mJ", nan, "*3"},
        {"photodiode", 2, "*-1 dBm AUTO 3mW 300uW 30uW", 1.2e-3, "*0"},
        {"photodiode", 9, "*-1 AUTO 3mW/cm^2 300uW/cm^2 30uW/cm^2", 1.2e-3, "*0"},
        {"photodiode", 4, "*-1 AUTO 3mJ 300uJ 30uJ", nan, "*0"},
        {"photodiode", 10, "*-1 AUTO 3mJ/cm^2 300uJ/cm^2 30uJ/cm^2", nan, "*0"},
        {"photodiode", 16, "*-1 dBm AUTO 3mW 300uW 30uW", 1.2e-3, "*0"},
        {"photodiode-lux", 7, "*-1 AUTO 200klx 20klx 2klx 200lx 20lx", 68.3, "*3"},
        {"photodiode-lux", 8, "*-1 AUTO 20kfc 2kfc 200fc 20fc 2fc", 68.3 / 10.764, "*3"},
        {"photodiode-lumen", 13, "*-1 AUTO 20lm 2lm 200mlm", 0.683, "*1"},
        {"pyroelectric-frequency", 3, "*-1 AUTO 20mJ 2mJ 200uJ 20uJ", nan, "*0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.mode));
        WithHead head(c.profile);
        setUp(head, {"MM " + std::to_string(c.mode)});
        head.module.advance(20000);  // a thermopile settles
        EXPECT_EQ(ask(head.module, "$AR\n"), std::string("@") + c.ranges + "\n");
        EXPECT_EQ(ask(head.module, "$GU\n"), std::string("@") + c.range + "\n");
        if (!std::isnan(c.sp)) {
            EXPECT_NEAR(valueOf(ask(head.module, "$SP\n")) / c.sp, 1.0, 1e-3);
        }
    }

    // Every mode of every head lists ranges the instrument takes, "cm^2" as "cm²".
    for (const auto& profile : sim::headProfiles()) {
        WithHead head(profile.name);
        for (int mode : profile.modes) {
            SCOPED_TRACE(profile.name + " mode " + std::to_string(mode));
            ask(head.module, "$MM " + std::to_string(mode) + "\n");
            const std::string answer = ask(head.module, "$AR\n");
            DeviceCommand::ArResult ranges;
            ASSERT_TRUE(DeviceCommand::Ar::parse(answer.substr(1), ranges)) << answer;
            for (const auto& choice : ranges.choices) EXPECT_EQ(choice.find(L'^'), std::wstring::npos);
        }
    }
    WithHead irradiance("photodiode");
    setUp(irradiance, {"MM 10"});
    DeviceCommand::ArResult dosage;
    ASSERT_TRUE(DeviceCommand::Ar::parse(ask(irradiance.module, "$AR\n").substr(1), dosage));
    EXPECT_EQ(dosage.choices.at(1), L"3mJ/cm\u00B2");
}

TEST(SimulatedHeadReadings, CalibrationFactorsAndTheWavelengthReachTheReadings) {
    // The photodiode sees 1.2 mW at 1064 nm and is set for it; 633 nm is
    // where silicon is 0.72 against its 0.32 at 1064 nm.
    const struct {
        const char* profile;
        std::vector<std::string> commands;
        double factor;  // of the reading under the same light
    } cases[] = {
        {"photodiode", {"CQ 1 12000"}, 1.2},
        {"photodiode", {"CQ 2 5000"}, 0.5},
        {"photodiode", {"CQ 1 12000", "CQ 2 5000"}, 0.6},
        {"photodiode", {"WI 1"}, 0.32 / 0.72},
        {"photodiode", {"WI 3"}, 0.32 / 0.6},
        {"photodiode-lux", {"MM 8", "CQ 1 9000"}, 0.9},
        {"thermopile", {"WI 2"}, 1.0 / 1.04},  // 10.6 µm
        {"pyroelectric-frequency", {"CQ 1 15000"}, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.commands.front());
        WithHead before(c.profile), after(c.profile);
        setUp(before, {c.commands.front().rfind("MM", 0) == 0 ? c.commands.front() : "MM 0"});
        setUp(after, c.commands);
        before.module.advance(20000);
        after.module.advance(20000);
        EXPECT_NEAR(meanReading(after) / meanReading(before), c.factor, 0.01);
        const char* query = c.profile == std::string("pyroelectric-frequency") ? "$SE\n" : "$SP\n";
        EXPECT_NEAR(valueOf(ask(after.module, query)) / valueOf(ask(before.module, query)), c.factor, 0.01);
    }
}

TEST(SimulatedHeadReadings, AttenuatorsWidenTheRangesAndTheThresholdHoldsSmallPulsesBack) {
    // 50 mW saturates the bare photodiode; its filter takes it.
    WithHead diode("photodiode");
    diode.module.setLaserPower(0.05);
    EXPECT_EQ(diode.lines(300).back(), "*SAT");
    setUp(diode, {"FQ 2"});
    EXPECT_EQ(ask(diode.module, "$AR\n"), "@*-1 dBm AUTO 300mW 30mW 3mW\n");
    EXPECT_NEAR(meanReading(diode), 0.05, 0.001);

    WithHead pyro("pyroelectric-frequency");
    setUp(pyro, {"DQ 2"});
    EXPECT_EQ(ask(pyro.module, "$AR\n"), "@*-1 AUTO 200mJ 20mJ 2mJ 200uJ\n");

    // 2.5 mJ in the 20 mJ range is 12.5 % of it: above a 10 % threshold,
    // below one of 20 %.
    const struct {
        int threshold;  // hundredths of a percent
        bool triggers;
    } thresholds[] = {{1000, true}, {2000, false}};
    for (const auto& t : thresholds) {
        WithHead head("pyroelectric-frequency");
        setUp(head, {"UT " + std::to_string(t.threshold)});
        const auto lines = head.lines(1000);
        ASSERT_EQ(lines.size(), 10u);
        EXPECT_EQ(lines.back() == "*WAITING", !t.triggers) << t.threshold << ": " << lines.back();
    }
}

TEST(SimulatedHeadReadings, AZeroingRunSavesTheZeroItMeasured) {
    // The head sees 0.1 mW of stray light while it zeroes; the laser comes
    // on before the save.
    WithHead head("photodiode");
    head.module.setLaserPower(1e-4);
    ask(head.module, "$ZE\n");
    head.module.advance(3000);
    head.module.setLaserPower(1.2e-3);
    head.module.advance(100);
    EXPECT_EQ(ask(head.module, "$ZQ\n"), "@*ZEROING COMPLETED\n");
    EXPECT_EQ(ask(head.module, "$ZS\n"), "@*SAVED\n");
    EXPECT_NEAR(valueOf(ask(head.module, "$SP\n")), 1.1e-3, 1e-6);
    head.lines(0);  // what streamed before the save
    EXPECT_NEAR(meanReading(head), 1.1e-3, 1e-5);
}

TEST(SimulatedHeadReadings, TheStreamFollowsTheBeamAndTheReferenceStaysPut) {
    // The position reference is the head's own: the same before any light
    // has been seen, in the light and in the dark; the stream alone says
    // where the beam is, and that there is none without light.
    WithHead head("thermopile-position");
    const std::string reference = "@*X 0.12 Y -0.05\n";
    EXPECT_EQ(ask(head.module, "$QP\n"), reference);
    setUp(head, {"MM 5"});
    head.module.advance(20000);
    EXPECT_EQ(ask(head.module, "$QP\n"), reference);
    double streamX = 0, streamY = 0;
    ASSERT_EQ(std::sscanf(head.lines(100).back().c_str(), "*%*f F 0 X %lf Y %lf", &streamX, &streamY), 2);
    EXPECT_LT(std::abs(streamX) + std::abs(streamY), 5.0);

    head.module.setLaserPower(0.0);
    head.module.advance(20000);
    EXPECT_EQ(ask(head.module, "$QP\n"), reference);
    const std::string dark = head.lines(100).back();
    EXPECT_EQ(dark.substr(dark.find(" F ")), " F 80008000 X 0.00 Y 0.00 S 0.00");
}

}  // namespace
