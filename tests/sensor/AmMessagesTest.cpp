// The two message families: every class reaches its own visitor slot, in the
// order the tables give, and starts with a zero header and its payload's
// initial values.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sensor/FromAmModule.h"
#include "sensor/ToAmModule.h"

namespace {

// Expands the two message tables in several ways and checks the results against each other. One
// expansion turns the class names into strings, one writes a recorder with a handle overload for
// each class that notes its own name, and one builds an object of each class. Passing these
// objects through accept into a recorder must give back the name list, so a class wired to another
// slot shows as a wrong name at its position.
#define LPM_NAME(Class, ...) #Class,
// This table takes two macros, one for each kind of entry. Both are LPM_NAME here, so the two
// kinds land in one list in table order; the variadic part drops whatever follows the class name.
const std::vector<std::string> toModuleNames = {LPM_TO_AM_MODULE_MESSAGES(LPM_NAME, LPM_NAME)};
const std::vector<std::string> fromModuleNames = {LPM_FROM_AM_MODULE_MESSAGES(LPM_NAME)};
#undef LPM_NAME

class ToRecorder : public ToAmModule::Handler {
public:
#define LPM_RECORD(Class, ...) \
    void handle(const ToAmModule::Class&) override { reached.push_back(#Class); }
    LPM_TO_AM_MODULE_MESSAGES(LPM_RECORD, LPM_RECORD)
#undef LPM_RECORD
    std::vector<std::string> reached;
};

class FromRecorder : public FromAmModule::Handler {
public:
#define LPM_RECORD(Class, ...) \
    void handle(const FromAmModule::Class&) override { reached.push_back(#Class); }
    LPM_FROM_AM_MODULE_MESSAGES(LPM_RECORD)
#undef LPM_RECORD
    std::vector<std::string> reached;
};

// The dispatch test below compares the tables with themselves and would pass after a reorder. The
// literal positions here are what notices one. The sizes are asserted first because the indexes
// into the vectors are unchecked.
TEST(AmMessages, SlotOrderOfBothFamilies) {
    ASSERT_EQ(toModuleNames.size(), 62u);
    EXPECT_EQ(toModuleNames.front(), "HrdnCommand");
    EXPECT_EQ(toModuleNames[23], "GeCommand");
    EXPECT_EQ(toModuleNames[34], "AAPcCommand");
    EXPECT_EQ(toModuleNames.back(), "PassThroughCommand");
    ASSERT_EQ(fromModuleNames.size(), 59u);
    EXPECT_EQ(fromModuleNames.front(), "HrdnResponse");
    EXPECT_EQ(fromModuleNames[16], "GeResponse");
    EXPECT_EQ(fromModuleNames[53], "VeResponse");
    EXPECT_EQ(fromModuleNames.back(), "CommunicationFailure");
}

TEST(AmMessages, EveryClassReachesItsOwnSlotWithAZeroHeader) {
    std::vector<std::unique_ptr<ToAmModule::Message>> commands;
#define LPM_MAKE(Class, ...) commands.push_back(std::make_unique<ToAmModule::Class>());
    LPM_TO_AM_MODULE_MESSAGES(LPM_MAKE, LPM_MAKE)
#undef LPM_MAKE
    ToRecorder to;
    for (const auto& m : commands) {
        EXPECT_EQ(m->sessionId, 0u);
        EXPECT_EQ(m->originPort, 0u);
        EXPECT_EQ(m->originRequest, 0u);
        m->accept(to);
    }
    EXPECT_EQ(to.reached, toModuleNames);

    std::vector<std::unique_ptr<FromAmModule::Message>> answers;
#define LPM_MAKE(Class, Payload) answers.push_back(std::make_unique<FromAmModule::Class>());
    LPM_FROM_AM_MODULE_MESSAGES(LPM_MAKE)
#undef LPM_MAKE
    FromRecorder from;
    for (const auto& m : answers) {
        EXPECT_EQ(m->sessionId, 0u);
        m->accept(from);
    }
    EXPECT_EQ(from.reached, fromModuleNames);
}

TEST(AmMessages, PayloadsStartAtTheirInitialValues) {
    EXPECT_EQ(FromAmModule::HtResponse().value, 1);
    EXPECT_EQ(FromAmModule::ZqResponse().status, DeviceCommand::zeroNotStarted);
    EXPECT_EQ(FromAmModule::MmResponse().current, 1);
    EXPECT_TRUE(FromAmModule::MmResponse().modes.empty());
    EXPECT_EQ(FromAmModule::HiResponse().typeCode, DeviceCommand::headDisconnected);
    EXPECT_FALSE(FromAmModule::RqResponse().factor);
    EXPECT_FALSE(FromAmModule::VeResponse().daFamily);
    // These two take no argument: the class itself settles the value that goes out after "$DC".
    EXPECT_EQ(ToAmModule::Dc0Command().value, 0);
    EXPECT_EQ(ToAmModule::Dc1Command().value, 1);
    EXPECT_EQ(ToAmModule::MmCommand().value, 0);  // the query form

    // Constructors take the payload values.
    EXPECT_EQ(ToAmModule::MmCommand(3).value, 3);
    const ToAmModule::CqCommand cq(2, 9500);
    EXPECT_EQ(cq.kind, 2);
    EXPECT_EQ(cq.factor, 9500);
    EXPECT_TRUE(ToAmModule::SetAMPower(true).on);
    EXPECT_EQ(ToAmModule::StartStreamData(7u).streamSessionId, 7u);
    EXPECT_EQ(ToAmModule::PassThroughCommand("$VE\n").text, "$VE\n");
    const FromAmModule::StreamData data(std::string("*1.0\n"), std::uint64_t{5000});
    EXPECT_EQ(data.text, "*1.0\n");
    EXPECT_EQ(data.time, 5000u);
    EXPECT_EQ(FromAmModule::CommunicationFailure(3).code, 3);
}

}  // namespace
