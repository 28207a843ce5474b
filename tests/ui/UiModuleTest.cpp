// The UI module: start-up, the messages from the Brain, sequence numbers,
// screen parameters, and the thread with its faults.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "UiModuleFixture.h"
#include "core/ConfigurationManager.h"
#include "platform/Framebuffer.h"
#include "platform/Gdi.h"
#include "platform/Trap.h"
#include "support/Pixels.h"
#include "platform/Utf8.h"
#include "ui/Json.h"
#include "ui/Json.h"
#include "ui/ScriptLayout.h"
#include "ui/ScriptCommand.h"
#include "ui/ScriptError.h"

using namespace std::chrono_literals;
using uitest::UiModuleFixture;

namespace {

// Views without elements: what they show is their background colour.
const char* const plainViews = R"({
  "Resources": {"StartupSets": [], "Sets": {}},
  "Views": {
    "Initializing": {"MenuPanelLayout": [], "Layout": []},
    "MainMenu": {"BackColor": {"'If": {"'Bind": "Dark"}, "Value": 0, "Else": 16777215},
                 "MenuPanelLayout": [], "Layout": []}
  },
  "OverlayViews": {"LogFinished": {"MenuPanelLayout": [], "Layout": []}}
})";

// Writes the bytes 2 and 0 to the board's EEPROM from address 8. Tests that need it call it before
// they touch ConfigurationManager or start the module, so that the setting is in place when either
// reads it.
void useFullFeatureSet(platform::FakeBoard& board) {
    const std::uint8_t edition[] = {2, 0};
    board.writeEeprom(8, edition, 2);
}

// Gives the pixels the screen should show after start-up. They are drawn here from bitmap resource
// 101 on a blank 320 x 240 canvas, so the expectation follows the resource when the picture is
// replaced. The pixels are read from the canvas, which does not depend on the device context and
// bitmap released before.
std::vector<platform::COLORREF> startupPicture() {
    pixels::Canvas canvas(320, 240);
    platform::HBITMAP picture = platform::LoadBitmapW(platform::applicationInstance(), 101);
    platform::HDC source = platform::CreateCompatibleDC(canvas);
    platform::HGDIOBJ previous = platform::SelectObject(source, picture);
    platform::BitBlt(canvas, 0, 0, 320, 240, source, 0, 0, platform::SRCCOPY);
    // GDI does not delete a bitmap while it is selected into a device context, so the old object
    // goes back in first, then the context goes, then the bitmap.
    platform::SelectObject(source, previous);
    platform::DeleteDC(source);
    platform::DeleteObject(picture);
    return canvas.pixels();
}

}  // namespace

// The sets overwrite each other's X, so its final value tells the order in which they were
// applied: 1 from First, 2 from Second, 3 from the stored colour scheme.
TEST_F(UiModuleFixture, StartUpShowsThePictureSetsTheBacklightAndAppliesTheStartupSetsThenTheColourScheme) {
    useFullFeatureSet(board);
    ConfigurationManager::setBacklightLevel(240);
    ConfigurationManager::setColorScheme(3);
    // Fills the screen with a colour beforehand, so that a start-up that draws nothing, or leaves
    // a part undrawn, cannot pass on what was there earlier.
    platform::Framebuffer::instance().fill(0x00FF00FF);
    start(R"({
      "Resources": {"StartupSets": ["First", "Second"], "Sets": {
        "First": {"X": {"Type": "Number", "Value": 1}, "Y": {"Type": "Number", "Value": 1}},
        "Second": {"X": {"Type": "Number", "Value": 2}},
        "ColorScheme 3": {"X": {"Type": "Number", "Value": 3}, "ColorSchemeIndex": {"Type": "Number", "Value": 7}},
        "ColorScheme 1": {"ColorSchemeIndex": {"Type": "Number", "Value": 1.9}}}},
      "Views": {}})");
    serve();
    EXPECT_EQ(platform::screenSnapshot(), startupPicture()) << "the base window paints nothing over the picture";
    EXPECT_EQ(board.backlightLevel(), 240u);

    auto& resources = ui->context()->resourceSet();
    // X is 3 because "ColorScheme 3" came last. Y is in First alone, and its 1 shows that a later
    // set replaces just the properties it names.
    EXPECT_EQ(*resources.getProperty<double>(L"X"), 3);
    EXPECT_EQ(*resources.getProperty<double>(L"Y"), 1);
    // Start-up applied the stored scheme; it stores nothing itself.
    EXPECT_EQ(*resources.getProperty<double>(L"ColorSchemeIndex"), 7);
    // The scheme's own index is 7, so a start-up that wrote the index back would leave 7 here
    // instead of 3.
    EXPECT_EQ(ConfigurationManager::colorScheme(), 3u);

    // A scheme the script chooses later is stored, truncated.
    ui->applyResourceSet(L"ColorScheme 1");
    // The set holds 1.9: truncation stores 1, rounding would have stored 2.
    EXPECT_EQ(ConfigurationManager::colorScheme(), 1u);
    EXPECT_TRUE(replies().empty());
}

