// The main-menu, service, PC-control and display-test views of the
// project's gui.json, shown by the real UI module: keys move and choose,
// the soft-key bar opens the service menu above its key (soft keys are
// F5, F8, F9 and F10 on the device's keypad), and two golden
// pictures of whole views.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "platform/Framebuffer.h"
#include "platform/TextCapture.h"
#include "support/Pixels.h"
#include "ui/Screen.h"
#include "UiModuleFixture.h"

using namespace platform::gdi;

namespace {

class MenuViews : public uitest::UiModuleFixture {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        startWithProjectGuiJson();
    }
    // The selection is sent under token 5, the number that comes back in "ScreenParamChanged 5";
    // the 5 inside PowerStatus has nothing to do with it.
    void showMainMenu(double selected) {
        showScreen(L"MainMenu", {param(L"PowerStatus", PowerStatus(5)), param(L"SelectedIndex", selected, 5)});
        // Drops the replies so far, so that a test sees just what its own keys cause.
        replies();
    }
    // The bar-graph reading view with a range list, a mode list and its
    // first soft key (Zoom, command 1).
    void showBarChart() {
        // The command numbers 2 to 6 differ from each other and from Zoom's 1, so a reply names
        // its command without doubt.
        const std::vector<Ui::Command> ranges{Ui::Command(L"AUTO", 2), Ui::Command(L"3W", 3), Ui::Command(L"300mW", 4)};
        const std::vector<Ui::Command> modes{Ui::Command(L"Power", 5), Ui::Command(L"Energy", 6)};
        showScreen(L"BarChart", {param(L"PowerStatus", PowerStatus(5)), param(L"ZoomCommand", Ui::Command(L"Zoom", 1)),
                                 param(L"HasRange", true), param(L"RangeCommands", ranges),
                                 param(L"RangeIndex", 0.0, 7), param(L"HasMultipleMeasureModes", true),
                                 param(L"MeasureModeCommands", modes), param(L"MeasureModeIndex", 0.0, 8)});
        replies();
    }
    // The text expected when a view asks for another screen. A misspelt name would turn into
    // screen 0, the number of "Default". The 1 after the @ fits views shown without a last
    // argument to showScreen; the calibration-due view below passes 2 and gets @2.
    static std::string request(const wchar_t* screen) {
        return "SetScreenRequest " + std::to_string(Ui::screenFromName(screen)) + "@1";
    }
    // Empty when the screen matches the picture, otherwise a description of the difference.
    std::string golden(const std::string& name) {
        return pixels::compareWithGolden(name, platform::screenSnapshot(), platform::SCREEN_WIDTH,
                                         platform::SCREEN_HEIGHT);
    }
};

TEST_F(MenuViews, TheMainMenuWritesItsSelectionBackAndAsksForTheChosenScreen) {
    showMainMenu(2);
    EXPECT_EQ(*bound<double>(L"SelectedIndex"), 2);
    // Down moves the selection from 2 to 3. The view writes the new value into the bound property
    // as well as reporting it.
    press(VK_DOWN);
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 5 kind 2@1"});
    EXPECT_EQ(*bound<double>(L"SelectedIndex"), 3);
    press(VK_RETURN);
    EXPECT_EQ(replies(), std::vector<std::string>{request(L"InstrumentSettings")});
    // The first soft key chooses as Enter does; Up from the top wraps to "Exit".
    showMainMenu(0);
    press(VK_UP);
    press(VK_F5);
    // The wrap to the last row is written back first, and the request follows from F5.
    EXPECT_EQ(replies(), (std::vector<std::string>{"ScreenParamChanged 5 kind 2@1", request(L"Default")}));
}

TEST_F(MenuViews, TheServiceKeyOpensAMenuAboveItselfThatLeftCloses) {
    showMainMenu(0);
    press(VK_F9);
    // The flags fix the menu's right edge at x 240 and its bottom edge at y 220, so it extends up
    // and to the left from there.
    EXPECT_EQ(ui->menuLocation(), (Ui::MenuLocation{240, 220, Ui::MENU_RIGHT_AT_X | Ui::MENU_BOTTOM_AT_Y}));
    press(VK_DOWN);
    EXPECT_TRUE(replies().empty()) << "the main menu keeps its selection";
    press(VK_LEFT);
    // With the menu closed, the same key reaches the main menu again and its selection change is
    // reported.
    press(VK_DOWN);
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 5 kind 2@1"});
    press(VK_F9);
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_EQ(replies(), std::vector<std::string>{request(L"LCD")});
}

TEST_F(MenuViews, GoldenMainMenuWithTheServiceMenuOpen) {
    showMainMenu(4);
    press(VK_F9);
    press(VK_DOWN);
    EXPECT_EQ(golden("main-menu"), "");
}

