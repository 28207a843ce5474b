/*
 * Runs one PC line at a time through parser and manager and collects the results in two places.
 * Calls the manager makes to the Brain are listed in RecordingBrain::calls, while its messages to
 * thread PC are kept by the module and turned into text by MessageText. ManagerHarness::send()
 * drives the whole path on the calling thread, so a test can check both as soon as it returns.
 */
#pragma once
// The PC command manager without the Brain: PC lines go through the real
// parser into the manager, the Brain is a recording stand-in, and what the
// manager posts to thread PC comes back as text ("1/7 *OK" for an answer to
// USB request 7, "Stream *EVENT\n", "CsModeChanged 0" for the controls).
// The module runs on the test's thread without links, keeping what it is
// given, so nothing is sent anywhere.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pclink/PcCommands.h"
#include "pclink/PcCommsManager.h"
#include "pclink/PcResponses.h"
#include "platform/FakeBoard.h"

namespace pclinktest {

// Commands are noted in calls in the order they come, as "name(arguments)". Plain queries such as
// batteryPercent() or headType() leave no entry and answer from the public fields, which a test
// sets beforehand.
class RecordingBrain : public PcCommsManagerOutInterface {
public:
    std::vector<std::string> calls;

    // What the queries answer.
    std::uint32_t zeroState = 0;
    std::uint32_t head = 0;
    std::uint32_t mode = 2;
    bool onMeasurementScreen = true;
    std::uint32_t battery = 3900;
    PowerStatus status = powerBattery3;
    bool batteryStatusZero = false;
    std::string eventText;
    bool hasLogFolder = true;

    // Timers: started ones wait until the test fires them.
    struct PendingTimer {
        std::function<void()> callback;
        std::uint32_t delayMs;
    };
    std::map<std::uint64_t, PendingTimer> timers;
    // The due timers are moved out first, so a callback may start a timer without disturbing the
    // loop; the new one waits for the next call. Stopping a timer from a callback no longer
    // reaches those already due. Delays are ignored and the order is that of the ids.
    void fireTimers() {
        auto due = std::move(timers);
        timers.clear();
        for (auto& [id, t] : due) t.callback();
    }

    // Starting an id again replaces its waiting timer. The two flags are not kept, so a started
    // timer fires once.
    void startTimer(std::uint64_t id, std::function<void()> callback, std::uint32_t delayMs, bool, bool) override {
        timers[id] = {std::move(callback), delayMs};
    }
    void stopTimer(std::uint64_t id) override { timers.erase(id); }

    void sendToAnalogModule(const std::string& text, const PcRequestOrigin& o) override {
        log("sendToAnalogModule(" + text + ", " + std::to_string(o.port) + "/" + std::to_string(o.requestId) + ")");
    }
    void setPcControlMode(bool on) override { log("setPcControlMode", on); }
    void freezeKeypad(bool on) override { log("freezeKeypad", on); }
    void setPcStreaming(bool on) override { log("setPcStreaming", on); }
    void setContinuousSend(bool on) override { log("setContinuousSend", on); }
    void restartAnalogModule() override { log("restartAnalogModule()"); }
    void RestartApplication() override { log("RestartApplication()"); }
    void guardedAction(bool on) override { log("guardedAction", on); }
    std::uint32_t batteryPercent() override { return battery; }
    PowerStatus powerStatus() override { return status; }
    bool isBatteryStatusZero() override { return batteryStatusZero; }
    void disableCharger(bool on) override { log("disableCharger", on); }
    // Hands the event text out once; the next call gets an empty string.
    std::string takeEventText() override { return std::exchange(eventText, {}); }
    // Request 0 gives the current mode, or 1 away from the measurement screen, and request 1
    // always gives 1. Other requests pass "$MM" with the mode on to the analog module and return
    // no value, which leaves two entries in calls.
    std::optional<std::int32_t> reportMeasuringMode(std::int32_t request, std::int32_t m,
                                                    const PcRequestOrigin& o) override {
        log("reportMeasuringMode(" + std::to_string(request) + ")");
        if (request == 0) return onMeasurementScreen ? static_cast<std::int32_t>(mode) : 1;
        if (request == 1) return 1;
        sendToAnalogModule("$MM " + std::to_string(m), o);
        return std::nullopt;
    }
    // State 1 is a zero in progress, and a second start is refused until the state changes.
    // Refused starts are noted in calls too.
    bool zeroStarted() override {
        log("zeroStarted()");
        if (zeroState == 1) return false;
        zeroState = 1;
        return true;
    }
    // Moves a zero in progress from 1 to 2; any other state is returned unchanged. No entry is
    // made in calls.
    std::uint32_t zeroAborted() override {
        if (zeroState == 1) zeroState = 2;
        return zeroState;
    }
    // Saving works from state 4 alone and leads to 3. Nothing in this class sets 4, so a test has
    // to do it.
    std::uint32_t zeroSaved() override {
        log("zeroSaved()");
        if (zeroState == 4) zeroState = 3;
        return zeroState;
    }
    std::uint32_t zeroFinished() override { return zeroState; }
    // Without a log folder the caller's string is left as it was.
    bool logFolder(std::wstring& folder) override {
        if (hasLogFolder) folder = L"\\Removable Disk\\Log Files";
        return hasLogFolder;
    }
    void usbConnectionChanged(bool connected) override { log("usbConnectionChanged", connected); }
    std::uint32_t headType() override { return head; }
    std::uint32_t measuringModeForPc() override { return mode; }

