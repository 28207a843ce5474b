// The main-menu view of the project's gui.json on the real UI module, run
// on this thread: a full repaint of the view with the service menu open
// over it (every cached background rendered again, then composed), and
// opening that menu: from the soft key's press to the repainted screen.
// Then the memory of menus on the bar-graph reading view: the resident
// size after 10,000 menus opened and closed, beside that after 100.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cegui/Instance.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Framebuffer.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Windowing.h"
#include "ui/Screen.h"
#include "ui/ScreenParamValue.h"
#include "ui/ToUiModule.h"
#include "ui/UiModule.h"

using namespace platform::gdi;

namespace {

// The UI module over the source tree's gui.json, showing the main menu.
class MainMenu {
public:
    MainMenu() : MainMenu(L"MainMenu", {{&m_names[0], PowerStatus(5), 0}, {&m_names[1], 4.0, 1}}) {}
    MainMenu(const wchar_t* view, std::vector<Ui::ScreenParamValue> params) {
        cegui::setInstance(platform::applicationInstance());
        platform::setAppFolder(LPM_SOURCE_DIR "/assets");
        m_ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
        m_ui->startUp();
        auto screen = std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(view), std::move(params));
        screen->sequence = 1;
        m_ui->postMessage(std::move(screen));
        m_ui->serve(0);
        drain();
    }
    ~MainMenu() { m_ui.reset(); }

    void key(UINT virtualKey) {
        platform::injectKey(virtualKey, true, false);
        m_ui->serve(0);
        platform::injectKey(virtualKey, false, false);
        m_ui->serve(0);
        drain();
    }
    UiModule& ui() { return *m_ui; }

private:
    void drain() {
        while (m_ui->readMessage()) {
        }
    }
    platform::FakeBoard m_board;
    platform::DebugCapture m_quiet;

protected:
    const std::wstring m_names[2] = {L"PowerStatus", L"SelectedIndex"};

private:
    std::unique_ptr<UiModule> m_ui;
};

void BM_MainMenuFullRepaintWithMenuOpen(benchmark::State& state) {
    MainMenu menu;
    menu.key(VK_F9);
    for (auto _ : state) {
        // The colours set again: every layout renders its background anew.
        menu.ui().applyResourceSet(L"ColorScheme 0");
        menu.ui().serve(0);
    }
    state.SetLabel("main menu and service menu, all layers");
}
BENCHMARK(BM_MainMenuFullRepaintWithMenuOpen)->Unit(benchmark::kMicrosecond);

void BM_OpenMenuFromSoftKey(benchmark::State& state) {
    MainMenu menu;
    // What is timed must include the paint: the screen changes within the one serve.
    const auto before = platform::screenSnapshot();
    platform::injectKey(VK_F9, true, false);
    menu.ui().serve(0);
    if (platform::screenSnapshot() == before) state.SkipWithError("the menu was not painted within the serve");
    platform::injectKey(VK_F9, false, false);
    menu.key(VK_LEFT);
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = clock::now();
        platform::injectKey(VK_F9, true, false);
        menu.ui().serve(0);
        state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
        platform::injectKey(VK_F9, false, false);
        menu.key(VK_LEFT);  // closes it again
    }
    state.SetLabel("key press to repainted screen");
}
BENCHMARK(BM_OpenMenuFromSoftKey)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The bar-graph reading view with a range list and a mode list.
const std::wstring readingNames[] = {
    L"PowerStatus",         L"HasRange",        L"RangeCommands", L"RangeIndex", L"HasMultipleMeasureModes",
    L"MeasureModeCommands", L"MeasureModeIndex"};
std::vector<Ui::ScreenParamValue> readingParams() {
    const std::vector<Ui::Command> ranges{Ui::Command(L"AUTO", 2), Ui::Command(L"3W", 3), Ui::Command(L"300mW", 4)};
    const std::vector<Ui::Command> modes{Ui::Command(L"Power", 5), Ui::Command(L"Energy", 6)};
    return {{&readingNames[0], PowerStatus(5), 0},
            {&readingNames[1], true, 0},
            {&readingNames[2], ranges, 0},
            {&readingNames[3], 0.0, 7},
            {&readingNames[4], true, 0},
            {&readingNames[5], modes, 0},
            {&readingNames[6], 0.0, 8}};
}

// One menu opened and closed: the range menu by Up and Left, the mode menu
// by Enter and soft key 4, in turn.
void openAndClose(MainMenu& screen, int menus) {
    for (int i = 0; i < menus; ++i) {
        screen.key(i % 2 == 0 ? VK_UP : VK_RETURN);
        screen.key(i % 2 == 0 ? VK_LEFT : VK_F10);
    }
}

void BM_MenuOpenCloseResidentMemory(benchmark::State& state) {
    constexpr double allowedGrowth = 1 << 20;
    MainMenu screen(L"BarChart", readingParams());
    double after100 = 0, after10000 = 0, properties100 = 0, properties10000 = 0;
    for (auto _ : state) {
        openAndClose(screen, 100);
        after100 = static_cast<double>(platform::residentMemory());
        properties100 = static_cast<double>(screen.ui().context()->boundSet().size());
        openAndClose(screen, 9900);
        after10000 = static_cast<double>(platform::residentMemory());
        properties10000 = static_cast<double>(screen.ui().context()->boundSet().size());
    }
    state.counters["rss_after_100_MB"] = after100 / (1 << 20);
    state.counters["rss_after_10000_MB"] = after10000 / (1 << 20);
    state.counters["growth_kB"] = (after10000 - after100) / 1024;
    state.counters["properties_after_100"] = properties100;
    state.counters["properties_after_10000"] = properties10000;
    state.SetLabel("bar-graph view, range and mode menus opened and closed");
    if (after10000 - after100 > allowedGrowth) {
        std::fprintf(stderr, "menus: %.1f MB after 100, %.1f MB after 10,000 (%.0f and %.0f properties)\n",
                     after100 / (1 << 20), after10000 / (1 << 20), properties100, properties10000);
        state.SkipWithError("more than 1 MB more after 10,000 menus than after 100");
    }
}
BENCHMARK(BM_MenuOpenCloseResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
