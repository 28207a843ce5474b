// The sensor manager over a recording port: sessions, the start-up
// dialogue, head identification, events, failures and the command
// operations.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sensor/WavelengthSetting.h"
#include "sim/HeadProfiles.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

using Texts = std::vector<std::string>;

// An "HI" reply: type, serial 1, the name in its 12 characters, capability bits.
std::string hi(const char* type, const char* name, unsigned capabilities) {
    // The star marks an accepted command, as in the other replies here; a refusal starts with a
    // question mark. The serial number is the same for each head built this way.
    return "*" + sim::identification(type, "1", name, capabilities);
}

// These go out only once the opening commands have been answered. HRDN 1 and VE are therefore
// missing here and are checked apart, before the first run().
const Texts startUpQueries = {"__EV 2", "RR", "HRRL", "II", "MA 0", "DS 0", "ZQ", "DC 0", "DC 1", "HI", "HT"};
const Texts settingsQueries = {"RQ 0", "CQ 0", "MM 0", "GU", "SI", "MA 0", "DS 0", "AW", "AQ 0"};

Texts concat(std::initializer_list<Texts> parts) {
    Texts out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class AmManagerTest : public ::testing::Test {
protected:
    // The manager has already sent its opening commands by now, but nothing is answered before
    // run(). A test can therefore still change single replies in its body and have them count for
    // the whole dialogue.
    AmManagerTest() { module.replies = thermopileReplies(); }

    // Answers everything sent so far, as a module would.
    void run() { module.run(manager); }

    // Hands the manager one message under a session id of the test's choosing, such as an old id,
    // 0 or a stream id. The message is processed before this returns, so its events and new
    // commands can be checked at once.
    template <typename Message, typename... Args>
    void deliver(std::uint32_t session, Args&&... args) {
        auto m = std::make_unique<Message>(std::forward<Args>(args)...);
        m->sessionId = session;
        port.deliver(std::move(m));
        manager.processMessage();
    }

    // The commands sent after the last "HT" up to the end.
    Texts afterHt() const {
        Texts out;
        bool seen = false;
        for (const auto& t : port.texts) {
            if (seen) out.push_back(t);
            if (t == "HT") {
                seen = true;
                out.clear();
            }
        }
        return out;
    }

    // This is the session of the last message that went out, not a value asked of the manager. It
    // does not move while the manager drops its commands, and it needs at least one sent message.
    // Taking the texts leaves the sent list as it is.
    std::uint32_t session() const { return port.sent.back().message->sessionId; }

    platform::FakeBoard board;
    platform::DebugCapture debug;
    RecordingPort port;
    RecordingEvents events;
    // The manager holds on to the events and the port and sends through the port as soon as it is
    // built, so both must be declared before it.
    AmManager manager{events, port};
    ScriptedModule module{port};
};

TEST_F(AmManagerTest, StartUpDialogueOfAThermopile) {
    // Only these three go out unasked; the rest of the dialogue waits for answers.
    EXPECT_EQ(port.takeTexts(), (Texts{"HRDN 1", "VE", "PcContinuousSendMode 0"}));
    EXPECT_EQ(port.sent[0].message->sessionId, 2u) << "the reset opens session 2";
    run();
    EXPECT_EQ(port.takeTexts(), concat({startUpQueries, settingsQueries, {"ET 0", "EP 0", "AR"}}));
    // The sent list still holds the opening commands, so this covers the whole dialogue: one
    // session throughout, and no message marked as an alert.
    for (const auto& s : port.sent) {
        EXPECT_EQ(s.message->sessionId, 2u) << s.text;
        EXPECT_FALSE(s.alert) << s.text;
    }
    // The whole list is compared, which also shows that loading raises no other event and commits
    // just once.
    EXPECT_EQ(events.take(), (Texts{"settingsReloaded 1 -1"}));

    EXPECT_EQ(manager.headType(), DeviceCommand::headThermopile);
    EXPECT_TRUE(manager.isPowerHead());
    EXPECT_FALSE(manager.isEnergyHead());
    EXPECT_EQ(manager.headName(), L"3A-P");
    EXPECT_EQ(manager.headSerialNumber(), L"987654");
    EXPECT_EQ(manager.siText(), L"W");
    EXPECT_EQ(manager.measuringMode(), 2u);
    EXPECT_EQ(manager.readingKind(), 1);
    EXPECT_EQ(manager.epValue(), 10);
    EXPECT_EQ(manager.currentRange(), 1) << "the GU answer of the settings request";
    EXPECT_EQ(manager.hrrlText().text, "A=0 B=1 SA1.05");
    // The version is kept as a whole number of hundredths, so SA1.05 gives 105.
    EXPECT_EQ(manager.hrrlText().moduleVersion, 105);
    EXPECT_EQ(manager.hrrlText().rr, 3);
    ASSERT_TRUE(manager.dc1CalibrationDueDate());
    EXPECT_EQ(manager.dc1CalibrationDueDate()->year(), 2026);
    EXPECT_EQ(manager.dc0CalibrationDate()->year(), 2025);

    const AmManager::SettingsBlock& s = manager.settings();
    ASSERT_TRUE(s.measuringMode && s.range && s.lineFrequency && s.analogOutput && s.average);
    EXPECT_EQ(s.threshold, nullptr) << "the threshold is loaded in the energy modes only";
    EXPECT_EQ(s.filter, nullptr);
    EXPECT_EQ(s.pulseLength, nullptr);
    EXPECT_EQ(s.pyroThreshold, nullptr);
    ASSERT_NE(s.wavelength, nullptr);
    EXPECT_NE(s.wavelength->continuousRange(), nullptr);
    // The choice list starts with AUTO, while range numbers start after it: 30W is range 0 and 3W
    // is range 1. The selected choice can thus be index 0, AUTO, while the range in use is 1.
    EXPECT_EQ(s.range->choices(), (std::vector<std::wstring>{L"AUTO", L"30W", L"3W", L"300mW", L"30mW"}));
    EXPECT_EQ(s.analogOutput->currentIndex(), 3u);
    // The average is given in milliseconds: choice 1, half a second, reads as 500.
    EXPECT_EQ(manager.currentAverage(), 500);
    EXPECT_TRUE(debug.contains(L"Head info:TH S/N:987654 name:3A-P capabilities:3\r\n"));
    EXPECT_TRUE(debug.contains(L"Head type : Thermopile \r\n"));
    EXPECT_TRUE(debug.contains(L"range: 0 AUTO\r\n"));
    EXPECT_TRUE(debug.contains(L"average: 1 \u00BD sec\r\n"));
}

TEST_F(AmManagerTest, HeadIdentificationDecidesWhatIsAsked) {
    // The HI reply gives the family and the HT reply the variant. TH with NO is type 2, with BT
    // type 3 and with BC type 4. For PY the variant even decides the class: CP makes it a power
    // head with settings, NO an energy head that is asked nothing after HT.
    const struct {
        std::string hi;
        const char* ht;
        std::uint32_t headType;
        bool powerHead;
        bool energyHead;
        Texts asked;  // after "HT"
    } cases[] = {
        {hi("TH", "TP", 3), "*NO", 2, true, false, concat({settingsQueries, {"ET 0", "EP 0", "AR"}})},
        {hi("TH", "TP", 3), "*BT", 3, true, false,
         concat({{"BI2", "BI5", "QP", "VH"}, settingsQueries, {"ET 0", "EP 0", "AR"}})},
        {hi("TH", "TP", 3), "*BC", 4, true, false, concat({{"Bq 0"}, settingsQueries, {"ET 0", "EP 0", "AR"}})},
        {hi("SI", "PD", 0), "*NO", 5, true, false, concat({settingsQueries, {"FQ 0", "AAPC 0", "AR"}})},
        {hi("SI", "PD", 0), "*RM", 6, true, false, concat({settingsQueries, {"FQ 0", "AAPC 0", "AR"}})},
        {hi("SI", "PD", 0), "*LX", 7, true, false, concat({settingsQueries, {"FQ 0", "AAPC 0", "AR"}})},
        {hi("SI", "PD", 0), "*LM", 8, true, false, concat({settingsQueries, {"FQ 0", "AAPC 0", "AR"}})},
        {hi("PY", "PY", 2), "*CP", 11, true, false,
         concat({{"VH"}, settingsQueries, {"UT 0", "DQ 0", "PL 0", "AR"}})},
        {hi("PY", "PY", 2), "*NO", 9, false, true, {}},
        {hi("NJ", "NJ", 2), "*NO", 10, false, true, {}},
        {hi("ZZ", "OTHER", 2), "*NO", 0, false, true, {}},
        {"*XX 0              0", "*NO", 1, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hi + " / " + c.ht);
        // The scripted head has run its dialogue to the end once it is built, with these replies
        // in place of the usual ones, so everything can be read off directly.
        ScriptedHead head(Replies{{"HI", c.hi}, {"HT", c.ht}});
        const AmManager& m = head.manager;
        const RecordingEvents& e = head.events;
        Texts asked;
        bool seen = false;
        for (const auto& t : head.port.texts) {
            // The text is stored before the HT test, which keeps HT itself out of the list.
            if (seen) asked.push_back(t);
            seen = seen || t == "HT";
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(m.headType(), c.headType);
        EXPECT_EQ(m.isPowerHead(), c.powerHead);
        EXPECT_EQ(m.isEnergyHead(), c.energyHead);
        EXPECT_TRUE(e.saw("settingsReloaded 1 -1")) << "every head ends in a commit";
        if (!c.powerHead) {
            // A head without settings gets an empty block, even though the
            // start-up's "MA" and "DS" answers were loaded before it.
            const AmManager::SettingsBlock& s = m.settings();
            EXPECT_FALSE(s.measuringMode || s.range || s.lineFrequency || s.analogOutput || s.average);
        }
    }
}

TEST_F(AmManagerTest, ThePositionIsKnownOnlyFromTheHeadsQpAnswer) {
    // An unknown position is held as NaN, so isfinite tells the cases apart. X 0 with Y 0 counts
    // as unknown, just like a refusal or silence.
    const struct {
        const char* ht;
        const char* qp;  // null: no answer
        bool known;
    } cases[] = {
        {"*BT", "*X 0.12 Y -0.05", true},
        {"*BT", "*X 0 Y 0", false},  // the head sees no position
        {"*BT", "?NOT SUPPORTED", false},
        {"*BT", nullptr, false},
        {"*NO", nullptr, false},  // never asked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ht) + " / " + (c.qp ? c.qp : "no answer"));
        Replies replies{{"HT", c.ht}, {"BI2", "*3 0"}, {"BI5", "*10.0 10.0"}, {"VH", "*BT1.02"}};
        // The key is left out, not set to an empty text, because an entry in the map would count
        // as an answer.
        if (c.qp) replies["QP"] = c.qp;
        ScriptedHead head(replies);
        EXPECT_EQ(std::isfinite(head.manager.qpValues().first), c.known);
    }
    // A head that follows a position head does not inherit its position.
    ScriptedHead head(Replies{{"HT", "*BT"}, {"QP", "*X 0.12 Y -0.05"}, {"BI5", "*10.0 10.0"}});
    // The old position must be known first, or the NaN after the change would prove nothing.
    ASSERT_TRUE(std::isfinite(head.manager.qpValues().first));
    // The reply is changed before the reset, so that the new dialogue identifies a head without a
    // position.
    head.module.replies["HT"] = "*NO";
    head.manager.reset();
    head.module.run(head.manager);
    EXPECT_TRUE(std::isnan(head.manager.qpValues().first));
    // The distances go back to 0.0, whereas the position goes back to NaN.
    EXPECT_EQ(head.manager.btDistances().first, 0.0);
}

TEST_F(AmManagerTest, SessionFilter) {
    run();
    events.take();
    const std::uint32_t current = session();
    ASSERT_EQ(current, 2u);

    // An answer of the previous session is dropped with its line.
    deliver<FromAmModule::SpResponse>(current - 1, DeviceCommand::ReadingResult{1.5, false});
    EXPECT_TRUE(events.take().empty());
    EXPECT_TRUE(debug.contains(L"---------------------------------message->sessionId: 1\r\n"));

    // Id 0 (answers no command caused) is always taken; so is the current id.
    deliver<FromAmModule::SpResponse>(0, DeviceCommand::ReadingResult{2.5, false});
    deliver<FromAmModule::SeResponse>(current, DeviceCommand::ReadingResult{0.0, true});
    EXPECT_EQ(events.take(), (Texts{"queriedReadingReceived 2.5 0", "queriedReadingReceived 0 1"}));

    // Stream text carries the stream session id; stopping the stream makes
    // what is still queued stale, starting it again hands the module the new id.
    manager.startStreaming(false);
    // Stream ids start at the top of the 32-bit range and count down, while command sessions count
    // up from 2, which keeps the two far apart.
    EXPECT_EQ(port.takeTexts().back(), "StartStreamData 4294967295");
    deliver<FromAmModule::StreamData>(0xFFFFFFFFu, std::string("*1.0\n"), std::uint64_t{5});
    EXPECT_EQ(events.take(), (Texts{"trackReceived"}));
    manager.stopStreaming();
    // The id was valid two steps earlier. Stopping alone makes it stale, before any new stream has
    // started.
    deliver<FromAmModule::StreamData>(0xFFFFFFFFu, std::string("*2.0\n"), std::uint64_t{6});
    EXPECT_TRUE(events.take().empty());
    manager.startStreaming(false);
    EXPECT_EQ(port.takeTexts().back(), "StartStreamData 4294967294");
    // 0xFFFFFFFE is 4294967294, the id that the second start has just handed to the module.
    deliver<FromAmModule::StreamData>(0xFFFFFFFEu, std::string("*3.0\n"), std::uint64_t{7});
    EXPECT_EQ(events.take(), (Texts{"trackReceived"}));

    // A power cycle opens a new session: answers to earlier commands are stale.
    manager.sendEp(5);
    const std::uint32_t before = session();
    manager.powerOffAndOn();
    EXPECT_TRUE(port.sent.back().alert);
    // The power cycle is itself sent under the new id, so answers to anything before it no longer
    // match.
    EXPECT_EQ(session(), before + 1);
    deliver<FromAmModule::SpResponse>(before, DeviceCommand::ReadingResult{9.0, false});
    EXPECT_TRUE(events.take().empty());
}

TEST_F(AmManagerTest, ModuleEvents) {
    run();
    port.takeTexts();
    events.take();

    // Setting changed: the settings are asked again and committed again.
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, false, true, true});
    // For a power head only the settings and the closing queries are repeated; the identification
    // is not asked again.
    EXPECT_EQ(port.takeTexts(), concat({settingsQueries, {"ET 0", "EP 0", "AR"}}));
    EXPECT_TRUE(debug.contains(L"setting changed\r\n"));
    // The filter event comes at once, while the reload is reported only after the answers are in.
    EXPECT_EQ(events.take(), (Texts{"filterChanged"}));
    run();
    EXPECT_EQ(events.take(), (Texts{"settingsReloaded 1 -1"}));

    // Range changed: "GU" is asked, and its answer moves the current range.
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, true, false, false});
    EXPECT_EQ(port.takeTexts(), (Texts{"GU"}));
    // The range has been 1 since the start-up, so a reply of 3 makes the move visible.
    module.replies["GU"] = "*3";
    run();
    // The event is raised when the answer arrives, not when the step is reported, so a listener
    // finds the new range already in place.
    EXPECT_EQ(events.take(), (Texts{"rangeChanged"}));
    EXPECT_EQ(manager.currentRange(), 3);
    // A "GU" answer nobody waits for only sets the pending range.
    deliver<FromAmModule::GuResponse>(session(), DeviceCommand::IntResult{0});
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(manager.currentRange(), 3);

    // Sensor changed: only that is reported, and nothing goes out any more.
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{true, true, true, true});
    EXPECT_EQ(events.take(), (Texts{"sensorChanged"}));
    EXPECT_TRUE(port.takeTexts().empty());
    // Nothing is sent from here to the reset, so this stays the last id seen on the port.
    const std::uint32_t before = session();
    manager.sendEp(5);
    manager.powerOffAndOn();
    EXPECT_TRUE(port.takeTexts().empty());
    // Setting and range events are ignored until the settings are loaded again.
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, true, true, false});
    EXPECT_TRUE(port.takeTexts().empty());

    // The reset connects again, in a session past the dropped power cycle.
    manager.reset();
    EXPECT_EQ(port.takeTexts(), (Texts{"HRDN 1", "VE", "PcContinuousSendMode 0"}));
    // The dropped power cycle still used up one session and the reset takes the next: from 2, the
    // dialogue starts again in 4.
    EXPECT_EQ(session(), before + 2);
}

