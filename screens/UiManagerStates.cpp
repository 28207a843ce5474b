/*
 * Turns a screen code into a newly made state object by looking it up in a table of factories.
 * newScreenState() searches the ordinary screens and newLoggingState() the logging variants; both
 * hand the caller ownership of the object, or null when the code has no row. loggingScreen()
 * chooses the logging code that fits a measuring mode and the stored reading screen, and that code
 * is what newLoggingState() takes. The tables keep nothing of what they make, so two requests for
 * one screen give two separate states.
 */
#include "screens/UiManagerStates.h"

#include <functional>
#include <map>

#include "core/ConfigurationManager.h"
#include "core/ReadingScreenCode.h"
#include "screens/UiManagerAbsolutePositionScreenState.h"
#include "screens/UiManagerBargraphScreenState.h"
#include "screens/UiManagerBatteryScreenState.h"
#include "screens/UiManagerCalibrateResponseScreenState.h"
#include "screens/UiManagerCalibrationDueScreenState.h"
#include "screens/UiManagerCalibrationScreenStates.h"
#include "screens/UiManagerDiagnosticScreenState.h"
#include "screens/UiManagerExposureScreenStates.h"
#include "screens/UiManagerFunctionSettingsScreenState.h"
#include "screens/UiManagerInitializationState.h"
#include "screens/UiManagerInternalScreenStates.h"
#include "screens/UiManagerLineGraphScreenState.h"
#include "screens/UiManagerLogFilesScreenState.h"
#include "screens/UiManagerLogScreenState.h"
#include "screens/UiManagerLogSettingsScreenState.h"
#include "screens/UiManagerMainMenuScreenState.h"
#include "screens/UiManagerNeedleScreenState.h"
#include "screens/UiManagerNumericScreenState.h"
#include "screens/UiManagerPassFailScreenState.h"
#include "screens/UiManagerPcControlState.h"
#include "screens/UiManagerPositionScreenState.h"
#include "screens/UiManagerPulseChartScreenState.h"
#include "screens/UiManagerSensorSettingsScreenState.h"
#include "screens/UiManagerSetupScreenStates.h"
#include "screens/UiManagerStabilityScreenState.h"
#include "screens/UiManagerZeroScreenState.h"
#include "sensor/MeasuringModeValues.h"
#include "sensor/Setting.h"

namespace {

using Factory = std::function<std::unique_ptr<UiManager::State>(UiManager&, Ui::Screen)>;

// T must derive from UiManager::State and be constructible from the manager alone; a type that is
// not fails to compile at its row in the table.
template <typename T>
Factory make() {
    // The requested screen is ignored because T already settles it; the parameter is there to fit
    // the Factory signature.
    return [](UiManager& manager, Ui::Screen) { return std::make_unique<T>(manager); };
}

const std::map<Ui::Screen, Factory>& factories() {
    namespace S = Ui::Screens;
    // Built on the first call and only read afterwards, so the returned reference stays valid
    // until the program ends. Keys must differ, since a map holds one entry per key. A screen
    // added to the program needs a row here before newScreenState() can make it.
    static const std::map<Ui::Screen, Factory> table{
        {S::initializing, make<UiManagerInitializationState>()},
        {S::calibrationDue, make<UiManagerCalibrationDueScreenState>()},
        {S::zeroing, make<UiManagerZeroScreenState>()},
        {S::battery, make<UiManagerBatteryScreenState>()},
        {S::barChart, make<UiManagerBargraphScreenState>()},
        {S::needle, make<UiManagerNeedleScreenState>()},
        {S::position, make<UiManagerPositionScreenState>()},
        {S::absolutePosition, make<UiManagerAbsolutePositionScreenState>()},
        {S::lineGraph, make<UiManagerLineGraphScreenState>()},
        {S::stability, make<UiManagerStabilityScreenState>()},
        {S::exposure, make<UiManagerExposureScreenState>()},
        {S::dosage, make<UiManagerDosageScreenState>()},
        {S::diagnostic, make<UiManagerDiagnosticScreenState>()},
        {S::lcd, make<UiManagerLcdScreenState>()},
        {S::internalScreen, make<UiManagerInternalScreenState>()},
        {S::instrumentSettings, make<UiManagerInstrumentSettingsScreenState>()},
        {S::displaySettings, make<UiManagerDisplaySettingsScreenState>()},
        {S::sensorSettings, make<UiManagerSensorSettingsScreenState>()},
        {S::functionSettings, make<UiManagerFunctionSettingsScreenState>()},
        {S::vtSetup, make<UiManagerVantorelSetupScreenState>()},
        {S::calibrationOptions, make<UiManagerCalibrationOptionsScreenState>()},
        {S::responseGetReading, make<UiManagerCalibrateResponseScreenState>()},
        {S::pcControl, make<UiManagerPcControlState>()},
        {S::logSettings, make<UiManagerLogSettingsScreenState>()},
        {S::logFiles, make<UiManagerLogFilesScreenState>()},
        {S::numeric, make<UiManagerNumericScreenState>()},
        {S::passFail, make<UiManagerPassFailScreenState>()},
        {S::mainMenu, make<UiManagerMainMenuScreenState>()},
        {S::pulseChart, make<UiManagerPulseChartScreenState>()},
    };
    return table;
}

// The logging variants, made by the log settings screen's Start.
const std::map<Ui::Screen, Factory>& loggingFactories() {
    namespace S = Ui::Screens;
    // Each row names its code twice, as the key and as the template argument, and the two must
    // agree. The factory drops the requested screen, so a row with the key S::logNeedle and the
    // argument S::logNumeric would build the numeric variant for a needle request.
    static const std::map<Ui::Screen, Factory> table{
        {S::logBarChart, make<UiManagerLogScreenState<UiManagerBargraphScreenState, S::logBarChart>>()},
        {S::logNeedle, make<UiManagerLogScreenState<UiManagerNeedleScreenState, S::logNeedle>>()},
        {S::logLineGraph, make<UiManagerLogScreenState<UiManagerLineGraphScreenState, S::logLineGraph>>()},
        {S::logNumeric, make<UiManagerLogScreenState<UiManagerNumericScreenState, S::logNumeric>>()},
        {S::logPassFail, make<UiManagerLogScreenState<UiManagerPassFailScreenState, S::logPassFail>>()},
        {S::logPulseChart, make<UiManagerLogScreenState<UiManagerPulseChartScreenState, S::logPulseChart>>()},
        {S::logPosition, make<UiManagerLogScreenState<UiManagerPositionScreenState, S::logPosition>>()},
        {S::logAbsolutePosition,
         make<UiManagerLogScreenState<UiManagerAbsolutePositionScreenState, S::logAbsolutePosition>>()},
        {S::logStability, make<UiManagerLogScreenState<UiManagerStabilityScreenState, S::logStability>>()},
    };
    return table;
}

}  // namespace

