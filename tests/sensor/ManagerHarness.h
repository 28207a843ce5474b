#pragma once
// The sensor manager without the "AM" thread: a port that records every
// command as the text that would go to the module, and a scripted module
// that answers them in order through the protocol's own parsers.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/MessageQueue.h"
#include "core/StringUtil.h"
#include "sensor/AmManager.h"
#include "sensor/AmManagerEventInterface.h"
#include "sensor/AmModulePort.h"

#define LPM_DESCRIBE_LOCAL_IGNORED(Class, Payload)

// "HRDN 1", "VE", "CQ 0", "PcContinuousSendMode 0", "StartStreamData 4294967295".
inline std::string describe(const ToAmModule::Message& message) {
    class Describe : public ToAmModule::Handler {
    public:
#define LPM_DESCRIBE_COMMAND(Class, Word, Parameters, Response, FollowUp) \
    void handle(const ToAmModule::Class& c) override { text = DeviceCommand::Word::format(c); }
        LPM_TO_AM_MODULE_MESSAGES(LPM_DESCRIBE_COMMAND, LPM_DESCRIBE_LOCAL_IGNORED)
#undef LPM_DESCRIBE_COMMAND
        void handle(const ToAmModule::SetAMPower& m) override { text = "SetAMPower " + std::to_string(m.on); }
        void handle(const ToAmModule::PowerOffAndOn&) override { text = "PowerOffAndOn"; }
        void handle(const ToAmModule::StartStreamData& m) override {
            text = "StartStreamData " + std::to_string(m.streamSessionId);
        }
        void handle(const ToAmModule::StopStreamData&) override { text = "StopStreamData"; }
        void handle(const ToAmModule::PcControlMode& m) override { text = "PcControlMode " + std::to_string(m.on); }
        void handle(const ToAmModule::PcContinuousSendMode& m) override {
            text = "PcContinuousSendMode " + std::to_string(m.on);
        }
        void handle(const ToAmModule::DefaultStreamMode& m) override {
            text = "DefaultStreamMode " + std::to_string(m.on);
        }
        void handle(const ToAmModule::PassThroughCommand& m) override { text = "PassThrough " + m.text; }
        std::string text;
    } d;
    message.accept(d);
    return d.text;
}
#undef LPM_DESCRIBE_LOCAL_IGNORED

// The manager's transport: what it sends is kept; what the test queues is
// what the manager receives.
class RecordingPort : public AmModulePort {
public:
    struct Sent {
        std::unique_ptr<ToAmModule::Message> message;
        bool alert;
        std::string text;
    };

    void sendMessage(std::unique_ptr<ToAmModule::Message> message) override { keep(std::move(message), false); }
    void sendAlertMessage(std::unique_ptr<ToAmModule::Message> message) override { keep(std::move(message), true); }
    std::unique_ptr<FromAmModule::Message> getMessage() override { return m_inbound.read(); }
    platform::Handle fromModuleReadHandle() override { return m_inbound.readHandle(); }

    void deliver(std::unique_ptr<FromAmModule::Message> message) { m_inbound.write(std::move(message)); }
    std::size_t waiting() const { return m_inbound.size(); }

    // The texts sent since the last call.
    std::vector<std::string> takeTexts() {
        std::vector<std::string> out(texts.begin() + static_cast<std::ptrdiff_t>(m_taken), texts.end());
        m_taken = texts.size();
        return out;
    }

    std::vector<Sent> sent;
    std::vector<std::string> texts;

private:
    void keep(std::unique_ptr<ToAmModule::Message> message, bool alert) {
        std::string text = describe(*message);
        texts.push_back(text);
        sent.push_back({std::move(message), alert, std::move(text)});
    }

    MessageQueue<FromAmModule::Message> m_inbound;
    std::size_t m_taken = 0;
};

