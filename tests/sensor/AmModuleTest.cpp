// The "AM" thread against a scripted driver: what it sends, in which order
// it switches the driver's streaming, and what it posts back.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Wait.h"
#include "sensor/AmModule.h"
#include "tests/sensor/FakeModuleLink.h"
#include "tests/sensor/MessageNames.h"

namespace {

// Drives an AmModule thread through a fake link that plays scripted replies and logs each driver
// call as text, such as "power 1", "stream 0" or "transact $VE\n". A test sends messages, collects
// what the thread posts and compares the call log, so both the answers and the order of streaming
// switches are checked. The thread runs on its own, so drain() sends a marker query under this
// session number and takes its answer as the sign that earlier work is done. The tests that watch
// the thread's end build their own module without the fixture.
constexpr std::uint32_t syncSession = 0xC0FFEE;

class AmModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = std::make_unique<AmModule>();
        // This is the last call of the start-up. Waiting for it keeps start-up calls from landing
        // in a log that a test has just cleared.
        waitForCall("stream 1");
    }

    // Searches the whole log at each turn, so a call made before the wait began counts too. On a
    // timeout the failure is fatal, and raised from SetUp it keeps the test body from running.
    void waitForCall(const std::string& call) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto& c : link->calls())
                if (c == call) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "no driver call " << call;
    }

    // Null after five seconds without a message; otherwise the oldest one posted, now owned by the
    // caller.
    std::unique_ptr<FromAmModule::Message> next() {
        if (platform::waitOne(module->fromModuleReadHandle(), 5000) != platform::WAIT_OBJECT_0) return nullptr;
        return module->getMessage();
    }

    // Session 0 is the default for messages that stand for no session, such as the mode switches
    // and pass-through texts.
    void send(std::unique_ptr<ToAmModule::Message> m, std::uint32_t session = 0) {
        m->sessionId = session;
        module->sendMessage(std::move(m));
    }

    // Everything the AM thread posts before it answers a query sent now: the
    // thread does its work in order, so this waits for what came before. The
    // driver calls made until then go to `recorded`, without the query's own
    // (with streaming wanted, the query switches streaming off and on).
    std::vector<std::unique_ptr<FromAmModule::Message>> drain(bool streamingWanted = true) {
        // The query as the link logs it. No test should send the same text itself, because the log
        // is searched for it below.
        const std::string sync = "transact $WR 4242\n";
        send(std::make_unique<ToAmModule::WrCommand>(4242), syncSession);
        std::vector<std::unique_ptr<FromAmModule::Message>> out;
        for (;;) {
            auto m = next();
            if (!m) {
                ADD_FAILURE() << "the AM thread did not answer";
                return out;
            }
            // Both parts must match. A failure posted for the marker would be collected in out
            // like any other message, and the loop would then end through the timeout of next().
            if (m->sessionId == syncSession && nameOf(*m) == "WrResponse") break;
            out.push_back(std::move(m));
        }
        // The response goes out before streaming comes back on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            auto calls = link->calls();
            // Searched from the back, because queries of earlier drains may still be in the log.
            // The marker's answer has arrived, so its call is present, which the index below
            // relies on.
            auto at = std::find(calls.rbegin(), calls.rend(), sync);
            // Turns the reverse iterator into a forward index. With the calls "stream 0", marker,
            // "stream 1" the distance to rend() is 2, so the index is 1.
            const auto index = static_cast<std::size_t>(calls.rend() - at) - 1;
            const bool complete = !streamingWanted || (index + 1 < calls.size() && calls[index + 1] == "stream 1");
            if (complete || std::chrono::steady_clock::now() > deadline) {
                // Cuts off the marker and what follows, and its own "stream 0" if streaming is
                // wanted. After one VeCommand the log has six entries with the marker at index 4;
                // three remain: "stream 0", "transact $VE\n", "stream 1". The log itself is not
                // cleared, so recorded goes back to the last clearCalls().
                calls.resize(index - (streamingWanted ? 1 : 0));
                recorded = calls;
                return out;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static std::vector<std::string> names(const std::vector<std::unique_ptr<FromAmModule::Message>>& messages) {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(nameOf(*m));
        return out;
    }

    // Keeps the transactions only and removes the nine characters of "transact ". It reads what
    // the last drain() left, so a test must drain first.
    std::vector<std::string> commandsRecorded() const {
        std::vector<std::string> out;
        for (const auto& c : recorded)
            if (c.rfind("transact ", 0) == 0) out.push_back(c.substr(9));
        return out;
    }

    platform::FakeBoard board;
    std::shared_ptr<FakeModuleLink> link = std::make_shared<FakeModuleLink>();
    // Makes the fake the link that an AmModule finds, so it must be in place before SetUp builds
    // the module. Being declared before the module, it also outlives the thread.
    platform::AnalogModuleLinkScope plugged{link};
    std::unique_ptr<AmModule> module;
    std::vector<std::string> recorded;  // driver calls before the last drain's query
};

TEST_F(AmModuleTest, StartsByPoweringTheModuleAndStreaming) {
    // Reads the link's log directly: a drain would add a query of its own.
    EXPECT_EQ(link->calls(), (std::vector<std::string>{"power 1", "stream 1"}));
}

TEST_F(AmModuleTest, ACommandIsOneFramedTransactionWithStreamingOff) {
    link->clearCalls();
    send(std::make_unique<ToAmModule::VeCommand>(), 1);
    auto posted = drain();
    EXPECT_EQ(names(posted), (std::vector<std::string>{"VeResponse"}));
    EXPECT_EQ(recorded, (std::vector<std::string>{"stream 0", "transact $VE\n", "stream 1"}));
    // Nine characters are the "transact " of the log: 13 in the entry less 9 leaves the 4 that
    // went to the driver.
    EXPECT_EQ(recorded[1].size() - 9, 4u);  // "$VE\n": four bytes, no carriage return
}

TEST_F(AmModuleTest, ResponseCarriesTheParsedReplyAndTheSession) {
    // The first character is a tag that the parser does not get: '@' for a plain answer, '#' when
    // event flags are waiting. The -1 that follows selects AUTO, which is element 0 of the
    // choices.
    link->answers["$AR\n"] = "@*-1 AUTO 30W 3W\n";
    send(std::make_unique<ToAmModule::ArCommand>(), 42);
    auto m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "ArResponse");
    auto& ar = static_cast<FromAmModule::ArResponse&>(*m);
    EXPECT_EQ(ar.sessionId, 42u);
    EXPECT_EQ(ar.choices, (std::vector<std::wstring>{L"AUTO", L"30W", L"3W"}));
    EXPECT_EQ(ar.index, 0);
}