// Works in two stages: the mode decides which family of screens applies, then the stored choice
// for that family picks the variant. Each code returned here has a row in loggingFactories(); a
// new one needs a row too, or newLoggingState() answers null.
std::optional<Ui::Screen> loggingScreen(const MeasuringModeSetting* mode) {
    namespace S = Ui::Screens;
    using namespace MeasuringModeValues;
    // Without a mode there is nothing to switch on, so the line graph is taken and the stored
    // choice is not consulted.
    if (!mode) return S::logLineGraph;
    switch (mode->currentMode()) {
    case Power:
    case Energy:
    case Lux:
    case FootCandles:
    case Irradiance:
    case Hold:
    case Continuous:
    case Lumens:
    case PulsedPower:
    case LowFrequencyPower:
        // Each branch of this inner switch returns, its default included, so control cannot run on
        // into the Track case below.
        switch (ConfigurationManager::measurementScreen()) {
        case ReadingScreen::needle: return S::logNeedle;
        case ReadingScreen::lineGraph: return S::logLineGraph;
        case ReadingScreen::numeric: return S::logNumeric;
        case ReadingScreen::passFail: return S::logPassFail;
        case ReadingScreen::pulseChart: return S::logPulseChart;
        // A stored choice without a logging variant of its own in this list ends at the bar chart
        // instead of failing.
        default: return S::logBarChart;
        }
    // Track reads a different stored choice from the modes above: with needle stored as the
    // measurement screen and stability as the position screen, it gives logStability.
    case Track:
        switch (ConfigurationManager::positionScreen()) {
        case ReadingScreen::absolutePosition: return S::logAbsolutePosition;
        case ReadingScreen::stability: return S::logStability;
        default: return S::logPosition;
        }
    // A mode added to MeasuringModeValues lands here, and so does not log, until it is listed in
    // one of the groups above.
    default: return std::nullopt;
    }
}

std::unique_ptr<UiManager::State> newLoggingState(UiManager& manager, Ui::Screen logScreen) {
    const auto& table = loggingFactories();
    const auto found = table.find(logScreen);
    // Ordinary screens are not in this table, so a code such as S::needle gives null here although
    // newScreenState() can make it.
    if (found == table.end()) return nullptr;
    return found->second(manager, logScreen);
}

std::unique_ptr<UiManager::State> newScreenState(UiManager& manager, Ui::Screen screen) {
    const auto& table = factories();
    const auto found = table.find(screen);
    // The caller must test for null before using the state. The logging codes also end here, as
    // they are kept in the other table.
    if (found == table.end()) return nullptr;
    return found->second(manager, screen);
}
