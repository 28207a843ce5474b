/*
 * Runs the zeroing screen: its buttons send requests to out(), and a timer asks for the status of
 * the zeroing while it runs. poll() passes an ending on to out(), while the overridden
 * notifications such as zeroingStarted() and zeroingFailed() change the text and the buttons.
 * zeroingStarted() must come first in each run, because it resets the poll count and the flags
 * that poll() and zeroingFailed() read.
 */
#include "screens/UiManagerZeroScreenState.h"

#include <array>

#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"
#include "screens/UiManagerMeasurementScreenState.h"

namespace {

namespace Z = Ui::Params::Zeroing;

// By head type 0 .. 12: unsupported, disconnected, thermopiles (2-4),
// photodiodes (5-8), pyroelectric and energy heads (9-11), "RP".
constexpr std::array<UiManagerZeroScreenState::Texts, 13> headTexts = [] {
    using namespace Strings;
    const UiManagerZeroScreenState::Texts plain{ZeroingInstrument, ZeroingTakesAbout30Seconds};
    const UiManagerZeroScreenState::Texts thermopile{ZeroingInstrument, ZeroingTakesAbout30Seconds2};
    const UiManagerZeroScreenState::Texts photodiode{ZeroingInstrument, ToZeroProperlyProtectSensor};
    const UiManagerZeroScreenState::Texts sensor{ZeroingSensor, ToZeroSensorProperlyProtect};
    // The position in the array is the head type, so the order matters: type 6 gives the
    // photodiode texts, type 10 the sensor texts and type 12 the plain ones. The entries are
    // string ids, turned into words when the screen is shown.
    return std::array<UiManagerZeroScreenState::Texts, 13>{plain,      plain,      thermopile, thermopile, thermopile,
                                                           photodiode, photodiode, photodiode, photodiode, sensor,
                                                           sensor,     sensor,     plain};
}();

std::wstring text(std::uint16_t id) { return StringManager::getString(id); }

}  // namespace

// A head type beyond the table gets the texts of type 0, so 13 reads the plain entry instead of
// running past the end.
UiManagerZeroScreenState::Texts UiManagerZeroScreenState::textsFor(std::uint32_t headType) {
    return headType < headTexts.size() ? headTexts[headType] : headTexts[0];
}

UiManagerZeroScreenState::UiManagerZeroScreenState(UiManager& manager)
    : State(manager, UiManager::ZeroingScreen), m_timer(manager.out()) {}

UiManagerZeroScreenState::~UiManagerZeroScreenState() = default;

// One button serves both purposes: true makes it Start, false makes it Abort. The label and the
// action are made together, so they cannot disagree.
Ui::Command UiManagerZeroScreenState::startAbortCommand(bool start) {
    if (start) return Ui::Command(text(Strings::Start), addCommand([this] { out().startZeroing(); }));
    return Ui::Command(text(Strings::Abort), addCommand([this] {
                           // Polling stops before the abort is requested, so the run being given
                           // up is not polled further.
                           m_timer.stop();
                           out().abortZeroing();
                       }));
}

// Opens with the Start button and no Save command, since there is no result yet. The instruction
// depends on the head type read at this moment.
void UiManagerZeroScreenState::show() {
    const Texts texts = textsFor(out().headType());
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(out().powerStatus())};
    addSensorInfo(out(), params);
    params.push_back(Z::ZeroingExitCommand.value(Ui::Command(text(Strings::Exit), addCommand([this] { showSetupScreen(); }))));
    params.push_back(Z::ZeroingTitle.value(text(texts.title)));
    params.push_back(Z::ZeroingState.value(text(Strings::PressStartToBeginZeroing) + L"\n" + text(texts.instruction)));
    params.push_back(Z::StartAbortCommand.value(startAbortCommand(true)));
    showScreen(std::make_unique<ToUiModule::SetScreen>(Ui::Screens::zeroing, std::move(params)));
}

// The timer that would notice the end of a zeroing belongs to this state, so a zeroing still
// running is aborted when the screen is left.
void UiManagerZeroScreenState::exit() { out().abortZeroingIfRunning(); }

