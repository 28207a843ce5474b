/*
 * Turns a command's caption into a plain text or icon value: the command calls back a visitor,
 * which fills in the result. Captions held in a property are read at that moment, so a later
 * change shows up only after another captionOf. The two icon helpers build their icon object anew
 * on each call.
 */
#include "ui/elements/CommandCaption.h"

#include "cegui/Icon.h"
#include "ui/ScriptCommand.h"

namespace Ui {

namespace {
class CaptionReader : public ScriptCommand::CaptionVisitor {
public:
    CommandCaption caption;

    void visit(const std::wstring& text) override { caption.text = text; }
    void visit(IconId icon) override { setIcon(icon); }
    void visit(const ScriptContextPropertyKey<UiString>& text) override {
        // A property that went away shows no text.
        if (const UiString* value = text.get()) caption.text = value->text();
    }
    void visit(const ScriptContextPropertyKey<IconId>& icon) override {
        // A property that went away still makes this an icon caption, with id 0, rather than an
        // empty text.
        const IconId* value = icon.get();
        setIcon(value ? *value : IconId{0});
    }

private:
    void setIcon(IconId icon) {
        caption.isIcon = true;
        caption.icon = icon;
    }
};
}  // namespace

CommandCaption captionOf(const ScriptCommand& command) {
    CaptionReader reader;
    command.visitCaption(reader);
    return reader.caption;
}

platform::SIZE iconResourceSize(int id) {
    const cegui::Icon icon(id);
    return icon ? cegui::iconSize(icon.handle()) : platform::SIZE{0, 0};
}

void drawBlackIcon(platform::HDC dc, int id, int x, int y) {
    const cegui::Icon icon(id);
    if (icon) cegui::drawIcon(dc, x, y, icon.handle(), 0x000000);
}

}  // namespace Ui
