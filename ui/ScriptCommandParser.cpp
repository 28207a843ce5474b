#include "ui/ScriptCommandParser.h"

#include <string>
#include <utility>

#include "ui/ScriptError.h"
#include "ui/UiServices.h"

namespace Ui::ScriptTypes {

namespace {

// "Icon" (an icon expression) when the entry has one, else "Caption" (a
// text expression; absent, an empty text).
ScriptCommand::Caption readCaption(const ScriptRef& entry, ScriptContext& context) {
    if (const ScriptRef icon = entry[L"Icon"]; icon.isValid()) return context.parseProperty<IconId>(icon);
    return context.parseProperty<UiString>(entry[L"Caption"]);
}

// Caption, visibility and sub-menu flag, read in this order; the flag is
// read once, so a later change of its property does not reach the command.
struct EntryLook {
    ScriptCommand::Caption caption;
    ScriptContextPropertyKey<bool> visibility;
    bool isSubMenu;
};

EntryLook readLook(const ScriptRef& entry, ScriptContext& context) {
    EntryLook look{readCaption(entry, context), {}, false};
    look.visibility = context.parsePropertyOrDefault<bool>(entry[L"IsVisible"], true);
    look.isSubMenu = *context.parsePropertyOrDefault<bool>(entry[L"IsSubMenu"], false).get();
    return look;
}

std::wstring stringMember(const ScriptRef& entry, const wchar_t* name) { return entry[name].getString(); }

}  // namespace

void parseCommandEntry(std::unique_ptr<ScriptCommand>& out, const ScriptRef& entry, ScriptContext& context) {
    if (entry[L"Function"].isValid()) {
        EntryLook look = readLook(entry, context);
        std::function<void()> function;
        parseCommand(function, entry, context);
        out = std::make_unique<ScriptCommand>(std::move(look.caption), false, std::move(function), look.isSubMenu,
                                              std::move(look.visibility));
    } else if (const ScriptRef commands = entry[L"Commands"]; commands.isValid()) {
        EntryLook look = readLook(entry, context);
        MultiCommand list(context, context.parseArrayProperty<ScriptCommand>(commands));
        out = std::make_unique<ScriptCommand>(std::move(look.caption), false, std::move(list), look.isSubMenu,
                                              std::move(look.visibility));
    } else if (entry.isArray()) {
        out = std::make_unique<ScriptCommand>(L"", MultiCommand(context, context.parseArrayProperty<ScriptCommand>(entry)));
    } else {
        out = std::make_unique<ScriptCommand>();
    }
}

void parseCommand(std::function<void()>& out, const ScriptRef& entry, ScriptContext& context) {
    const std::wstring word = stringMember(entry, L"Function");
    UiServices* services = &context.services();
    if (word == L"SetView") {
        out = [services, name = stringMember(entry, L"ViewName")] { services->setView(name); };
    } else if (word == L"PushOverlayView") {
        // Anything but a bool counts as absent.
        const bool newSet = entry[L"NewSet"].tryGetBool().value_or(true);
        out = [services, newSet, name = stringMember(entry, L"ViewName")] { services->pushOverlayView(name, newSet); };
    } else if (word == L"PopOverlayView") {
        out = [services] { services->popOverlayView(); };
    } else if (word == L"PopOverlayViewSet") {
        out = [services] { services->popOverlayViewSet(); };
    } else if (word == L"SetScreen") {
        out = [services, name = stringMember(entry, L"ScreenName")] { services->setScreen(name); };
    } else if (word == L"ApplyResourceSet") {
        out = [services, name = stringMember(entry, L"SetName")] { services->applyResourceSet(name); };
    } else if (word == L"SetProperty") {
        // The value stays a handle into the document (which lives as long as
        // the UI thread) and is read each time the command runs.
        const ScriptRef value = entry[L"Value"];
        std::wstring type = stringMember(entry, L"Type");
        std::wstring name = stringMember(entry, L"Name");
        out = [target = &context, name = std::move(name), type = std::move(type), value] {
            target->createProperty(name, type, value);
        };
    } else if (word == L"UserCommand") {
        out = [services, name = stringMember(entry, L"Command")] { services->userCommand(name); };
    } else {
        throw ScriptError("Unknown command in script");
    }
}

namespace {

// Lists that run lists: a list may (through a binding) contain itself, which
// would otherwise run until the stack is gone.
constexpr int maxListNesting = 64;
thread_local int listNesting = 0;

class ListNesting {
public:
    ListNesting() {
        if (listNesting >= maxListNesting) throw ScriptError("Command lists nested too deeply");
        ++listNesting;
    }
    ~ListNesting() { --listNesting; }
    ListNesting(const ListNesting&) = delete;
    ListNesting& operator=(const ListNesting&) = delete;
};

}  // namespace

void MultiCommand::operator()() const {
    const ListNesting nesting;
    // The length is fixed now; a command that shortens the list while it
    // runs leaves the later steps reading the default command, which does
    // nothing. Each step runs a copy, so that replacing the list cannot
    // pull the running command from under itself.
    const auto commands = m_context->arrayProperty(m_commands);
    for (int i = 0; i < commands.size(); ++i) {
        const ScriptCommand command = commands[i];
        command.execute();
    }
}

}  // namespace Ui::ScriptTypes