TEST_F(AmModuleTest, TransportFailuresAreRetriedThreeTimesAtMost) {
    platform::DebugCapture debug;
    // Scripted transactions are used up first, in order; after them the link answers by command
    // text.
    link->scriptTransaction(FakeModuleLink::noAnswer());
    link->scriptTransaction(FakeModuleLink::noAnswer());
    link->answers["$HI\n"] = "@*TH 1 123456789012 3\n";
    send(std::make_unique<ToAmModule::HiCommand>(), 7);  // the third try is answered
    auto m = next();
    ASSERT_TRUE(m);
    EXPECT_EQ(nameOf(*m), "HiResponse");
    EXPECT_EQ(m->sessionId, 7u);
    EXPECT_TRUE(debug.contains(L"looper----------------------------------------: 3\n"));
    // The number is the error that noAnswer() gives when called without one.
    EXPECT_TRUE(debug.contains(L"AmModule write/read failed. Error: 1460\r\n"));

    // The answer for "$HI\n" is still set, so a fourth try would succeed and post a HiResponse.
    // The failure therefore shows that the thread stops after three.
    for (int i = 0; i < 3; ++i) link->scriptTransaction(FakeModuleLink::noAnswer());
    link->clearCalls();
    send(std::make_unique<ToAmModule::HiCommand>(), 8);
    m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "CommunicationFailure");
    EXPECT_EQ(static_cast<FromAmModule::CommunicationFailure&>(*m).code, 1);
    EXPECT_EQ(m->sessionId, 8u);
    // Fills recorded for the count on the next line and makes sure no late try is missed.
    drain();
    EXPECT_EQ(commandsRecorded(), (std::vector<std::string>(3, "$HI\n")));
}

