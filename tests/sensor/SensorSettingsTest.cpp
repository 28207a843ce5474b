// The sensor settings: loading from the module's answers, the commit, the
// commands a selection sends, and the range values.

#include <gtest/gtest.h>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "sim/HeadProfiles.h"
#include "tests/sensor/ManagerHarness.h"

namespace {

using Texts = std::vector<std::string>;
using Choices = std::vector<std::wstring>;

// Building the base runs the whole start-up and settings exchange, and draining the recorded texts
// afterwards means sent() returns only the commands a test causes itself.
struct LoadedHead : ScriptedHead {
    explicit LoadedHead(const Replies& changes = {}) : ScriptedHead(changes) { port.takeTexts(); }
};

// These entries are laid over the thermopile's replies, so commands not named here keep the
// thermopile's answers, such as "MM 0" with power mode 2 as the current one.
const std::map<std::string, std::string> photodiode = {
    {"HI", "*" + sim::identification("SI", "1", "PD", 0)},
    {"FQ 0", "*1 NONE GREEN\n"},
    {"AAPC 0", "*100000"},
    {"AR", "*-1 dBm AUTO 3mW 300uW 30uW\n"},
};

// Both arguments are complete raw replies including the "*", so passing "*" alone stands for a
// module that answers with an empty list.
std::map<std::string, std::string> pyroelectric(const std::string& ut, const std::string& pl) {
    return {{"HI", "*" + sim::identification("PY", "1", "PY", 2)},
            {"HT", "*CP"},
            {"VH", "*PY1.02"},
            {"MM 0", "*3 3"},
            {"UT 0", ut},
            {"DQ 0", "*1 OUT IN\n"},
            {"PL 0", pl},
            {"AR", "*-1 AUTO 20mJ 2mJ\n"}};
}

// The heads are loaded once and shared by the cases. That works because the module is not run
// again after loading: the selections stay unanswered and the settings remain as they were loaded.
TEST(SensorSettings, SelectionSendsTheModulesNumber) {
    platform::FakeBoard board;
    platform::DebugCapture debug;
    // The first number is the current mode and the rest is the list, so index 2 selects mode 14.
    // Current mode 3 is needed as well, because in power mode the threshold setting is null and
    // its case would dereference it.
    LoadedHead thermopile(Replies{{"MM 0", "*3 2 3 14"}});
    LoadedHead diode(photodiode);
    // The pyroelectric threshold offers the minimum and then whole percents in steps of 100. With
    // a range of 100 to 350 the list ends at 3% (300), since 400 would exceed the upper limit.
    LoadedHead pyro(pyroelectric("*100 100 350", "*1 30ns 1us\n"));
    const struct {
        const char* what;
        LoadedHead& head;
        std::function<void(const AmManager::SettingsBlock&)> select;
        Texts sent;
    } cases[] = {
        {"mode by index", thermopile, [](auto& s) { s.measuringMode->select(2); }, {"MM 14"}},
        {"mode by code", thermopile, [](auto& s) { s.measuringMode->selectMode(2); }, {"MM 2"}},
        {"mode not listed", thermopile, [](auto& s) { s.measuringMode->selectMode(5); }, {}},
        {"range past AUTO", thermopile, [](auto& s) { s.range->select(2); }, {"WN 1"}},
        {"AUTO", thermopile, [](auto& s) { s.range->select(0); }, {"WN -1"}},
        {"dBm", diode, [](auto& s) { s.range->select(0); }, {"WN -2"}},
        {"range beyond the list", thermopile, [](auto& s) { s.range->select(9); }, {"WN 8"}},
        {"threshold", thermopile, [](auto& s) { s.threshold->select(0); }, {"ET 1"}},
        {"filter", diode, [](auto& s) { s.filter->select(1); }, {"FQ 2"}},
        {"diffuser", pyro, [](auto& s) { s.diffuser->select(1); }, {"DQ 2"}},
        {"pulse length", pyro, [](auto& s) { s.pulseLength->select(0); }, {"PL 1"}},
        {"line frequency", thermopile, [](auto& s) { s.lineFrequency->select(1); }, {"MA 2"}},
        {"average", diode, [](auto& s) { s.average->select(4); }, {"AQ 5"}},
        {"analog output 0", thermopile, [](auto& s) { s.analogOutput->select(0); }, {"DS 1"}},
        {"analog output 1", thermopile, [](auto& s) { s.analogOutput->select(1); }, {"DS 2"}},
        {"analog output 2", thermopile, [](auto& s) { s.analogOutput->select(2); }, {"DS 5"}},
        {"analog output 3", thermopile, [](auto& s) { s.analogOutput->select(3); }, {"DS 10"}},
        {"analog output 7", thermopile, [](auto& s) { s.analogOutput->select(7); }, {"DS 1"}},
        {"pyro threshold minimum", pyro, [](auto& s) { s.pyroThreshold->select(0); }, {"UT 100"}},
        {"pyro threshold 2%", pyro, [](auto& s) { s.pyroThreshold->select(1); }, {"UT 200"}},
        {"pyro threshold 3%", pyro, [](auto& s) { s.pyroThreshold->select(2); }, {"UT 300"}},
    };
    for (const auto& c : cases) {
        c.select(c.head.settings());
        // Reading the sent texts also drains them, so each case must be compared before the next
        // one selects on the same head. Comparing the whole list also catches extra commands.
        EXPECT_EQ(c.head.sent(), c.sent) << c.what;
    }
    EXPECT_EQ(pyro.settings().pyroThreshold->choices(), (Choices{L"Min", L"2%", L"3%"}));

    // An index past the mode list sends nothing, and the Brain thread goes on.
    thermopile.settings().measuringMode->select(3);
    EXPECT_TRUE(thermopile.sent().empty());
    // The failed check is reported through the debug output and execution continues, which is why
    // the test can look for its text here.
    EXPECT_TRUE(debug.contains(L"MESSAGE: index < m_modes.size() in '"));

    // A selection never changes the current choice: the module's answer does.
    EXPECT_EQ(thermopile.settings().range->currentIndex(), 0u);
}

TEST(SensorSettings, RangeValues) {
    platform::FakeBoard board;
    platform::DebugCapture debug;
    // The current range is -1 and one special entry precedes the real ranges, so the list index is
    // -1 + 1 = 0, which is "AUTO".
    LoadedHead automatic(Replies{{"AR", "*-1 AUTO 30W 3W\n"}});
    EXPECT_TRUE(automatic.manager.isAutoRange());
    EXPECT_FALSE(automatic.manager.isDbmRange());
    EXPECT_TRUE(automatic.manager.hasAutoRange());
    EXPECT_EQ(automatic.settings().range->indexOffset(), 1);
    auto v = automatic.manager.rangeText();
    EXPECT_EQ(v.value, 30.0);
    EXPECT_EQ(v.unit, L"W");
    v = automatic.manager.rangeTextAt();
    EXPECT_EQ(v.value, 3.0);
    v = automatic.manager.rangeValueText();  // the current range (GU) is 1: "3W"
    EXPECT_EQ(v.value, 3.0);

    // Two special entries make the offset 2: -2 lands on index 0, "dBm", while -1 in the next head
    // lands on index 1, "AUTO". hasAutoRange depends on the list alone, so it holds for both.
    LoadedHead dbm(Replies{{"AR", "*-2 dBm AUTO 3W\n"}});
    EXPECT_TRUE(dbm.manager.isDbmRange());
    EXPECT_FALSE(dbm.manager.isAutoRange());
    EXPECT_TRUE(dbm.manager.hasAutoRange());
    EXPECT_EQ(dbm.settings().range->indexOffset(), 2);
    LoadedHead dbmAuto(Replies{{"AR", "*-1 dBm AUTO 3W\n"}});
    EXPECT_FALSE(dbmAuto.manager.isDbmRange());
    EXPECT_TRUE(dbmAuto.manager.isAutoRange());
    EXPECT_TRUE(dbmAuto.manager.hasAutoRange());

    // Without special entries the offset is 0, and the module's range numbers are the list
    // indexes.
    LoadedHead fixed(Replies{{"AR", "*0 30W 3W\n"}, {"GU", "*0"}});
    EXPECT_FALSE(fixed.manager.hasAutoRange());
    EXPECT_FALSE(fixed.manager.isAutoRange());
    EXPECT_EQ(fixed.settings().range->indexOffset(), 0);
    EXPECT_EQ(fixed.manager.rangeValueText().value, 30.0);

    // "Pulsed Power": the energy range over the pulse length (ms) reads as watts.
    LoadedHead pulsed(Replies{{"MM 0", "*14 2 3 14"}, {"AR", "*1 AUTO 30J 3J\n"}, {"GU", "*1"}, {"EP 0", "*10"}});
    v = pulsed.manager.rangeValueText();
    EXPECT_DOUBLE_EQ(v.value, 300.0);
    EXPECT_EQ(v.unit, L"W");

    // A current range past the list, and a list of nothing but "AUTO", give nothing.
    LoadedHead odd(Replies{{"AR", "*-1 AUTO\n"}, {"GU", "*4"}});
    EXPECT_EQ(odd.manager.rangeText().value, 0.0);
    EXPECT_TRUE(odd.manager.rangeValueText().unit.empty());
    EXPECT_TRUE(debug.contains(L"rangeValueText: no range at index 5\r\n"));

    // A head without settings has no range: a debug line and the plain answer.
    LoadedHead none(Replies{{"HI", "*" + sim::identification("NJ", "1", "NJ", 2)}});
    EXPECT_FALSE(none.manager.isAutoRange());
    EXPECT_FALSE(none.manager.isDbmRange());
    EXPECT_FALSE(none.manager.hasAutoRange());
    EXPECT_EQ(none.manager.rangeText().value, 0.0);
    EXPECT_EQ(none.manager.currentAverage(), 0);
    EXPECT_TRUE(debug.contains(L"isAutoRange: the head has no range setting\r\n"));
}

TEST(SensorSettings, WhatIsLoadedDependsOnModeAndHead) {
    platform::FakeBoard board;
    platform::DebugCapture debug;
    // "ET" loads only in the energy modes, as the three levels in the user's language.
    LoadedHead power(Replies{{"ET 0", "*3 A B C\n"}});
    EXPECT_EQ(power.settings().threshold, nullptr);
    LoadedHead energy(Replies{{"MM 0", "*3 2 3"}, {"ET 0", "*3 A B C\n"}});
    ASSERT_NE(energy.settings().threshold, nullptr);
    EXPECT_EQ(energy.settings().threshold->choices(), (Choices{L"LOW", L"MED", L"HIGH"}));
    // The module counts from 1, so its current level 3 becomes index 2. In the longer list below,
    // 5 becomes 4, which does not fit the three levels and leaves the index at 0.
    EXPECT_EQ(energy.settings().threshold->currentIndex(), 2u);
    // A module list longer than the three levels: its index is not carried past them.
    LoadedHead longList(Replies{{"MM 0", "*14 2 3 14"}, {"ET 0", "*5 A B C D E\n"}});
    EXPECT_EQ(longList.settings().threshold->currentIndex(), 0u);
    EXPECT_TRUE(debug.contains(L"threshold index 4 outside the three levels\r\n"));

    // Averaging only where it applies, by the mode and the type code of
    // "HI": a pyroelectric head reports "PY" (9) there, whatever "HT" refines.
    const struct {
        const char* what;
        Replies replies;
        // The thermopile's "AQ 0" reply has its second entry, "0.5sec", as current, hence 500 in
        // milliseconds.
        int average;  // the period in use; -1: no average setting
    } averaging[] = {
        {"thermopile power", {}, 500},
        {"thermopile energy", {{"MM 0", "*3 2 3"}}, -1},
        {"photodiode power", photodiode, 500},
        {"photodiode exposure", [] {
             Replies r = photodiode;
             r["MM 0"] = "*4 2 4";
             return r;
         }(), -1},
        {"pyroelectric with settings", pyroelectric("*550 100 9900", "*1 30ns 1us\n"), -1},
    };
    for (const auto& a : averaging) {
        SCOPED_TRACE(a.what);
        LoadedHead head(a.replies);
        EXPECT_EQ(head.settings().average != nullptr, a.average >= 0);
        // The -1 marker becomes 0 here, since the manager reports 0 when there is no average
        // setting.
        EXPECT_EQ(head.manager.currentAverage(), std::max(a.average, 0));
    }

    // An empty pulse-length or threshold answer leaves its slot empty.
    LoadedHead bare(pyroelectric("*", "*"));
    EXPECT_EQ(bare.settings().pulseLength, nullptr);
    EXPECT_EQ(bare.settings().pyroThreshold, nullptr);
    ASSERT_NE(bare.settings().diffuser, nullptr);

    // The "MM" current mode that the list lacks takes the first listed mode.
    LoadedHead unlisted(Replies{{"MM 0", "*9 2 3"}});
    EXPECT_EQ(unlisted.manager.measuringMode(), 2u);
}

TEST(SensorSettings, TheCurrentObjectsKeepTheirAddressesAcrossCommits) {
    platform::FakeBoard board;
    LoadedHead head;
    // The copy keeps the pointers from before the reload, whereas `after` below refers to the
    // manager's live block. Equal pointers with new indexes show that a commit updates the objects
    // in place, so code holding one of them stays valid.
    const AmManager::SettingsBlock before = head.settings();
    head.module.replies["AR"] = "*1 AUTO 30W 3W 300mW 30mW\n";
    head.module.replies["MA 0"] = "*2 50Hz 60Hz\n";
    // The replies are changed first, then this message makes the manager ask for its settings
    // again. Handling it only queues the commands; running the module answers them and leads to
    // the commit.
    auto ge = std::make_unique<FromAmModule::GeResponse>(DeviceCommand::GeResult{false, false, true, false});
    head.port.deliver(std::move(ge));
    head.manager.processMessage();
    head.module.run(head.manager);
    const AmManager::SettingsBlock& after = head.settings();
    EXPECT_EQ(after.range, before.range);
    EXPECT_EQ(after.lineFrequency, before.lineFrequency);
    EXPECT_EQ(after.measuringMode, before.measuringMode);
    // Range 1 plus the offset for "AUTO" gives index 2, while the line frequency simply counts
    // from 1, so 2 becomes index 1.
    EXPECT_EQ(after.range->currentIndex(), 2u);
    EXPECT_EQ(after.lineFrequency->currentIndex(), 1u);
    EXPECT_FALSE(head.manager.isAutoRange());
}

TEST(SensorSettings, MeasuringModeNames) {
    const auto names = MeasuringModeValues::modeNames();
    ASSERT_EQ(names.size(), 13u);
    EXPECT_EQ(names[2].mode, MeasuringModeValues::Track) << "the screens' order, not the codes'";
    // The lookup goes by mode code, not by position: code 2 is "Power", although the entry at
    // position 2 is Track.
    EXPECT_EQ(MeasuringModeValues::nameOf(2), L"Power");
    EXPECT_EQ(MeasuringModeValues::nameOf(16), L"LowFrqPwr");
    EXPECT_EQ(MeasuringModeValues::stringIdOf(14), 10362u);
    // Codes without a mode, such as 6 and 1, give an empty name instead of failing.
    EXPECT_TRUE(MeasuringModeValues::nameOf(6).empty());
    EXPECT_TRUE(MeasuringModeValues::nameOf(1).empty());
}

}  // namespace
