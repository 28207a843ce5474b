/*
 * Owns one GDI font handle. A moved-from holder is left with null, which the destructor skips, so
 * no font is deleted twice.
 */
#include "cegui/Font.h"

#include "platform/Gdi.h"

namespace cegui {

Font::Font(const platform::LOGFONTW& font) : m_font(platform::CreateFontIndirectW(&font)) {}

Font::~Font() {
    if (m_font) platform::DeleteObject(m_font);
}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        if (m_font) platform::DeleteObject(m_font);
        m_font = other.m_font;
        other.m_font = nullptr;
    }
    return *this;
}

}  // namespace cegui
