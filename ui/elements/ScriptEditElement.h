#pragma once
// A value entered with the arrow keys alone: one line of fixed texts and
// editable fields laid out by "Format" ("{Name}" places the fields that
// "Elements".Name describes, "{{}" a brace). Left and Right move between the
// editable fields (wrapping, skipping fixed texts), Up and Down step the
// selected field through its choices (wrapping, never carrying into the
// next digit), Enter runs "OnOk" while "IsValid" holds. A field offers a
// list of texts ("Options"), a list of formatted numbers ("Min", "Max" and
// "Format"), or the digits of a number between "Min" and "Max"; every step
// writes the value at once into the description's "Current".
//
// Current is read when the fields are built (at load, and when Format, a
// range, a number format or an options list changes); a Current outside
// its range is shown at the nearest end and reported on the debug output.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/ScriptCommand.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/SelectionColors.h"

namespace Ui {

class ScriptEditElement : public ScriptGuiElement {
public:
    // Beyond these a description is a fault of gui.json, not a bigger editor.
    static constexpr std::size_t MAX_FIELDS = 64;
    static constexpr std::int64_t MAX_LIST_OPTIONS = 4096;

    struct Field {
        std::vector<std::wstring> options;  // one option: a fixed text
        int current = 0;                    // the option shown
        int offset = 0;                     // added to current for the field's number
        std::function<void()> changed;      // writes the value back; empty for fixed texts
    };

    ScriptEditElement(const std::wstring& name, LayoutInterface& layout, ScriptContext& context);
    ~ScriptEditElement() override;

    void draw(platform::HDC dc, const platform::RECT& rect) override;
    void load(const ScriptRef& entry) override;
    unsigned long claimedKeys() const override { return KEYS_ARROWS_ENTER; }
    void handleKey(int keyId) override;
    void userCommand(const std::wstring& word) override;
    platform::SIZE preferredSize(platform::HDC dc, int availableWidth, int availableHeight) override;

    const std::vector<Field>& fields() const { return m_fields; }
    // The selected field's index; -1 when no field is editable.
    int selection() const { return m_selection; }
    // The line as shown: every field's current option.
    std::wstring text() const;

private:
    using Action = void (ScriptEditElement::*)();

    // The keys of one "Elements" member, read once however often the
    // fields are rebuilt.
    struct Description {
        std::wstring name;
        bool hasOptions = false;
        ScriptContextArrayPropertyKey<UiString> options;
        ScriptContextPropertyKey<double> min;
        ScriptContextPropertyKey<double> max;
        ScriptContextPropertyKey<UiString> format;
        ScriptContextPropertyKey<double> current;
    };

    void rebuild();
    const Description& description(const std::wstring& name);
    void addFixed(const std::wstring& text);
    void addOptions(const Description& d);
    void addNumber(const Description& d);
    void addDigits(const Description& d, int min, int max, int value);
    void writeDigits(const ScriptContextPropertyKey<double>& current, std::size_t first, std::size_t count);
    void writeCurrent(const ScriptContextPropertyKey<double>& current, double value);
    int limitCurrent(const Description& d, int min, int max);
    void checkFieldCount(std::size_t more) const;

    void previous();
    void next();
    void increment();
    void decrement();
    void ok();
    void step(int by);
    void moveSelection(int by);

    ScriptContextOnChangedConnection m_rebuildConnection;
    ScriptContextPropertyKey<platform::LOGFONTW> m_font;
    ScriptContextPropertyKey<UiString> m_format;
    ScriptContextPropertyKey<ScriptCommand> m_onOk;
    ScriptContextPropertyKey<bool> m_isValid;
    SelectionColors m_selectionColors;
    ScriptRef m_elements;
    std::map<std::wstring, Description> m_descriptions;
    std::map<std::wstring, Action> m_userCommands;
    std::vector<Field> m_fields;
    int m_selection = -1;
};

}  // namespace Ui
