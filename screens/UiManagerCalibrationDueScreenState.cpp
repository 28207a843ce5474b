/*
 * Turns the calibration dates that have passed into lines of text and shows them on a screen whose
 * single command leads to the measurement screen. DueCalibrations reads the dates once, in its
 * constructor, so any() and text() answer from the same snapshot. show() builds a fresh one each
 * time it runs, so the text follows the dates and the day of that call.
 */
#include "screens/UiManagerCalibrationDueScreenState.h"

#include <boost/format.hpp>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "screens/ScreenParams.h"

namespace {

// The comparison is strict: a date equal to today is not yet due and gives nullopt.
std::optional<TimeUtil::Date> dueBefore(const std::optional<TimeUtil::Date>& due, const TimeUtil::Date& today) {
    if (due && TimeUtil::lessThan(*due, today)) return due;
    return std::nullopt;
}

// The language files keep the English placeholders (StringManager checks them).
std::wstring dueLine(std::uint32_t id, const TimeUtil::Date& date) {
    return (boost::wformat(StringManager::getString(id)) % TimeUtil::formatDate(date)).str();
}

}  // namespace

DueCalibrations::DueCalibrations(UiManagerOutInterface& out, const TimeUtil::Date& today)
    : instrument(dueBefore(out.instrumentCalibrationDueDate(), today)),
      sensor(out.isPowerHead() ? dueBefore(out.sensorCalibrationDueDate(), today) : std::nullopt) {}

std::wstring DueCalibrations::text() const {
    std::wstring text;
    // With only the instrument due the text still ends in a line feed; with neither due it is
    // empty.
    if (instrument) text += dueLine(Strings::InstrumentIsDueForCalibration, *instrument) + L"\n";
    if (sensor) text += dueLine(Strings::SensorIsDueForCalibration, *sensor);
    return text;
}

UiManagerCalibrationDueScreenState::UiManagerCalibrationDueScreenState(UiManager& manager)
    : State(manager, UiManager::CalibrationDueScreen) {}

void UiManagerCalibrationDueScreenState::show() {
    namespace P = Ui::Params;
    const Ui::Command next(StringManager::getString(Strings::Continue),
                           addCommand([this] { showMeasurementScreen(); }));
    std::vector<Ui::ScreenParamValue> params{
        P::Status::PowerStatus.value(out().powerStatus()),
        P::CalibrationDue::ContinueCommand.value(next),
        P::CalibrationDue::CalibrationDueMsg.value(DueCalibrations(out(), TimeUtil::Date::today()).text()),
    };
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::calibrationDue, std::move(params)));
}
