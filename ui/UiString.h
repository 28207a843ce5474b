#pragma once
// A text of the UI, given either as the text itself or by string-table id, so
// that a text by id follows the selected language whenever it is shown.

#include <string>
#include <variant>

struct FormattedValue;

namespace Ui {

class UiString {
public:
    // Alternative 0 is the text itself, alternative 1 a string-table id.
    using Value = std::variant<std::wstring, int>;

    UiString() = default;
    UiString(std::wstring text) : m_value(std::move(text)) {}
    UiString(const wchar_t* text) : m_value(std::wstring(text)) {}
    explicit UiString(int id) : m_value(id) {}
    // A formatted reading: its digits followed by its prefix and unit.
    UiString(const FormattedValue& value);

    // The text to show: a string-table id is looked up by its low 16 bits in
    // the current language.
    std::wstring text() const;

    const Value& value() const { return m_value; }
    bool isId() const { return m_value.index() == 1; }

    // A text never equals an id, even when the id's text is that text.
    friend bool operator==(const UiString&, const UiString&) = default;

private:
    Value m_value;
};

}  // namespace Ui
