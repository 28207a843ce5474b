// The wavelength settings: what each "AW" answer makes, the commands that a
// selection and an edit of the entries send, and the "WI" outcomes.

#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sensor/WavelengthSetting.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

using Texts = std::vector<std::string>;
using Entries = std::vector<std::wstring>;

struct Head {
    explicit Head(const Replies& changes = {}) : head(changes) {
        head.sent();
        head.events.take();
    }
    std::unique_ptr<WavelengthSetting> create(const std::string& answer) {
        return WavelengthSetting::create(head.manager, answer);
    }
    // What the setting posted, each with session id 0.
    Texts posted() {
        const std::size_t from = head.port.sent.size() - head.port.takeTexts().size();
        Texts out;
        for (std::size_t i = from; i < head.port.sent.size(); ++i) {
            EXPECT_EQ(head.port.sent[i].message->sessionId, 0u) << head.port.sent[i].text;
            out.push_back(head.port.sent[i].text);
        }
        return out;
    }

    platform::FakeBoard board;
    platform::DebugCapture debug;
    ScriptedHead head;
};

TEST(WavelengthSetting, WhatEachAnswerMakes) {
    const struct {
        const char* answer;
        bool made;
        bool continuous;
        Entries entries;
        std::uint32_t current;
        std::int32_t min, max;
    } cases[] = {
        {"*CONTINUOUS 400 1100 2 532 NONE 1064\n", true, true, {L"532", L"NONE", L"1064"}, 1, 400, 1100},
        // An entry the range cannot measure stands as the range's lower end.
        {"*CONTINUOUS 400 1100 1 355 532", true, true, {L"400", L"532"}, 0, 400, 1100},
        // The unit is the entry's own: 10.6 µm lies inside 190 to 20000 nm.
        {"*CONTINUOUS 190 20000 1 1064 10.6 0.1", true, true, {L"1064", L"10.6", L"190"}, 0, 190, 20000},
        {"*CONTINUOUS", true, true, {}, 0, 0, 0},
        {"*DISCRETE 2 633 1064", true, false, {L"633", L"1064"}, 1, 0, 0},
        {"*DISCRETE 1", true, false, {L"    "}, 0, 0, 0},
        {"*N/A", true, false, {L"N/A"}, 0, 0, 0},
        {"?NOT SUPPORTED", false, false, {}, 0, 0, 0},
        // The module's current entry must be one of its list; "0" names none.
        {"*CONTINUOUS 400 1100 0 532", false, false, {}, 0, 0, 0},
        {"*CONTINUOUS 400 1100 3 532 1064", false, false, {}, 0, 0, 0},
        {"*DISCRETE 3 633 1064", false, false, {}, 0, 0, 0},
    };
    Head h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto setting = h.create(c.answer);
        ASSERT_EQ(setting != nullptr, c.made);
        if (!setting) continue;
        EXPECT_EQ(setting->choices(), c.entries);
        EXPECT_EQ(setting->currentIndex(), c.current);
        const WavelengthSetting::Range* range = setting->continuousRange();
        ASSERT_EQ(range != nullptr, c.continuous);
        if (!range) continue;
        EXPECT_EQ(range->minWavelength(), c.min);
        EXPECT_EQ(range->maxWavelength(), c.max);
    }
    EXPECT_TRUE(h.debug.contains(L"MESSAGE: m_currentIndex < m_values.size()"));
}

