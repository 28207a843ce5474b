/*
 * Leads the user through calibrating the response factor: average the power, take the zero, adjust
 * the factor, display it, try it on a line graph and finish. m_screen holds the step, and goTo()
 * sets it and calls show(), which builds the screen with the commands leading to its neighbours.
 * Two steps end by sample time instead of a key: sampleReceived() closes the averaging and the
 * graph. The factor is applied unsaved before the graph, and saveFactor() is called only from the
 * Finish command.
 */
#include "screens/UiManagerCalibrateResponseScreenState.h"

#include <cmath>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"
#include "sensor/MeasuringModeValues.h"
#include "sensor/Setting.h"

namespace {

namespace C = Ui::Params::CalibrationFactor;
namespace R = Ui::Params::Reading;
namespace S = Ui::Params::SensorRows;
using Params = std::vector<Ui::ScreenParamValue>;

// Puts the average at three quarters of the graph's height: an average of 3 gives a top of 4.
constexpr double scaleOverAverage = 4.0 / 3.0;

std::wstring text(std::uint16_t id) { return StringManager::getString(id); }

// Drops the remainder: a time of 2500999 becomes 2500.
std::int64_t milliseconds(const Sample& s) { return static_cast<std::int64_t>(s.time / 1000); }

Ui::Screen viewOf(int screen) {
    switch (screen) {
    case 1: return Ui::Screens::responseGetReading;
    case 2: return Ui::Screens::responseGetZero;
    case 3: return Ui::Screens::responseAdjustFactor;
    case 4: return Ui::Screens::responseDisplayFactor;
    default: return Ui::Screens::responseLineGraph;
    }
}

}  // namespace

UiManagerCalibrateResponseScreenState::UiManagerCalibrateResponseScreenState(UiManager& manager)
    : UiManagerCalibrationBase(manager, calResponse) {}

void UiManagerCalibrateResponseScreenState::enter() {
    CalibrationFactor* f = factor();
    if (!f) {
        // Asked for by name on a head without the factor: the list of the factors it has.
        platform::debugPrint(L"UiManagerCalibrateResponseScreenState: the head has no response factor\r\n");
        // setState() keeps the replaced state until the running call has returned, so this object
        // still exists here. The return skips the base's enter(), which would go on with a screen
        // that has just been replaced.
        manager().setState(std::make_unique<UiManagerCalibrationOptionsScreenState>(manager()));
        return;
    }
    m_currentFactor = f->get();
    m_adjustedFactor = m_currentFactor;
    m_screen = getReading;
    m_average = 0;
    m_startPending = false;
    m_averaging = false;
    MeasuringModeSetting* mode = out().settings().measuringMode;
    // The mode is switched before the base's enter(), so the averaging works on power readings; a
    // head without the setting is left as it is.
    if (mode && mode->currentMode() != MeasuringModeValues::Power) mode->selectMode(MeasuringModeValues::Power);
    UiManagerCalibrationBase::enter();
}

Ui::Command UiManagerCalibrateResponseScreenState::backCommand(ResponseScreen to) {
    return Ui::Command(text(Strings::Back), addCommand([this, to] { goTo(to); }));
}

Ui::Command UiManagerCalibrateResponseScreenState::nextCommand(std::uint16_t caption, std::function<void()> action) {
    return Ui::Command(text(caption), addCommand(std::move(action)));
}

void UiManagerCalibrateResponseScreenState::goTo(ResponseScreen screen) {
    m_screen = screen;
    show();
}

void UiManagerCalibrateResponseScreenState::show() {
    refreshExponents();
    // The last step changes only the graph screen's keys and flag and sends no new screen, so the
    // drawn curve stays. The factor is copied into the Finish command, which saves the value held
    // at this moment.
    if (m_screen == finishGraph) {
        const double value = m_adjustedFactor;
        sendParams({C::IsGraphing.value(false), C::ResponseCalBackCommand.value(backCommand(displayFactor)),
                    C::ResponseCalNextCommand.value(nextCommand(Strings::Finish, [this, value] { saveFactor(value); }))});
        return;
    }
    if (m_screen < getReading || m_screen > lineGraph) return;
    Params params;
    addCommonParams(params);
    // Lets samples through again, for example after Back from a finished graph; the finishing
    // branch above returns earlier and so leaves the flag set.
    m_finished = false;
    switch (m_screen) {
    case getReading:
        params.push_back(C::ResponseCalInstructionText.value(text(Strings::WaitForStablePowerAnd)));
        params.push_back(C::ResponseCalNextCommand.value(nextCommand(Strings::Next, [this] { startAveraging(); })));
        break;
    case adjustFactor:
        // The two parts are split before they are bound, so the edit fields start from the current
        // adjusted factor. The case then shares the Back and Next keys below.
        splitAdjustedFactor();
        params.push_back(bind(C::AdjustedFactorBeforeDot, m_integerPart));
        params.push_back(bind(C::AdjustedFactorAfterDot, m_fractionDigits));
        [[fallthrough]];
    case getZero:
    case displayFactor: {
        // Relies on the steps being numbered in order: getZero leads back to getReading and on to
        // adjustFactor. From displayFactor the next step is the graph, which goes through
        // tryFactor() so that the factor is applied first.
        const auto next = static_cast<ResponseScreen>(m_screen + 1);
        params.push_back(C::ResponseCalBackCommand.value(backCommand(static_cast<ResponseScreen>(m_screen - 1))));
        params.push_back(C::ResponseCalNextCommand.value(
            next == lineGraph ? nextCommand(Strings::Next, [this] { tryFactor(); })
                              : nextCommand(Strings::Next, [this, next] { goTo(next); })));
        break;
    }
    default:  // the graph
        params.push_back(C::ScaledValue.value(m_averageText));
        params.push_back(C::IsGraphing.value(true));
        params.push_back(C::ResponseCalBackCommand.value(backCommand(displayFactor)));
        params.push_back(C::ResponseCalNextCommand.value(nextCommand(Strings::Next, [this] { goTo(finishGraph); })));
        break;
    }
    showScreen(std::make_unique<ToUiModule::SetScreen>(viewOf(m_screen), std::move(params)));
    // The graph's time starts with the next sample.
    if (m_screen == lineGraph) m_startPending = true;
}

