/*
 * Runs a real UiManager against scripted Brain answers and keeps what it sends, so a test can
 * judge a screen from its messages alone. A test changes `out.answers` or a fake setting, calls
 * show() or notifies the manager, then reads the newest value of a parameter with last(), text()
 * or number(). choose() and edit() close the loop: they look up the command or token last sent and
 * dispatch an answer stamped with the manager's current sequence. Lookups walk `sent` from its
 * end, so an older value stays visible until its name is sent again.
 */
#pragma once
// Reading screens over a recording Brain: the settings block made of plain
// settings the test fills in, every message to the UI kept with its
// sequence, and the commands and edits of the UI sent back by name.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FakeBoard.h"
#include "platform/Tick.h"
#include "screens/UiManager.h"
#include "sensor/Setting.h"
#include "support/RecordingUiManagerOut.h"

namespace lpmtest {

// A setting whose selections are only written down.
class FakeSetting : public RangeSetting {
public:
    FakeSetting(std::vector<std::wstring> choices, std::uint32_t current, std::int32_t offset = 0) : m_offset(offset) {
        assign(std::move(choices), current);
    }
    void set(std::vector<std::wstring> choices, std::uint32_t current) { assign(std::move(choices), current); }
    // The current choice stays as it was until the test calls set().
    void select(std::uint32_t index) override { selected.push_back(index); }
    std::int32_t indexOffset() const override { return m_offset; }
    std::vector<std::uint32_t> selected;

private:
    std::int32_t m_offset;
};

class FakeMeasuringMode : public MeasuringModeSetting {
public:
    FakeMeasuringMode(std::vector<std::uint32_t> modes, std::uint32_t current) { set(std::move(modes), current); }
    void set(std::vector<std::uint32_t> modes, std::uint32_t current) {
        m_modes = std::move(modes);
        m_currentIndex = current;
    }
    void select(std::uint32_t index) override { selected.push_back(index); }
    // Codes and indexes go to separate lists, so a test can tell which of the two calls was made.
    void selectMode(std::uint32_t code) override { selectedModes.push_back(code); }
    std::vector<std::uint32_t> selected;
    std::vector<std::uint32_t> selectedModes;
};

// One message to the UI as the tap saw it.
struct SentMessage {
    std::wstring screen;  // empty for SetScreenParams
    std::uint32_t sequence = 0;
    std::vector<Ui::ScreenParamValue> params;
};

class ReadingScreenFixture : public ::testing::Test {
protected:
    ReadingScreenFixture() {
        out.answers.settings.measuringMode = &mode;
        out.answers.settings.range = &range;
        out.answers.readingUnits = L"W";
        out.answers.currentRangeScale.value = 3.0;
        out.answers.currentRangeScale.rawValue = 3.0;
        out.answers.isPowerHead = true;
        out.answers.sensorName = L"TP-30";
        out.answers.sensorSerialNumber = L"1234";
        setEdition(2);
    }

    void setEdition(std::uint16_t edition) {
        // Only the low byte of the edition is kept and the high one is zero, so values up to 255
        // fit.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(edition), 0};
        board.writeEeprom(8, bytes, 2);
    }

    template <typename State>
    State& show() {
        auto state = std::make_unique<State>(manager);
        // Taken before the move, because `state` is empty once the manager owns the screen. The
        // reference lasts only as long as that state does.
        State& shown = *state;
        manager.setState(std::move(state));
        return shown;
    }

    // The value last sent under the name.
    template <typename T>
    std::optional<T> last(const std::wstring& name) const {
        const Ui::ScreenParamValue* p = param(name);
        if (!p) return std::nullopt;
        if (const T* v = std::get_if<T>(&p->value)) return *v;
        ADD_FAILURE() << "parameter of another type";
        return std::nullopt;
    }
    std::wstring text(const std::wstring& name) const {
        const auto v = last<Ui::UiString>(name);
        // The marker keeps a parameter that was never sent apart from one sent as an empty text.
        return v ? v->text() : L"<unsent>";
    }
    double number(const std::wstring& name) const {
        const auto v = last<double>(name);
        return v ? *v : -12345;
    }
    // How many messages from `from` on carry the name.
    int countSent(const std::wstring& name, std::size_t from = 0) const {
        // Counts entries, so a name that stands twice in one message counts as two.
        int n = 0;
        for (std::size_t i = from; i < sent.size(); ++i)
            for (const auto& p : sent[i].params)
                if (p.name && *p.name == name) ++n;
        return n;
    }
    const Ui::ScreenParamValue* param(const std::wstring& name) const {
        // Within one message, too, the later entry wins. The pointer leads into `sent` and holds
        // only until the next message is recorded.
        for (auto m = sent.rbegin(); m != sent.rend(); ++m)
            for (auto p = m->params.rbegin(); p != m->params.rend(); ++p)
                if (p->name && *p->name == name) return &*p;
        return nullptr;
    }

    // The UI chose the command last sent under the name.
    void choose(const std::wstring& name) {
        const auto command = last<Ui::Command>(name);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(command) << "no command " << std::string(name.begin(), name.end());
        chooseId(command->commandId);
    }
    void chooseId(std::uint32_t id) {
        auto message = std::make_unique<FromUiModule::CommandSelected>(id);
        message->sequence = manager.sequence();
        manager.dispatch(std::move(message));
    }
    // The UI wrote a new value into a written-back parameter.
    void edit(const std::wstring& name, double value) {
        const Ui::ScreenParamValue* p = param(name);
        ASSERT_TRUE(p && p->changeToken != 0) << "not written back";
        // The token is copied here, before dispatch() can record new messages and move the entry
        // `p` points to.
        auto message =
            std::make_unique<FromUiModule::ScreenParamChanged>(Ui::ScreenParamValue::Value(std::in_place_type<double>, value), p->changeToken);
        message->sequence = manager.sequence();
        manager.dispatch(std::move(message));
    }

    platform::FakeTick tick{1000};
    platform::FakeBoard board;
    FakeMeasuringMode mode{{2, 3}, 0};
    FakeSetting range{{L"AUTO", L"3W", L"300mW"}, 1, 1};
    RecordingUiManagerOut out;
    std::vector<SentMessage> sent;
    // Declared last, so it is built after `out`, `sent` and the settings, and destroyed before
    // them. The tap drops messages of other kinds.
    UiManager manager{out, [this](const ToUiModule::Message& m) {
                          if (const auto* s = dynamic_cast<const ToUiModule::SetScreen*>(&m))
                              sent.push_back({Ui::screenName(s->screen), s->sequence, s->params});
                          else if (const auto* p = dynamic_cast<const ToUiModule::SetScreenParams*>(&m))
                              sent.push_back({L"", p->sequence, p->params});
                      }};
};

}  // namespace lpmtest
