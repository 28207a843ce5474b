// Every view that a state shows, on the real program and the simulated
// module, reached the way a user reaches it (the keypad through the PC
// link's $SK, the stored settings, the head, the drive in the data folder),
// checked by the texts it draws (and the display test by its capture), and
// left by the keys its view gives, so that none is a dead end. One table:
// each tour is one start of the program, its rows follow each other.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Utf8.h"
#include "support/LpmProcess.h"
#include "support/PcClient.h"
#include "support/ProjectGuiJson.h"
#include "ui/Json.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;
using namespace std::chrono_literals;

namespace {

// A step: a key ("SK1".."SK4", "UP", "DOWN", "LEFT", "RIGHT", "ENTER",
// "POWER"), the flash drive pulled out ("UNPLUG"), the soft keys that reach a command of a view's soft-key bar
// ("bar VIEW>TARGET": the command that opens the screen or pop-up TARGET,
// or that is bound to TARGET), a PC command ("$..."), or a wait for a line
// the program prints after the row's first step ("LOG text"), where a key
// pressed sooner would be dropped as meant for the screen before.
using Steps = std::vector<std::string>;
using Capture = std::vector<platform::COLORREF>;

struct Row {
    const char* view;
    Steps reach;                     // from where the row before left
    std::vector<std::string> shows;  // texts it draws
    Steps leave;
    std::vector<std::string> leadsTo;  // texts drawn once it is left, or "view:NAME" shown
    std::function<std::string(const Capture&)> looks = {};  // a fault found in its capture, or ""
};

struct Tour {
    const char* name;  // also the test's
    std::vector<std::string> args;         // the head and other options
    std::vector<std::pair<int, int>> words;  // EEPROM words: byte address, value
    bool drive;                            // a flash drive in the port
    std::vector<Row> rows;
};

// gtest names the tour, not its bytes.
[[maybe_unused]] void PrintTo(const Tour& tour, std::ostream* os) { *os << tour.name; }

const Json::Value& guiJson() { return lpmtest::projectGuiJson(); }

// A member of the object or of its chain of templates.
const Json::Value* memberOf(const Json::Value& value, const wchar_t* name) {
    const Json::Value* v = &value;
    for (int depth = 0; v && depth < 64; ++depth) {
        if (const Json::Value* found = v->find(name)) return found;
        const Json::Value* t = v->find(L"'Template");
        const Json::Value* templates = guiJson().find(L"Templates");
        v = t && t->is<std::wstring>() && templates ? templates->find(*t->getIf<std::wstring>()) : nullptr;
    }
    return nullptr;
}

std::wstring textOf(const Json::Value* value) {
    return value && value->is<std::wstring>() ? *value->getIf<std::wstring>() : std::wstring();
}

// The soft keys that reach the command of the view's bar that opens or is
// bound to target: the next-page key as often as needed, then its key.
// Command i of n sits on page 0 at key i (i < 3), else on page (i - 1) / 2
// at key 1 or 2, and the last page also fills key 4.
Steps barKeys(const std::string& view, const std::string& target) {
    const Json::Value* views = guiJson().find(L"Views");
    const Json::Value* v = views ? views->find(platform::fromUtf8(view)) : nullptr;
    if (!v) v = guiJson().find(L"OverlayViews")->find(platform::fromUtf8(view));
    const Json::Value* panel = v ? memberOf(*v, L"MenuPanelLayout") : nullptr;
    if (!panel || !panel->is<Json::Array>()) return {"no bar on " + view};
    for (const auto& entry : *panel->getIf<Json::Array>()) {
        const Json::Value* commands = memberOf(entry, L"Commands");
        if (!commands || !commands->is<Json::Array>()) continue;
        const auto& list = *commands->getIf<Json::Array>();
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            // The command itself, or one of the commands it runs.
            std::vector<const Json::Value*> runs{&list[i]};
            if (const Json::Value* inner = memberOf(list[i], L"Commands"); inner && inner->is<Json::Array>())
                for (const auto& c : *inner->getIf<Json::Array>()) runs.push_back(&c);
            const std::wstring t = platform::fromUtf8(target);
            bool found = false;
            for (const Json::Value* c : runs)
                found = found || textOf(memberOf(*c, L"ScreenName")) == t || textOf(memberOf(*c, L"ViewName")) == t ||
                        textOf(memberOf(*c, L"'Bind")) == t;
            if (!found) continue;
            if (n <= 4) return {"SK" + std::to_string(i + 1)};
            const int lastPage = (n - 3) / 2;
            const int page = i < 3 ? 0 : std::min((i - 1) / 2, lastPage);
            Steps keys(page, "SK4");
            keys.push_back("SK" + std::to_string(i - 2 * page + 1));
            return keys;
        }
    }
    return {"no command for " + target + " on the bar of " + view};
}

