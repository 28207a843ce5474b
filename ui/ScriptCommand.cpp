/*
 * Builds script commands, runs them and resolves what elements show of them. Caption and
 * visibility are each a variant of fixed values and property keys, and the methods look at the
 * alternative held at each call instead of caching a result.
 */
#include "ui/ScriptCommand.h"

#include <utility>

namespace Ui {

ScriptCommand::ScriptCommand(std::wstring caption, Function function)
    : m_caption(std::move(caption)), m_function(std::move(function)), m_visibility(true) {}

ScriptCommand::ScriptCommand(std::wstring caption, bool commandFlag, Function function)
    : m_caption(std::move(caption)), m_function(std::move(function)), m_commandFlag(commandFlag), m_visibility(true) {}

ScriptCommand::ScriptCommand(Caption caption, bool commandFlag, Function function, bool isSubMenu,
                             ScriptContextPropertyKey<bool> visibility)
    : m_caption(std::move(caption)),
      m_function(std::move(function)),
      m_commandFlag(commandFlag),
      m_isSubMenu(isSubMenu),
      m_visibility(std::move(visibility)) {}

// The default command is invisible, so visibility must be set here or the icon would not show.
ScriptCommand ScriptCommand::withIcon(IconId icon, Function function) {
    ScriptCommand command;
    command.m_caption = icon;
    command.m_function = std::move(function);
    command.m_visibility = true;
    return command;
}

void ScriptCommand::execute() const {
    // A key or a list entry bound to no command is a harmless no-op.
    if (m_function) m_function();
}

bool ScriptCommand::isVisible() const {
    if (const bool* fixed = std::get_if<bool>(&m_visibility)) return *fixed;
    // A property that no longer exists shows nothing.
    const bool* visible = std::get<1>(m_visibility).get();
    return visible && *visible;
}

// Overload resolution picks the visit for the alternative held, so each alternative of Caption
// needs its own overload in CaptionVisitor.
void ScriptCommand::visitCaption(CaptionVisitor& visitor) const {
    std::visit([&visitor](const auto& caption) { visitor.visit(caption); }, m_caption);
}

}  // namespace Ui