// Scheme 5 is stored but has no set. "ColorScheme 0" is there as a decoy: falling back to it would
// make X 9, while the expected 2 comes from Base.
TEST_F(UiModuleFixture, WithoutTheStoredSchemeStartUpGoesOnAndCreatesTheSchemeIndex) {
    useFullFeatureSet(board);
    ConfigurationManager::setColorScheme(5);
    start(R"({"Resources": {"StartupSets": ["Base"], "Sets": {
        "Base": {"X": {"Type": "Number", "Value": 2}},
        "ColorScheme 0": {"X": {"Type": "Number", "Value": 9}}}}})");
    auto& resources = ui->context()->resourceSet();
    EXPECT_EQ(*resources.getProperty<double>(L"X"), 2);
    // An assertion, not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(resources.getProperty<double>(L"ColorSchemeIndex"), nullptr);
    EXPECT_EQ(*resources.getProperty<double>(L"ColorSchemeIndex"), 0);
    // The index was created as 0, yet the stored 5 is untouched: creating the property does not
    // count as choosing a scheme.
    EXPECT_EQ(ConfigurationManager::colorScheme(), 5u);
    // Sets the property directly, without applying a set. The store follows the change of the
    // property itself, so 2.0 arrives there as 2.
    ui->context()->setProperty(Ui::ScriptContextPropertyKey<double>{L"ColorSchemeIndex", &resources}, 2.0);
    EXPECT_EQ(ConfigurationManager::colorScheme(), 2u);
}

