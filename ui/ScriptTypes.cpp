/*
 * Turns elements of gui.json into freshly allocated script values. The readLiteral overloads
 * choose the reader by the type of the out pointer, for single values and array elements alike. A
 * reader assigns out as its last step, so one that throws leaves the pointer as it was. Members
 * are looked up through ScriptRef, so a literal can take them from its template.
 */
#include "ui/ScriptTypes.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "core/PowerManager.h"
#include "core/Saturate.h"
#include "platform/Debug.h"

namespace Ui::ScriptTypes {

// Copies the handle, not the element: the result points into the parsed document and must not
// outlive it.
void parseScriptRef(std::unique_ptr<ScriptRef>& out, const ScriptRef& element, ScriptContext&) {
    out = std::make_unique<ScriptRef>(element);
}

void parseString(std::unique_ptr<UiString>& out, const ScriptRef& element, ScriptContext&) {
    if (const auto text = element.tryGetString()) {
        out = std::make_unique<UiString>(*text);
        return;
    }
    // Not a plain string, so a number under "'String" is required; getNumber throws without one.
    out = std::make_unique<UiString>(core::saturatingCast<int>(element[L"'String"].getNumber()));
}

platform::LOGFONTW makeFont(const ScriptRef& element) {
    auto font = scriptDefaultValue<platform::LOGFONTW>();
    // GDI reads a negative lfHeight as character height: a Height of 20 is stored as -20.
    if (const auto height = element[L"Height"].tryGetNumber())
        font.lfHeight = core::saturatingCast<platform::LONG>(-*height, font.lfHeight);
    if (const auto weight = element[L"Weight"].tryGetString()) {
        if (*weight == L"Normal")
            font.lfWeight = platform::FW_NORMAL;
        else if (*weight == L"Bold")
            font.lfWeight = platform::FW_BOLD;
        else
            platform::debugPrint(L"UiScript: Font 'Weight' ('%s') invalid", *weight);
    }
    if (const auto name = element[L"Name"].tryGetString()) {
        // The terminator needs a place too, so a name of exactly LF_FACESIZE characters is refused
        // and the default face stays.
        if (name->size() >= static_cast<std::size_t>(platform::LF_FACESIZE)) {
            platform::debugPrint(L"UiScript: Font 'Name' ('%s') too long", *name);
        } else {
            // The copy brings no terminator: without the clearing, "Foo" over "Arial" would read
            // "Fooal".
            std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
            std::wmemcpy(font.lfFaceName, name->c_str(), name->size());
        }
    }
    return font;
}

void parseFont(std::unique_ptr<platform::LOGFONTW>& out, const ScriptRef& element, ScriptContext&) {
    out = std::make_unique<platform::LOGFONTW>(makeFont(element));
}

void defaultFont(std::unique_ptr<platform::LOGFONTW>& out) { out = std::make_unique<platform::LOGFONTW>(makeFont(ScriptRef())); }

void parsePowerStatus(std::unique_ptr<PowerStatus>& out, const ScriptRef&, ScriptContext&) {
    out = std::make_unique<PowerStatus>(static_cast<PowerStatus>(0));
}

void parseIconId(std::unique_ptr<IconId>& out, const ScriptRef& element, ScriptContext&) {
    // Kept in 16 bits: the low half of the id.
    out = std::make_unique<IconId>(
        static_cast<IconId>(core::saturatingCast<std::uint32_t>(element[L"IconId"].getNumber())));
}

void parseNumber(std::unique_ptr<double>& out, const ScriptRef& element, ScriptContext&) {
    const auto number = element.tryGetNumber();
    if (!number) platform::debugPrint(L"UiScript: Not a number");
    out = std::make_unique<double>(number.value_or(0.0));
}

void parseColor(std::unique_ptr<unsigned long>& out, const ScriptRef& element, ScriptContext&) {
    const auto r = element[L"R"].tryGetNumber();
    const auto g = element[L"G"].tryGetNumber();
    const auto b = element[L"B"].tryGetNumber();
    const auto component = [](double value) { return core::saturatingCast<std::uint32_t>(value) & 0xFFu; };
    // Red takes the lowest byte: R 255, G 128, B 0 gives 255 + 32768 = 33023. Only the low eight
    // bits of a component count, so 256 acts as 0. If one of the three is missing, the element
    // itself must be a number, or getNumber throws.
    if (r && g && b)
        out = std::make_unique<unsigned long>(component(*r) | component(*g) << 8 | component(*b) << 16);
    else
        out = std::make_unique<unsigned long>(core::saturatingCast<std::uint32_t>(element.getNumber()));
}

void parseBool(std::unique_ptr<bool>& out, const ScriptRef& element, ScriptContext&) {
    out = std::make_unique<bool>(element.getBool());
}

void parseTextFormat(std::unique_ptr<cegui::DrawTextFormat>& out, const ScriptRef& element, ScriptContext&) {
    // A non-string throws here, while an unknown word, "center" in lower case included, only
    // prints a line and gives left alignment.
    const std::wstring word = element.getString();
    cegui::DrawTextFormat format{platform::DT_LEFT};
    if (word == L"Center")
        format.flags = platform::DT_CENTER;
    else if (word == L"Right")
        format.flags = platform::DT_RIGHT;
    else if (word != L"Left")
        platform::debugPrint(L"UiScript: Not a text alignment option.");
    out = std::make_unique<cegui::DrawTextFormat>(format);
}

void parseTimeStamp(std::unique_ptr<CTimeStamp>& out, const ScriptRef&, ScriptContext&) {
    out = std::make_unique<CTimeStamp>(scriptDefaultValue<CTimeStamp>());
}

}  // namespace Ui::ScriptTypes
