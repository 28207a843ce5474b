/*
 * Fills three set-up screens from shared row helpers and builds the instrument's description text.
 * Each show() collects the power status and the screen's rows and sends them as a new screen. When
 * settings are read back, the instrument settings update just the rows that depend on them, while
 * the reduced set-up sends all its rows again under a new sequence. A language change also builds
 * the rows anew, because their captions are looked up at the moment they are added.
 */
#include "screens/UiManagerSetupScreenStates.h"

#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "core/TimeUtil.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerSensorSettingsScreenState.h"

namespace {

namespace I = Ui::Params::InstrumentRows;
namespace C = Ui::Params::SetupCaptions;

using Params = std::vector<Ui::ScreenParamValue>;

std::wstring text(std::uint16_t id) { return StringManager::getString(id); }

}  // namespace

// lineFeeds must not be negative: the cast to size_t would turn it into a huge length. A value of
// 3 leaves two empty lines before the calibration label, 1 leaves none.
std::wstring instrumentDescription(UiManagerOutInterface& out, int lineFeeds) {
    std::wstring description = ConfigurationManager::editionName() + L"\u00A0" + out.softwareVersionText() + L" " +
                               text(Strings::SNLabel) + L"\u00A0" + out.serialNumberText() +
                               std::wstring(static_cast<std::size_t>(lineFeeds), L'\n');
    if (const auto date = out.instrumentCalibrationDate())
        description += text(Strings::CalibratedLabel) + L"\n" + TimeUtil::formatDate(*date) + L"\n";
    return description;
}

// ---- Instrument settings ------------------------------------------------------------

UiManagerInstrumentSettingsScreenState::UiManagerInstrumentSettingsScreenState(UiManager& manager)
    : State(manager, UiManager::SetupScreen), m_settingsRows(*this) {}

void UiManagerInstrumentSettingsScreenState::addRows(Params& params) {
    m_settingsRows.addBaudRateRows(params);
    // The callback runs addRows() again, and with it this registration, so the captions and the
    // callback are renewed together. The power status is not among these rows and stays as last
    // sent.
    m_settingsRows.addLanguageRows(params, [this] {
        Params rows;
        addRows(rows);
        // A new sequence: answers to the texts of the old language are dropped.
        showScreen(std::make_unique<ToUiModule::SetScreenParams>(std::move(rows)));
    });
    m_settingsRows.addLineFrequencyRows(params);
    m_settingsRows.addAnalogOutputRows(params);
    // settingsChanged() computes this flag again from the same null test; the two must stay alike,
    // or the flag would change its meaning after the first refresh.
    params.push_back(I::CantMeasure.value(out().settings().measuringMode == nullptr));
    m_settingsRows.addDateTimeRows(params);
    params.push_back(I::InfoText.value(instrumentDescription(out(), 3)));
    params.push_back(C::ZeroCaption.value(text(Strings::Zero)));
    params.push_back(C::ExitCaption.value(text(Strings::Exit)));
    params.push_back(C::FilesCaption.value(text(Strings::Files)));
    params.push_back(C::MenuCaption.value(text(Strings::Menu)));
}

void UiManagerInstrumentSettingsScreenState::show() {
    Params params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    addRows(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::instrumentSettings, std::move(params)));
}

// Sends just the line frequency, the analog output and the measuring flag. The other rows and
// captions are left as they stand on the screen.
void UiManagerInstrumentSettingsScreenState::settingsChanged() {
    Params params;
    m_settingsRows.addLineFrequencyRows(params);
    m_settingsRows.addAnalogOutputRows(params);
    // A head connected or taken away offers zeroing or not.
    params.push_back(I::CantMeasure.value(out().settings().measuringMode == nullptr));
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// ---- Display settings ---------------------------------------------------------------

UiManagerDisplaySettingsScreenState::UiManagerDisplaySettingsScreenState(UiManager& manager)
    : State(manager, UiManager::SetupScreen), m_graphTypes(*this, false), m_settingsRows(*this) {}

// These rows are built in this one place: the screen has no language row and no settingsChanged()
// of its own, so nothing in this class sends them a second time.
void UiManagerDisplaySettingsScreenState::show() {
    Params params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    m_graphTypes.addParams(params);
    m_settingsRows.addShowSettingRows(params);
    m_settingsRows.addReadingLevelRows(params);
    m_settingsRows.addBacklightRows(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::displaySettings, std::move(params)));
}

// ---- Reduced set-up -----------------------------------------------------------------

UiManagerVantorelSetupScreenState::UiManagerVantorelSetupScreenState(UiManager& manager)
    : State(manager, UiManager::SetupScreen), m_settingsRows(*this) {}

void UiManagerVantorelSetupScreenState::addRows(Params& params) {
    params.push_back(I::CantMeasure.value(out().settings().measuringMode == nullptr));
    m_settingsRows.addSensorRows(params, false);
    m_settingsRows.addHelpTexts(params);
    m_settingsRows.addShowSettingRows(params);
    m_settingsRows.addLanguageRows(params, [this] { showRowsAgain(); });
    m_settingsRows.addLineFrequencyRows(params);
    m_settingsRows.addDateTimeRows(params);
    // The instrument's description ends in a line break with or without a calibration date, so the
    // one added here leaves a single empty line before the head's text.
    params.push_back(I::InfoText.value(instrumentDescription(out(), 1) + L"\n" + sensorDescription(out())));
    params.push_back(C::ZeroCaption.value(text(Strings::Zero)));
    params.push_back(C::ExitCaption.value(text(Strings::Exit)));
}

// Unlike show(), it names no screen and leaves out the power status: the view stays and gets new
// rows. It still goes through showScreen(), so answers to the earlier rows no longer count.
void UiManagerVantorelSetupScreenState::showRowsAgain() {
    Params params;
    addRows(params);
    showScreen(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerVantorelSetupScreenState::show() {
    Params params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    addRows(params);
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::vtSetup, std::move(params)));
}

void UiManagerVantorelSetupScreenState::settingsChanged() { showRowsAgain(); }