// Each fault is seen twice: as an exception whose text has no file name, and as a line in the
// debug output that starts with the path. Syntax faults add line and column to that line, faults
// of content do not.
TEST_F(UiModuleFixture, FaultsOfTheFileEndStartUpNamingTheFile) {
    const std::wstring file = platform::fromUtf8((folder.path() / "gui.json").string());
    // In the third case a set named "5" exists, but the number 5 in StartupSets is not taken as
    // its name. In the fourth, the fault is placed at the string "B", which begins in column 23 of
    // the second line, where a comma or bracket was due.
    const struct {
        const char* json;
        const char* error;
        std::wstring line;
    } cases[] = {
        {R"({"Resources": {"Sets": {}}})", "Element not array", file + L": Element not array"},
        {R"({"Resources": {"StartupSets": ["Gone"], "Sets": {}}})", "Element not present or wrong type",
         file + L": Element not present or wrong type"},
        {R"({"Resources": {"StartupSets": [5], "Sets": {"5": {}}}})", "Element not present or wrong type",
         file + L": Element not present or wrong type"},
        {"{\"Resources\": {\n  \"StartupSets\": [\"A\" \"B\"]}}", "Expected ',' or ']'",
         file + L":2:23: Expected ',' or ']'"},
        {"", "Expected more input", file + L":1:1: Expected more input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The second and third cases expect the same line, so the output of one must not be left
        // to satisfy the next.
        debug.clear();
        writeGuiJson(c.json);
        ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
        try {
            ui->startUp();
            // Reached when startUp() returns normally. Without it a case that raises no fault
            // would pass this block unnoticed.
            ADD_FAILURE() << "no fault";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // Compares complete lines, so extra text before the path or after the message fails the
        // case as well.
        const auto lines = debug.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << platform::toUtf8(debug.text());
        // Ends this round's module before the next round overwrites gui.json and makes another.
        ui.reset();
    }
}

TEST_F(UiModuleFixture, GuiJsonSavedWithAByteOrderMarkReadsAsWithout) {
    const std::wstring file = platform::fromUtf8((folder.path() / "gui.json").string());
    start("\xEF\xBB\xBF" R"({"Resources": {"StartupSets": [], "Sets": {}}, "Views": {}})");
    // "Expected" is part of the parser's syntax messages, so its absence shows that the three
    // bytes of the mark were not read as JSON.
    EXPECT_FALSE(debug.contains(L"Expected")) << platform::toUtf8(debug.text());
    ui.reset();
    // A fault after the mark is placed as in the file without it.
    writeGuiJson("\xEF\xBB\xBF{\"Resources\" 5}");
    ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
    EXPECT_THROW(ui->startUp(), Json::ParseError);
    // Without the mark, the brace is column 1, "Resources" with its quotes takes 2 to 12, the
    // space is 13 and the 5 stands at 14. Counting the mark would move the fault to the right.
    EXPECT_TRUE(debug.contains(file + L":1:14: Expected ':'")) << platform::toUtf8(debug.text());
}

// No gui.json is written here. Unlike a fault in the contents, which raises a runtime error, a
// file that cannot be opened halts the thread, and the output holds both the file's message and
// the condition that failed.
TEST_F(UiModuleFixture, AMissingFileIsAFailedCheck) {
    ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
    EXPECT_THROW(ui->startUp(), platform::ThreadHalt);
    EXPECT_TRUE(debug.contains(L"gui.json: cannot be opened"));
    EXPECT_TRUE(debug.contains(L"== INVALID_HANDLE_VALUE with GetLastError() == "));
}

TEST_F(UiModuleFixture, SetScreenEndsTheOldScreenBeforeItAppliesTheNewOne) {
    start(plainViews);
    showScreen(L"MainMenu", {param(L"Watched", 1.0, 5), param(L"Dark", true)}, 1);
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    // The old layer is gone by the time of the comparison, and a new one could be placed at the
    // same address, so the serial number is what tells them apart.
    const std::uint64_t first = ui->viewLayers()[0]->serial;
    postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(true), 1);
    EXPECT_TRUE(*bound<bool>(L"KeypadFreeze"));
    // The view is built after the parameters are set: its colour is the new one.
    EXPECT_EQ(ui->viewLayers()[0]->mainLayout->backgroundColor(), 0u);

    // Neither Watched nor Dark is sent with the second screen, so whatever is found under those
    // names afterwards was kept from the first screen or made by the view.
    showScreen(L"MainMenu", {param(L"Other", 2.0)}, 2);
    ASSERT_EQ(ui->viewLayers().size(), 1u);
    EXPECT_NE(ui->viewLayers()[0]->serial, first);
    EXPECT_EQ(bound<double>(L"Watched"), nullptr) << "the bound set was emptied";
    EXPECT_FALSE(*bound<bool>(L"Dark")) << "made again by the view's binding, with its default";
    EXPECT_EQ(*bound<double>(L"Other"), 2);
    EXPECT_TRUE(*bound<bool>(L"KeypadFreeze")) << "the freeze survives the reset";
    // Dark is false again, so the view takes the "Else" colour: 16777215 is 0xFFFFFF.
    EXPECT_EQ(ui->viewLayers()[0]->mainLayout->backgroundColor(), 0xFFFFFFu);
    // Watched had the token 5 and was subscribed; Other came without a token. After the change of
    // screen nothing is left to watch.
    EXPECT_EQ(ui->screenParamSubscriptions(), 0u);
    // Creates the property again under its old name. A watch that had outlived its screen would
    // now report token 5.
    ui->context()->setProperty(boundKey<double>(L"Watched"), 3.0);
    EXPECT_TRUE(replies().empty()) << "the old screen's watch ended";
}

// The number after the @ is the sequence of the message handled last at the moment of sending. The
// first two replies carry 4, and those after setParams carry 5.
TEST_F(UiModuleFixture, RepliesCarryTheSequenceOfTheMessageHandledLast) {
    start(plainViews);
    showScreen(L"Initializing", {param(L"Go", Ui::Command(L"Go", 7)), param(L"N", 1.0, 9)}, 4);
    // A copy of the command bound under sequence 4. Run again after message 5 it reports 7@5, so
    // the sequence is looked up on each run and not kept in the command.
    const Ui::ScriptCommand go = *bound<Ui::ScriptCommand>(L"Go");
    go.execute();
    ui->setScreen(L"LCD");
    setParams({param(L"Other", 1.0)}, 5);
    go.execute();
    ui->context()->setProperty(boundKey<double>(L"N"), 2.0);
    // A name that is not known still sends a request, with 0 as the screen, besides the line in
    // the debug output.
    ui->setScreen(L"NoSuchScreen");
    EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 7@4", "SetScreenRequest 19@4", "CommandSelected 7@5",
                                                  "ScreenParamChanged 9 kind 2@5", "SetScreenRequest 0@5"}));
    EXPECT_TRUE(debug.contains(L"Unknown screen: NoSuchScreen"));
}

