/*
 * Builds one screen for the time a PC is in control: show() collects the power status and three
 * texts and sends them as a single new screen. No commands or change callbacks are registered
 * here.
 */
#include "screens/UiManagerPcControlState.h"

#include <boost/format.hpp>

#include "core/ConfigurationManager.h"
#include "screens/ScreenParams.h"

UiManagerPcControlState::UiManagerPcControlState(UiManager& manager) : State(manager, UiManager::PcControlScreen) {}

void UiManagerPcControlState::show() {
    namespace P = Ui::Params;
    // boost::wformat throws when placeholders and arguments differ in number, so the text must
    // keep exactly one %s.
    const std::wstring message =
        (boost::wformat(L"The %s meter is presently under remote control.") % ConfigurationManager::editionName()).str();
    std::vector<Ui::ScreenParamValue> params{
        P::Status::PowerStatus.value(out().powerStatus()),
        P::PcControl::Title.value(Ui::UiString(L"Remote Control Mode")),
        P::PcControl::Message.value(Ui::UiString(message)),
        P::PcControl::ExtraMessage.value(Ui::UiString(
            L"\nThe Screen will not be updated and there will be no response to the Keypad for the duration of the "
            L"remote control session.")),
    };
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::pcControl, std::move(params)));
}
