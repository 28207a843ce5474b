// The screen state base: dispatch of the UI's messages, write-back of
// changed parameters, the sending helpers.

#include "core/Failure.h"
#include "platform/Debug.h"
#include "screens/ScreenParams.h"
#include "screens/UiManager.h"
#include "screens/UiManagerStates.h"

// The manager's screen code changes on construction, not in enter(), so a state should be built
// only when it is about to become the current one.
UiManager::State::State(UiManager& manager, std::uint32_t screenCode) : m_out(&manager.out()), m_manager(&manager) {
    manager.setCurrentScreenCode(screenCode);
}

UiManager::State::~State() = default;

void UiManager::State::handlePowerKeyHold(const FromUiModule::PowerKeyHold&) {
    platform::debugPrint(L"Pressed Power\r\n");
}

namespace {

// Writes a changed value into the variable of its alternative.
class ScreenParamChangedVisitor {
public:
    explicit ScreenParamChangedVisitor(void* target) : m_target(target) {}
    template <typename T>
    void operator()(const T& value) const {
        *static_cast<T*>(m_target) = value;
    }

private:
    // Untyped, so the visitor cannot check it: it must point to a variable of exactly the type the
    // variant holds. handleScreenParamChanged() compares the kinds before it gets here.
    void* m_target;
};

}  // namespace

void UiManager::State::handleScreenParamChanged(const FromUiModule::ScreenParamChanged& message) {
    const auto token = m_targets.find(message.changeToken);
    // Both tests must precede the write. The token tells which variable is meant, and the kind is
    // the index of the value's alternative; a mismatch would write one type into a variable of
    // another.
    if (token == m_targets.end() || token->second.kind != message.value.index()) {
        platform::debugPrint(L"UiManager::State: no variable for change token %u (kind %u)\r\n", message.changeToken,
                             static_cast<unsigned>(message.value.index()));
        return;
    }
    void* target = token->second.address;
    std::visit(ScreenParamChangedVisitor(target), message.value);
    // Callbacks are keyed by the variable's address, not by the token. A variable without a
    // callback is simply written.
    const auto found = m_onChanged.find(target);
    if (found == m_onChanged.end()) return;
    // A copy: the callback may change the callbacks, or replace this state. It runs last.
    const std::function<void()> callback = found->second;
    callback();
}

void UiManager::State::handleCommandSelected(const FromUiModule::CommandSelected& message) {
    const std::uint32_t id = message.commandId;
    if (id == noCommand) return;
    // Ids are indexes into the list: with three commands 0 to 2 are valid and 3 is reported and
    // dropped.
    if (id >= m_commands.size()) {
        platform::debugPrint(L"UiManager::State: command %u is not registered (%u commands)\r\n", id,
                             static_cast<unsigned>(m_commands.size()));
        return;
    }
    // A copy: the command may register others, or replace this state. It runs last.
    const std::function<void()> command = m_commands[id];
    // An entry may hold an empty function, and calling that would throw std::bad_function_call.
    if (command) command();
}

void UiManager::State::handleSetScreenRequest(const FromUiModule::SetScreenRequest& message) {
    if (message.screen == Ui::Screens::defaultScreen) {  // the reading screen
        m_manager->showMeasurementScreen();
        return;
    }
    // Without a state for the requested screen the current one stays. setState() may end this
    // object, so no member may be used after it.
    if (std::unique_ptr<State> next = newScreenState(*m_manager, message.screen)) m_manager->setState(std::move(next));
}

void UiManager::State::enter() { show(); }

void UiManager::State::updatePowerStatus() {
    std::vector<Ui::ScreenParamValue> params{Ui::Params::Status::PowerStatus.value(m_out->powerStatus())};
    updateParams(std::make_unique<ToUiModule::SetScreenParams>(std::move(params)));
}

// Defaults for states that take no part in zeroing: a notice that reaches one of them is reported
// instead of being lost silently.
void UiManager::State::zeroingStarted() { REPORT_MESSAGE("UiManager::State::zeroingStarted not handled"); }
void UiManager::State::abortStarted() { REPORT_MESSAGE("UiManager::State::abortStarted not handled"); }
void UiManager::State::zeroingCompleted() { REPORT_MESSAGE("UiManager::State::zeroingCompleted not handled"); }
void UiManager::State::zeroingFailed() { REPORT_MESSAGE("UiManager::State::zeroingFailed not handled"); }
void UiManager::State::zeroingSaved() { REPORT_MESSAGE("UiManager::State::zeroingSaved not handled"); }

// The id is the entry's position, so the list must only grow at its end; removing an entry would
// shift ids the view already holds.
std::uint32_t UiManager::State::addCommand(std::function<void()> callback) {
    m_commands.push_back(std::move(callback));
    return static_cast<std::uint32_t>(m_commands.size() - 1);
}

// There is at most one callback per address: a later one replaces the earlier, and an empty one
// removes it.
void UiManager::State::setOnChanged(const void* target, std::function<void()> callback) {
    if (callback)
        m_onChanged[target] = std::move(callback);
    else
        m_onChanged.erase(target);
}

// The same address and kind give the same token again, so rows that are rebuilt keep their tokens.
// Otherwise the token is one above the highest in the ordered map: 1 at first, 3 when 1 and 2 are
// taken. The address is written to later, so the variable must live as long as the state takes
// messages.
std::uint32_t UiManager::State::changeToken(void* address, std::size_t kind) {
    for (const auto& [token, target] : m_targets)
        if (target.address == address && target.kind == kind) return token;
    const std::uint32_t token = m_targets.empty() ? 1 : m_targets.rbegin()->first + 1;
    m_targets[token] = Target{address, kind};
    return token;
}

// Starts a new sequence, also when the message carries only parameters; updateParams() sends
// within the current one.
void UiManager::State::showScreen(std::unique_ptr<ToUiModule::Message> message) {
    m_manager->sendNewScreen(std::move(message));
}

void UiManager::State::updateParams(std::unique_ptr<ToUiModule::Message> message) { m_manager->send(std::move(message)); }

void UiManager::State::showMeasurementScreen() { m_manager->showMeasurementScreen(); }

void UiManager::State::showSetupScreen() { m_manager->showScreen(SetupScreen); }
