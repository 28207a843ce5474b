// The line graph's costs at the display's full width: one new value drawn
// into the plot and the foreground repainted (the copy of the plot, and the
// grid lines over it), beside the copy alone; and a new scale, which draws
// the whole trace of 320 kept values again.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "ElementStandIns.h"
#include "cegui/Drawing.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "core/CTimeStamp.h"
#include "platform/Resources.h"
#include "ui/Json.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptRef.h"
#include "ui/UiServices.h"
#include "ui/elements/ScriptLineGraphElement.h"

namespace {

// A 320 x 150 line graph over 0..3, 20 s a page, with the view's grid lines.
struct Graph {
    static constexpr platform::RECT rect{0, 40, 320, 190};

    Graph() : layout(context), element(L"E", layout, context), screen(cegui::ScreenDc(), 320, 240) {
        cegui::setInstance(platform::applicationInstance());
        context.setProperty(max, 3.0);
        Ui::ScriptDocument document(Json::parse(R"({"E": {"Type": "LineGraph", "ScaleMin": 0,
            "ScaleMax": {"'Bind": "Max"}, "Value": {"'Bind": "V"}, "TimeStamp": {"'Bind": "T"}, "Duration": 20,
            "HGridLines": [25, 50, 75]}})"));
        element.load(document.root()[L"E"]);
        element.measure(screen, 320, 150);
    }
    // One value per 62.5 ms: 320 of them fill the page.
    void add() {
        stamp += 62'500;
        const double phase = static_cast<double>(stamp % 4'000'000) / 4'000'000;
        context.setProperty(value, 1.0 + (phase < 0.5 ? phase : 1 - phase) * 2);
        context.setProperty(time, CTimeStamp::ofSample(stamp));
    }

    lpmbench::NoServices services;
    Ui::ScriptContext context{services};
    lpmbench::NoLayout layout;
    Ui::ScriptLineGraphElement element;
    cegui::MemoryDc screen;
    const Ui::ScriptContextPropertyKey<double> max{L"$Max", &context.boundSet()};
    const Ui::ScriptContextPropertyKey<double> value{L"$V", &context.boundSet()};
    const Ui::ScriptContextPropertyKey<CTimeStamp> time{L"$T", &context.boundSet()};
    std::int64_t stamp = 1'000'000;
};

void BM_LineGraphAppendAndRepaint(benchmark::State& state) {
    Graph graph;
    for (int i = 0; i < 1000; ++i) graph.add();  // past the first page: the sweep starts over
    for (auto _ : state) {
        graph.add();
        graph.element.drawForeground(graph.screen, Graph::rect);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LineGraphAppendAndRepaint)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The bare peer: the plot's copy onto the screen and nothing else.
void BM_PlotCopyAlone(benchmark::State& state) {
    cegui::setInstance(platform::applicationInstance());
    cegui::MemoryDc screen(cegui::ScreenDc(), 320, 240);
    cegui::MemoryDc plot(cegui::ScreenDc(), 319, 149);
    for (auto _ : state) {
        cegui::bitBlt(screen, platform::RECT{1, 40, 320, 189}, plot, platform::POINT{0, 0}, platform::SRCCOPY);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlotCopyAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LineGraphRescale320(benchmark::State& state) {
    Graph graph;
    for (int i = 0; i < 320; ++i) graph.add();
    double max = 3.0;
    for (auto _ : state) {
        max = max == 3.0 ? 4.0 : 3.0;
        graph.context.setProperty(graph.max, max);  // the trace drawn anew from its values
        benchmark::ClobberMemory();
    }
    state.counters["values"] = static_cast<double>(graph.element.sampleCount());
}
BENCHMARK(BM_LineGraphRescale320)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
