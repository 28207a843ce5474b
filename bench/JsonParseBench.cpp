// Reading a gui.json-sized UI description: our reader against nlohmann::json
// on the same bytes (nlohmann is used here only, as the yardstick).

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "ui/Json.h"

namespace {

// About 1 MB in the shape of gui.json: templates, resource sets and many
// views whose layouts nest groups, placements, expressions and texts.
std::string makeGuiJson(std::size_t targetBytes) {
    std::string out = R"({
  "Templates": {
    "BigFont": {"Name": "Arial", "Height": 16, "Weight": "Bold"},
    "StdView": {"BackColor": {"'Resource": "Back"}, "ForeColor": {"'Resource": "Fore"}},
    "Keys": [{"Key": "Left", "Command": {"Function": "PopOverlayView"}}]
  },
  "Resources": {
    "StartupSets": ["Base"],
    "Sets": {"Base": {"Fore": {"Type": "Color", "Value": 0}, "Back": {"Type": "Color", "Value": 16777215},
                      "Names": {"Type": "String[]", "Value": ["Light", "Dark", "Gr\u00fcn", "\u6e2c\u5b9a"]}}}
  },
  "Views": {
)";
    // The size is checked only between views, so the text ends with a whole view and runs somewhat
    // past the target. A target smaller than the opening gives an empty but valid "Views" object.
    for (int view = 0; out.size() < targetBytes; ++view) {
        // The comma goes before every view but the first, as JSON allows none after the last.
        if (view) out += ",\n";
        // The number makes each view's key unique, "View0", "View1" and so on, and is spliced into
        // its message binding too.
        const std::string n = std::to_string(view);
        out += "    \"View" + n + R"(": {
      "'Template": "StdView",
      "Keys": {"'Template": "Keys"},
      "MenuPanelLayout": [
        {"Name": "Bar", "Type": "Menubar", "Top": {"At": "Top"}, "Font": {"'Resource": "KeyFont"},
         "Commands": [{"'Bind": "ContinueCommand"},
                      {"Caption": "Farben \u00e4ndern", "Function": "PushOverlayView", "ViewName": "SchemeMenu",
                       "IsVisible": {"'Not": {"'Bind": "KeypadFreeze"}}}]}
      ],
      "Layout": [
        {"Name": "Battery", "Type": "PowerStatus", "Status": {"'Bind": "PowerStatus"}, "Right": {"At": "Right"}, "Top": {"At": "Top"}},
        {"Name": "Box", "Top": {"At": "Bottom", "Of": "Battery", "Margin": 2}, "Left": {"At": "Left", "Margin": 4.5},
         "Group": [
           {"Name": "Msg", "Type": "Text", "TextAlign": "Center", "Text": {"'Bind": "Message)" + n + R"("},
            "ForeColor": {"'If": {"'Bind": "KeypadFreeze"}, "Value": {"R": 128, "G": 128, "B": 128}, "Else": {"'Resource": "Fore"}}},
           {"Name": "Scheme", "Type": "Text", "HAlign": "Center", "Scale": [-1.25e-3, 0.5, 100, 1E6, true, false, null],
            "Text": {"'[]": {"'Resource": "Names"}, "Index": {"'Resource": "ColorSchemeIndex"}}}
         ]},
        {"Name": "Frame", "Locate": ["Box", "::Battery"]}
      ]
    })";
    }
    // Closes "Views" and the root object.
    out += "\n  }\n}\n";
    return out;
}

// Built on the first call and kept, so both benchmarks parse the very same string. They call this
// before their loops, which leaves the building out of the times. The target is 1,048,576 bytes.
const std::string& document() {
    static const std::string text = makeGuiJson(1 << 20);
    return text;
}

void BM_LpmJsonParse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // The tree is local to the iteration, so the time includes freeing it as well as building
        // it.
        Json::Value root = Json::parse(text);
        benchmark::DoNotOptimize(root);
    }
    // Total bytes over all iterations, from which the library works out the bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LpmJsonParse)->Unit(benchmark::kMillisecond);

// Has the same steps as the benchmark above, so that the two differ in the parser alone; a change
// to one loop belongs in the other too.
void BM_NlohmannJsonParse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // Throws on malformed text, so whatever makeGuiJson writes must stay strictly valid JSON.
        nlohmann::json root = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);

}  // namespace