std::string pcLine(const std::string& step) {
    static const std::vector<std::string> names{"SK1", "SK2", "SK3",  "SK4", "RIGHT",
                                                "LEFT", "UP", "DOWN", "ENTER", "POWER"};
    for (std::size_t i = 0; i < names.size(); ++i)
        if (step == names[i]) return "$SK " + std::to_string(i);
    return step;
}

// The display test's stripes: many changes of colour down its middle column.
std::string stripes(const Capture& pixels) {
    int changes = 0;
    for (int y = 1; y < 240; ++y) changes += pixels[y * 320 + 160] != pixels[(y - 1) * 320 + 160];
    return changes >= 8 ? "" : "only " + std::to_string(changes) + " changes of colour down the middle";
}

// Any view: more than the background, and the whole screen drawn.
std::string drawn(const Capture& pixels) {
    std::set<platform::COLORREF> colours(pixels.begin(), pixels.end());
    return colours.size() >= 2 ? "" : "one colour all over";
}

const std::vector<Tour>& tours() {
    static const std::vector<Tour> all{
        {"Settings",
         {"--head", "thermopile"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Initializing", {}, {"Initializing..."}, {}, {"Std. Dev:"}},
             {"Numeric", {}, {"Std. Dev:", "Over:"}, {"bar Numeric>MainMenu"}, {"Main Menu"}, drawn},
             {"MainMenu", {}, {"Main Menu", "Sensor", "Calibration"}, {"ENTER"}, {"Measuring modes: Power, Energy, Pulsed Power."}},
             {"SensorSettings", {}, {"Mode:", "Range:"}, {"bar SensorSettings>MainMenu"}, {"Main Menu"}},
             {"FunctionSettings", {"DOWN", "ENTER"}, {"Fixed Offset:", "Scale Factor:", "Normalize:"},
              {"bar FunctionSettings>MainMenu"}, {"Main Menu"}},
             {"DisplaySettings", {"DOWN", "ENTER"}, {"Graph Type:", "Color Scheme:", "Backlight:"},
              {"bar DisplaySettings>MainMenu"}, {"Main Menu"}},
             {"InstrumentSettings", {"DOWN", "ENTER"}, {"RS232 Baud:", "Language:", "Line Frequency:"},
              {"bar InstrumentSettings>Zeroing"}, {"Press Start to begin zeroing."}},
             {"Zeroing", {}, {"Zeroing Instrument", "Start"}, {"bar Zeroing>ZeroingExitCommand"}, {"RS232 Baud:"}},
             {"InstrumentSettings", {}, {"Language:"}, {"bar InstrumentSettings>Default"}, {"Std. Dev:"}},
         }},
        {"Service",
         {"--head", "thermopile"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"Std. Dev:"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"bar MainMenu>ServiceMenu"}, {"Service Screen"}},
             {"ServiceMenu", {}, {"Service Screen", "Diagnostic"}, {"LEFT"}, {}},
             {"InternalScreen", {"UP", "UP", "ENTER"}, {"Diagnostic", "LCD", "Battery"}, {"ENTER"}, {"Slow"}},
             {"Diagnostic", {}, {"Slow", "Fast", "Mux"}, {"bar Diagnostic>InternalScreen"}, {"view:InternalScreen"}},
             {"LCD", {"DOWN", "ENTER"}, {}, {"POWER"}, {"view:InternalScreen"}, stripes},
             {"Battery", {"DOWN", "DOWN", "ENTER"}, {}, {"bar Battery>InternalScreen"}, {"view:InternalScreen"}, drawn},
             {"InternalScreen", {}, {"LCD"}, {"bar InternalScreen>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"bar MainMenu>Default"}, {"Std. Dev:"}},
         }},
        {"Logging",
         {"--head", "thermopile"},
         {{8, 2}, {54, 3}},
         true,
         {
             {"Numeric", {}, {"Std. Dev:"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"DOWN", "DOWN", "DOWN", "DOWN", "ENTER"}, {"Log Settings"}},
             {"LogSettings", {}, {"Log Settings", "Stop Mode:", "Log Size:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogNumeric", {}, {"Readings:", "Manually", "Abort", "000:00:01|000:00:02|000:00:03"}, {"bar LogNumeric>StartStopCommand"}, {"Logged readings to:"}},
             {"LogFinished", {}, {"Logged readings to:", "Press any key to continue"}, {"ENTER"}, {}},
             {"LogNumeric", {}, {}, {"bar LogNumeric>Default"}, {"view:Numeric"}},
             {"MainMenu", {"bar Numeric>MainMenu"}, {"Main Menu"}, {"DOWN", "ENTER"}, {"Files Found:"}},
             {"LogFiles", {}, {"Files Found:", "987654_01.txt", "Started:"}, {"bar LogFiles>OpenFile"}, {"Timestamp"}},
             {"LogFileViewer", {}, {"Timestamp", "Power"}, {"bar LogFileViewer>LogFiles"}, {"Files Found:"}},
             {"LogFiles", {}, {"Files Found:"}, {"bar LogFiles>MainMenu"}, {"Main Menu"}},
         }},
        {"DriveRemoved",
         {"--head", "thermopile"},
         {{8, 2}, {54, 3}},
         true,
         {
             {"Numeric", {}, {"Std. Dev:"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"DOWN", "DOWN", "DOWN", "DOWN", "ENTER"}, {"Log Settings"}},
             {"LogSettings", {}, {"Log Settings"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogNumeric", {}, {"Readings:"}, {"UNPLUG"}, {}},
             {"LogDiskOnKeyDisconnected", {}, {}, {"ENTER"}, {}},
             {"Numeric", {}, {}, {}, {}},
         }},
        {"LoggingGraphs",
         {"--head", "thermopile"},
         {{8, 2}, {54, 0}},
         true,
         {
             {"BarChart", {}, {"Range:"}, {"bar BarChart>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogBarChart", {}, {"Readings:", "Abort"}, {"bar LogBarChart>Default"}, {"view:BarChart"}},
             // The graph menu opens at the graph shown: Bargraph, Needle, Line,
             // Statistics, Pass/Fail, Pulse Chart.
             {"BarChart", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"view:Needle"}},
             {"Needle", {}, {"Persist"}, {"bar Needle>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogNeedle", {}, {"Readings:", "Abort", "Range:"}, {"bar LogNeedle>Default"}, {"view:Needle"}, drawn},
             {"Needle", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"view:LineGraph"}},
             {"LineGraph", {}, {"Reset"}, {"bar LineGraph>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogLineGraph", {}, {"Readings:", "Abort", "Max:"}, {"bar LogLineGraph>Default"}, {"view:LineGraph"}, drawn},
             {"LineGraph", {}, {}, {"DOWN", "DOWN", "DOWN", "ENTER"}, {"view:PassFail"}},
             {"PassFail", {}, {"Lower"}, {"bar PassFail>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogPassFail", {}, {"Readings:", "Abort"}, {"bar LogPassFail>Default"}, {"view:PassFail"}},
             {"PassFail", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"view:PulseChart"}},
             {"PulseChart", {}, {"Reset"}, {"bar PulseChart>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogPulseChart", {}, {"Readings:", "Abort", "Max:"}, {"bar LogPulseChart>Default"}, {"view:PulseChart"}, drawn},
         }},
        {"LoggingPosition",
         {"--head", "thermopile-position", "--beam", "1.5,-2.25"},
         {{8, 2}, {54, 0}, {120, 5}},
         true,
         {
             {"BarChart", {}, {"Range:"}, {"ENTER", "DOWN", "ENTER"}, {"view:Position"}},
             {"Position", {}, {}, {"bar Position>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogPosition", {}, {"Readings:", "Abort"}, {"bar LogPosition>Default"}, {"view:Position"}},
             {"Position", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"view:AbsolutePosition"}},
             {"AbsolutePosition", {}, {"+1.38mm"}, {"bar AbsolutePosition>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogAbsolutePosition", {}, {"Readings:", "Abort", "+1.38mm", "−2.20mm"},
              {"bar LogAbsolutePosition>Default"}, {"view:AbsolutePosition"}, drawn},
             {"AbsolutePosition", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"view:Stability"}},
             {"Stability", {}, {}, {"bar Stability>LogSettings"}, {"Log Settings"}},
             {"LogSettings", {}, {"Stop Mode:"}, {"bar LogSettings>StartStopCommand"}, {"Readings:"}},
             {"LogStability", {}, {"Readings:", "Abort"}, {"bar LogStability>Default"}, {"view:Stability"}},
         }},
        {"Graphs",
         {"--head", "thermopile"},
         {{8, 2}, {54, 0}},
         false,
         {
             {"BarChart", {}, {"Mode:", "Range:"}, {"DOWN"}, {"Statistics", "Pass/Fail"}, drawn},
             // The graph menu opens at the graph shown: Bargraph, Needle, Line,
             // Statistics, Pass/Fail, Pulse Chart.
             {"GraphTypeKeyMenu", {}, {"Bargraph", "Statistics"}, {"DOWN", "ENTER"}, {"Persist"}},
             {"Needle", {}, {"Persist", "Range:"}, {"DOWN", "DOWN", "ENTER"}, {"Reset"}, drawn},
             {"LineGraph", {}, {"Reset", "Max:"}, {"DOWN", "DOWN", "ENTER"}, {"Std. Dev:"}, drawn},
             {"Numeric", {}, {"Std. Dev:"}, {"DOWN", "DOWN", "ENTER"}, {"Lower"}},
             {"PassFail", {}, {"Lower", "Upper"}, {"bar PassFail>LowerLimitEdit"}, {"OK"}},
             {"LowerLimitEdit", {}, {"OK"}, {"bar LowerLimitEdit>OnCancelEditLimit"}, {}},
             {"PassFail", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"Reset"}},
             {"PulseChart", {}, {"Reset", "Max:"}, {"DOWN", "DOWN", "ENTER"}, {"Mode:"}, drawn},
             {"BarChart", {}, {"Range:"}, {"ENTER"}, {"Energy"}},
             {"MeasureModeKeyMenu", {}, {"Power", "Energy"}, {"LEFT"}, {}},
         }},
        {"Position",
         {"--head", "thermopile-position", "--beam", "1.5,-2.25"},
         {{8, 2}, {54, 0}, {120, 5}},
         false,
         {
             {"BarChart", {}, {"Range:"}, {"ENTER", "DOWN", "ENTER"}, {"X:", "Y:"}},
             // The graph menu: Position, Absolute Position (the head has a
             // position reference), Stability.
             {"Position", {}, {"X:", "Y:", "Size:", "+1.50mm", "−2.25mm"}, {"DOWN", "DOWN", "ENTER"},
              {"view:AbsolutePosition"}, drawn},
             // The beam from the head's reference (X 0.12, Y -0.05).
             {"AbsolutePosition", {}, {"X:", "Y:", "+1.38mm", "−2.20mm", "Zoom x1"},
              {"bar AbsolutePosition>ZoomCommand"}, {"Zoom x3"}, drawn},
             {"AbsolutePosition", {}, {}, {"DOWN", "DOWN", "ENTER"}, {"Points:"}},
             {"Stability", {}, {"Points:", "Time:"}, {"bar Stability>StabilityPeriodMenu"}, {"Cancel"}},
             {"StabilityPeriodMenu", {}, {"Cancel"}, {"LEFT"}, {}},
             {"Stability", {}, {}, {"ENTER", "UP", "ENTER"}, {"Range:"}},
             {"BarChart", {}, {"Range:"}, {}, {}},
         }},
        {"Modes",
         {"--head", "photodiode"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"Std. Dev:"}, {"ENTER", "DOWN", "DOWN", "ENTER"}, {"Elapsed:"}},
             {"Exposure", {}, {"Elapsed:", "Stop:"}, {"DOWN"}, {"Cancel"}},
             {"ExposureTimeStopMenu", {}, {"Cancel"}, {"LEFT"}, {}},
             {"Exposure", {}, {}, {"ENTER", "DOWN", "ENTER"}, {"J/cm²"}},
             {"Dosage", {}, {"Elapsed:", "J/cm²"}, {"ENTER", "UP", "UP", "UP", "ENTER"}, {"Std. Dev:"}},
         }},
        {"BasicSet",
         {"--head", "thermopile-position", "--beam", "1.5,-2.25"},
         {{120, 5}},
         false,
         {
             {"VTBarChart", {}, {"Range:"}, {"ENTER", "DOWN", "ENTER"}, {"X:"}, drawn},
             {"VTPosition", {}, {"X:", "Y:", "+1.50mm"}, {"DOWN", "DOWN", "ENTER"}, {"view:VTAbsolutePosition"}},
             {"VTAbsolutePosition", {}, {"X:", "+1.38mm", "−2.20mm"}, {"ENTER", "UP", "ENTER"}, {"Range:"}, drawn},
             {"VTBarChart", {}, {"Range:"}, {}, {}},
         }},
        {"BasicModes",
         {"--head", "photodiode"},
         {},
         false,
         {
             {"VTBarChart", {}, {"Range:"}, {"DOWN", "DOWN", "ENTER"}, {"Range:"}},
             {"VTNeedle", {}, {"Range:"}, {"DOWN", "DOWN", "ENTER"}, {"Range:"}, drawn},
             {"VTBarChart", {}, {"Range:"}, {"ENTER", "DOWN", "DOWN", "DOWN", "ENTER"}, {"Elapsed:"}},
             {"VTDosage", {}, {"Elapsed:", "J/cm²"}, {"ENTER", "UP", "UP", "UP", "ENTER"}, {"Range:"}},
             {"VTBarChart", {}, {"Range:"}, {}, {}},
         }},
        {"NoHead",
         {"--head", "none"},
         {},
         false,
         {
             // Nothing to measure with: Exit finds no reading screen and comes back.
             {"VTSetup", {}, {"Setup", "Show Settings:", "Language:"}, {"bar VTSetup>Default"}, {"Setup"}},
             {"VTSetup", {}, {"Setup"}, {}, {}},
         }},
        {"CalibrationFactors",
         {"--head", "thermopile"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"Std. Dev:"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Calibration"}, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER"},
              {"view:CalibrationOptions"}},
             // The head's last factor is chosen at first.
             {"CalibrationOptions", {}, {"Select Calibration Factor", "Overall Sensitivity:", "Energy:", "Response:"},
              {"ENTER"}, {"view:ResponseGetReading"}},
             // Next averages the settled power for a second, then asks for the laser blocked.
             {"ResponseGetReading", {}, {"Response Calibration", "Wait for stable power and press NEXT.", "W"},
              {"bar ResponseGetReading>ResponseCalNextCommand"}, {"view:ResponseGetZero"}},
             {"ResponseGetZero", {}, {"Block laser until power is close to 0"},
              {"bar ResponseGetZero>ResponseCalNextCommand"}, {"view:ResponseAdjustFactor"}},
             // The first decimal up twice: 1.2000.
             {"ResponseAdjustFactor", {}, {"Adjust Response Factor and press NEXT.", "Original", "Updated"},
              {"RIGHT", "UP", "UP", "bar ResponseAdjustFactor>ResponseCalNextCommand"}, {"view:ResponseDisplayFactor"}},
             {"ResponseDisplayFactor", {}, {"Press NEXT and then unblock the laser.", "1.0000", "1.2000"},
              {"bar ResponseDisplayFactor>ResponseCalBackCommand"}, {"view:ResponseAdjustFactor"}},
             {"ResponseAdjustFactor", {}, {"Adjust Response Factor and press NEXT."},
              {"bar ResponseAdjustFactor>ResponseCalNextCommand"}, {"view:ResponseDisplayFactor"}},
             // Next tries the factor while the power is recorded; Next again ends the recording.
             {"ResponseDisplayFactor", {}, {}, {"bar ResponseDisplayFactor>ResponseCalNextCommand"},
              {"view:ResponseLineGraph"}},
             {"ResponseLineGraph", {}, {"Scaled:", "Present:", "Recording the power for 20 seconds."},
              {"bar ResponseLineGraph>ResponseCalNextCommand"}, {"Press FINISH to save Response factor."}, drawn},
             {"ResponseLineGraph", {}, {"Press BACK to change and test again.", "Finish"},
              // Finish saves the factor, and the head's settings are read again
              // (their last answer is the range list) before Exit is pressed.
              {"bar ResponseLineGraph>ResponseCalNextCommand", "LOG range: ",
               "bar ResponseLineGraph>CalibrationOptions"},
              {"view:CalibrationOptions"}},
             {"CalibrationOptions", {"UP", "UP"}, {}, {"ENTER"}, {"view:CalibrationFactor"}},
             // The whole digit up once: a factor of 2, saved, doubles the reading.
             {"CalibrationFactor", {}, {"Calibration", "Reading:", "Sensitivity:", "Cal. Factor:", "1.0000"},
              {"UP", "bar CalibrationFactor>SaveCalFactorCommand", "LOG range: "}, {"2.0000"}},
             {"CalibrationFactor", {}, {}, {"bar CalibrationFactor>CalibrationOptions"}, {"view:CalibrationOptions"}},
             {"CalibrationOptions", {}, {}, {"bar CalibrationOptions>MainMenu"}, {"Main Menu"}},
         }},
        // The reading and sensor screens of each other kind of head: its
        // name, its unit and the rows it has.
        {"FilteredThermopile",
         {"--head", "thermopile-filter"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"Std. Dev:", "Continuous"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"ENTER"}, {"Mode:"}},
             {"SensorSettings", {}, {"Mode:", "Range:"}, {"bar SensorSettings>Default"}, {"Std. Dev:"}},
         }},
        {"FilteredPhotodiode",
         {"--head", "photodiode-rm"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"PD-RM S/N: 223344", "Filter:", "mW"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"ENTER"}, {"Filter:"}},
             {"SensorSettings", {}, {"Mode:", "Filter:"}, {"bar SensorSettings>Default"}, {"Std. Dev:"}},
         }},
        {"LuxHead",
         {"--head", "photodiode-lux"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"PD-LUX S/N: 334455", "Lux", "lx"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"ENTER"}, {"Mode:"}},
             {"SensorSettings", {}, {"Mode:", "Lux"}, {"bar SensorSettings>Default"}, {"Std. Dev:"}},
         }},
        {"LumenHead",
         {"--head", "photodiode-lumen"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"PD-LUMEN S/N: 445566", "Lumens", "lm"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"ENTER"}, {"Mode:"}},
             {"SensorSettings", {}, {"Mode:", "Lumens"}, {"bar SensorSettings>Default"}, {"Std. Dev:"}},
         }},
        {"EnergyHead",
         {"--head", "pyroelectric-frequency"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"Numeric", {}, {"PY-CP S/N: 556677", "Energy", "10.00Hz"}, {"bar Numeric>MainMenu"}, {"Main Menu"}},
             {"MainMenu", {}, {"Main Menu"}, {"ENTER"}, {"Diffuser:"}},
             {"SensorSettings", {}, {"Mode:", "Diffuser:"}, {"bar SensorSettings>Default"}, {"Std. Dev:"}},
         }},
        {"UnsupportedHead",
         {"--head", "unsupported"},
         {{8, 2}, {54, 3}},
         true,
         {
             // Nothing it could measure: the set-up screen, which the main menu
             // gives way to, with the log files still at hand.
             {"InstrumentSettings", {}, {"Language:"}, {"bar InstrumentSettings>MainMenu"}, {"RS232 Baud:"}},
             {"InstrumentSettings", {}, {}, {"bar InstrumentSettings>LogFiles"}, {"view:LogFiles"}},
             {"LogFiles", {}, {"Files Found:"}, {"bar LogFiles>MainMenu"}, {"view:InstrumentSettings"}},
         }},
        {"Calibration",
         {"--head", "thermopile", "--calibration-overdue"},
         {{8, 2}, {54, 3}},
         false,
         {
             {"CalibrationDue", {}, {"Calibration Due"}, {"bar CalibrationDue>ContinueCommand"}, {"Std. Dev:"}},
             {"PcControl", {"$KF 3"}, {"Remote Control Mode"}, {"$KF 2"}, {"Initializing..."}},
         }},
    };
    return all;
}