TEST_F(AmManagerTest, ARangeStepWhileTheSettingsLoadIsAskedAboutOnceTheyAreIn) {
    run();
    events.take();
    // The index marks where the reload's queries begin, as the sent list also keeps the whole
    // start-up.
    const std::size_t first = port.sent.size();
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, false, true, false});
    // The end is fixed before the loop, so a GU sent during it is left unanswered and can be
    // checked afterwards.
    const std::size_t end = port.sent.size();
    port.takeTexts();
    // The loading's "GU" says 3, and the head steps to 2 before the last answer.
    for (std::size_t i = first; i < end; ++i) {
        // The text is copied because the deliveries below can make the manager send more, and a
        // growing list may move its elements.
        const std::string text = port.sent[i].text;
        const std::string reply = text == "GU" ? "*3" : module.replies.at(text);
        port.deliver(answer(*port.sent[i].message, &reply));
        manager.processMessage();
        // The step arrives after the loading's GU answer, which makes that answer of 3 out of date
        // while later queries are still open.
        if (text == "GU") deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, true, false, false});
    }
    // Just one GU goes out, although the step was reported in the middle of the loading.
    EXPECT_EQ(port.takeTexts(), (Texts{"GU"}));
    deliver<FromAmModule::GuResponse>(session(), DeviceCommand::IntResult{2});
    // The order counts: the settings are committed first, and only then does the answer to the
    // extra GU move the range from 3 to 2.
    EXPECT_EQ(events.take(), (Texts{"settingsReloaded 1 -1", "rangeChanged"}));
    EXPECT_EQ(manager.currentRange(), 2);
}