TEST(WavelengthSetting, EntryValues) {
    const struct {
        const wchar_t* text;
        std::int32_t nm;
    } cases[] = {{L"NONE", 0}, {L"1064", 1064}, {L"10.6", 10600}, {L"0.532", 532}, {L"99999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(WavelengthSetting::parseValue(c.text), c.nm) << StringUtil::toNarrow(c.text);
}

TEST(WavelengthSetting, EditingTheEntriesOfARange) {
    // Bounds 400 to 1100; entry 1 is current.
    const char* answer = "*CONTINUOUS 400 1100 2 633 532 NONE 1064";
    const struct {
        std::uint32_t index;
        std::int32_t value;
        Texts posted;
    } cases[] = {
        {1, 800, {"WL 800"}},                   // the entry in use takes the value
        {2, 800, {"WD 3 800"}},                 // an empty entry is defined
        {0, 800, {"WE 1", "WD 1 800"}},         // a defined one is erased first
        {0, 0, {"WE 1"}},                       // erasing another entry
        {1, 0, {"WI 1", "WE 2"}},               // the module moves to the first measurable entry first
        {1, 1200, {}},                          // outside the bounds
        {4, 800, {}},                           // past the list
    };
    Head h;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.value));
        auto setting = h.create(answer);
        ASSERT_TRUE(setting && setting->continuousRange());
        setting->continuousRange()->setValue(c.index, c.value);
        EXPECT_EQ(h.posted(), c.posted);
    }

    // Erasing the entry in use when no other entry can be measured: nothing.
    auto alone = h.create("*CONTINUOUS 400 1100 2 NONE 532 NONE");
    alone->continuousRange()->setValue(1, 0);
    EXPECT_TRUE(h.posted().empty());
    EXPECT_EQ(alone->continuousRange()->valueAt(1), 532);
    EXPECT_EQ(alone->continuousRange()->valueAt(0), 0);
    EXPECT_EQ(alone->continuousRange()->valueAt(7), 0) << "past the list: refused, and the thread goes on";
}

TEST(WavelengthSetting, SelectionGoesStraightToTheModule) {
    Head h;
    auto discrete = h.create("*DISCRETE 1 633 1064");
    discrete->select(1);
    discrete->select(2);  // past the list
    EXPECT_EQ(h.posted(), (Texts{"WI 2"}));
    auto none = h.create("*N/A");
    none->select(0);
    none->select(1);
    EXPECT_TRUE(h.posted().empty());

    // Also while the manager waits for a reset after a sensor change.
    h.head.port.deliver(std::make_unique<FromAmModule::GeResponse>(DeviceCommand::GeResult{true, false, false, false}));
    h.head.manager.processMessage();
    h.posted();
    auto continuous = h.create("*CONTINUOUS 400 1100 1 633 532");
    continuous->select(1);
    continuous->continuousRange()->setValue(0, 700);
    EXPECT_EQ(h.posted(), (Texts{"WI 2", "WL 700"}));
}

TEST(WavelengthSetting, TheAnswerBecomesTheHeadsSettingAtTheCommit) {
    Head continuous(Replies{{"AW", "*CONTINUOUS 400 1100 2 532 NONE 1064"}});
    const WavelengthSetting* w = continuous.head.settings().wavelength;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentIndex(), 1u);
    EXPECT_TRUE(continuous.debug.contains(L"wavelength: 1 NONE\r\n"));

    // An answer that cannot make a valid setting leaves the slot empty and the Brain thread running.
    Head broken(Replies{{"AW", "*DISCRETE 0 633"}});
    EXPECT_EQ(broken.head.settings().wavelength, nullptr);
    EXPECT_NE(broken.head.settings().range, nullptr) << "the commit went on";
}

TEST(WavelengthSetting, RefusedSelectionsAreShown) {
    const struct {
        const char* aw;
        std::int32_t outcome;
        Texts events;
    } cases[] = {
        {"*CONTINUOUS 400 1100 1 532", 0, {}},
        {"*CONTINUOUS 400 1100 1 532", 1, {"showMessage Spectral range is 400 to 1100"}},
        {"*CONTINUOUS 400 1100 1 532", 2, {"showMessage Invalid Wavelength"}},
        {"*DISCRETE 1 633", 2, {"showMessage Invalid Wavelength"}},
        // A refusal for a list without bounds: the refusal alone.
        {"*DISCRETE 1 633", 1, {"showMessage Invalid Wavelength"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.aw) + " " + std::to_string(c.outcome));
        Head h(Replies{{"AW", c.aw}});
        auto wi = std::make_unique<FromAmModule::WiResponse>(DeviceCommand::WiResult{c.outcome});
        h.head.port.deliver(std::move(wi));
        h.head.manager.processMessage();
        EXPECT_EQ(h.head.events.take(), c.events);
        EXPECT_EQ(h.debug.contains(L"wavelength index changed \r\n"), c.outcome == 0);
    }
}

}  // namespace
