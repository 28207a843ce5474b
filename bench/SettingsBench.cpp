// The reduced set-up view of the project's gui.json, the busiest settings
// view (the head's rows and the instrument's, a description and a help
// text), on the real UI module run on this thread, with every row shown:
// Down moves the selection one row, from the key's press to the repainted
// screen. Beside it, the bare copy of one screenful of pixels.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <deque>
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

// The constructor sends each of these as true, which makes the conditional rows appear.
const wchar_t* const flags[] = {L"HasMeasureMode", L"HasMultipleMeasureModes", L"HasRange", L"HasLaser",
                                L"HasPulseLength", L"HasDiffuser", L"HasFilter", L"HasThreshold",
                                L"HasPyroThreshold", L"HasAverage", L"HasPfpPulseLength", L"HasPowerSyncFreq",
                                L"HasLineFrequency"};
const std::pair<const wchar_t*, const wchar_t*> texts[] = {
    {L"MeasureMode", L"Power"},       {L"RangeValue", L"AUTO"},        {L"LaserValue", L"1064"},
    {L"PulseLengthValue", L"1ms"},    {L"DiffuserValue", L"OUT"},      {L"FilterValue", L"IN"},
    {L"ThresholdValue", L"5%"},       {L"PyroThresholdValue", L"10%"}, {L"AverageValue", L"NONE"},
    {L"PfpPulseLengthValue", L"1.0 s"}, {L"PowerSyncFreqValue", L"10.0 Hz"}, {L"ShowSettingValue", L"Yes"},
    {L"LanguageValue", L"English"},   {L"LineFrequencyValue", L"50Hz"}, {L"DateTimeValue", L"Dec/27/2026 09:48"},
    {L"InfoText", L"Vantorel 1.56 S/N: 0\nCalibrated:\nMar/15/2025\n\n3A-P S/N: 987654"},
    {L"ZeroCaption", L"Zero"},        {L"ExitCaption", L"Exit"}};

// Keeps a UI module that has no thread of its own: whatever is posted or injected takes effect
// only when serve() is called here.
class SetUpScreen {
public:
    SetUpScreen() {
        cegui::setInstance(platform::applicationInstance());
        platform::setAppFolder(LPM_SOURCE_DIR "/assets");
        std::vector<Ui::ScreenParamValue> params{{&m_power, PowerStatus(5), 0}, {&m_cantMeasure, false, 0}};
        // emplace_back on a deque leaves the existing elements where they are, so the pointers
        // already stored in params stay valid. A vector could reallocate and leave them dangling.
        for (const wchar_t* f : flags) params.push_back({&m_names.emplace_back(f), true, 0});
        for (const auto& [name, value] : texts)
            params.push_back({&m_names.emplace_back(name), Ui::UiString(std::wstring(value)), 0});
        m_ui = std::make_unique<UiModule>(UiModule::OnCallingThread{});
        m_ui->startUp();
        auto screen = std::make_unique<ToUiModule::SetScreen>(Ui::screenFromName(L"VTSetup"), std::move(params));
        screen->sequence = 1;
        // The message's ownership passes to the module. Serving it here and draining the replies
        // gets the first display of the screen out of the way before any key is pressed.
        m_ui->postMessage(std::move(screen));
        m_ui->serve(0);
        drain();
    }
    // The key's press is served (and painted) on its own; its release after.
    void press(UINT virtualKey) {
        platform::injectKey(virtualKey, true, false);
        m_ui->serve(0);
    }
    // Draining belongs here and not in press(), which keeps it out of the timed stretch.
    void release(UINT virtualKey) {
        platform::injectKey(virtualKey, false, false);
        m_ui->serve(0);
        drain();
    }

private:
    // Discards what the module has sent back until readMessage() returns nothing, so that messages
    // don't pile up over many iterations.
    void drain() {
        while (m_ui->readMessage()) {
        }
    }
    // Members are destroyed in reverse order: m_ui goes first, while the names its parameters
    // point at, the debug capture and the board still exist.
    platform::FakeBoard m_board;
    platform::DebugCapture m_quiet;
    const std::wstring m_power = L"PowerStatus", m_cantMeasure = L"CantMeasure";
    std::deque<std::wstring> m_names;  // the parameters point at their names
    std::unique_ptr<UiModule> m_ui;
};

// A trial move comes first, untimed. If the pixels are the same after the press, the repaint did
// not happen inside serve(0) and the timings would miss it, so the run is skipped with an error.
void BM_SettingsRowDown(benchmark::State& state) {
    SetUpScreen screen;
    const auto before = platform::screenSnapshot();
    screen.press(VK_DOWN);
    if (platform::screenSnapshot() == before) state.SkipWithError("the move was not painted within the serve");
    screen.release(VK_DOWN);
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = clock::now();
        screen.press(VK_DOWN);
        // Only the press is reported. The release that follows falls outside the interval, which
        // is why the benchmark is registered with UseManualTime().
        state.SetIterationTime(std::chrono::duration<double>(clock::now() - start).count());
        screen.release(VK_DOWN);
    }
    state.SetLabel("reduced set-up, every row shown: Down to repainted screen");
}
BENCHMARK(BM_SettingsRowDown)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The buffers hold 320 * 240 = 76,800 pixels of 4 bytes, so each iteration copies 307,200 bytes.
void BM_ScreenfulCopy(benchmark::State& state) {
    std::vector<std::uint32_t> from(320 * 240, 0x00FFFFFF), to(320 * 240);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("memcpy of 320 x 240 pixels");
}
BENCHMARK(BM_ScreenfulCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