TEST_F(AmManagerTest, AHeadWithoutSettingsRepeatsItsIdentificationOnASettingChange) {
    module.replies["HI"] = "*PY 667788 PY-STD       2";
    run();
    port.takeTexts();
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, false, true, false});
    // With no settings to reload, the dialogue is taken up again at II. The opening commands and
    // __EV 2, RR and HRRL are not repeated, and the session goes on.
    EXPECT_EQ(port.takeTexts(), (Texts{"II", "MA 0", "DS 0", "ZQ", "DC 0", "DC 1", "HI", "HT"}));
}

TEST_F(AmManagerTest, ATransportFailurePowerCyclesAndStartsAgain) {
    run();
    port.takeTexts();
    events.take();
    // Codes 2 and 3 leave the link alone; of the codes tried here only 1 leads to a restart.
    for (std::int32_t code : {2, 3}) {
        deliver<FromAmModule::CommunicationFailure>(session(), code);
        EXPECT_TRUE(port.takeTexts().empty()) << code;
    }
    const std::uint32_t before = session();
    deliver<FromAmModule::CommunicationFailure>(before, 1);
    EXPECT_EQ(port.takeTexts(), (Texts{"PowerOffAndOn", "HRDN 1", "VE", "PcContinuousSendMode 0"}));
    // Counting back four from the end gives the PowerOffAndOn message. Power cycle and reset each
    // open a session: from 2, the cycle goes out in 3 and the new dialogue in 4.
    EXPECT_EQ(port.sent[port.sent.size() - 4].message->sessionId, before + 1);
    EXPECT_EQ(session(), before + 2);
    EXPECT_TRUE(debug.contains(L"AM comms failure\r\n"));
    // The old session's other failures of the same loss are stale now.
    deliver<FromAmModule::CommunicationFailure>(before, 1);
    EXPECT_TRUE(port.takeTexts().empty());
    // The dialogue runs again to a commit.
    run();
    EXPECT_TRUE(events.saw("settingsReloaded 1 -1"));
}