// Enter runs the command the Brain binds to "Ok".
const char* const enterRunsOk = R"({"Resources": {"StartupSets": [], "Sets": {}},
      "Views": {"Initializing": {"Keys": [{"Key": "Enter", "Command": {"'Bind": "Ok"}}],
                                 "MenuPanelLayout": [], "Layout": []}}})";

TEST_F(UiModuleFixture, EveryInboundMessageIsHandledBeforeAnyWindowMessage) {
    start(enterRunsOk);
    showScreen(L"Initializing");
    // The key is typed first, the command it runs arrives after it.
    ASSERT_TRUE(platform::injectKey(platform::VK_RETURN, true, false));
    // The message is just queued here, so when serve() runs, the key and the message are both
    // waiting. If the key were taken first, "Ok" would not be bound yet and Enter would have no
    // command to run.
    post(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{param(L"Ok", Ui::Command(L"Ok", 3))}), 1);
    serve();
    const auto sent = replies();
    // Has to be an assertion: the next line reads the first element.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "CommandSelected 3@1");
}

TEST_F(UiModuleFixture, AMessageThatArrivesWhileAWindowMessageIsHandledComesBeforeTheNextOne) {
    start(enterRunsOk);
    showScreen(L"Initializing");
    // While a timer runs, the Brain binds the command, and then the key is typed.
    ui->addTimer(10, [this] {
        post(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{param(L"Ok", Ui::Command(L"Ok", 3))}), 1);
        EXPECT_TRUE(platform::injectKey(platform::VK_RETURN, true, false));
    });
    // Reaches the 10 ms timer exactly. When its callback returns, the message and the key are both
    // waiting, and the reply shows that the inbound queue was looked at again before the next
    // window message.
    advance(10);
    const auto sent = replies();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "CommandSelected 3@1");
}

TEST_F(UiModuleFixture, ParametersBeforeAnyScreenAreSetWithoutAView) {
    start(plainViews);
    // No SetScreen has been handled yet. The value goes into the bound set, where a later view
    // could find it, but no layer is made for it.
    setParams({param(L"Early", 4.0)});
    EXPECT_EQ(*bound<double>(L"Early"), 4);
    EXPECT_TRUE(ui->viewLayers().empty());
}

TEST_F(UiModuleFixture, KeypadFreezeIsSetAtOnceAndAfterEveryScreenChange) {
    start(plainViews);
    // Comes before the first screen, so the flag and the property cannot depend on a view.
    postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(true), 0);
    EXPECT_TRUE(ui->keypadFrozen());
    EXPECT_TRUE(*bound<bool>(L"KeypadFreeze"));
    showScreen(L"Initializing");
    // A change of screen empties the bound set, so the property is there just because the module
    // writes it again afterwards.
    EXPECT_TRUE(*bound<bool>(L"KeypadFreeze"));
    postAndServe(std::make_unique<ToUiModule::KeypadFreeze>(false), 1);
    showScreen(L"MainMenu", {}, 2);
    // The property is written after the reset when the keypad is not frozen, too: it holds false
    // and is not merely missing.
    EXPECT_FALSE(*bound<bool>(L"KeypadFreeze"));
}