// Every event, as a line of text, and the readings themselves.
class RecordingEvents : public AmManagerEventInterface {
public:
    void firmwareError() override { log("firmwareError"); }
    void firmwareUpgradeStarted() override { log("firmwareUpgradeStarted"); }
    void settingsReloaded(bool reloaded, int range) override {
        log("settingsReloaded " + std::to_string(reloaded) + " " + std::to_string(range));
    }
    void adValueReceived(const FromAmModule::AdResponse& r) override { log("adValueReceived " + std::to_string(r.value)); }
    void readingReceived(const AmExposureRecord& record) override {
        exposures.push_back(record);
        log("readingReceived");
    }
    void trackReceived(const AmReading& reading) override {
        readings.push_back(reading);
        log("trackReceived");
    }
    void queriedReadingReceived(double value, bool overload) override {
        std::ostringstream s;
        s << "queriedReadingReceived " << value << " " << overload;
        log(s.str());
    }
    void sensorChanged() override { log("sensorChanged"); }
    void filterChanged() override { log("filterChanged"); }
    void rangeChanged() override { log("rangeChanged"); }
    void passThroughResponse(const std::string& reply, const PcRequestOrigin& origin) override {
        origins.push_back(origin);
        log("passThroughResponse " + reply);
    }
    void pcStreamData(const std::string& text) override { log("pcStreamData " + text); }
    void passThroughFailure(const PcRequestOrigin& origin) override {
        origins.push_back(origin);
        log("passThroughFailure");
    }
    void showMessage(const std::wstring& text) override { log("showMessage " + StringUtil::toNarrow(text)); }

    std::vector<std::string> take() {
        std::vector<std::string> out = std::move(events);
        events.clear();
        return out;
    }
    bool saw(const std::string& event) const {
        for (const auto& e : events)
            if (e == event) return true;
        return false;
    }

    std::vector<std::string> events;
    std::vector<AmReading> readings;
    std::vector<AmExposureRecord> exposures;
    std::vector<PcRequestOrigin> origins;  // of the pass-through answers, in order
    // Runs at every event, for tests that act inside one (the Brain does).
    std::function<void(const std::string&)> onEvent;

private:
    void log(std::string event) {
        events.push_back(event);
        if (onEvent) onEvent(events.back());
    }
};

// The module's answer to one command, parsed as the AM thread parses it: the
// response with the command's session id, or a failure of code 2 when the
// reply is refused or missing. Local messages get nothing.
inline std::unique_ptr<FromAmModule::Message> answer(const ToAmModule::Message& command, const std::string* reply) {
    class Answer : public ToAmModule::Handler {
    public:
        explicit Answer(const std::string* reply) : m_reply(reply) {}
#define LPM_ANSWER_COMMAND(Class, Word, Parameters, Response, FollowUp)                                     \
    void handle(const ToAmModule::Class& c) override {                                                      \
        auto r = std::make_unique<FromAmModule::Response>();                                                \
        if (m_reply && DeviceCommand::Word::parse(*m_reply, static_cast<DeviceCommand::Word::Result&>(*r))) \
            result = std::move(r);                                                                          \
        else                                                                                                \
            result = std::make_unique<FromAmModule::CommunicationFailure>(2);                               \
        result->sessionId = c.sessionId;                                                                    \
    }
#define LPM_ANSWER_LOCAL(Class, Payload) \
    void handle(const ToAmModule::Class&) override {}
        LPM_TO_AM_MODULE_MESSAGES(LPM_ANSWER_COMMAND, LPM_ANSWER_LOCAL)
#undef LPM_ANSWER_COMMAND
#undef LPM_ANSWER_LOCAL
        std::unique_ptr<FromAmModule::Message> result;

    private:
        const std::string* m_reply;
    } a(reply);
    command.accept(a);
    return std::move(a.result);
}

// A module that answers from a table of replies by command text, in the
// order the commands were sent.
class ScriptedModule {
public:
    explicit ScriptedModule(RecordingPort& port) : m_port(port) {}

    std::map<std::string, std::string> replies;
    // The module's raw reply to a pass-through text; none: the transaction fails.
    std::function<std::optional<std::string>(const std::string& text)> passThrough;

