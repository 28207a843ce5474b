/*
 * Checks that messages between the UI module and its counterpart are dispatched by their concrete
 * type, and that the fixed screen rectangles fit together. Messages are held as base pointers;
 * accept calls the handle overload for the real type, and a recorder notes a number for it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/FromUiModule.h"
#include "ui/LayoutConstants.h"
#include "ui/ToUiModule.h"

namespace {

// Records which slot each message reached.
struct ToUiRecorder : ToUiModule::Handler {
    // The numbers are labels local to this test, one per overload, listed in the order of the
    // calls.
    std::vector<int> slots;
    void handle(const ToUiModule::SetOverlayView&) override { slots.push_back(0); }
    void handle(const ToUiModule::KeypadFreeze&) override { slots.push_back(1); }
    void handle(const ToUiModule::SetScreenParams&) override { slots.push_back(3); }
    void handle(const ToUiModule::SetScreen&) override { slots.push_back(4); }
};

struct FromUiRecorder : FromUiModule::Handler {
    std::vector<int> slots;
    void handle(const FromUiModule::PowerKeyHold&) override { slots.push_back(0); }
    void handle(const FromUiModule::ScreenParamChanged&) override { slots.push_back(1); }
    void handle(const FromUiModule::CommandSelected&) override { slots.push_back(2); }
    void handle(const FromUiModule::SetScreenRequest&) override { slots.push_back(3); }
};

}  // namespace

TEST(UiMessages, EachMessageReachesItsOwnSlot) {
    std::vector<std::unique_ptr<ToUiModule::Message>> toUi;
    toUi.push_back(std::make_unique<ToUiModule::SetScreen>(2, std::vector<Ui::ScreenParamValue>{}));
    toUi.push_back(std::make_unique<ToUiModule::SetOverlayView>(1));
    toUi.push_back(std::make_unique<ToUiModule::SetScreenParams>(std::vector<Ui::ScreenParamValue>{}));
    toUi.push_back(std::make_unique<ToUiModule::KeypadFreeze>(true));
    ToUiRecorder toRecorder;
    // The messages are queued in another order than the overloads are declared, so {4, 0, 3, 1}
    // can come from the message types alone.
    for (const auto& m : toUi) m->accept(toRecorder);
    EXPECT_EQ(toRecorder.slots, (std::vector<int>{4, 0, 3, 1}));

    std::vector<std::unique_ptr<FromUiModule::Message>> fromUi;
    fromUi.push_back(std::make_unique<FromUiModule::CommandSelected>(7));
    fromUi.push_back(std::make_unique<FromUiModule::SetScreenRequest>(3));
    fromUi.push_back(std::make_unique<FromUiModule::ScreenParamChanged>(1.5, 9));
    fromUi.push_back(std::make_unique<FromUiModule::PowerKeyHold>());
    FromUiRecorder fromRecorder;
    for (const auto& m : fromUi) {
        // Constructors leave the sequence at 0, whatever arguments the message takes.
        EXPECT_EQ(m->sequence, 0u);  // stamped when sent
        m->accept(fromRecorder);
    }
    EXPECT_EQ(fromRecorder.slots, (std::vector<int>{2, 3, 1, 0}));
}

TEST(UiMessages, SoftKeysTileTheBottomEdgeBelowTheBar) {
    using namespace LayoutConstants;
    EXPECT_EQ(statusIconRect, (platform::RECT{306, 0, 320, 20}));
    EXPECT_EQ(bottomBarRect, (platform::RECT{0, 219, 320, 240}));
    // Right and bottom edges are exclusive, so neighbours share a coordinate without overlapping.
    // Key i spans 80 * i to 80 * i + 80: key 2 runs from 160 to 240, and four keys fill the width
    // of 320. Their top, 220, leaves the bar's first row, 219, uncovered.
    const platform::RECT expected[] = {{0, 220, 80, 240}, {80, 220, 160, 240}, {160, 220, 240, 240}, {240, 220, 320, 240}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(softKeyRects[i], expected[i]) << i;
}
