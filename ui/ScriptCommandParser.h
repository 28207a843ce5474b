#pragma once
// Commands of gui.json. A command entry is one of
//   {"Function": word, members of the word, caption, "IsVisible", "IsSubMenu"}
//   {"Commands": array expression of commands, caption, "IsVisible", "IsSubMenu"}
//   [command, ...]                  a list with an empty caption, always visible
// and anything else is the default command, which is invisible and does
// nothing. The caption is "Icon" (an icon expression) or "Caption" (a text
// expression). Parsing only binds: every effect happens when the command runs.

#include <functional>
#include <memory>

#include "ui/ScriptCommand.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptRef.h"

namespace Ui::ScriptTypes {

// The literal reader of the value type "Command".
void parseCommandEntry(std::unique_ptr<ScriptCommand>& out, const ScriptRef& entry, ScriptContext& context);

// Binds the entry's "Function" word, with the members it needs, to its
// operation on the UI services or the context.
void parseCommand(std::function<void()>& out, const ScriptRef& entry, ScriptContext& context);

// Runs a list of commands in list order, each as it is when its turn comes.
class MultiCommand {
public:
    MultiCommand(ScriptContext& context, ScriptContextArrayPropertyKey<ScriptCommand> commands)
        : m_context(&context), m_commands(std::move(commands)) {}

    void operator()() const;

private:
    ScriptContext* m_context;
    ScriptContextArrayPropertyKey<ScriptCommand> m_commands;
};

}  // namespace Ui::ScriptTypes
