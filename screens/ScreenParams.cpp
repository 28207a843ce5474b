/*
 * Turns the one parameter list into run-time tables and records which groups of parameters each
 * screen sends. The list is included repeatedly under different macro definitions, so that rows,
 * group names and the enums of the header follow the same source and order. groupsOf() looks a
 * screen up by its name in a map that is built once; reading() and logging() compose the entries
 * from shared sets of groups. The tables are function-local statics, built on first use and handed
 * out by reference.
 */
#include "screens/ScreenParams.h"

#include <map>

#include "core/Failure.h"

namespace Ui::Params {

// Each parameter of the list expands to one row, while the group macro expands to nothing and
// leaves no row. The empty wide literal before the stringized name joins with it, which makes the
// whole name a wide string.
const std::vector<Row>& table() {
    static const std::vector<Row> rows{
#define LPM_SCREEN_PARAM_GROUP(group)
#define LPM_SCREEN_PARAM(group, name, kind) {Group::group, L"" #name, Kind::kind},
#include "screens/ScreenParamList.h"
#undef LPM_SCREEN_PARAM
#undef LPM_SCREEN_PARAM_GROUP
    };
    return rows;
}

const wchar_t* groupName(Group group) {
    static const wchar_t* const names[]{
// Here the roles are swapped: groups expand to names and parameters to nothing. The names line up
// with the enumerators of Group because both come from the same list, so the enum value serves as
// the index.
#define LPM_SCREEN_PARAM_GROUP(group) L"" #group,
#define LPM_SCREEN_PARAM(group, name, kind)
#include "screens/ScreenParamList.h"
#undef LPM_SCREEN_PARAM
#undef LPM_SCREEN_PARAM_GROUP
    };
    const auto i = static_cast<std::size_t>(group);
    // A Group cast from a number outside the enum would read past the array.
    CHECK_CONDITION(i < std::size(names));
    return names[i];
}

// Maps a run-time kind to the variant alternative that ScreenParam<T>::value() fills for the same
// type. A new kind letter needs an enumerator, a type macro and a case here. Kinds n and w share
// the double alternative, since they differ in whether the UI writes the number back and not in
// how it travels.
std::size_t valueIndex(Kind kind) {
    switch (kind) {
        case Kind::p: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_p>;
        case Kind::t: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_t>;
        case Kind::n:
        case Kind::w: return valueIndexOf<double>;
        case Kind::b: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_b>;
        case Kind::c: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_c>;
        case Kind::o: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_o>;
        case Kind::l: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_l>;
        case Kind::nl: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_nl>;
        case Kind::tl: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_tl>;
        case Kind::f: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_f>;
        case Kind::d: return valueIndexOf<LPM_SCREEN_PARAM_TYPE_d>;
    }
    FAIL_WITH_MESSAGE("Unknown screen parameter kind");
    return 0;
}

namespace {

using G = Group;

// What a reading screen sends besides the groups of its own kind: the
// status icon, the sensor line and rows, the instrument's rows of its
// settings panel, the reading, and the graph-type, help and function texts.
std::vector<Group> reading(std::initializer_list<Group> own) {
    std::vector<Group> groups{G::Status,          G::SensorLine,      G::SensorRows,      G::InstrumentRows,
                              G::Reading,         G::DisplaySettings, G::FunctionSettings};
    // The common groups come first and the screen's own after them. Duplicates are not removed, so
    // a caller should not pass a group that is in the common set.
    for (Group g : own) groups.push_back(g);
    return groups;
}

// Takes its argument by value, so the shared sets such as position or needle stay unchanged when a
// logging variant is made from them.
std::vector<Group> logging(std::vector<Group> base) {
    base.push_back(G::Logging);
    return base;
}

const std::map<std::wstring, std::vector<Group>>& screenGroups() {
    // The lambda runs once, on the first call. The named sets let a plain screen, its VT form and
    // its logging form share one definition: a group added to needle reaches Needle, VTNeedle and
    // LogNeedle together.
    static const std::map<std::wstring, std::vector<Group>> groups = [] {
        const auto position = reading({G::PositionScales, G::PositionReadings});
        const auto absolute = reading({G::PositionScales, G::PositionReadings, G::AbsolutePosition});
        const auto stability = reading({G::PositionScales, G::PositionReadings, G::Stability});
        const auto needle = reading({G::Needle});
        const auto lineGraph = reading({G::LineGraph});
        const auto numeric = reading({G::Numeric});
        const auto passFail = reading({G::PassFail});
        const auto pulseChart = reading({G::PulseChart});
        const auto dosage = reading({G::Dosage, G::Exposure});
        const auto calibration = reading({G::CalibrationFactor, G::CalibrationOptions});
        return std::map<std::wstring, std::vector<Group>>{
            {L"Initializing", {G::Status, G::Initialization}},
            {L"CalibrationDue", {G::Status, G::CalibrationDue}},
            {L"Zeroing", {G::Status, G::SensorLine, G::Zeroing}},
            {L"Battery", {G::Status, G::Battery}},
            {L"BarChart", reading({})},
            {L"VTBarChart", reading({})},
            {L"Needle", needle},
            {L"VTNeedle", needle},
            {L"Position", position},
            {L"VTPosition", position},
            {L"AbsolutePosition", absolute},
            {L"VTAbsolutePosition", absolute},
            {L"LineGraph", lineGraph},
            {L"Stability", stability},
            {L"Exposure", reading({G::Exposure})},
            {L"Dosage", dosage},
            {L"VTDosage", dosage},
            {L"Diagnostic", {G::Status, G::Diagnostic}},
            {L"LCD", {G::Status}},
            {L"InternalScreen", {G::Status}},
            {L"InstrumentSettings", {G::Status, G::InstrumentRows, G::SetupCaptions}},
            {L"DisplaySettings", {G::Status, G::DisplaySettings}},
            {L"SensorSettings", {G::Status, G::SensorRows, G::DisplaySettings}},
            {L"FunctionSettings", reading({})},
            {L"VTSetup", {G::Status, G::SensorRows, G::InstrumentRows, G::SetupCaptions, G::DisplaySettings}},
            {L"CalibrationOptions", {G::Status, G::CalibrationOptions}},
            {L"CalibrationFactor", calibration},
            {L"ResponseGetReading", calibration},
            {L"ResponseGetZero", calibration},
            {L"ResponseAdjustFactor", calibration},
            {L"ResponseDisplayFactor", calibration},
            {L"ResponseLineGraph", calibration},
            {L"PcControl", {G::Status, G::PcControl}},
            {L"LogSettings", {G::Status, G::SensorLine, G::SensorRows, G::LogSettings}},
            {L"LogLineGraph", logging(lineGraph)},
            {L"LogBarChart", logging(reading({}))},
            {L"LogNeedle", logging(needle)},
            {L"LogPosition", logging(position)},
            {L"LogAbsolutePosition", logging(absolute)},
            {L"LogFiles", {G::Status, G::LogFiles}},
            {L"LogFileViewer", {G::Status, G::LogViewer}},
            {L"LogStability", logging(stability)},
            {L"LogFinished", {G::Logging}},
            {L"Numeric", numeric},
            {L"LogNumeric", logging(numeric)},
            {L"PassFail", passFail},
            {L"LogPassFail", logging(passFail)},
            {L"MainMenu", {G::Status, G::MainMenu}},
            {L"PulseChart", pulseChart},
            {L"LogPulseChart", logging(pulseChart)},
        };
    }();
    return groups;
}

}  // namespace

// The keys of the map must match what screenName() returns, letter for letter. A screen without an
// entry gets the static empty list, so the returned reference stays valid in either case.
const std::vector<Group>& groupsOf(Screen screen) {
    static const std::vector<Group> none;
    const auto& groups = screenGroups();
    const auto found = groups.find(screenName(screen));
    return found == groups.end() ? none : found->second;
}

}  // namespace Ui::Params