// Where the text was drawn after `from`, waiting for it; npos when it never was.
std::size_t drawnAfter(const LpmProcess& lpm, const std::string& text, std::size_t from,
                       std::chrono::milliseconds timeout = 10s) {
    // The whole text, or the first line of a text of several; "A|B": either.
    std::vector<std::string> lines;
    for (std::size_t from = 0, bar = 0; bar != std::string::npos; from = bar + 1) {
        bar = text.find('|', from);
        lines.push_back("Drawn text: " + text.substr(from, bar - from));
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string out = lpm.output();
        for (const std::string& line : lines)
            for (std::size_t at = out.find(line, from); at != std::string::npos; at = out.find(line, at + 1))
                if (at + line.size() < out.size() && (out[at + line.size()] == '\r' || out[at + line.size()] == '\n'))
                    return at;
        if (std::chrono::steady_clock::now() > deadline) return std::string::npos;
        std::this_thread::sleep_for(20ms);
    }
}

// Waits until the view is the one shown last ("Shown view: VIEW"), or, for
// an overlay, until it was put on the screen after `from`.
// A view that leaves by itself need only have been shown after `from`.
bool shownAfter(const LpmProcess& lpm, const std::string& view, std::size_t from, bool leavesItself,
                std::chrono::milliseconds timeout = 10s) {
    const Json::Value* overlays = guiJson().find(L"OverlayViews");
    const bool overlay = overlays && overlays->find(platform::fromUtf8(view));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string out = lpm.output();
        if (overlay || leavesItself) {
            const std::string line = std::string(overlay ? "Shown overlay: " : "Shown view: ") + view + "\r\n";
            if (out.find(line, from) != std::string::npos) return true;
        } else if (const std::size_t last = out.rfind("Shown view: "); last != std::string::npos &&
                   out.compare(last, 14 + view.size(), "Shown view: " + view + "\r\n") == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// The texts drawn after `from`, each once, for a failure's message.
std::string textsAfter(const LpmProcess& lpm, std::size_t from) {
    std::istringstream lines(lpm.output().substr(std::min(from, lpm.output().size())));
    std::set<std::string> seen;
    std::string all, line;
    while (std::getline(lines, line)) {
        if (line.rfind("Drawn text: ", 0) != 0 && line.rfind("Shown ", 0) != 0 && line.find("Stand-in") == std::string::npos)
            continue;
        if (seen.insert(line).second) all += "\n  " + line.substr(0, line.size() - (line.back() == '\r'));
    }
    return all;
}

class EveryView : public ::testing::TestWithParam<Tour> {};

TEST_P(EveryView, IsReachedShowsItselfAndIsLeft) {
    const Tour& tour = GetParam();
    TempFolder data;
    std::string eeprom(2048, '\xFF');
    for (auto [address, value] : tour.words) {
        eeprom[address] = static_cast<char>(value & 0xFF);
        eeprom[address + 1] = static_cast<char>(value >> 8);
    }
    std::ofstream(data.path() / "eeprom.bin", std::ios::binary) << eeprom;
    if (tour.drive) std::filesystem::create_directory(data.path() / "removable-disk");
    std::vector<std::string> args{"--trace-text", "--usb-port", "0"};
    args.insert(args.end(), tour.args.begin(), tour.args.end());
    LpmProcess lpm(data.path(), args);
    ASSERT_TRUE(lpm.waitFor("USB on 127.0.0.1:")) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    lpmtest::PcUsbClient pc(links->usbPort);

    std::string where = "start";  // the view the keys are pressed on
    std::size_t left = 0;         // where the output stood before the last row was left
    auto run = [&](const Steps& steps, const std::string& on) {
        const std::size_t start = lpm.output().size();
        for (const std::string& step : steps) {
            if (step == "UNPLUG") {  // the flash drive pulled out
                std::filesystem::remove_all(data.path() / "removable-disk");
                continue;
            }
            if (step.rfind("LOG ", 0) == 0) {
                const std::string line = step.substr(4);
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while (lpm.output().find(line, start) == std::string::npos) {
                    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << on << ": the program never printed " << line;
                    std::this_thread::sleep_for(20ms);
                }
                continue;
            }
            Steps lines{step};
            if (step.rfind("bar ", 0) == 0) {
                const std::size_t gt = step.find('>');
                lines = barKeys(step.substr(4, gt - 4), step.substr(gt + 1));
            }
            for (const std::string& line : lines) {
                const std::string sent = pcLine(line);
                ASSERT_EQ(sent[0], '$') << on << ": " << sent;
                ASSERT_TRUE(pc.request(sent).has_value()) << on << ": no answer to " << sent;
            }
        }
    };
    for (const Row& row : tour.rows) {
        SCOPED_TRACE(std::string(tour.name) + ", " + row.view);
        // A row reached by the leaving of the one before is drawn from then on.
        const std::size_t before = row.reach.empty() ? left : lpm.output().size();
        run(row.reach, where);
        if (HasFatalFailure()) break;
        ASSERT_TRUE(shownAfter(lpm, row.view, before, row.leave.empty())) << row.view << " is not shown; since:" << textsAfter(lpm, before);
        for (const std::string& text : row.shows)
            ASSERT_NE(drawnAfter(lpm, text, before), std::string::npos)
                << row.view << " does not show \"" << text << "\"; drawn since:" << textsAfter(lpm, before);
        EXPECT_EQ(lpm.output().find("Stand-in screen '" + std::string(row.view) + "'", before), std::string::npos)
            << row.view << " is a blank stand-in";
        if (row.looks) {
            std::string error;
            const auto capture = lpmtest::fetchCapture(pc, &error);
            ASSERT_TRUE(capture) << error;
            EXPECT_EQ(row.looks(capture->pixels), "") << row.view;
        }
        left = lpm.output().size();
        where = row.view;
        run(row.leave, where);
        if (HasFatalFailure()) break;
        for (const std::string& text : row.leadsTo) {
            if (text.rfind("view:", 0) == 0) {
                ASSERT_TRUE(shownAfter(lpm, text.substr(5), left, false))
                    << "leaving " << row.view << " shows no " << text << "; since:" << textsAfter(lpm, left);
                continue;
            }
            ASSERT_NE(drawnAfter(lpm, text, left), std::string::npos)
                << "leaving " << row.view << " shows no \"" << text << "\"; drawn since:" << textsAfter(lpm, left);
        }
    }
    pc.disconnect();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
    EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos) << lpm.output();
    EXPECT_EQ(lpm.output().find("ScriptError"), std::string::npos) << lpm.output();
}

INSTANTIATE_TEST_SUITE_P(Tours, EveryView, ::testing::ValuesIn(tours()),
                         [](const ::testing::TestParamInfo<Tour>& info) { return std::string(info.param.name); });

// A view added to the screen table needs a row: the table stays whole.
TEST(EveryViewTable, HasARowForEveryViewAStateShows) {
    std::set<std::string> toured;
    for (const Tour& tour : tours())
        for (const Row& row : tour.rows) toured.insert(row.view);
    std::string missing;
    // Default stands for the reading screen and WrongHW is never shown.
#define LPM_SCREEN(constant, name) \
    if (std::string(#name) != "Default" && std::string(#name) != "WrongHW" && !toured.count(#name)) missing += " " #name;
#include "ui/ScreenList.h"
#undef LPM_SCREEN
    EXPECT_EQ(missing, "") << "views in no tour";
}

}  // namespace