TEST_F(MenuViews, GoldenPcControlWithTheKeypadLocked) {
    // The lock is served before the view is shown, so the picture has it from the start.
    postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(true), 1);
    showScreen(L"PcControl",
               {param(L"PowerStatus", PowerStatus(7)), param(L"Title", Ui::UiString(L"Remote Control Mode")),
                param(L"Message", Ui::UiString(L"The LPM meter is presently under remote control.")),
                param(L"ExtraMessage", Ui::UiString(L"\nThe Screen will not be updated and there will be no "
                                                    L"response to the Keypad for the duration of the remote "
                                                    L"control session."))});
    EXPECT_EQ(golden("pc-control"), "");
}

TEST_F(MenuViews, TheServiceScreenAndTheDisplayTestLeadBack) {
    showScreen(L"InternalScreen");
    press(VK_DOWN);
    press(VK_F5);
    EXPECT_EQ(replies(), std::vector<std::string>{request(L"LCD")});
    // A request does not change the screen by itself: the service screen is still up, and its
    // fourth soft key now asks for the main menu.
    press(VK_F10);
    EXPECT_EQ(replies(), std::vector<std::string>{request(L"MainMenu")});
    showScreen(L"LCD");
    press(VK_DOWN);
    press(VK_F4);  // Power
    // The list holds the request alone, so Down on the display test sent nothing.
    EXPECT_EQ(replies(), std::vector<std::string>{request(L"InternalScreen")});
}

TEST_F(MenuViews, MenusOpenedAndClosedOnAReadingScreenGiveBackWhatTheyTook) {
    showBarChart();
    // Up opens the range menu and Left closes it; Enter opens the mode
    // menu and its soft key 4 closes it.
    auto openAndClose = [&](int times) {
        for (int i = 0; i < times; ++i) {
            press(VK_UP);
            press(VK_LEFT);
            press(VK_RETURN);
            press(VK_F10);
        }
        // The one layer left is the reading view itself; a menu that stayed open would add
        // another.
        EXPECT_EQ(ui->viewLayers().size(), 1u);
    };
    // These first rounds let whatever is set up once come into being before the counts are taken.
    openAndClose(30);
    const std::size_t properties = ui->context()->boundSet().size();
    const std::size_t subscriptions = ui->context()->subscriptionCount();
    openAndClose(3000);
    // 3000 rounds open 6000 menus. One property left behind in each round would add 3000, far
    // beyond the 5 allowed, and the same goes for the subscriptions.
    EXPECT_LE(ui->context()->boundSet().size(), properties + 5);
    EXPECT_LE(ui->context()->subscriptionCount(), subscriptions + 5);
}

TEST_F(MenuViews, SoftKey4ClosesAMenuAndNothingElse) {
    showBarChart();
    press(VK_UP);
    // The reading view and the range menu over it. Without this check the F10 below might have no
    // menu to close.
    ASSERT_EQ(ui->viewLayers().size(), 2u);
    press(VK_F10);
    EXPECT_EQ(ui->viewLayers().size(), 1u);
    // The soft keys below kept their page: the first is still Zoom.
    replies();
    press(VK_F5);
    EXPECT_EQ(replies(), std::vector<std::string>{"CommandSelected 1@1"});
}

TEST_F(MenuViews, TheStartUpViewsShowTheirTextsAndCalibrationDueGoesOnWithSoftKey4) {
    // Created before the first view is shown, so that it catches the texts drawn from the start.
    platform::TextCapture capture;
    showScreen(L"Initializing", {param(L"PowerStatus", PowerStatus(5))});
    // The message arrives after the view is up, so finding it shows that a later change of the
    // parameter is drawn too.
    setParams({param(L"InitializationMsg", Ui::UiString(L"Firmware error."))});
    serve();
    const auto initializing = capture.texts();
    EXPECT_NE(std::find(initializing.begin(), initializing.end(), L"Initializing..."), initializing.end());
    EXPECT_NE(std::find(initializing.begin(), initializing.end(), L"Firmware error."), initializing.end());

    // Forgets the first view's texts, so that a match below has to come from the new one.
    capture.clear();
    showScreen(L"CalibrationDue", {param(L"PowerStatus", PowerStatus(5)),
                                   param(L"CalibrationDueMsg", Ui::UiString(L"Instrument is due for calibration")),
                                   param(L"ContinueCommand", Ui::Command(L"Continue", 7))},
               2);
    const auto due = capture.texts();
    for (const wchar_t* text : {L"Calibration Due", L"Instrument is due for calibration", L"Continue"})
        EXPECT_NE(std::find(due.begin(), due.end(), text), due.end()) << std::string(text, text + std::wcslen(text));
    replies();
    press(VK_F10);
    EXPECT_EQ(replies(), std::vector<std::string>{"CommandSelected 7@2"});
}

}  // namespace