// Sends just the parameters that change. An empty start leaves the button out of the update, so it
// stays as it was.
void UiManagerZeroScreenState::sendState(std::uint16_t textId, std::optional<bool> start) {
    std::vector<Ui::ScreenParamValue> params{Z::ZeroingState.value(text(textId))};
    if (start) params.push_back(Z::StartAbortCommand.value(startAbortCommand(*start)));
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerZeroScreenState::zeroingStarted() {
    // Every run starts from zero: a count left from the last run would shorten the time allowed,
    // and an old m_timedOut would put the timeout text on an ordinary failure.
    m_polls = 0;
    m_timedOut = false;
    m_reportedStatus = false;
    m_timer.start([this] { poll(); }, POLL_MS, true);
    sendState(Strings::ZeroingInProgress, false);
}

void UiManagerZeroScreenState::abortStarted() {
    m_timer.stop();
    sendState(Strings::ZeroingAbortedByTheUser, true);
}

// Offers Save beside a new Start, so the user can keep the result or zero again. The timer is not
// touched here; poll() stops it before reporting completion.
void UiManagerZeroScreenState::zeroingCompleted() {
    std::vector<Ui::ScreenParamValue> params{
        Z::ZeroingState.value(text(Strings::ZeroingCompletedSuccessfully)),
        Z::SaveCommand.value(Ui::Command(text(Strings::Save), addCommand([this] { out().saveZeroing(); }))),
        Z::StartAbortCommand.value(startAbortCommand(true)),
    };
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

void UiManagerZeroScreenState::zeroingFailed() {
    // Needed here because poll() leaves the timer running when it reports zeroFailed.
    m_timer.stop();
    if (!m_timedOut) {
        sendState(Strings::ZeroingFailed, true);
        return;
    }
    std::vector<Ui::ScreenParamValue> params{
        Z::ZeroingState.value(text(Strings::ZeroingFailed) + L"\n" + text(Strings::ZeroingDidNotFinishIn)),
        Z::StartAbortCommand.value(startAbortCommand(true)),
    };
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// An empty value for SaveCommand takes the button away once the values are stored.
void UiManagerZeroScreenState::zeroingSaved() {
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(
        std::vector<Ui::ScreenParamValue>{Z::ZeroingState.value(text(Strings::TheNewZeroValuesHave)), Z::SaveCommand.value(std::nullopt)}));
}

// Runs on each timer tick and either ends the zeroing or counts one more poll towards the limit.
void UiManagerZeroScreenState::poll() {
    // The status of the module's last answer; this query's answer is read by the next poll.
    const DeviceCommand::ZeroStatus status = out().queryZeroing();
    switch (status) {
    case DeviceCommand::zeroCompleted:
        m_timer.stop();
        out().zeroingCompleted();
        return;
    case DeviceCommand::zeroFailed: out().zeroingFailed(); return;
    case DeviceCommand::zeroAborted:
        m_timer.stop();
        out().abortZeroing();
        return;
    case DeviceCommand::zeroInProgress: break;
    default:
        // Not a status of a running zeroing: waited on like one, and said once.
        if (!m_reportedStatus)
            platform::debugPrint(L"UiManagerZeroScreenState: zeroing status %d while zeroing\r\n",
                                 static_cast<int>(status));
        m_reportedStatus = true;
        break;
    }
    // Both a zeroing in progress and an unknown status count. With MAX_POLLS at 120 and POLL_MS at
    // 1000, the first 119 polls return here and the 120th gives up after about 120 s.
    if (++m_polls < MAX_POLLS) return;
    // The module never finished: it is stopped and the zeroing counts as failed.
    platform::debugPrint(L"UiManagerZeroScreenState: zeroing not finished after %u s\r\n",
                         static_cast<unsigned>(MAX_POLLS * POLL_MS / 1000));
    m_timer.stop();
    // Must be set before out().zeroingFailed(), because this screen's zeroingFailed() reads it to
    // choose the longer message.
    m_timedOut = true;
    out().abortZeroingIfRunning();
    out().zeroingFailed();
}
