// The calibration factors: what a write sends or why it is refused, what a
// read gives, and which factors each head offers.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sim/HeadProfiles.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

using Texts = std::vector<std::string>;

struct Head {
    explicit Head(const Replies& changes = {}) : head(changes) { head.sent(); }
    CalibrationFactor* factor(CalFactorId id) { return head.manager.calibrationFactors()[id]; }
    // The ids of the entries present.
    std::vector<unsigned> offered() const {
        std::vector<unsigned> out;
        const auto& table = head.manager.calibrationFactors();
        for (unsigned i = 0; i < table.size(); ++i)
            if (table[i]) out.push_back(i);
        return out;
    }

    platform::FakeBoard board;
    platform::DebugCapture debug;
    ScriptedHead head;
};

// A thermopile calibrated per laser, so that it offers every factor.
const Replies fixedLasers = {{"AW", "*DISCRETE 1 1064 532"}};

TEST(CalibrationFactor, AWriteWithinTheBoundsIsSentAndOneOutsideThemRefused) {
    const double nan = std::nan("");
    const struct {
        CalFactorId id;
        double factor;
        bool save;
        Texts sent;  // empty: refused
    } cases[] = {
        {calThermoOverall, 1.2345, false, {"CQ 1 12345"}},
        {calThermoOverall, 1.2345, true, {"CQ 1 12345", "HC C"}},
        {calPowerWithLaser, 0.95, true, {"CQ 2 9500", "HC C"}},
        {calThermoOverall, 2.00009, false, {"CQ 1 20000"}},
        // An edited factor whose double lies just below its last unit keeps that unit.
        {calThermoOverall, 1 + 9 * 0.0001, false, {"CQ 1 10009"}},
        {calResponse, 1 + 49 * 0.0001, false, {"RQ 10049"}},
        {calThermoOverall, 2.0001, true, {}},
        {calThermoOverall, 0.0002, false, {"CQ 1 2"}},
        {calThermoOverall, 0.00015, true, {}},  // 1 is below what "CQ" takes
        {calResponse, 0.00015, true, {"RQ 1", "HC R"}},
        {calResponse, 2.5, true, {}},
        {calEnergy, -1.0, true, {}},
        {calEnergy, nan, true, {}},
        {calEnergy, 1e300, true, {}},
    };
    Head h(fixedLasers);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.factor) + (c.save ? " save" : ""));
        CalibrationFactor* f = h.factor(c.id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->set(c.factor, c.save), !c.sent.empty());
        EXPECT_EQ(h.head.sent(), c.sent);
    }
    EXPECT_TRUE(h.debug.contains(L"calibration factor 2.000100 refused\r\n"));

    // Nothing reaches a module the manager no longer talks to.
    h.head.port.deliver(std::make_unique<FromAmModule::GeResponse>(DeviceCommand::GeResult{true, false, false, false}));
    h.head.manager.processMessage();
    EXPECT_FALSE(h.factor(calThermoOverall)->set(1.0, true));
    EXPECT_TRUE(h.head.sent().empty());
}

TEST(CalibrationFactor, AReadGivesTheModulesLastAnswer) {
    Head h(fixedLasers);
    EXPECT_DOUBLE_EQ(h.factor(calThermoOverall)->get(), 1.0);
    EXPECT_DOUBLE_EQ(h.factor(calPowerWithLaser)->get(), 0.985);
    EXPECT_DOUBLE_EQ(h.factor(calResponse)->get(), 1.0);
    auto* thermo = dynamic_cast<ThermoCalibrationFactor*>(h.factor(calThermoOverall));
    ASSERT_NE(thermo, nullptr);
    EXPECT_DOUBLE_EQ(thermo->sensitivity(), 0.000123);

    // A written factor shows once the module answered again.
    h.factor(calThermoOverall)->set(1.1, false);
    EXPECT_DOUBLE_EQ(h.factor(calThermoOverall)->get(), 1.0);
    h.head.module.replies["CQ 1 11000"] = "*1.1000 0.9850 1.0000 0.000123";
    h.head.module.run(h.head.manager);
    EXPECT_DOUBLE_EQ(h.factor(calThermoOverall)->get(), 1.1);

    // Without answers: the laser factor reads 1, the response factor and the sensitivity as unknown.
    Head unanswered(Replies{{"AW", "*N/A"}, {"CQ 0", "?NOT SUPPORTED"}, {"RQ 0", "?NOT SUPPORTED"}});
    EXPECT_DOUBLE_EQ(unanswered.factor(calPowerWithLaser)->get(), 1.0);
    EXPECT_TRUE(std::isnan(unanswered.factor(calResponse)->get()));
    EXPECT_TRUE(std::isnan(dynamic_cast<ThermoCalibrationFactor*>(unanswered.factor(calThermoOverall))->sensitivity()));
    EXPECT_TRUE(unanswered.debug.contains(L"No response factor!"));

    // A reset forgets the head's factors: a head that then answers none of
    // them reads as unanswered, not with the previous head's.
    Head previous(Replies{{"AW", "*N/A"}, {"CQ 0", "*1.2000 0.9000 1.0000 0.000456"}, {"RQ 0", "*0.8000"}});
    previous.head.module.replies["CQ 0"] = "?BAD PARAMETER";
    previous.head.module.replies["RQ 0"] = "?BAD PARAMETER";
    previous.head.manager.reset();
    previous.head.module.run(previous.head.manager);
    EXPECT_EQ(previous.factor(calThermoOverall)->get(), 0.0);
    EXPECT_EQ(previous.factor(calPowerWithLaser)->get(), 1.0);
    EXPECT_TRUE(std::isnan(previous.factor(calResponse)->get()));
}

TEST(CalibrationFactor, TheTableFollowsTheHead) {
    const std::string thermopile = "*" + sim::identification("TH", "1", "TH", 3);
    const std::string pyro = "*" + sim::identification("PY", "1", "PY", 2);
    const struct {
        const char* what;
        Replies replies;
        std::vector<unsigned> offered;
    } cases[] = {
        {"thermopile over a range", {{"HI", thermopile}, {"AW", "*CONTINUOUS 190 20000 1 1064"}}, {0, 2, 3}},
        {"thermopile with fixed lasers", {{"HI", thermopile}, {"AW", "*DISCRETE 1 1064 532"}}, {0, 1, 2, 3}},
        {"thermopile without wavelengths", {{"HI", thermopile}, {"AW", "?NOT SUPPORTED"}}, {0, 1, 2, 3}},
        {"thermopile without energy", {{"HI", "*" + sim::identification("TH", "1", "TH", 1)}}, {0, 3}},
        {"photodiode", {{"HI", "*" + sim::identification("SI", "1", "PD", 0)}, {"AR", "*-1 AUTO 3mW\n"}}, {4}},
        {"pyroelectric", {{"HI", pyro}, {"HT", "*CP"}, {"AW", "*N/A"}, {"AR", "*-1 AUTO 2mJ\n"}}, {5, 6}},
        {"pyroelectric over a range", {{"HI", pyro}, {"HT", "*CP"}, {"AR", "*-1 AUTO 2mJ\n"}}, {5}},
        {"energy head", {{"HI", pyro}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Head h(c.replies);
        EXPECT_EQ(h.offered(), c.offered);
    }

    // The table belongs to the head that answered: a reset empties it.
    Head h;
    h.head.manager.reset();
    EXPECT_TRUE(h.offered().empty());
}

}  // namespace