    // Empties the list as well, so the next check sees only later calls.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

private:
    void log(const std::string& call) { calls.push_back(call); }
    void log(const std::string& name, bool on) { calls.push_back(name + "(" + (on ? "1" : "0") + ")"); }
};

// What thread PC would send, as text.
class MessageText final : public ToPcCommsModule::Handler {
public:
    std::string text;

    void handle(const ToPcCommsModule::CsModeChanged& m) override { text = std::string("CsModeChanged ") + (m.on ? "1" : "0"); }
    void handle(const ToPcCommsModule::ReconnectUSB&) override { text = "ReconnectUSB"; }
    void handle(const ToPcCommsModule::SetBaudRate& m) override { text = "SetBaudRate " + std::to_string(m.baud); }
    void handle(const ToPcCommsModule::Stream& m) override { text = "Stream " + m.text; }
// An answer starts with the port and request id it belongs to, so a reply sent to the wrong
// requester shows up in the comparison.
#define LPM_TEST_REPLY_TEXT(Class, Payload)                                                            \
    void handle(const ToPcCommsModule::Class& m) override {                                            \
        text = std::to_string(m.origin.port) + "/" + std::to_string(m.origin.requestId) + " " +      \
               PcResponses::format(m);                                                                 \
    }
    // The control messages have their own handlers above, so the list generates handlers here for
    // the replies alone.
    LPM_TO_PC_COMMS_MESSAGES(LPM_PC_IGNORE_CONTROL, LPM_TEST_REPLY_TEXT)
#undef LPM_TEST_REPLY_TEXT
};

inline const PcRequestOrigin usb{CommDirectUsb, 7};
inline const PcRequestOrigin rs232{CommDirectRs232, 0};

class ManagerHarness : public ::testing::Test {
protected:
    ManagerHarness() : manager(brain, platform::PcLinkOptions{"", 0}, PcCommsModule::OnCallingThread{}) {
        // Has to come before the first line is sent, since posted() reads from the kept messages.
        manager.module().keepMessages(true);
    }

    // One PC line through the parser and the manager; what was posted, as text.
    std::vector<std::string> send(const std::string& line, const PcRequestOrigin& origin = usb) {
        PcCommands::Parsed parsed = PcCommands::parse(line);
        // A line the parser turns down never reaches the manager. The "parser: " in front tells
        // its answer from one the manager gave.
        if (!parsed.message) return {"parser: " + parsed.answer};
        manager.module().postToManager(std::move(parsed.message), origin);
        manager.processMessage();
        return posted();
    }
    // The answer texts alone ("*", "?PARAM ERROR"), of one line.
    std::vector<std::string> answersTo(const std::string& line, const PcRequestOrigin& origin = usb) {
        std::vector<std::string> texts;
        // The prefix is removed only where it matches. Controls, streams and answers to another
        // origin stay whole and so cannot pass for a plain answer.
        const std::string prefix = std::to_string(origin.port) + "/" + std::to_string(origin.requestId) + " ";
        for (auto& t : send(line, origin))
            texts.push_back(t.rfind(prefix, 0) == 0 ? t.substr(prefix.size()) : t);
        return texts;
    }
    std::string answerTo(const std::string& line, const PcRequestOrigin& origin = usb) {
        const auto texts = answersTo(line, origin);
        // Any number of answers but one gives a text such as "(0 answers)", which fails a
        // comparison and says why.
        return texts.size() == 1 ? texts[0] : "(" + std::to_string(texts.size()) + " answers)";
    }
    std::vector<std::string> posted() {
        // Serves the module until nothing is left, so that everything posted is among the kept
        // messages before they are taken.
        while (manager.module().serve(0)) {
        }
        std::vector<std::string> out;
        for (auto& m : manager.module().takeKeptMessages()) {
            MessageText t;
            m->accept(t);
            out.push_back(t.text);
        }
        return out;
    }

    // The order matters: members are built from top to bottom, so the board and the Brain exist
    // before the manager that refers to them, and they outlive it on the way down.
    platform::FakeBoard board;
    RecordingBrain brain;
    PcCommsManager manager;
};

}  // namespace pclinktest