// Code 1 stands for a transport that failed on each try, code 2 for a reply that arrived but was
// refused. Asking again would only repeat the refusal, so one "$GU\n" is expected for each case.
TEST_F(AmModuleTest, BadRepliesAreNotAskedAgain) {
    const struct {
        std::string answer;
        std::string expected;
    } cases[] = {
        {"@?NO DOLLAR\n", "CommunicationFailure"},
        {"@*SA1.05 ?NO CR\n", "CommunicationFailure"},  // anywhere in the reply
        {"@?BAD\n", "CommunicationFailure"},
        {"", "CommunicationFailure"},  // success with no bytes: the parser sees an empty reply
    };
    for (const auto& c : cases) {
        link->clearCalls();
        // True means that the transport worked, whatever the text says.
        link->scriptTransaction({true, c.answer});
        send(std::make_unique<ToAmModule::GuCommand>(), 5);
        auto m = next();
        ASSERT_TRUE(m);
        ASSERT_EQ(nameOf(*m), c.expected) << c.answer;
        EXPECT_EQ(static_cast<FromAmModule::CommunicationFailure&>(*m).code, 2) << c.answer;
        EXPECT_EQ(m->sessionId, 5u);
        drain();
        EXPECT_EQ(commandsRecorded(), (std::vector<std::string>{"$GU\n"})) << c.answer;
    }
    // A parser that accepts anything takes the empty reply.
    link->scriptTransaction({true, ""});
    send(std::make_unique<ToAmModule::AwCommand>(), 6);
    auto m = next();
    ASSERT_TRUE(m);
    EXPECT_EQ(nameOf(*m), "AwResponse");
    EXPECT_EQ(static_cast<FromAmModule::AwResponse&>(*m).text, "");
}

// A '#' before the answer makes the thread ask "$GE" at once, inside the running command, and post
// the flags before the answer itself. The flags belong to no session and carry 0, while the answer
// keeps session 9.
TEST_F(AmModuleTest, ATaggedAnswerIsPrecededByTheEventFlags) {
    link->answers["$HT\n"] = "#*BT\n";
    link->answers["$GE\n"] = "@*5\n";
    link->clearCalls();
    send(std::make_unique<ToAmModule::HtCommand>(), 9);
    auto posted = drain();
    ASSERT_EQ(names(posted), (std::vector<std::string>{"GeResponse", "HtResponse"}));
    auto& ge = static_cast<FromAmModule::GeResponse&>(*posted[0]);
    EXPECT_EQ(ge.sessionId, 0u);
    // The single number 5 in the reply sets both of these flags.
    EXPECT_TRUE(ge.sensorChanged);
    EXPECT_TRUE(ge.settingChanged);
    EXPECT_EQ(posted[1]->sessionId, 9u);
    EXPECT_EQ(static_cast<FromAmModule::HtResponse&>(*posted[1]).value, 3);
    // Streaming stays off across the nested query.
    EXPECT_EQ(recorded, (std::vector<std::string>{"stream 0", "transact $HT\n", "transact $GE\n", "stream 1"}));
}

// Here the flag query's own answer is tagged as well. If that tag counted, each query would call
// for another and the command would not end.
TEST_F(AmModuleTest, ATaggedAnswerToTheFlagQueryIsNotQueriedAgain) {
    link->answers["$HT\n"] = "#*NO\n";
    link->answers["$GE\n"] = "#*1\n";
    link->clearCalls();
    send(std::make_unique<ToAmModule::HtCommand>(), 9);
    auto posted = drain();
    EXPECT_EQ(names(posted), (std::vector<std::string>{"GeResponse", "HtResponse"}));
    EXPECT_EQ(commandsRecorded(), (std::vector<std::string>{"$HT\n", "$GE\n"}));
}