    // Answers every command not answered yet and lets the manager handle
    // the answers, until nothing is left to answer.
    void run(AmManager& manager) {
        for (int round = 0; round < 10000; ++round) {
            bool any = false;
            while (m_answered < m_port.sent.size()) {
                const auto& sent = m_port.sent[m_answered++];
                auto message = passThroughAnswer(*sent.message);
                if (!message) {
                    auto found = replies.find(sent.text);
                    message = answer(*sent.message, found == replies.end() ? nullptr : &found->second);
                }
                if (message) {
                    m_port.deliver(std::move(message));
                    any = true;
                }
            }
            while (m_port.waiting() != 0) manager.processMessage();
            if (!any) return;
        }
    }

    // Forget the commands sent so far (they stay unanswered).
    void skipSent() { m_answered = m_port.sent.size(); }

private:
    std::unique_ptr<FromAmModule::Message> passThroughAnswer(const ToAmModule::Message& sent) {
        const auto* command = dynamic_cast<const ToAmModule::PassThroughCommand*>(&sent);
        if (!command || !passThrough) return nullptr;
        std::unique_ptr<FromAmModule::Message> out;
        if (std::optional<std::string> reply = passThrough(command->text))
            out = std::make_unique<FromAmModule::PassThroughResponse>(std::move(*reply));
        else
            out = std::make_unique<FromAmModule::PassThroughCommunicationFailure>();
        out->originPort = command->originPort;
        out->originRequest = command->originRequest;
        return out;
    }

    RecordingPort& m_port;
    std::size_t m_answered = 0;
};

using Replies = std::map<std::string, std::string>;

// The replies of a thermopile head ("TH"), as the simulated module answers them.
inline Replies thermopileReplies() {
    return {
        {"HRDN 1", "*"}, {"VE", "*SA1.05"}, {"__EV 2", "*2"}, {"RR", "*3"}, {"HRRL", "*A=0 B=1 SA1.05"},
        {"II", "*AM 1234567 R1"}, {"MA 0", "*1 50Hz 60Hz\n"}, {"DS 0", "*10\n"}, {"ZQ", "*ZEROING NOT STARTED"},
        {"DC 0", "*15-3-2025 15-3-2035"}, {"DC 1", "*1-2-2024 1-2-2026"}, {"HI", "*TH 987654 3A-P         3"},
        {"HT", "*NO"}, {"RQ 0", "*1.0000"}, {"CQ 0", "*1.0000 0.9850 1.0000 0.000123"}, {"MM 0", "*2 2 3"},
        {"GU", "*1"}, {"SI", "*W"}, {"AW", "*CONTINUOUS 190 20000 1 1064 NONE"},
        {"AQ 0", "*2 NONE 0.5sec 1sec 10sec\n"}, {"ET 0", "*2 LOW MED HIGH\n"}, {"EP 0", "*10"},
        {"AR", "*-1 AUTO 30W 3W 300mW 30mW\n"}, {"__EV 1", "*1"}, {"__TS 2", "*2"}, {"__TS 1", "*1"},
    };
}

// A manager whose head answered the start-up and the settings with the
// thermopile's replies, changed as given.
struct ScriptedHead {
    explicit ScriptedHead(const Replies& changes) {
        module.replies = thermopileReplies();
        for (const auto& [command, reply] : changes) module.replies[command] = reply;
        module.run(manager);
    }
    const AmManager::SettingsBlock& settings() const { return manager.settings(); }
    // What was sent since the last call.
    std::vector<std::string> sent() { return port.takeTexts(); }
    // The text as one block of stream data, read at this time.
    void stream(const std::string& text, std::uint64_t readTime) {
        port.deliver(std::make_unique<FromAmModule::StreamData>(text, readTime));
        manager.processMessage();
    }

    RecordingPort port;
    RecordingEvents events;
    AmManager manager{events, port};
    ScriptedModule module{port};
};
