#pragma once
// A script command: what a menu entry, a soft key, a key binding or an
// element's command property does when it is chosen, with the caption and
// visibility that elements show for it. A command is a value: it is copied
// into properties, vectors and the elements that show it. Its caption and
// visibility may be keys of script properties, so that they follow the
// script while the command stays the same.

#include <functional>
#include <string>
#include <variant>

#include "ui/IconId.h"
#include "ui/ScriptContextPropertyKey.h"
#include "ui/ScriptValueType.h"
#include "ui/UiString.h"

namespace Ui {

class ScriptCommand {
public:
    // In this order: a fixed text, a fixed icon, a text property, an icon
    // property. gui.json gives the last two; screens give fixed texts.
    using Caption = std::variant<std::wstring, IconId, ScriptContextPropertyKey<UiString>, ScriptContextPropertyKey<IconId>>;
    // A fixed flag, or a bool property.
    using Visibility = std::variant<bool, ScriptContextPropertyKey<bool>>;
    using Function = std::function<void()>;

    // Elements read the caption through a visitor of their own.
    class CaptionVisitor {
    public:
        virtual ~CaptionVisitor() = default;
        virtual void visit(const std::wstring& text) = 0;
        virtual void visit(IconId icon) = 0;
        virtual void visit(const ScriptContextPropertyKey<UiString>& text) = 0;
        virtual void visit(const ScriptContextPropertyKey<IconId>& icon) = 0;
    };

    // Invisible, with an empty caption and nothing to do: what an absent
    // command gives.
    ScriptCommand() = default;
    ScriptCommand(std::wstring caption, Function function);
    ScriptCommand(std::wstring caption, bool commandFlag, Function function);
    ScriptCommand(Caption caption, bool commandFlag, Function function, bool isSubMenu,
                  ScriptContextPropertyKey<bool> visibility);
    // A visible command shown as a fixed icon (the soft-key page arrows).
    static ScriptCommand withIcon(IconId icon, Function function);

    // Runs the action; a command without one does nothing.
    void execute() const;
    // The fixed flag, or the bool property's current value.
    bool isVisible() const;
    bool commandFlag() const { return m_commandFlag; }
    bool isSubMenu() const { return m_isSubMenu; }
    bool hasFunction() const { return static_cast<bool>(m_function); }

    const Caption& caption() const { return m_caption; }
    const Visibility& visibility() const { return m_visibility; }
    void visitCaption(CaptionVisitor& visitor) const;

private:
    Caption m_caption;
    Function m_function;
    bool m_commandFlag = false;
    bool m_isSubMenu = false;
    Visibility m_visibility = false;
};

// A subscriber of a command property also hears of changes of the
// command's caption and visibility properties.
template <>
struct ScriptValueInputs<ScriptCommand> {
    template <typename Attach>
    static void forEach(const ScriptCommand& command, Attach&& attach) {
        if (const auto* text = std::get_if<2>(&command.caption())) attach(*text);
        if (const auto* icon = std::get_if<3>(&command.caption())) attach(*icon);
        if (const auto* visible = std::get_if<1>(&command.visibility())) attach(*visible);
    }
};

}  // namespace Ui