// Some commands change a setting that the module must then be told to keep, and the thread sends
// that second command itself. The table pairs each message with everything expected on the line.
TEST_F(AmModuleTest, FollowUpSavesAfterSuccessfulSets) {
    // The argument decides whether a save follows: MmCommand with 0 or 1 sends none, with 3 it
    // sends "$HC S". MaCommand is followed by "$IC" instead, WnCommand saves even for 0, and an
    // explicit HcCommand is not followed by another save.
    const struct {
        std::function<std::unique_ptr<ToAmModule::Message>()> make;
        std::vector<std::string> sent;
    } cases[] = {
        {[] { return std::make_unique<ToAmModule::MmCommand>(0); }, {"$MM 0\n"}},
        {[] { return std::make_unique<ToAmModule::MmCommand>(1); }, {"$MM 1\n"}},
        {[] { return std::make_unique<ToAmModule::MmCommand>(3); }, {"$MM 3\n", "$HC S\n"}},
        {[] { return std::make_unique<ToAmModule::EtCommand>(2); }, {"$ET 2\n", "$HC S\n"}},
        {[] { return std::make_unique<ToAmModule::EpCommand>(0); }, {"$EP 0\n"}},
        {[] { return std::make_unique<ToAmModule::MaCommand>(2); }, {"$MA 2\n", "$IC\n"}},
        {[] { return std::make_unique<ToAmModule::DsCommand>(0); }, {"$DS 0\n"}},
        {[] { return std::make_unique<ToAmModule::WnCommand>(0); }, {"$WN 0\n", "$HC S\n"}},
        {[] { return std::make_unique<ToAmModule::WdCommand>(2, 633); }, {"$WD 2 633\n", "$HC S\n"}},
        {[] { return std::make_unique<ToAmModule::HcCommand>('C'); }, {"$HC C\n"}},
    };
    // The replies must parse, since a refused set is not followed by a save and the cases would
    // then fail for the wrong reason.
    link->answers["$MM 0\n"] = link->answers["$MM 1\n"] = link->answers["$MM 3\n"] = "@*3 2 3\n";
    link->answers["$ET 2\n"] = "@*2 LOW MED HIGH\n";
    link->answers["$EP 0\n"] = "@*10\n";
    link->answers["$MA 2\n"] = "@*2 50Hz 60Hz\n";
    link->answers["$DS 0\n"] = "@*10\n";
    for (const auto& c : cases) {
        link->clearCalls();
        send(c.make(), 3);
        auto posted = drain();
        ASSERT_EQ(posted.size(), 1u) << c.sent[0];  // the save posts nothing
        EXPECT_NE(nameOf(*posted[0]), "CommunicationFailure") << c.sent[0];
        EXPECT_EQ(commandsRecorded(), c.sent);
        EXPECT_EQ(recorded.front(), "stream 0");
        EXPECT_EQ(recorded.back(), "stream 1");  // back on only after the save
    }
    // No save after a refused set.
    link->clearCalls();
    // The transport succeeds but the module refuses, so the thread must stop after the set.
    link->scriptTransaction({true, "@?BAD MODE\n"});
    send(std::make_unique<ToAmModule::MmCommand>(4), 3);
    auto posted = drain();
    EXPECT_EQ(names(posted), (std::vector<std::string>{"CommunicationFailure"}));
    EXPECT_EQ(commandsRecorded(), (std::vector<std::string>{"$MM 4\n"}));
}

TEST_F(AmModuleTest, DefaultStreamModeAndPowerHandlers) {
    link->clearCalls();
    send(std::make_unique<ToAmModule::DefaultStreamMode>(false));
    send(std::make_unique<ToAmModule::VeCommand>());
    // With streaming not wanted, the marker query switches nothing, so drain() must neither wait
    // for "stream 1" nor cut a "stream 0".
    drain(false);
    // Off at once; a command then leaves streaming alone.
    EXPECT_EQ(recorded, (std::vector<std::string>{"stream 0", "transact $VE\n"}));

    link->clearCalls();
    send(std::make_unique<ToAmModule::DefaultStreamMode>(true));
    send(std::make_unique<ToAmModule::PowerOffAndOn>());
    send(std::make_unique<ToAmModule::SetAMPower>(false));
    drain();
    // The first call comes from DefaultStreamMode, the next three from PowerOffAndOn and the last
    // two from SetAMPower. Streaming goes off before the power does in both cases.
    EXPECT_EQ(recorded, (std::vector<std::string>{"stream 1", "stream 0", "power 0", "power 1", "stream 0",
                                                  "power 0"}));
    // Streaming stays off until the next command ends.
    link->clearCalls();
    // The drain above was itself a command and turned streaming on again at its end, so this one
    // starts with "stream 0" as usual.
    send(std::make_unique<ToAmModule::VeCommand>());
    drain();
    EXPECT_EQ(recorded, (std::vector<std::string>{"stream 0", "transact $VE\n", "stream 1"}));
}

