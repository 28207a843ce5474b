// The main menu, PC-control, service and display-test screens: the menu's
// remembered entry, its detour without a measuring head, the remote-control
// texts, and the two screens that send their views without values.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "core/ConfigurationManager.h"

namespace {

class MenuScreens : public screentest::ScreenFixture {
protected:
    MenuScreens() { ConfigurationManager::setMainMenuIndex(0); }
    ~MenuScreens() override { ConfigurationManager::setMainMenuIndex(0); }

    // The change token of the main menu's selection in the last screen sent.
    std::uint32_t selectionToken() {
        const Ui::ScreenParamValue* p = lastScreen().find(L"SelectedIndex");
        return p ? p->changeToken : 0;
    }
};

TEST_F(MenuScreens, TheMainMenuOpensAtTheEntryChosenLast) {
    setModes({0});
    request(L"MainMenu");
    ASSERT_EQ(shown(), L"MainMenu");
    EXPECT_EQ(lastScreen().params.size(), 1u);
    EXPECT_EQ(lastScreen().get<double>(L"SelectedIndex"), 0.0);
    ASSERT_NE(selectionToken(), 0u) << "the selection is written back";

    reply<FromUiModule::ScreenParamChanged>(std::nullopt, 1.0, selectionToken());
    reply<FromUiModule::ScreenParamChanged>(std::nullopt, 2.0, selectionToken());
    EXPECT_EQ(ConfigurationManager::mainMenuIndex(), 0u) << "stored when the menu is left";
    request(L"InternalScreen");
    EXPECT_EQ(ConfigurationManager::mainMenuIndex(), 2u);
    request(L"MainMenu");
    EXPECT_EQ(lastScreen().get<double>(L"SelectedIndex"), 2.0);
}

TEST_F(MenuScreens, WithoutAMeasuringHeadTheMainMenuGivesWayAndKeepsItsEntry) {
    ConfigurationManager::setMainMenuIndex(3);
    request(L"MainMenu");
    EXPECT_NE(shown(), L"MainMenu");
    EXPECT_NE(shown(), L"");
    EXPECT_EQ(ConfigurationManager::mainMenuIndex(), 3u);
}

TEST_F(MenuScreens, PcControlNamesTheEditionInEnglish) {
    // An edition the EEPROM cannot hold names the one the settings fall back to.
    for (const std::uint16_t edition : {std::uint16_t{2}, std::uint16_t{0x7777}}) {
        setEdition(edition);
        ui->showPcControlScreen();
        ASSERT_EQ(shown(), L"PcControl");
        const screentest::Sent& screen = lastScreen();
        EXPECT_EQ(screen.get<PowerStatus>(L"PowerStatus"), out.answers.powerStatus);
        EXPECT_EQ(screen.get<Ui::UiString>(L"Title").text(), L"Remote Control Mode");
        EXPECT_EQ(screen.get<Ui::UiString>(L"Message").text(),
                  L"The " + ConfigurationManager::editionName() + L" meter is presently under remote control.");
        EXPECT_EQ(screen.get<Ui::UiString>(L"ExtraMessage").text().substr(0, 17), L"\nThe Screen will ");
    }
    EXPECT_NE(ConfigurationManager::editionName(2), ConfigurationManager::editionName(0));
}

TEST_F(MenuScreens, TheServiceAndDisplayTestScreensSendTheirViewsAlone) {
    for (const wchar_t* name : {L"InternalScreen", L"LCD"}) {
        const std::size_t before = sent.size();
        request(name);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(last().kind, "SetScreen");
        EXPECT_EQ(last().screen, name);
        EXPECT_TRUE(last().params.empty());
        EXPECT_EQ(ui->currentScreen(), UiManager::InternalScreen);
    }
    ui->showScreen(UiManager::InternalScreen);
    EXPECT_EQ(shown(), L"InternalScreen");
}

}  // namespace
