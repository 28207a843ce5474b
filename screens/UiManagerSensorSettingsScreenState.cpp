/*
 * Describes the connected head and lists its settings rows. show() sends them as a new screen with
 * the power status; settingsChanged() builds the same rows again through addRows() and sends them
 * as an update, so both ways give the same content.
 */
#include "screens/UiManagerSensorSettingsScreenState.h"

#include "core/StringManager.h"
#include "core/Strings.h"
#include "core/TimeUtil.h"
#include "screens/ScreenParams.h"

std::wstring sensorDescription(UiManagerOutInterface& out) {
    if (out.isPowerHead()) {
        // The no-break space keeps the label and the serial number together when the text wraps. A
        // head without a calibration date gives this line alone.
        std::wstring text = out.sensorName() + L" " + StringManager::getString(Strings::SNLabel) + L"\u00A0" +
                            out.sensorSerialNumber() + L"\n";
        if (const auto date = out.sensorCalibrationDate())
            text += StringManager::getString(Strings::CalibratedLabel) + L"\n" + TimeUtil::formatDate(*date) + L"\n";
        return text;
    }
    // Energy heads, and heads the instrument does not know.
    if (out.isEnergyHead()) return StringManager::getString(Strings::SensorTypeNotSupported);
    return StringManager::getString(Strings::NoSensorConnected);
}

UiManagerSensorSettingsScreenState::UiManagerSensorSettingsScreenState(UiManager& manager)
    : State(manager, UiManager::SetupScreen), m_settingsRows(*this) {}

void UiManagerSensorSettingsScreenState::addRows(std::vector<Ui::ScreenParamValue>& params) {
    params.push_back(Ui::Params::DisplaySettings::InfoText.value(sensorDescription(out())));
    m_settingsRows.addSensorRows(params, false);
    m_settingsRows.addHelpTexts(params);
}

void UiManagerSensorSettingsScreenState::show() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    addRows(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::sensorSettings, std::move(params)));
}

void UiManagerSensorSettingsScreenState::settingsChanged() {
    // The description and the help texts too: another head may have been connected.
    std::vector<Ui::ScreenParamValue> params;
    addRows(params);
    // Sent through updateParams(), not showScreen(), so the refresh does not count as a new
    // screen.
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}
