// The screens' side of the UI link: what the UI thread sends back reaches
// the current screen only while it belongs to the screen shown last.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "brain/Brain.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/GdiTypes.h"
#include "platform/Tick.h"
#include "platform/Wait.h"
#include "platform/Windowing.h"

using namespace std::chrono_literals;

namespace {

// Power held for a second on the UI thread's window; true once the UI
// thread's answer waits for the Brain.
bool holdPower(platform::FakeTick& tick, UiManager& ui) {
    bool typed = false;
    for (int i = 0; i < 1000 && !(typed = platform::injectKey(platform::VK_F4, true, false)); ++i)
        std::this_thread::sleep_for(10ms);
    if (!typed) return false;
    // The clock goes on a second at a time until the UI thread, which takes
    // the key at its own pace, has seen the hold run out.
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
        tick.advance(1000);
        answered = platform::waitOne(ui.messageEvent(), 200) == platform::WAIT_OBJECT_0;
    }
    platform::injectKey(platform::VK_F4, false, false);
    return answered;
}

}  // namespace

TEST(UiManager, AnswersOfTheShownScreenReachItAndOlderOnesAreDropped) {
    platform::FakeTick tick(5000);
    platform::FakeBoard board;
    platform::DebugCapture debug;
    Brain brain;
    UiManager& ui = brain.uiManager();
    EXPECT_EQ(ui.sequence(), 1u) << "the initialisation screen was sent as a new screen";

    ASSERT_TRUE(holdPower(tick, ui));
    ui.processMessage();
    EXPECT_TRUE(debug.contains(L"Pressed Power"));

    debug.clear();
    ASSERT_TRUE(holdPower(tick, ui));
    ui.showInitializationScreen();  // a newer screen before the answer is read
    EXPECT_EQ(ui.sequence(), 2u);
    ui.processMessage();
    EXPECT_FALSE(debug.contains(L"Pressed Power"));
    ui.processMessage();  // an empty queue does nothing
}
