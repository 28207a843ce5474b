#pragma once
// Stand-in elements for tests of the layout engine and the UI thread, and a
// registry of them. A stub's size comes from its entry's "Width" and
// "Height" (numbers or expressions; absent or negative: all the space it
// is offered), and a change of either asks for a new arrangement. "Claims"
// (a number) is its claimed-keys mask. It fills its rectangle with its
// BackColor when painted, and writes what happened to it into a log:
// "<name> draw", "<name> key <id>", "<name> command <word>".
//
// Registered types: "Stub" (background layer), "ForeStub" (foreground,
// ticked; it asks for a redraw on every tick).

#include <functional>
#include <string>
#include <vector>

#include "ui/ElementTypeRegistry.h"
#include "ui/elements/ScriptGuiElement.h"

namespace uitest {

struct StubLog {
    std::vector<std::wstring> events;
    // Called after a stub logged a user command, with its name and the word.
    std::function<void(const std::wstring& name, const std::wstring& word)> onCommand;
    // Called after a stub logged a key.
    std::function<void(const std::wstring& name, int keyId)> onKey;

    void clear() { events.clear(); }
};

class StubElement : public Ui::ScriptGuiElement {
public:
    StubElement(const std::wstring& name, Ui::LayoutInterface& layout, Ui::ScriptContext& context, bool foreground,
                StubLog& log);

    void load(const Ui::ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return m_claims; }
    void handleKey(int keyId) override;
    void userCommand(const std::wstring& word) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;
    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void tick(bool& redraw) override { redraw = true; }

private:
    StubLog& m_log;
    unsigned long m_claims = 0;
    Ui::ScriptContextPropertyKey<double> m_width;
    Ui::ScriptContextPropertyKey<double> m_height;
    Ui::ScriptContextOnChangedConnection m_sizeConnection;
};

// "Stub" and "ForeStub", logging into log (which must outlive the registry's use).
Ui::ElementTypeRegistry stubElementTypes(StubLog& log);

}  // namespace uitest
