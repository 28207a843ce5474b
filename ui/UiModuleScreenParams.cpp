// Screen parameters into bound script properties ("$" + name), and the two
// ways back to the Brain: changes of watched parameters and chosen commands.

#include "core/Failure.h"
#include "ui/ScriptCommand.h"
#include "ui/UiModule.h"

class UiModule::SetScreenParamVisitor {
public:
    SetScreenParamVisitor(UiModule& module, const std::wstring& name, std::size_t kind, std::uint32_t changeToken)
        : m_module(module), m_name(L"$" + name), m_kind(kind), m_changeToken(changeToken) {}

    // Values: set, then watched when the parameter has a token, so that
    // this set does not report.
    template <typename T>
    void operator()(const T& value) {
        const auto key = this->key<T>();
        context().setProperty(key, value);
        if (m_changeToken == 0) return;
        UiModule& module = m_module;
        const std::uint32_t token = m_changeToken;
        auto report = [&module, key, token] {
            if (const T* current = key.get())
                module.sendToBrain(std::make_unique<FromUiModule::ScreenParamChanged>(
                    Ui::ScreenParamValue::Value(std::in_place_type<T>, *current), token));
        };
        // Sent again with a token, a parameter keeps one subscription.
        m_module.m_screenParamConnections[{m_kind, m_name}] = context().registerOnChanged(std::move(report), key);
    }

    // Commands are never watched.
    void operator()(const Ui::Command& command) { context().setProperty(key<Ui::ScriptCommand>(), scriptCommand(command)); }
    void operator()(const std::optional<Ui::Command>& command) {
        // No command: the invisible default that does nothing.
        context().setProperty(key<Ui::ScriptCommand>(), command ? scriptCommand(*command) : Ui::ScriptCommand());
    }
    void operator()(const std::vector<Ui::Command>& commands) {
        Ui::ScriptValueVector<Ui::ScriptCommand> list;
        list.reserve(commands.size());
        for (const Ui::Command& command : commands) list.push_back(scriptCommand(command));
        context().setProperty(key<Ui::ScriptValueVector<Ui::ScriptCommand>>(), list);
    }

private:
    Ui::ScriptContext& context() const { return *m_module.m_context; }

    template <typename T>
    Ui::ScriptContextPropertyKey<T> key() const {
        return {m_name, &context().boundSet()};
    }

    Ui::ScriptCommand scriptCommand(const Ui::Command& command) const {
        UiModule& module = m_module;
        const std::uint32_t id = command.commandId;
        return Ui::ScriptCommand(command.caption, command.flag, [&module, id] { module.sendCommandSelected(id); });
    }

    UiModule& m_module;
    std::wstring m_name;
    std::size_t m_kind;
    std::uint32_t m_changeToken;
};

void UiModule::applyScreenParams(const std::vector<Ui::ScreenParamValue>& params) {
    // Elements bound to the parameters hear of them once, after the last.
    Ui::ScriptContextFreezer freezer(*m_context);
    for (const Ui::ScreenParamValue& param : params) {
        CHECK_CONDITION(param.name != nullptr);
        std::visit(SetScreenParamVisitor(*this, *param.name, param.value.index(), param.changeToken), param.value);
    }
}
