#include "ui/Screen.h"

#include <array>

#include "core/Failure.h"
#include "platform/Debug.h"

namespace Ui {

namespace {

const std::array<std::wstring, screenCount>& screenNames() {
    static const std::array<std::wstring, screenCount> names{
        L"Default",          L"Initializing",       L"CalibrationDue",
        L"Zeroing",          L"Battery",            L"BarChart",
        L"VTBarChart",       L"Needle",             L"VTNeedle",
        L"Position",         L"VTPosition",         L"AbsolutePosition",
        L"VTAbsolutePosition", L"LineGraph",        L"Stability",
        L"Exposure",         L"Dosage",             L"VTDosage",
        L"Diagnostic",       L"LCD",                L"InternalScreen",
        L"InstrumentSettings", L"DisplaySettings",  L"SensorSettings",
        L"FunctionSettings", L"VTSetup",            L"CalibrationOptions",
        L"CalibrationFactor", L"ResponseGetReading", L"ResponseGetZero",
        L"ResponseAdjustFactor", L"ResponseDisplayFactor", L"ResponseLineGraph",
        L"PcControl",        L"LogSettings",        L"LogLineGraph",
        L"LogBarChart",      L"LogNeedle",          L"LogPosition",
        L"LogAbsolutePosition", L"LogFiles",        L"LogFileViewer",
        L"LogStability",     L"LogFinished",        L"Numeric",
        L"LogDiskOnKeyDisconnected", L"LogNumeric", L"PassFail",
        L"LogPassFail",      L"WrongHW",            L"MainMenu",
        L"PulseChart",       L"LogPulseChart",
    };
    return names;
}

}  // namespace

const std::wstring& screenName(Screen screen) {
    // Screens come from the screen states, never from outside.
    CHECK_CONDITION(screen < screenCount);
    return screenNames()[screen];
}

Screen screenFromName(const std::wstring& name) {
    const auto& names = screenNames();
    for (Screen s = 0; s < screenCount; ++s)
        if (names[s] == name) return s;
    platform::debugPrint(L"Unknown screen: %s\r\n", name);
    return 0;
}

}  // namespace Ui
