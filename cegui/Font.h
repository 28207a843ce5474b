#pragma once
// A font made from a LOGFONTW, deleted with the holder. Select it with
// cegui::SelectedObject(dc, font), which does not take it over.

#include "platform/GdiTypes.h"

namespace cegui {

class Font {
public:
    explicit Font(const platform::LOGFONTW& font);
    ~Font();
    Font(Font&& other) noexcept : m_font(other.m_font) { other.m_font = nullptr; }
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    platform::HFONT handle() const { return m_font; }

private:
    platform::HFONT m_font;
};

}  // namespace cegui