void UiManagerCalibrateResponseScreenState::startAveraging() {
    // Next gets an empty caption and noCommand, so the averaging can't be started a second time
    // while it runs.
    sendParams({C::ResponseCalInstructionText.value(text(Strings::Scaling)),
                C::ResponseCalNextCommand.value(Ui::Command(std::wstring(), noCommand))});
    m_averaging = true;
    m_startPending = true;
    m_average = 0;
    m_sampleCount = 0;
}

void UiManagerCalibrateResponseScreenState::tryFactor() {
    // Applied without saving: leaving without Finish puts the earlier one back.
    if (CalibrationFactor* f = factor()) f->set(m_adjustedFactor, false);
    goTo(lineGraph);
}

void UiManagerCalibrateResponseScreenState::updateReading(Params& params) {
    UiManagerMeasurementScreenState::updateReading(params);
    if (m_screen == lineGraph || m_screen == finishGraph) {
        // m_average is a finished mean by the time the graph is reached; during the averaging it
        // holds the running sum.
        const double top = m_average * scaleOverAverage;
        // An average of no power (or none at all) keeps the range's scale.
        if (std::isfinite(top) && top > scaleMin()) {
            put(params, R::ScaleMax, top);
            put(params, R::ScaleMaxText, Ui::UiString(scaleText(top)));
        }
    }
    put(params, S::HasAverage, false);
    put(params, S::AverageValue, Ui::UiString(std::wstring(L"NONE")));
    put(params, C::CurrentFactorValue, Ui::UiString(factorText(m_currentFactor)));
    put(params, C::AdjustedFactorValue, Ui::UiString(factorText(m_adjustedFactor)));
    put(params, C::CanChangeSettings, m_screen == getReading);
}

void UiManagerCalibrateResponseScreenState::readingUpdated() {
    const Sample s = out().latestSample();
    FormattedValue value;
    // For any other status the default-constructed value is sent, so the previous number doesn't
    // stay on the screen.
    if (s.status == ReadingStatus::Valid || s.status == ReadingStatus::OverRange)
        value = NumberFormat::formatValue(s.value, m_rawRangeExponent, out().readingUnits());
    sendParams({R::NumericReading.value(value.digits), R::ReadingUnits.value(value.unit)});
}

void UiManagerCalibrateResponseScreenState::sampleReceived() {
    if (m_finished) return;
    UiManagerMeasurementScreenState::sampleReceived();
    const Sample s = out().latestSample();
    if (s.time == 0) return;
    // Time is counted from the first sample after the request, whose elapsed time is therefore 0,
    // and not from the key press.
    if (m_startPending) {
        m_startTime = milliseconds(s);
        m_startPending = false;
    }
    const std::int64_t elapsed = milliseconds(s) - m_startTime;
    if (m_averaging) {
        // A sample that is not a number is left out rather than spoil the average.
        if (std::isfinite(s.value)) {
            m_average += s.value;
            ++m_sampleCount;
        }
        if (elapsed >= AVERAGING_MS) {
            // Samples of 2, NaN and 4 give 6 / 2 = 3. With no finite sample the average becomes
            // NaN, which leaves the scaled text empty and the graph on the range's scale.
            m_average = m_sampleCount ? m_average / m_sampleCount : std::nan("");
            m_averaging = false;
            m_averageText = std::isfinite(m_average) ? valueText(m_average) : std::wstring();
            goTo(getZero);
            return;
        }
    }
    if (m_screen == lineGraph && !m_finished && elapsed >= GRAPH_MS) {
        // From here on samples are ignored at the top of this method, which freezes the graph
        // until another screen is shown.
        m_finished = true;
        goTo(finishGraph);
    }
}