TEST_F(UiModuleFixture, EveryKindOfParameterBecomesItsPropertyAndReportsAsTheSameKind) {
    start(plainViews);
    using Value = Ui::ScreenParamValue::Value;
    // Each value names its alternative by index, so that no conversion can pick another one. The
    // index is the thread through the whole test: it makes the property name, the token and the
    // kind expected in the reply.
    const Value values[] = {
        Value(std::in_place_index<0>, powerBattery3),
        Value(std::in_place_index<1>, Ui::UiString(std::wstring(L"text"))),
        Value(std::in_place_index<2>, 2.5),
        Value(std::in_place_index<3>, boost::container::vector<double>{1, 2}),
        Value(std::in_place_index<4>, true),
        Value(std::in_place_index<5>, [](double v) { return std::to_wstring(v); }),
        Value(std::in_place_index<9>, boost::container::vector<Ui::UiString>{Ui::UiString(std::wstring(L"a"))}),
        Value(std::in_place_index<10>, CTimeStamp(2024, 1, 2, 3, 4, 5)),
    };
    std::vector<Ui::ScreenParamValue> params;
    // For example, 2.5 is alternative 2, so it becomes the property P2 with token 102 and is later
    // reported as "ScreenParamChanged 102 kind 2@1".
    for (const Value& value : values) params.push_back(param(L"P" + std::to_wstring(value.index()), value, 100 + value.index()));
    showScreen(L"Initializing", params);
    EXPECT_TRUE(replies().empty()) << "setting a watched parameter does not report it";

    auto& context = *ui->context();
    EXPECT_EQ(*bound<PowerStatus>(L"P0"), powerBattery3);
    EXPECT_EQ(bound<Ui::UiString>(L"P1")->text(), L"text");
    EXPECT_EQ(*bound<double>(L"P2"), 2.5);
    EXPECT_EQ(bound<Ui::ScriptValueVector<double>>(L"P3")->size(), 2u);
    EXPECT_TRUE(*bound<bool>(L"P4"));
    // Calls the function through the property, which shows that the formatter itself arrived:
    // std::to_wstring gives six decimals, so 1 becomes 1.000000.
    EXPECT_EQ((*bound<Ui::NumberFormatter>(L"P5"))(1), L"1.000000");
    EXPECT_EQ(bound<Ui::ScriptValueVector<Ui::UiString>>(L"P9")->size(), 1u);
    EXPECT_EQ(bound<CTimeStamp>(L"P10")->date.year(), 2024);

    // A reset counts as a change and so sets off the watch. The replies come in the order of these
    // calls, so a new kind needs its reset and its reply at the same place in both lists.
    context.resetProperty(boundKey<PowerStatus>(L"P0"));
    context.resetProperty(boundKey<Ui::UiString>(L"P1"));
    context.resetProperty(boundKey<double>(L"P2"));
    context.resetProperty(boundKey<Ui::ScriptValueVector<double>>(L"P3"));
    context.resetProperty(boundKey<bool>(L"P4"));
    context.resetProperty(boundKey<Ui::NumberFormatter>(L"P5"));
    context.resetProperty(boundKey<Ui::ScriptValueVector<Ui::UiString>>(L"P9"));
    context.resetProperty(boundKey<CTimeStamp>(L"P10"));
    EXPECT_EQ(replies(), (std::vector<std::string>{
                             "ScreenParamChanged 100 kind 0@1", "ScreenParamChanged 101 kind 1@1",
                             "ScreenParamChanged 102 kind 2@1", "ScreenParamChanged 103 kind 3@1",
                             "ScreenParamChanged 104 kind 4@1", "ScreenParamChanged 105 kind 5@1",
                             "ScreenParamChanged 109 kind 9@1", "ScreenParamChanged 110 kind 10@1"}));
}

// Covers the single, the optional and the listed command. Each becomes a ScriptCommand whose run
// sends the command's number to the Brain.
TEST_F(UiModuleFixture, CommandParametersBecomeScriptCommandsThatTellTheBrain) {
    start(plainViews);
    showScreen(L"Initializing",
               {param(L"One", Ui::Command(L"Zero", true, 4), 77), param(L"Maybe", std::optional<Ui::Command>()),
                param(L"Some", std::optional<Ui::Command>(Ui::Command(L"Yes", 5))),
                param(L"List", std::vector<Ui::Command>{Ui::Command(L"a", 1), Ui::Command(L"b", 2)})},
               3);
    const Ui::ScriptCommand one = *bound<Ui::ScriptCommand>(L"One");
    EXPECT_TRUE(one.isVisible());
    EXPECT_TRUE(one.commandFlag());
    EXPECT_FALSE(one.isSubMenu());
    EXPECT_EQ(std::get<std::wstring>(one.caption()), L"Zero");
    // An empty optional still gives a property, holding a command that is invisible and has no
    // function. A view can bind to it without a check of its own.
    const Ui::ScriptCommand none = *bound<Ui::ScriptCommand>(L"Maybe");
    EXPECT_FALSE(none.isVisible());
    EXPECT_FALSE(none.hasFunction());
    // A reference into the bound property, not a copy, so List must not be set again while it is
    // in use.
    const auto& list = *bound<Ui::ScriptValueVector<Ui::ScriptCommand>>(L"List");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::get<std::wstring>(list[1].caption()), L"b");

    // Running the empty command is allowed and sends nothing: the replies below begin with the 4
    // of "One".
    none.execute();
    one.execute();
    bound<Ui::ScriptCommand>(L"Some")->execute();
    list[1].execute();
    // Commands are never watched, whatever token they came with.
    ui->context()->setProperty(boundKey<Ui::ScriptCommand>(L"One"), Ui::ScriptCommand());
    // One came with token 77 and was replaced just before, yet no ScreenParamChanged follows the
    // three selections.
    EXPECT_EQ(replies(), (std::vector<std::string>{"CommandSelected 4@3", "CommandSelected 5@3", "CommandSelected 2@3"}));
}

