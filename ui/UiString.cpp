/*
 * Gives the text to show: the stored literal, or the string-table entry, looked up anew on each
 * call of text().
 */
#include "ui/UiString.h"

#include <cstdint>

#include "core/NumberFormat.h"
#include "core/StringManager.h"

namespace Ui {

UiString::UiString(const FormattedValue& value) : m_value(value.toString()) {}

std::wstring UiString::text() const {
    if (const auto* literal = std::get_if<std::wstring>(&m_value)) return *literal;
    return StringManager::getString(static_cast<std::uint32_t>(std::get<int>(m_value)) & 0xFFFFu);
}

}  // namespace Ui
