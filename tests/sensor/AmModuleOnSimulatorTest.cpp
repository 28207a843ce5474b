// The "AM" thread against the simulated module: the sensor manager's
// start-up dialogue, streaming and the module's events, end to end below
// the manager.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/FakeBoard.h"
#include "platform/Wait.h"
#include "sensor/AmModule.h"
#include "sensor/StreamLines.h"
#include "sim/AnalogModule.h"
#include "tests/sensor/MessageNames.h"

namespace {

// Runs a real AmModule thread against a simulated module and checks both ends: the messages the
// thread posts and what the simulator noted. Each test sends commands under a session number,
// takes the answers one at a time with next() and then looks at the simulator's transcript,
// streaming log or power log. Since the thread works on its own time, the tests wait with
// deadlines of five seconds before they read shared state. A last test checks the line splitter
// alone, without a module.
class AmModuleOnSimulator : public ::testing::Test {
protected:
    void SetUp() override {
        module = std::make_unique<AmModule>();
        // Power and the first streaming switch may still be outstanding when the constructor
        // returns. Waiting for a log entry as well matters because the streaming test calls back()
        // on that log.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(simulator->powered() && !simulator->streamingLog().empty()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(simulator->powered());
    }

    // Takes one message, or gives null when none arrives within five seconds, so callers assert
    // the pointer before they use it.
    std::unique_ptr<FromAmModule::Message> next() {
        if (platform::waitOne(module->fromModuleReadHandle(), 5000) != platform::WAIT_OBJECT_0) return nullptr;
        return module->getMessage();
    }

    // The constructor arguments are the payload only; the session is part of the header and is set
    // afterwards, before ownership passes to the module.
    template <typename T, typename... Args>
    void send(std::uint32_t session, Args&&... args) {
        auto m = std::make_unique<T>(std::forward<Args>(args)...);
        m->sessionId = session;
        module->sendMessage(std::move(m));
    }

    platform::FakeBoard board;
    std::shared_ptr<sim::AnalogModule> simulator = std::make_shared<sim::AnalogModule>();
    // Members are destroyed in reverse order, so the module and its thread end first, while the
    // plugged simulator and the board still exist.
    platform::AnalogModuleLinkScope plugged{simulator};
    std::unique_ptr<AmModule> module;
};

// All commands are queued at once and the answers collected afterwards, which also shows that the
// thread keeps their order. There are 26 messages but 25 answers and 25 sent texts, because
// PcContinuousSendMode only changes a mode in the thread.
TEST_F(AmModuleOnSimulator, StartUpDialogueOfAThermopile) {
    const std::uint32_t session = 2;
    send<ToAmModule::HrdnCommand>(session, 1);
    send<ToAmModule::VeCommand>(session);
    send<ToAmModule::PcContinuousSendMode>(session, false);
    send<ToAmModule::EvCommand>(session, 2);
    send<ToAmModule::RrCommand>(session);
    send<ToAmModule::HrrlCommand>(session);
    send<ToAmModule::IiCommand>(session);
    send<ToAmModule::MaCommand>(session, 0);
    send<ToAmModule::DsCommand>(session, 0);
    send<ToAmModule::ZqCommand>(session);
    send<ToAmModule::Dc0Command>(session);
    send<ToAmModule::Dc1Command>(session);
    send<ToAmModule::HiCommand>(session);
    send<ToAmModule::HtCommand>(session);
    // The settings of a thermopile.
    send<ToAmModule::RqCommand>(session, 0);
    // The second argument has no place in the query form: kind 0 goes out as "$CQ 0".
    send<ToAmModule::CqCommand>(session, 0, 0);
    send<ToAmModule::MmCommand>(session, 0);
    send<ToAmModule::GuCommand>(session);
    send<ToAmModule::SiCommand>(session);
    send<ToAmModule::MaCommand>(session, 0);
    send<ToAmModule::DsCommand>(session, 0);
    send<ToAmModule::AwCommand>(session);
    send<ToAmModule::AqCommand>(session, 0);
    send<ToAmModule::EtCommand>(session, 0);
    send<ToAmModule::EpCommand>(session, 0);
    send<ToAmModule::ArCommand>(session);

    const std::vector<std::string> expected = {
        "HrdnResponse", "VeResponse", "EvResponse", "RrResponse", "HrrlResponse", "IiResponse", "MaResponse",
        "DsResponse",   "ZqResponse", "Dc0Response", "Dc1Response", "HiResponse", "HtResponse", "RqResponse",
        "CqResponse",   "MmResponse", "GuResponse", "SiResponse", "MaResponse", "DsResponse", "AwResponse",
        "AqResponse",   "EtResponse", "EpResponse", "ArResponse",
    };
    std::vector<std::unique_ptr<FromAmModule::Message>> answers;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto m = next();
        ASSERT_TRUE(m) << "no answer after " << i;
        EXPECT_EQ(m->sessionId, session);
        answers.push_back(std::move(m));
    }
    std::vector<std::string> names;
    for (const auto& m : answers) names.push_back(nameOf(*m));
    // The casts below are unchecked and go by position, so the names must match before any of them
    // runs.
    ASSERT_EQ(names, expected);