TEST_F(UiModuleFixture, ABatchIsAppliedUnderOneFreezeAndAWatchIsNotDoubled) {
    start(plainViews);
    showScreen(L"Initializing", {param(L"Level", 1.0, 8)});
    int calls = 0;
    double seen = 0;
    // The callback reads the property while it is being notified, so "seen" records what a
    // subscriber finds at that moment and not merely the value at the end.
    auto connection = ui->context()->registerOnChanged(
        [&] {
            ++calls;
            seen = *bound<double>(L"Level");
        },
        boundKey<double>(L"Level"));

    // The same name twice: the later value wins, and subscribers hear once.
    setParams({param(L"Level", 2.0), param(L"Level", 3.0)});
    // Level goes from 1 to 2 to 3 within one message. Without the freeze around the batch there
    // would be two calls, the first of them with 2.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 3);
    // Sent again without its token, the watched value echoes once.
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 8 kind 2@1"});

    // Sent again with a token, it keeps one subscription (the new token).
    setParams({param(L"Level", 4.0, 9)});
    // Sends the same token a second time, the case in which a subscription could be added on top
    // of the one already there.
    setParams({param(L"Level", 5.0, 9)});
    EXPECT_EQ(ui->screenParamSubscriptions(), 1u);
    // A value that comes with a token is not echoed, although a watch on Level was already
    // running, first with token 8 and then with 9.
    EXPECT_TRUE(replies().empty());
    // A change from the module's own side. It is reported once and with token 9, so the watch with
    // token 8 has been replaced and not joined.
    ui->context()->setProperty(boundKey<double>(L"Level"), 6.0);
    EXPECT_EQ(replies(), std::vector<std::string>{"ScreenParamChanged 9 kind 2@1"});
}

TEST_F(UiModuleFixture, OverlayViewsFromTheBrainStartASet) {
    start(plainViews);
    showScreen(L"MainMenu");
    // Arrives as a message, where other tests call pushOverlayView themselves. The layer has to
    // start a set, so that the pop below takes away exactly this overlay and leaves MainMenu.
    postAndServe(std::make_unique<ToUiModule::SetOverlayView>(Ui::screenFromName(L"LogFinished")), 1);
    ASSERT_EQ(ui->viewLayers().size(), 2u);
    EXPECT_TRUE(ui->viewLayers()[1]->newSet);
    ui->popOverlayViewSet();
    EXPECT_EQ(ui->viewLayers().size(), 1u);
}

TEST_F(UiModuleFixture, TheInitialisationViewPaintsOverThePicture) {
    start(plainViews);
    showScreen(L"Initializing");
    serve();
    const auto screen = platform::screenSnapshot();
    // The view names no BackColor and shows white. Since each pixel is white, nothing of the
    // start-up picture is left at the edges.
    EXPECT_EQ(pixels::countOf(screen, 0xFFFFFF), screen.size());
}

// The thread itself: started by the constructor, stopped and joined by the destructor.
TEST(UiModuleThread, ServesTheBrainAndStopsWhenDestroyed) {
    // There is no fixture here, so the surroundings are made by hand. They stand before ui because
    // its constructor starts the thread, and they are destroyed after it, when the thread has been
    // joined.
    platform::FakeBoard board;
    platform::DebugCapture debug;
    cegui::setInstance(platform::applicationInstance());
    UiModule ui;
    std::unique_ptr<ToUiModule::Message> screen =
        std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"Initializing"), std::vector<Ui::ScreenParamValue>{});
    // Set by hand because the message goes straight to postMessage(). It is the 1 in the expected
    // "PowerKeyHold@1".
    screen->sequence = 1;
    ui.postMessage(screen);
    // Power held for a second, on the UI thread's window once it has one.
    for (int i = 0; i < 1000 && !platform::injectKey(platform::VK_F4, true, false); ++i) std::this_thread::sleep_for(10ms);
    // The hold is timed in real time on the other thread, so this waits for the event, for ten
    // seconds at most. The key is never released, which is what makes it a hold.
    ASSERT_EQ(platform::waitOne(ui.getEventHandle(), 10000), platform::WAIT_OBJECT_0);
    const auto hold = ui.readMessage();
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(uitest::ReplyText::of(*hold), "PowerKeyHold@1");
    // The hold was the one message waiting: showing the screen sent none.
    EXPECT_EQ(ui.readMessage(), nullptr);
    EXPECT_TRUE(debug.contains(L"Thread 'UI' (0x"));
    EXPECT_FALSE(debug.contains(L"EXCEPTION"));
}

