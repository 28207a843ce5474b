// The parameter table: one list, one type for a name on a screen, and the
// two ways of sending a parameter.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "screens/ScreenParams.h"

namespace P = Ui::Params;

TEST(ScreenParams, TheListHoldsEveryParameterOnceInItsGroup) {
    const auto& rows = P::table();
    // The design's 488, the settings screens' six Has/Backlight rows and the
    // logging screens' own four: the summary's write failure and unfinished
    // file, the Stop/Start key and the log settings editors' Cancel.
    EXPECT_EQ(rows.size(), 498u);
    std::set<std::pair<P::Group, std::wstring>> seen;
    for (const auto& row : rows)
        EXPECT_TRUE(seen.insert({row.group, row.name}).second) << P::groupName(row.group) << " " << row.name;
    // Names as gui.json binds them, misspellings and all.
    EXPECT_EQ(P::LogViewer::SkipFarwardCommand.name(), L"SkipFarwardCommand");
    EXPECT_EQ(P::SensorRows::OnCancelEditpowerSyncFreq.name(), L"OnCancelEditpowerSyncFreq");
    EXPECT_EQ(P::Reading::dBOffsetCommand.name(), L"dBOffsetCommand");
    EXPECT_EQ(P::Reading::DBOffsetLabel.name(), L"DBOffsetLabel");
}

TEST(ScreenParams, ANameSentTwiceOnOneScreenHasOneKind) {
    for (Ui::Screen screen = 0; screen < Ui::screenCount; ++screen) {
        std::map<std::wstring, std::pair<P::Kind, P::Group>> kinds;
        for (P::Group group : P::groupsOf(screen)) {
            for (const auto& row : P::table()) {
                if (row.group != group) continue;
                const auto [it, added] = kinds.try_emplace(row.name, row.kind, group);
                EXPECT_TRUE(added || it->second.first == row.kind)
                    << Ui::screenName(screen) << ": " << row.name << " in " << P::groupName(it->second.second)
                    << " and " << P::groupName(group);
            }
        }
    }
    // Alike names of different screens may differ: the viewer's time stamp is a text.
    EXPECT_EQ(P::valueIndex(P::Kind::d), Ui::valueIndexOf<CTimeStamp>);
    EXPECT_EQ(P::valueIndex(P::Kind::t), Ui::valueIndexOf<Ui::UiString>);
}

TEST(ScreenParams, AValueIsNotWatchedAndABoundOneCarriesItsToken) {
    const Ui::ScreenParamValue plain = P::MainMenu::SelectedIndex.value(2);
    EXPECT_EQ(plain.name, &P::MainMenu::SelectedIndex.name());
    EXPECT_EQ(plain.changeToken, 0u);
    EXPECT_EQ(std::get<double>(plain.value), 2.0);
    const Ui::ScreenParamValue bound = P::MainMenu::SelectedIndex.bind(3, 7);
    EXPECT_EQ(bound.changeToken, 7u);
    EXPECT_EQ(std::get<double>(bound.value), 3.0);
}