    EXPECT_EQ(static_cast<FromAmModule::VeResponse&>(*answers[1]).version, 105);
    EXPECT_EQ(static_cast<FromAmModule::IiResponse&>(*answers[5]).text, "1234567");
    const auto& hi = static_cast<FromAmModule::HiResponse&>(*answers[11]);
    EXPECT_EQ(hi.typeCode, DeviceCommand::headThermopile);
    EXPECT_EQ(hi.name, "3A-P");
    EXPECT_TRUE(hi.energyCapable);
    EXPECT_EQ(static_cast<FromAmModule::HtResponse&>(*answers[12]).value, 1);  // no finer type
    const auto& mm = static_cast<FromAmModule::MmResponse&>(*answers[15]);
    EXPECT_EQ(mm.current, 2);
    EXPECT_EQ(mm.modes, (std::vector<std::int32_t>{2, 3}));
    const auto& aq = static_cast<FromAmModule::AqResponse&>(*answers[21]);
    EXPECT_EQ(aq.periodsMs, (std::vector<std::int32_t>{0, 500, 1000, 10000, 60000, 3600000}));
    const auto& ar = static_cast<FromAmModule::ArResponse&>(*answers[24]);
    EXPECT_EQ(ar.choices, (std::vector<std::wstring>{L"AUTO", L"30W", L"3W", L"300mW", L"30mW"}));
    // The index points into choices, where AUTO is element 0, while firstNumber is -1 for the same
    // choice.
    EXPECT_EQ(ar.index, 0);
    EXPECT_EQ(ar.firstNumber, -1);

    const std::vector<std::string> sent = {
        "$HRDN 1\n", "$VE\n",   "$__EV 2\n", "$RR\n",   "$HRRL\n", "$II\n",   "$MA 0\n", "$DS 0\n", "$ZQ\n",
        "$DC 0\n",   "$DC 1\n", "$HI\n",     "$HT\n",   "$RQ 0\n", "$CQ 0\n", "$MM 0\n", "$GU\n",   "$SI\n",
        "$MA 0\n",   "$DS 0\n", "$AW\n",     "$AQ 0\n", "$ET 0\n", "$EP 0\n", "$AR\n",
    };
    EXPECT_EQ(simulator->transcript(), sent);
}