TEST(UiModuleThread, ABrokenFileEndsTheThreadWithTheBannerAndTheBrainGoesOn) {
    lpmtest::TempFolder folder;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the module's thread opens it.
    std::ofstream(folder.path() / "gui.json") << "{\"Resources\": [}";
    platform::setAppFolder(folder.path());
    platform::FakeBoard board;
    platform::DebugCapture debug;
    {
        UiModule ui;
        // Start-up runs on the other thread, so the output is polled every 10 ms, up to 1000
        // times, until the banner appears.
        for (int i = 0; i < 1000 && !debug.contains(L" EXCEPTION "); ++i) std::this_thread::sleep_for(10ms);
        // The closing brace in the array is character 16: "Resources" with its quotes ends at 12,
        // the colon is 13, the space 14 and the bracket 15.
        EXPECT_TRUE(debug.contains(L"gui.json:1:16: ")) << platform::toUtf8(debug.text());
        EXPECT_TRUE(debug.contains(L" EXCEPTION ")) << platform::toUtf8(debug.text());
        EXPECT_TRUE(debug.contains(L" in 'UI' "));
        // Messages to the halted thread stay unread; the owner still stops it.
        ui.postMessage(std::make_unique<ToUiModule::KeypadFreeze>(true));
        EXPECT_EQ(ui.readMessage(), nullptr);
    }
    // The application folder is a setting of the whole process. It goes back to the assets after
    // the inner block has ended the module, so that later tests do not look in this test's
    // temporary folder.
    platform::setAppFolder(LPM_SOURCE_DIR "/assets");
}

// A key that makes an element larger (a longer help text) has the view
// arranged again before the next paint, not only when the screen next sends
// its values.
TEST_F(UiModuleFixture, AnElementThatAKeyMakesLargerIsPaintedAtItsNewSize) {
    // Row picks the text: "One" at first, the long one after Down. The right margin of 220 leaves
    // the element 320 - 220 = 100 pixels wide, so the long text has to wrap and needs more height.
    start(R"({"Resources": {"StartupSets": [], "Sets": {}}, "OverlayViews": {},
      "Views": {"MainMenu": {"MenuPanelLayout": [],
        "Keys": [{"Key": "Down", "Command": {"Function": "SetProperty", "Type": "Number", "Name": "Row", "Value": 1}}],
        "Layout": [{"Name": "Help", "Type": "Text", "Font": {"Height": 12},
                    "Left": {"At": "Left"}, "Right": {"At": "Right", "Margin": 220}, "Top": {"At": "Top"},
                    "Text": {"'[]": ["One", "One two three four five six seven eight"], "Index": {"'Bind": "Row"}}}]}}})");
    showScreen(L"MainMenu");
    serve();
    // Ink in the band of the second and later lines.
    auto ink = [](int top, int bottom) {
        const auto screen = platform::screenSnapshot();
        std::size_t count = 0;
        // The snapshot holds rows of 320 pixels, so the pixel at x 5, y 16 has the index 16 * 320
        // + 5 = 5125. Black pixels are counted across the 100 columns the element may use.
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 100; ++x) count += screen[y * 320 + x] == 0;
        return count;
    };
    // Makes sure that text is drawn at all. Otherwise the zero expected in the lower band would
    // say nothing about its size.
    ASSERT_GT(ink(0, 16), 0u);
    ASSERT_EQ(ink(16, 80), 0u);
    // No parameters are sent between the key and the paint, so the new arrangement can come from
    // the key's command alone.
    press(platform::VK_DOWN);
    serve();
    EXPECT_GT(ink(16, 80), 0u);
}