TEST_F(AmModuleTest, PassThroughTextGoesUnchangedAndKeepsItsOrigin) {
    // Answers are found by the exact text, so a changed case or an added character would miss this
    // entry.
    link->answers["$ar 3\n"] = "@*\n";
    auto command = std::make_unique<ToAmModule::PassThroughCommand>("$ar 3\n");
    command->originPort = 2;
    command->originRequest = 0x1234;
    send(std::move(command));
    auto m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "PassThroughResponse");
    EXPECT_EQ(static_cast<FromAmModule::PassThroughResponse&>(*m).reply, "*\n");
    EXPECT_EQ(m->sessionId, 0u);
    // With session 0, port and request are what ties the reply to the one who asked. Both are
    // copied to the answer and, as checked below, to the failure.
    EXPECT_EQ(m->originPort, 2u);
    EXPECT_EQ(m->originRequest, 0x1234u);

    // No retry; a tag is not checked in PC control mode.
    link->scriptTransaction(FakeModuleLink::noAnswer());
    // Neither a dollar sign nor a line feed is added to this text, and the space and carriage
    // return stay.
    command = std::make_unique<ToAmModule::PassThroughCommand>(" VE\r");
    command->originPort = 1;
    command->originRequest = 9;
    link->clearCalls();
    send(std::move(command));
    m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "PassThroughCommunicationFailure");
    EXPECT_EQ(m->originPort, 1u);
    EXPECT_EQ(m->originRequest, 9u);
    drain();
    EXPECT_EQ(commandsRecorded(), (std::vector<std::string>{" VE\r"}));
}

// Each row sets the three modes, lets the link deliver one stream read and lists the messages
// expected, in order. The modes decide who gets the reading, the tag whether the flags are asked.
TEST_F(AmModuleTest, StreamRouting) {
    struct Row {
        bool pcControl, pcContinuous, toManager;
        std::string read;
        std::vector<std::string> posted;
    };
    const std::string line = "*1.0E-3\n";
    const Row rows[] = {
        // Nothing read, or the tag alone with '@': nothing for anyone.
        {false, false, true, "", {}},
        {true, true, true, "", {}},
        {false, true, true, "@", {}},
        {true, false, false, "#", {}},
        // The manager's stream.
        {false, false, true, "@" + line, {"StreamData"}},
        {false, false, false, "@" + line, {}},
        {false, true, true, "@" + line, {"StreamData", "PcStreamData"}},
        {false, true, false, "@" + line, {"PcStreamData"}},
        // A tag: the flags are asked, no reading goes to the manager.
        {false, false, true, "#", {"GeResponse"}},
        {false, false, true, "#" + line, {"GeResponse"}},
        {false, true, true, "#" + line, {"GeResponse", "PcStreamData"}},
        {false, true, false, "#", {"GeResponse"}},
        // PC control: every read of two bytes or more goes to the PC, untagged or not.
        {true, false, true, "@" + line, {"PcStreamData"}},
        {true, false, true, "#" + line, {"PcStreamData"}},
        {true, true, false, "#" + line, {"PcStreamData"}},
    };
    // One module serves all rows and its modes carry over, so each row sets all three again.
    for (const auto& r : rows) {
        send(std::make_unique<ToAmModule::PcControlMode>(r.pcControl));
        send(std::make_unique<ToAmModule::PcContinuousSendMode>(r.pcContinuous));
        if (r.toManager)
            send(std::make_unique<ToAmModule::StartStreamData>(77u));
        else
            send(std::make_unique<ToAmModule::StopStreamData>());
        // The modes must be in force before the read is scripted; otherwise the thread could route
        // it by those of the row before.
        drain();
        link->scriptStreamRead({true, r.read});
        auto posted = drain();
        EXPECT_EQ(names(posted), r.posted) << r.pcControl << r.pcContinuous << r.toManager << " '" << r.read << "'";
        for (const auto& m : posted) {
            const std::string name = nameOf(*m);
            if (name == "StreamData") {
                // Only the manager's stream carries the session given to StartStreamData. Flags
                // and PC data go out under 0.
                EXPECT_EQ(m->sessionId, 77u);
                EXPECT_EQ(static_cast<FromAmModule::StreamData&>(*m).text, line);
            } else {
                EXPECT_EQ(m->sessionId, 0u);
            }
            if (name == "PcStreamData") {
                // The tag is removed and the rest passed on as read: "#*1.0E-3\n" gives
                // "*1.0E-3\n".
                EXPECT_EQ(static_cast<FromAmModule::PcStreamData&>(*m).text, r.read.substr(1));
            }
        }
    }
}