TEST_F(AmManagerTest, ReadingKindByHeadAndMode) {
    // The first number of the MM reply is the current mode and the rest is the list of modes. The
    // kind depends on both head and mode: mode 14 gives 0 on a plain or BT thermopile but 1 on a
    // BC one, and mode 3 gives 0. The CP head gives 2 in either mode.
    const struct {
        std::string hi;
        const char* ht;
        const char* mm;
        int kind;
    } cases[] = {
        {hi("TH", "TP", 3), "*NO", "*2 2 3 14", 1}, {hi("TH", "TP", 3), "*NO", "*3 2 3 14", 0},
        {hi("TH", "TP", 3), "*NO", "*14 2 3 14", 0}, {hi("TH", "TP", 3), "*BT", "*14 2 5 14", 0},
        {hi("TH", "TP", 3), "*BT", "*5 2 5 14", 1}, {hi("TH", "TP", 3), "*BC", "*14 2 3 14", 1},
        {hi("TH", "TP", 3), "*BC", "*3 2 3", 0},   {hi("SI", "PD", 0), "*NO", "*3 2 3", 0},
        {hi("SI", "PD", 0), "*NO", "*14 2 14", 1}, {hi("SI", "PD", 0), "*LX", "*7 7 8", 1},
        {hi("SI", "PD", 0), "*RM", "*4 2 4", 1},   {hi("PY", "PY", 2), "*CP", "*3 3", 2},
        {hi("PY", "PY", 2), "*CP", "*2 2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hi + " " + c.ht + " " + c.mm);
        ScriptedHead head(Replies{{"HI", c.hi}, {"HT", c.ht}, {"MM 0", c.mm}});
        EXPECT_EQ(head.manager.readingKind(), c.kind);
    }
    // A head without settings has no kind: reported, and the Brain thread goes on.
    const struct {
        std::string hi;
        int kind;
    } others[] = {{hi("PY", "PY", 2), 0}, {hi("NJ", "NJ", 2), 0}, {"*XX 0              0", 1}};
    for (const auto& c : others) {
        ScriptedHead head(Replies{{"HI", c.hi}});
        // The capture is opened after the start-up, so the line found in it comes from the
        // readingKind() call.
        platform::DebugCapture capture;
        EXPECT_EQ(head.manager.readingKind(), c.kind) << c.hi;
        EXPECT_TRUE(capture.contains(L"MESSAGE: Invalid head type in '")) << c.hi;
    }
}

TEST_F(AmManagerTest, CommandOperations) {
    run();
    port.takeTexts();
    // The rows share one manager and run in order, so they build on each other. The first stream
    // gets 4294967295, and after the stop the next gets 4294967294. Switching the power off has to
    // stay last, because the manager drops ordinary commands after it.
    const struct {
        const char* name;
        std::function<void()> operation;
        Texts sent;
        bool newSession;
    } cases[] = {
        {"powerOffAndOn", [&] { manager.powerOffAndOn(); }, {"PowerOffAndOn"}, true},
        {"setPcControlMode on", [&] { manager.setPcControlMode(true); }, {"PcControlMode 1", "DefaultStreamMode 0"}, false},
        {"setPcControlMode off", [&] { manager.setPcControlMode(false); }, {"PcControlMode 0", "DefaultStreamMode 1"}, false},
        {"setDefaultStreamMode", [&] { manager.setDefaultStreamMode(true); }, {"DefaultStreamMode 1"}, false},
        {"setPcContinuousSendMode", [&] { manager.setPcContinuousSendMode(true); }, {"PcContinuousSendMode 1"}, false},
        {"sendWrSaSrAd", [&] { manager.sendWrSaSrAd(4, 11); }, {"WR 4", "SA", "SR", "AD 11"}, false},
        {"sendEp", [&] { manager.sendEp(250); }, {"EP 250"}, false},
        {"sendAapc", [&] { manager.sendAapc(5000); }, {"AAPC 5000"}, false},
        {"sendSo", [&] { manager.sendSo(0.001234); }, {"SO 1.234000E-03"}, false},
        {"clearSo", [&] { manager.clearSo(); }, {"SO 0.000000E+00"}, false},
        {"sendXpR", [&] { manager.sendXpR(); }, {"__XP R"}, false},
        {"sendXpP", [&] { manager.sendXpP(); }, {"__XP P"}, false},
        {"sendXpI", [&] { manager.sendXpI(); }, {"__XP I"}, false},
        {"startStreaming with time stamps", [&] { manager.startStreaming(true); },
         {"__EV 1", "__TS 2", "StartStreamData 4294967295"}, false},
        {"stopStreaming", [&] { manager.stopStreaming(); }, {"StopStreamData", "__EV 2", "__TS 1"}, false},
        {"startStreaming", [&] { manager.startStreaming(false); }, {"__EV 1", "StartStreamData 4294967294"}, false},
        {"setAmPower on", [&] { manager.setAmPower(true); }, {"SetAMPower 1"}, true},
        {"setAmPower off", [&] { manager.setAmPower(false); }, {"SetAMPower 0"}, true},
    };
    for (const auto& c : cases) {
        const std::uint32_t before = session();
        c.operation();
        EXPECT_EQ(port.takeTexts(), c.sent) << c.name;
        // Messages that open a new session are the ones marked as alerts, so a single flag in the
        // table covers both checks. They are the power cycle and the two power switches.
        EXPECT_EQ(port.sent.back().alert, c.newSession) << c.name;
        EXPECT_EQ(session(), before + (c.newSession ? 1 : 0)) << c.name;
    }
    // The third row turned PC control off after the second had turned it on, and no later row
    // touches it.
    EXPECT_TRUE(manager.pcControlMode() == false);
}

TEST_F(AmManagerTest, AModuleSwitchedOffIsAskedNothingUntilItIsOnAgain) {
    run();
    port.takeTexts();
    manager.setAmPower(false);
    EXPECT_EQ(port.takeTexts(), (Texts{"SetAMPower 0"}));
    // A range step reported just before the power went: no "GU" for it.
    deliver<FromAmModule::GeResponse>(0, DeviceCommand::GeResult{false, true, false, false});
    manager.sendEp(5);
    EXPECT_TRUE(port.takeTexts().empty());
    // A PC's word for it is refused at once rather than left unanswered.
    events.take();
    // The event list was emptied just before, so the failure seen below comes from this call and
    // not from the dropped EP.
    manager.SendPcMessageToAnalogModule("$SP\n", PcRequestOrigin{CommDirectRs232, 0});
    EXPECT_TRUE(port.takeTexts().empty());
    EXPECT_EQ(events.take(), (Texts{"passThroughFailure"}));
    // Switched on whatever came before, and asked again.
    manager.setAmPower(false);
    manager.setAmPower(true);
    manager.sendEp(5);
    // EP 5 follows straight after the switch-on, without a reset in between.
    EXPECT_EQ(port.takeTexts(), (Texts{"SetAMPower 0", "SetAMPower 1", "EP 5"}));
}

TEST_F(AmManagerTest, AnswersThatAreStoredOrPassedOn) {
    run();
    events.take();
    const std::uint32_t s = session();
    // Zero for both values means no position and is stored as NaN. The next answer has only one
    // zero and is kept as it is.
    deliver<FromAmModule::QpResponse>(s, DeviceCommand::TwoReals{0.0, 0.0});
    EXPECT_TRUE(std::isnan(manager.qpValues().first) && std::isnan(manager.qpValues().second));
    deliver<FromAmModule::QpResponse>(s, DeviceCommand::TwoReals{0.0, -0.05});
    EXPECT_EQ(manager.qpValues().second, -0.05);
    deliver<FromAmModule::Bi2Response>(s, DeviceCommand::Bi2Result{true, false});
    EXPECT_TRUE(debug.contains(L"BT position: enabled, size: disabled \r\n"));
    deliver<FromAmModule::Bi5Response>(s, DeviceCommand::TwoReals{10.0, 8.0});
    EXPECT_EQ(manager.btDistances().second, 8.0);
    // An empty result stands for a head without response factors and is only reported in the debug
    // output.
    deliver<FromAmModule::RqResponse>(s, DeviceCommand::RqResult{});
    EXPECT_TRUE(debug.contains(L"response factors: No response factor! \r\n"));
    deliver<FromAmModule::VhResponse>(s, DeviceCommand::IntResult{102});
    EXPECT_EQ(manager.headVersion(), 102);
    EXPECT_TRUE(debug.contains(L"Head version: 102 \r\n"));
    deliver<FromAmModule::AAPcResponse>(s, DeviceCommand::IntResult{100000});
    EXPECT_EQ(manager.aapcValue(), 100000);
    deliver<FromAmModule::SaResponse>(s, DeviceCommand::SaResult{0.01234});
    EXPECT_TRUE(debug.contains(L"SaResponse: 0.01234 \r\n"));
    EXPECT_EQ(manager.saSrValues().sa, 0.01234);

    AmReading track;
    track.positionValid = true;
    track.x = 0.5;
    // A position answer carries a complete reading, which is passed on by the same event as a
    // streamed one.
    deliver<FromAmModule::BtResponse>(s, DeviceCommand::BtResult{track});
    deliver<FromAmModule::AdResponse>(s, DeviceCommand::IntResult{2048});
    deliver<FromAmModule::PcStreamData>(0, std::string("*1.0\n"));
    // The list has been empty since the start of the test, so this also shows that the answers
    // further up were stored or logged without raising an event.
    EXPECT_EQ(events.take(), (Texts{"trackReceived", "adValueReceived 2048", "pcStreamData *1.0\n"}));
    EXPECT_EQ(events.readings.back().x, 0.5);
    // The AD value is both passed on and stored with the SA and SR values.
    EXPECT_EQ(manager.saSrValues().ad, 2048);
}

TEST_F(AmManagerTest, ACurrentModeOutsideTheListTakesTheFirstListedOne) {
    platform::DebugCapture debug;
    // The current mode is 7, but the list offers only 2 and 3. The setting therefore falls to
    // index 0, and the manager reports mode 2.
    module.replies["MM 0"] = "*7 2 3";
    run();
    ASSERT_NE(manager.settings().measuringMode, nullptr);
    EXPECT_EQ(manager.settings().measuringMode->currentIndex(), 0u);
    EXPECT_EQ(manager.measuringMode(), 2u);
    EXPECT_TRUE(debug.contains(L"measuring mode 7 is not in the head's list\r\n"));
}

TEST_F(AmManagerTest, MeasuringModeOutlivesAResetUntilTheNextCommit) {
    EXPECT_EQ(manager.measuringMode(), 1u) << "no mode before the first commit";
    module.replies["MM 0"] = "*3 2 3";
    run();
    EXPECT_EQ(manager.measuringMode(), 3u);
    EXPECT_EQ(manager.readingKind(), 0);
    manager.reset();
    EXPECT_EQ(manager.settings().measuringMode, nullptr);
    // The reset empties the settings block, but the manager still answers with mode 3 from the
    // last commit, so callers get a usable mode while the dialogue runs.
    EXPECT_EQ(manager.measuringMode(), 3u);

    // While streaming is stopped, a commit without a mode keeps the mode slot.
    run();
    manager.stopStreaming();
    // The address is kept so that the later check can tell the same object from a new one with
    // equal contents.
    const MeasuringModeSetting* mode = manager.settings().measuringMode;
    ASSERT_NE(mode, nullptr);
    DeviceCommand::HiResult pyro;
    ASSERT_TRUE(DeviceCommand::Hi::parse(hi("PY", "PY", 2), pyro));
    // The HI and HT answers are delivered by hand in the current session. They turn the head into
    // one without settings, so the HT answer commits at once.
    deliver<FromAmModule::HiResponse>(session(), pyro);
    deliver<FromAmModule::HtResponse>(session(), DeviceCommand::HtResult{});
    // The range goes with this commit but the mode object stays, because streaming is stopped.
    EXPECT_EQ(manager.settings().measuringMode, mode);
    EXPECT_EQ(manager.settings().range, nullptr);
    manager.startStreaming(false);
    // The same HT answer commits once more. Streaming is on again, so this time the mode is
    // cleared like the rest of the block.
    deliver<FromAmModule::HtResponse>(session(), DeviceCommand::HtResult{});
    EXPECT_EQ(manager.settings().measuringMode, nullptr);
}

}  // namespace