TEST_F(AmModuleOnSimulator, StreamsReadingsWithTimeStamps) {
    send<ToAmModule::EvCommand>(1, 1);
    send<ToAmModule::TsCommand>(1, 2);
    send<ToAmModule::StartStreamData>(1, 0xFFFFFFFFu);
    send<ToAmModule::RrCommand>(1);
    // Four messages were sent but three are answered; StartStreamData posts nothing itself.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(next());
    // An answer is posted before its command ends; let the last one end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The last log entry is the current state. If time were advanced before streaming is back on,
    // the first step could pass without a reading for next() to return.
    while (simulator->streamingLog().back() != true && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int lines = 0;
    std::uint64_t lastTime = 0;
    for (int step = 0; step < 10; ++step) {
        simulator->advance(100);
        auto m = next();
        ASSERT_TRUE(m);
        ASSERT_EQ(nameOf(*m), "StreamData");
        const auto& data = static_cast<FromAmModule::StreamData&>(*m);
        EXPECT_EQ(data.sessionId, 0xFFFFFFFFu);
        // Equal times are accepted; a time may only not run backwards.
        EXPECT_GE(data.time, lastTime);
        lastTime = data.time;
        StreamLineSplitter splitter(data.text);
        std::string_view content;
        while (splitter.next(content)) {
            ++lines;
            EXPECT_NE(content.find(" T "), std::string_view::npos) << content;
        }
    }
    // Lines are counted over all messages, since one message may carry several lines or none. Ten
    // steps must give ten readings, with none lost or doubled.
    EXPECT_EQ(lines, 10);
}

TEST_F(AmModuleOnSimulator, ModuleEventsAndLostAnswers) {
    // Nobody sent a command here: the thread notices the event, asks for the flags itself and
    // posts them under session 0.
    simulator->raise(sim::flagSettingChanged | sim::flagFilterChanged);
    auto m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "GeResponse");
    const auto& ge = static_cast<FromAmModule::GeResponse&>(*m);
    EXPECT_EQ(ge.sessionId, 0u);
    EXPECT_TRUE(ge.settingChanged);
    EXPECT_TRUE(ge.filterChanged);
    EXPECT_FALSE(ge.sensorChanged);
    // Asking for the flags also clears them in the module, so the same event is not reported
    // twice.
    EXPECT_EQ(simulator->pendingFlags(), 0u);

    // Three failures use up all the tries a command has, so this one command ends in a failure and
    // the next starts with a working link.
    simulator->failNext(3);
    send<ToAmModule::VeCommand>(4);
    m = next();
    ASSERT_TRUE(m);
    ASSERT_EQ(nameOf(*m), "CommunicationFailure");
    EXPECT_EQ(static_cast<FromAmModule::CommunicationFailure&>(*m).code, 1);
    EXPECT_EQ(m->sessionId, 4u);

    // After the power cycle that follows, the module answers afresh.
    send<ToAmModule::PowerOffAndOn>(5);
    send<ToAmModule::VeCommand>(5);
    m = next();
    ASSERT_TRUE(m);
    EXPECT_EQ(nameOf(*m), "VeResponse");
    const auto power = simulator->powerLog();
    // The start gives one entry and the power cycle two more. The check also keeps end() - 2
    // within the log.
    ASSERT_GE(power.size(), 3u);
    EXPECT_EQ(std::vector<bool>(power.end() - 2, power.end()), (std::vector<bool>{false, true}));
}

// A line counts only if it starts with a star after optional blanks and has content behind it. Of
// "123", "*", "*   " and "* x" only the last gives something, "x", with the blanks after the star
// removed. The final line needs no line feed.
TEST(StreamLineSplitter, ReadingLinesOnly) {
    const struct {
        std::string text;
        std::vector<std::string> contents;
    } cases[] = {
        {"*1.0 T 1A\n*2.0\n", {"1.0 T 1A", "2.0"}},
        {"  \n\n*  3.5\r\n", {"3.5\r"}},  // a carriage return stays
        {"123\n*\n*   \n* x", {"x"}},
        {"", {}},
        {"*last", {"last"}},
    };
    for (const auto& c : cases) {
        StreamLineSplitter splitter(c.text);
        std::vector<std::string> got;
        std::string_view content;
        while (splitter.next(content)) got.emplace_back(content);
        EXPECT_EQ(got, c.contents) << c.text;
    }
}

}  // namespace
