// The main-menu view of the project's gui.json on the real UI module, run
// on this thread: a full repaint of the view with the service menu open
// over it (every cached background rendered again, then composed), and
// opening that menu: from the soft key's press to the repainted screen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cegui/Instance.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Framebuffer.h"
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
    MainMenu() {
        cegui::setInstance(platform::applicationInstance());
        platform::setAppFolder(LPM_SOURCE_DIR "/assets");
        m_ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
        m_ui->startUp();
        std::vector<Ui::ScreenParamValue> params{{&m_names[0], PowerStatus(5), 0}, {&m_names[1], 4.0, 1}};
        auto screen = std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"MainMenu"), std::move(params));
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
    const std::wstring m_names[2] = {L"PowerStatus", L"SelectedIndex"};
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

}  // namespace
