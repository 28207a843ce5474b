// Zeroing and the pass-through path of the sensor manager, over a recording
// port: the status each answer leaves, the one-poll lag of the query, and
// where pass-through answers go.

#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "tests/sensor/ManagerHarness.h"
#include "tests/sensor/UpgradeImages.h"

namespace {

using Texts = std::vector<std::string>;
using DeviceCommand::ZeroStatus;

// A started head whose start-up commands and events are already taken, so a test sees only what it
// causes itself. Members are built in declaration order: the board and the debug capture exist
// before the head starts and outlive it.
struct Head {
    Head() {
        head.sent();
        head.events.take();
    }

    // Delivers an answer under the session id of the last command sent, so the manager takes it as
    // current, and processes it at once. At least one command must have been sent, since back() on
    // an empty list is undefined. After a pass-through command that id is 0.
    template <typename Message, typename... Args>
    void deliver(Args&&... args) {
        auto m = std::make_unique<Message>(std::forward<Args>(args)...);
        m->sessionId = head.port.sent.back().message->sessionId;
        head.port.deliver(std::move(m));
        head.manager.processMessage();
    }
    // For pass-through answers: the origin port and request decide where the answer goes, and the
    // session id keeps its default.
    template <typename Message>
    void deliverFrom(const PcRequestOrigin& origin, std::unique_ptr<Message> m) {
        m->originPort = origin.port;
        m->originRequest = origin.requestId;
        head.port.deliver(std::move(m));
        head.manager.processMessage();
    }

