// The live reading's costs: the Reading element's font search and drawing
// at 320 x 120 in the real font, and one whole reading update on the numeric
// screen, from the Brain's event through the screen state's parameters and
// the UI's properties to the repainted screen.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/support/RecordingUiManagerOut.h"
#include "ElementStandIns.h"
#include "ToTheUi.h"
#include "cegui/Drawing.h"
#include "cegui/Instance.h"
#include "cegui/MemoryDc.h"
#include "cegui/ScreenDc.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "screens/UiManager.h"
#include "screens/UiManagerNumericScreenState.h"
#include "sensor/Setting.h"
#include "ui/Json.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptRef.h"
#include "ui/UiModule.h"
#include "ui/UiServices.h"
#include "ui/UiString.h"
#include "ui/elements/ScriptReadingElement.h"

namespace {

// A new value each time, so that nothing is measured from a cache of texts.
const wchar_t* const values[] = {L"1.234", L"0.567", L"12.34", L"-8.123"};

void BM_ReadingMeasureAndDraw(benchmark::State& state) {
    cegui::setInstance(platform::applicationInstance());
    lpmbench::NoServices services;
    Ui::ScriptContext context(services);
    lpmbench::NoLayout layout(context);
    Ui::ScriptDocument document(Json::parse(R"({"E": {"Type": "Reading", "Text": {"'Bind": "T"},
        "Units": "mW", "Font": {"Weight": "Bold"}, "UnitsFontProportion": 0.45}})"));
    Ui::ScriptReadingElement element(L"E", layout, context);
    element.load(document.root()[L"E"]);
    const Ui::ScriptContextPropertyKey<Ui::UiString> text{L"$T", &context.boundSet()};
    cegui::MemoryDc dc(cegui::ScreenDc(), 320, 120);
    const platform::RECT rect{0, 0, 320, 120};
    std::size_t i = 0;
    for (auto _ : state) {
        context.setProperty(text, Ui::UiString(values[i++ & 3]));
        cegui::fillSolidRect(dc, rect, 0xFFFFFF);
        const platform::SIZE size = element.measure(dc, 320, 120);
        element.draw(dc, platform::RECT{0, 0, size.cx, size.cy});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadingMeasureAndDraw)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

class PlainSetting : public RangeSetting {
public:
    PlainSetting() { assign({L"AUTO", L"3W", L"300mW"}, 1); }
    void select(std::uint32_t) override {}
    std::int32_t indexOffset() const override { return 1; }
};

class PowerMode : public MeasuringModeSetting {
public:
    PowerMode() { m_modes = {2}; }
    void select(std::uint32_t) override {}
    void selectMode(std::uint32_t) override {}
};

// The Brain's side and the UI's on one thread: what the screen state sends
// is handed to a UI module that the benchmark serves itself.
void BM_NumericReadingUpdate(benchmark::State& state) {
    platform::FakeBoard board;
    platform::setAppFolder(LPM_SOURCE_DIR "/assets");
    UiModule ui{UiModule::OnCallingThread{}};
    ui.startUp();
    lpmtest::RecordingUiManagerOut out;
    PlainSetting range;
    PowerMode mode;
    out.answers.settings.measuringMode = &mode;
    out.answers.settings.range = &range;
    out.answers.readingUnits = L"W";
    out.answers.currentRangeScale.value = out.answers.currentRangeScale.rawValue = 3.0;
    UiManager manager(out, [&ui](const ToUiModule::Message& m) { postCopy(ui, m); });
    manager.setState(std::make_unique<UiManagerNumericScreenState>(manager));
    ui.serve(0);
    double value = 1.0;
    for (auto _ : state) {
        value = value > 2.5 ? 0.5 : value + 0.0137;
        out.answers.processedReading.value = value;
        out.answers.statistics = {0.5, value, 0.1, 1.2, 100, 0};
        manager.readingUpdated();
        ui.serve(0);  // the parameters applied and the screen repainted
    }
    ui.tearDown();
}
BENCHMARK(BM_NumericReadingUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