TEST_F(AmModuleTest, AFailedStreamReadIsReportedWithCodeThree) {
    platform::DebugCapture debug;
    send(std::make_unique<ToAmModule::StartStreamData>(5u));
    drain();
    link->scriptStreamRead(FakeModuleLink::noAnswer(31));
    auto posted = drain();
    ASSERT_EQ(names(posted), (std::vector<std::string>{"CommunicationFailure"}));
    EXPECT_EQ(static_cast<FromAmModule::CommunicationFailure&>(*posted[0]).code, 3);
    // The read answers no command, so the failure carries 0 although the stream was started for
    // session 5.
    EXPECT_EQ(posted[0]->sessionId, 0u);
    EXPECT_TRUE(debug.contains(L"Stream read failed - GetLastError 31\r\n"));
}

// The module lives in an inner block so that its destructor has joined the thread before the debug
// text is examined. Waiting for the answer first makes sure the command was carried out and not
// cut short by the shutdown.
TEST(AmModuleLife, ThreadIsNamedAndJoinedByTheDestructor) {
    platform::FakeBoard board;
    auto link = std::make_shared<FakeModuleLink>();
    platform::AnalogModuleLinkScope plugged(link);
    platform::DebugCapture debug;
    {
        AmModule module;
        module.sendMessage(std::make_unique<ToAmModule::VeCommand>());
        ASSERT_EQ(platform::waitOne(module.fromModuleReadHandle(), 5000), platform::WAIT_OBJECT_0);
    }
    EXPECT_TRUE(debug.contains(L"Thread 'AM' (0x"));
    EXPECT_TRUE(debug.contains(L"Sending: $VE\n\r\n"));
    EXPECT_TRUE(debug.contains(L"Received: *SA1.05\n\r\n"));
}

TEST(AmModuleLife, AModuleThatTagsEverythingIsAskedAtABoundedPaceAndStillStops) {
    // A module in its boot loader: every read is the tag alone, signalled
    // again at once, and it refuses the flag query.
    platform::FakeBoard board;
    auto link = std::make_shared<FakeModuleLink>();
    link->answers["$GE\n"] = "@?BOOT\n";
    platform::AnalogModuleLinkScope plugged(link);
    auto module = std::make_unique<AmModule>();
    // The same read is given again each time, so without a limit the thread would spin between
    // reading and asking.
    link->stickStreamRead({true, "#"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Both logs are copied before the module goes, so calls made during the shutdown do not count.
    const auto commands = link->commands();
    const auto calls = link->calls();
    const auto started = std::chrono::steady_clock::now();
    module.reset();
    // The destructor joins the thread, so this bound shows that the pause between queries does not
    // hold up the stop.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_GE(std::count(commands.begin(), commands.end(), "$GE\n"), 1);
    // The lower bound shows that the tag is acted on, the upper one that a refused query is
    // repeated at a slow pace: three at most in the 1.5 seconds.
    EXPECT_LE(std::count(commands.begin(), commands.end(), "$GE\n"), 3);
    EXPECT_LE(std::count(calls.begin(), calls.end(), "read"), 10) << "the stream waits while a query is owed";
}

}  // namespace
