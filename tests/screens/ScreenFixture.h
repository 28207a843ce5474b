#pragma once
// Screen states without a UI thread: the UiManager over a recording Brain,
// every message it sends kept for the test, answers of the UI handed in
// with the sequence of the test's choice, on a fake board and a fake clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/LocalTime.h"
#include "screens/UiManager.h"
#include "sensor/Setting.h"
#include "support/RecordingUiManagerOut.h"

namespace screentest {

// One message the UiManager sent.
struct Sent {
    std::string kind;  // "SetScreen", "SetScreenParams", "KeypadFreeze", "SetOverlayView"
    std::uint32_t sequence = 0;
    std::wstring screen;  // of a SetScreen or SetOverlayView
    std::vector<Ui::ScreenParamValue> params;

    const Ui::ScreenParamValue* find(const std::wstring& name) const {
        for (const auto& p : params)
            if (*p.name == name) return &p;
        return nullptr;
    }
    // The value of the parameter; a failed test when it is missing or of another type.
    template <typename T>
    T get(const std::wstring& name) const {
        const Ui::ScreenParamValue* p = find(name);
        if (!p) ADD_FAILURE() << "no parameter " << std::string(name.begin(), name.end());
        const T* value = p ? std::get_if<T>(&p->value) : nullptr;
        if (p && !value) ADD_FAILURE() << "parameter of another type";
        return value ? *value : T{};
    }
};

class SentRecorder : public ToUiModule::Handler {
public:
    explicit SentRecorder(std::vector<Sent>& sent) : m_sent(sent) {}
    void record(const ToUiModule::Message& message) {
        m_current = Sent{};
        m_current.sequence = message.sequence;
        message.accept(*this);
        m_sent.push_back(m_current);
    }
    void handle(const ToUiModule::SetOverlayView& m) override {
        m_current.kind = "SetOverlayView";
        m_current.screen = Ui::screenName(m.screen);
    }
    void handle(const ToUiModule::KeypadFreeze&) override { m_current.kind = "KeypadFreeze"; }
    void handle(const ToUiModule::SetScreenParams& m) override {
        m_current.kind = "SetScreenParams";
        m_current.params = m.params;
    }
    void handle(const ToUiModule::SetScreen& m) override {
        m_current.kind = "SetScreen";
        m_current.screen = Ui::screenName(m.screen);
        m_current.params = m.params;
    }

private:
    std::vector<Sent>& m_sent;
    Sent m_current;
};

// A head's measuring-mode list with one mode selected.
class FakeModes : public MeasuringModeSetting {
public:
    FakeModes(std::vector<std::uint32_t> modes, std::uint32_t index) {
        m_modes = std::move(modes);
        m_currentIndex = index;
    }
    void select(std::uint32_t) override {}
    void selectMode(std::uint32_t) override {}
};

class ScreenFixture : public ::testing::Test {
protected:
    // 15 June 2026, noon.
    static platform::SystemTime noonOf(int year, int month, int day) {
        platform::SystemTime t;
        t.year = static_cast<std::uint16_t>(year);
        t.month = static_cast<std::uint16_t>(month);
        t.day = static_cast<std::uint16_t>(day);
        t.hour = 12;
        return t;
    }

    ScreenFixture() {
        out.answers.powerStatus = static_cast<PowerStatus>(3);
        ui = std::make_unique<UiManager>(out, [this](const ToUiModule::Message& m) { recorder.record(m); });
    }

    // The head reports these measuring modes, the first selected.
    void setModes(std::vector<std::uint32_t> modes, std::uint32_t index = 0) {
        modesSetting.emplace(std::move(modes), index);
        out.answers.settings.measuringMode = &*modesSetting;
    }
    // The stored edition: 2 and 3 are the full feature set.
    void setEdition(std::uint16_t edition) {
        const std::uint8_t bytes[2]{static_cast<std::uint8_t>(edition), static_cast<std::uint8_t>(edition >> 8)};
        board.writeEeprom(8, bytes, 2);
    }

    // An answer of the UI, stamped with the current sequence unless told.
    template <typename M, typename... Args>
    void reply(std::optional<std::uint32_t> sequence, Args&&... args) {
        auto message = std::make_unique<M>(std::forward<Args>(args)...);
        message->sequence = sequence.value_or(ui->sequence());
        ui->dispatch(std::move(message));
    }
    void choose(std::uint32_t commandId) { reply<FromUiModule::CommandSelected>(std::nullopt, commandId); }
    void request(const std::wstring& screen) {
        reply<FromUiModule::SetScreenRequest>(std::nullopt, Ui::screenFromName(screen));
    }

    const Sent& last() const {
        EXPECT_FALSE(sent.empty());
        return sent.back();
    }
    // The screen of the last SetScreen sent, "" when none was.
    std::wstring shown() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->kind == "SetScreen") return it->screen;
        return L"";
    }
    const Sent& lastScreen() const {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->kind == "SetScreen") return *it;
        static const Sent none;
        ADD_FAILURE() << "no screen was sent";
        return none;
    }

    platform::FakeBoard board;
    platform::FakeLocalTime clock{noonOf(2026, 6, 15)};
    platform::DebugCapture debug;
    lpmtest::RecordingUiManagerOut out;
    std::optional<FakeModes> modesSetting;
    std::vector<Sent> sent;
    SentRecorder recorder{sent};
    std::unique_ptr<UiManager> ui;
};

}  // namespace screentest
