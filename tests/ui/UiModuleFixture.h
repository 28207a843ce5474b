#pragma once
// A UI module run by the test's own thread over a gui.json of the test's,
// with a fake board and a fake tick: the test posts messages, types keys,
// moves the clock and lets the module serve, and reads what it sent back.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cegui/Instance.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Tick.h"
#include "platform/Windowing.h"
#include "support/LpmProcess.h"
#include "support/ProjectGuiJson.h"
#include "ui/FromUiModule.h"
#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

namespace uitest {

// A message for the Brain as one line: "PowerKeyHold", "CommandSelected 7",
// "ScreenParamChanged 5 kind 2", "SetScreenRequest 19", each with "@" and its sequence.
class ReplyText : public FromUiModule::Handler {
public:
    static std::string of(const FromUiModule::Message& message) {
        ReplyText text;
        message.accept(text);
        return text.m_text + "@" + std::to_string(message.sequence);
    }
    void handle(const FromUiModule::PowerKeyHold&) override { m_text = "PowerKeyHold"; }
    void handle(const FromUiModule::ScreenParamChanged& m) override {
        m_text = "ScreenParamChanged " + std::to_string(m.changeToken) + " kind " + std::to_string(m.value.index());
    }
    void handle(const FromUiModule::CommandSelected& m) override {
        m_text = "CommandSelected " + std::to_string(m.commandId);
    }
    void handle(const FromUiModule::SetScreenRequest& m) override {
        m_text = "SetScreenRequest " + std::to_string(m.screen);
    }

private:
    std::string m_text;
};

class UiModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        cegui::setInstance(platform::applicationInstance());
        platform::setAppFolder(folder.path());
        pump();
    }
    void TearDown() override {
        ui.reset();
        pump();
        platform::setAppFolder(LPM_SOURCE_DIR "/assets");
    }

    void writeGuiJson(const std::string& json) { std::ofstream(folder.path() / "gui.json") << json; }
    // A module over the project's own gui.json.
    void startWithProjectGuiJson() { start(lpmtest::projectGuiJsonText()); }
    // A module on this thread, started over that gui.json.
    void start(const std::string& json) {
        writeGuiJson(json);
        ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
        ui->startUp();
    }

    void post(std::unique_ptr<ToUiModule::Message> message, std::uint32_t sequence) {
        message->sequence = sequence;
        ui->postMessage(message);
    }
    void serve() { ui->serve(0); }
    void postAndServe(std::unique_ptr<ToUiModule::Message> message, std::uint32_t sequence) {
        post(std::move(message), sequence);
        serve();
    }
    void showScreen(const std::wstring& name, std::vector<Ui::ScreenParamValue> params = {}, std::uint32_t sequence = 1) {
        postAndServe(std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(name), std::move(params)), sequence);
    }
    void setParams(std::vector<Ui::ScreenParamValue> params, std::uint32_t sequence = 1) {
        postAndServe(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)), sequence);
    }

    // A key typed on the keypad and served.
    void key(platform::UINT virtualKey, bool down, bool repeat = false) {
        ASSERT_TRUE(platform::injectKey(virtualKey, down, repeat));
        serve();
    }
    void press(platform::UINT virtualKey) {
        key(virtualKey, true);
        key(virtualKey, false);
    }
    void advance(std::uint32_t ms) {
        tick.advance(ms);
        serve();
    }

    // What the module sent to the Brain since the last call.
    std::vector<std::string> replies() {
        std::vector<std::string> texts;
        while (auto message = ui->readMessage()) texts.push_back(ReplyText::of(*message));
        return texts;
    }

    // A parameter whose name lives as long as the fixture.
    Ui::ScreenParamValue param(const std::wstring& name, Ui::ScreenParamValue::Value value, std::uint32_t token = 0) {
        names.push_back(name);
        return Ui::ScreenParamValue{&names.back(), std::move(value), token};
    }

    template <typename T>
    const T* bound(const std::wstring& name) const {
        return ui->context()->boundSet().getProperty<T>(L"$" + name);
    }
    template <typename T>
    Ui::ScriptContextPropertyKey<T> boundKey(const std::wstring& name) const {
        return {L"$" + name, &ui->context()->boundSet()};
    }

    static void pump() {
        platform::MSG m;
        while (platform::PeekMessageW(&m, nullptr, 0, 0, platform::PM_REMOVE)) platform::DispatchMessageW(&m);
    }

    lpmtest::TempFolder folder;
    platform::FakeBoard board;
    platform::FakeTick tick{1000};
    platform::DebugCapture debug;
    std::deque<std::wstring> names;
    std::unique_ptr<UiModule> ui;
};

}  // namespace uitest