    platform::FakeBoard board;
    platform::DebugCapture debug;
    ScriptedHead head{{}};
    AmManager& manager = head.manager;
};

// Sets only the status; the other fields of the result keep their defaults.
DeviceCommand::ZqResult zq(ZeroStatus status) {
    DeviceCommand::ZqResult r;
    r.status = status;
    return r;
}

// Each row puts the manager in one status, delivers one answer, then checks the status left and
// the debug line. The "ZS" row starts and ends at completed, because saving does not alter the
// status.
TEST(Zeroing, EachAnswerLeavesItsStatus) {
    const struct {
        std::function<void(Head&)> answer;
        ZeroStatus before;
        ZeroStatus after;
        const wchar_t* line;
    } cases[] = {
        // The "ZE" answer means started, whatever its text held.
        {[](Head& h) { h.deliver<FromAmModule::ZeResponse>(DeviceCommand::FlagResult{false}); },
         DeviceCommand::zeroNotStarted, DeviceCommand::zeroInProgress, L"Zeroing started\r\n"},
        {[](Head& h) { h.deliver<FromAmModule::ZaResponse>(DeviceCommand::FlagResult{true}); },
         DeviceCommand::zeroInProgress, DeviceCommand::zeroAborted, L"Zeroing aborted\r\n"},
        {[](Head& h) { h.deliver<FromAmModule::ZsResponse>(DeviceCommand::FlagResult{true}); },
         DeviceCommand::zeroCompleted, DeviceCommand::zeroCompleted, L"Zeroing saved\r\n"},
        {[](Head& h) { h.deliver<FromAmModule::ZqResponse>(zq(DeviceCommand::zeroCompleted)); },
         DeviceCommand::zeroInProgress, DeviceCommand::zeroCompleted, L"Zeroing Status: ZEROING COMPLETED\r\n"},
        {[](Head& h) { h.deliver<FromAmModule::ZqResponse>(zq(DeviceCommand::zeroFailed)); },
         DeviceCommand::zeroInProgress, DeviceCommand::zeroFailed, L"Zeroing Status: ZEROING FAILED\r\n"},
        // A failed transaction changes nothing.
        {[](Head& h) { h.deliver<FromAmModule::CommunicationFailure>(2); }, DeviceCommand::zeroInProgress,
         DeviceCommand::zeroInProgress, L"AM comms failure\r\n"},
    };
    for (const auto& c : cases) {
        Head h;
        // A "ZQ" answer is the way to set the starting status. A new head already stands at
        // zeroNotStarted, so that case needs none.
        if (c.before != DeviceCommand::zeroNotStarted) h.deliver<FromAmModule::ZqResponse>(zq(c.before));
        c.answer(h);
        EXPECT_EQ(h.manager.zeroingStatus(), c.after) << StringUtil::toNarrow(c.line);
        EXPECT_TRUE(h.debug.contains(c.line)) << StringUtil::toNarrow(c.line);
    }
}

// queryZeroing() posts "ZQ" and returns the status already held without waiting for the answer. A
// caller that polls thus sees a change one call after the module reported it.
TEST(Zeroing, TheQueryReturnsWhatThePreviousAnswerLeft) {
    Head h;
    EXPECT_EQ(h.manager.zeroingStatus(), DeviceCommand::zeroNotStarted) << "the start-up's ZQ answer";
    h.manager.startZeroing();
    h.deliver<FromAmModule::ZeResponse>();
    // In progress comes from the "ZE" answer. The "ZQ" that this call posts is answered only by
    // the next line.
    EXPECT_EQ(h.manager.queryZeroing(), DeviceCommand::zeroInProgress);
    h.deliver<FromAmModule::ZqResponse>(zq(DeviceCommand::zeroCompleted));
    EXPECT_EQ(h.manager.queryZeroing(), DeviceCommand::zeroCompleted) << "one poll behind the module";
    h.manager.saveZeroing();
    h.manager.abortZeroing();
    // One "ZQ" for each query call; saving and aborting post their commands without waiting for an
    // answer.
    EXPECT_EQ(h.head.sent(), (Texts{"ZE", "ZQ", "ZQ", "ZS", "ZA"}));

    // While the manager waits for its reset nothing goes out; the last status stays.
    h.deliver<FromAmModule::GeResponse>(DeviceCommand::GeResult{true, false, false, false});
    // Drops whatever the sensor change itself sent, so the check at the end covers only the two
    // calls that follow.
    h.head.sent();
    h.manager.startZeroing();
    // Zeroing did not start, so the status is still the completed one from before and not in
    // progress.
    EXPECT_EQ(h.manager.queryZeroing(), DeviceCommand::zeroCompleted);
    EXPECT_TRUE(h.head.sent().empty());
}

// A pass-through command carries its origin with it, and the answer brings the same port and
// request back. The manager needs no memory of who asked, so answers for several ports can be
// under way together.
TEST(PassThrough, TheTextGoesAsItIsAndTheAnswerToItsOrigin) {
    Head h;
    // The two origins differ in both port and request id, so a mix-up of either field shows in the
    // list of origins.
    const PcRequestOrigin usb{CommDirectUsb, 0x01020304};
    const PcRequestOrigin serial{CommDirectRs232, 0};
    h.manager.SendPcMessageToAnalogModule("$VE", usb);
    const auto& sent = *h.head.port.sent.back().message;
    EXPECT_EQ(h.head.sent(), (Texts{"PassThrough $VE"})) << "no dollar or line end added";
    EXPECT_EQ(sent.sessionId, 0u);
    EXPECT_EQ(sent.originPort, usb.port);
    EXPECT_EQ(sent.originRequest, usb.requestId);
    EXPECT_TRUE(h.debug.contains(L"SendPcMessageToAnalogModule '$VE'\r\n"));

    // Answers carry session 0, so no session change makes them stale.
    h.manager.powerOffAndOn();
    h.deliverFrom(usb, std::make_unique<FromAmModule::PassThroughResponse>("*SA1.05\n"));
    h.deliverFrom(serial, std::make_unique<FromAmModule::PassThroughCommunicationFailure>());
    // Stream data for the PC answers no command and is delivered without an origin. It raises an
    // event but adds nothing to the origins checked below.
    h.head.port.deliver(std::make_unique<FromAmModule::PcStreamData>("*1.5E-3\n"));
    h.manager.processMessage();
    EXPECT_EQ(h.head.events.take(),
              (Texts{"passThroughResponse *SA1.05\n", "passThroughFailure", "pcStreamData *1.5E-3\n"}));
    EXPECT_EQ(h.head.events.origins, (std::vector<PcRequestOrigin>{usb, serial}));
    // The answer's own line end stays in the logged text, ahead of the one the debug line adds.
    EXPECT_TRUE(h.debug.contains(L"PassThrough response:*SA1.05\n\r\n"));
    EXPECT_TRUE(h.debug.contains(L"PC - comms failure:\r\n"));
}

// While an upgrade runs, the upgrader uses the same pass-through path as the PC, so the origin
// alone tells their answers apart. A PC answer taken for the upgrader's would drive its sequence
// on with the wrong text.
TEST(PassThrough, DuringAnUpgradeEachAnswerGoesWhereItsCommandCameFrom) {
    // Must come before the head: it points the data folder at a temporary one, and it is destroyed
    // last, which restores the old folder after the head is gone.
    ImageFolder images;
    Head h;
    images.write("AMA106.bin", sim::makeFirmwareImage(106));
    const PcRequestOrigin pc{CommDirectRs232, 0};
    h.manager.SendPcMessageToAnalogModule("$SP\n", pc);  // still on its way when the upgrade starts
    // The module reports 105 and the folder holds image 106, so this answer starts the upgrade.
    h.deliver<FromAmModule::VeResponse>(DeviceCommand::VeResult{false, 105});
    ASSERT_TRUE(h.manager.upgradeInProgress());
    EXPECT_EQ(h.head.events.take(), (Texts{"firmwareUpgradeStarted"}));
    // The upgrade switches the module to PC control and turns the default stream off before its
    // first own command, "$VE".
    EXPECT_EQ(h.head.sent(), (Texts{"PassThrough $SP\n", "PcControlMode 1", "DefaultStreamMode 0", "PassThrough $VE"}));

    // The PC's answer is the PC's; the upgrader's is the upgrader's.
    h.deliverFrom(pc, std::make_unique<FromAmModule::PassThroughResponse>("*1.0E-3\n"));
    // Only this answer moves the upgrade on, to "$DL". It raises no event, so the PC never sees
    // it.
    h.deliverFrom(AmManager::upgraderOrigin, std::make_unique<FromAmModule::PassThroughResponse>("*SA1.05\n"));
    EXPECT_EQ(h.head.events.take(), (Texts{"passThroughResponse *1.0E-3\n"}));
    EXPECT_EQ(h.head.sent(), (Texts{"PassThrough $DL"}));

    // Nothing of the PC reaches the boot loader meanwhile.
    h.manager.SendPcMessageToAnalogModule("$MM 3\n", pc);
    EXPECT_TRUE(h.head.sent().empty());
    EXPECT_EQ(h.head.events.take(), (Texts{"passThroughFailure"}));
}

}  // namespace
