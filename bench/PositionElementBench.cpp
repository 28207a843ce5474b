// One position update of the beam-position target with persistence on: the
// new reading marks the off-screen bitmap (mark and crosshair), then the
// foreground pass copies the marks onto the plot, leaving out the target's
// colour, and draws the spot with its disc. Measured beside a memcpy of the
// plot's pixels, the least any copy of them costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "ElementStandIns.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "platform/Resources.h"
#include "ui/Json.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/UiServices.h"
#include "ui/elements/ScriptPositionElement.h"

using namespace platform::gdi;
using lpmbench::NoLayout;
using lpmbench::NoServices;

namespace {

// The position view's target: scales of -10..10 mm, spot with a size, labels.
constexpr const char* entry = R"({"Entry": {"Type": "Position", "XSpotColor": 220, "PersistColor": 9868950,
    "CrosshairHasCircle": true, "ScaleXMin": -10, "ScaleXMax": 10, "ScaleYMin": -10, "ScaleYMax": 10,
    "ScaleXMinLabel": "-10", "ScaleXMaxLabel": "10", "ScaleYMinLabel": "-10", "ScaleYMaxLabel": "10",
    "ReadingX": {"'Bind": "X"}, "ReadingY": {"'Bind": "Y"}, "ReadingSize": {"'Bind": "Size"},
    "ShowPersistence": true}})";

void BM_PositionUpdateWithPersistence(benchmark::State& state) {
    cegui::setInstance(platform::applicationInstance());
    NoServices services;
    Ui::ScriptContext context(services);
    NoLayout layout(context);
    const Ui::ScriptDocument document(Json::parse(entry));
    Ui::ScriptPositionElement element(L"Target", layout, context);
    element.load(document.root()[L"Entry"]);
    cegui::MemoryDc screen(cegui::ScreenDc(), 320, 240);
    const SIZE size = element.measure(screen, 200, 197);
    const RECT rect{2, 20, 2 + size.cx, 20 + size.cy};
    element.drawBackground(screen, rect);
    const Ui::ScriptContextPropertyKey<double> x{L"$X", &context.boundSet()}, y{L"$Y", &context.boundSet()};
    const Ui::ScriptContextPropertyKey<double> spot{L"$Size", &context.boundSet()};

    const RECT plot = element.plot();
    const std::size_t plotPixels = static_cast<std::size_t>(width(plot) * height(plot));
    std::vector<COLORREF> from(plotPixels, 0x123456), to(plotPixels);
    using clock = std::chrono::steady_clock;
    clock::duration update{}, copy{};
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        const auto t0 = clock::now();
        {
            // The screen's three parameters arrive together.
            Ui::ScriptContextFreezer together(context);
            context.setProperty(x, 6 * std::sin(7 * t));
            context.setProperty(y, 6 * std::cos(5 * t));
            context.setProperty(spot, 2.1);
        }
        element.drawForeground(screen, rect);
        const auto t1 = clock::now();
        std::memcpy(to.data(), from.data(), plotPixels * sizeof(COLORREF));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        const auto t2 = clock::now();
        update += t1 - t0;
        copy += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["update_us"] = std::chrono::duration<double, std::micro>(update).count() / n;
    state.counters["memcpy_us"] = std::chrono::duration<double, std::micro>(copy).count() / n;
    state.counters["plot_px"] = static_cast<double>(width(plot));
    state.SetLabel("reading, mark, crosshair, foreground copy and spot");
}
BENCHMARK(BM_PositionUpdateWithPersistence)->Unit(benchmark::kMicrosecond);

}  // namespace
