#pragma once
// The literal readers of the script value types: each turns one gui.json
// element into a new value of its type. Numbers, fonts and alignments are
// read leniently (a "UiScript:" debug line and a fallback); the other types
// strictly (Ui::ScriptError).

#include <memory>
#include <string>
#include <variant>

#include "platform/GdiTypes.h"
#include "ui/IconId.h"
#include "ui/NumberFormatter.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"
#include "ui/ScriptValueType.h"
#include "ui/UiString.h"

namespace Ui {

class ScriptCommand;

namespace ScriptTypes {

void parseScriptRef(std::unique_ptr<ScriptRef>& out, const ScriptRef& element, ScriptContext& context);
void parseString(std::unique_ptr<UiString>& out, const ScriptRef& element, ScriptContext& context);
void parseFont(std::unique_ptr<platform::LOGFONTW>& out, const ScriptRef& element, ScriptContext& context);
void parsePowerStatus(std::unique_ptr<PowerStatus>& out, const ScriptRef& element, ScriptContext& context);
void parseIconId(std::unique_ptr<IconId>& out, const ScriptRef& element, ScriptContext& context);
void parseNumber(std::unique_ptr<double>& out, const ScriptRef& element, ScriptContext& context);
void parseColor(std::unique_ptr<unsigned long>& out, const ScriptRef& element, ScriptContext& context);
void parseBool(std::unique_ptr<bool>& out, const ScriptRef& element, ScriptContext& context);
void parseTextFormat(std::unique_ptr<cegui::DrawTextFormat>& out, const ScriptRef& element, ScriptContext& context);
void parseTimeStamp(std::unique_ptr<CTimeStamp>& out, const ScriptRef& element, ScriptContext& context);
// The command entry reader, with the command parser.
void parseCommandEntry(std::unique_ptr<ScriptCommand>& out, const ScriptRef& entry, ScriptContext& context);

// The font record of a font literal {"Name", "Height", "Weight"}, starting
// from the default font; never throws.
platform::LOGFONTW makeFont(const ScriptRef& element);
// The font of an absent element: the default font.
void defaultFont(std::unique_ptr<platform::LOGFONTW>& out);

// The literal reader that belongs to each value type. The types without a
// literal form (PowerStatus, NumberFormatter, TimeStamp) read every
// element as their default.
inline void readLiteral(std::unique_ptr<ScriptRef>& out, const ScriptRef& e, ScriptContext& c) { parseScriptRef(out, e, c); }
inline void readLiteral(std::unique_ptr<UiString>& out, const ScriptRef& e, ScriptContext& c) { parseString(out, e, c); }
inline void readLiteral(std::unique_ptr<platform::LOGFONTW>& out, const ScriptRef& e, ScriptContext& c) { parseFont(out, e, c); }
inline void readLiteral(std::unique_ptr<PowerStatus>& out, const ScriptRef& e, ScriptContext& c) { parsePowerStatus(out, e, c); }
inline void readLiteral(std::unique_ptr<ScriptCommand>& out, const ScriptRef& e, ScriptContext& c) { parseCommandEntry(out, e, c); }
inline void readLiteral(std::unique_ptr<IconId>& out, const ScriptRef& e, ScriptContext& c) { parseIconId(out, e, c); }
inline void readLiteral(std::unique_ptr<double>& out, const ScriptRef& e, ScriptContext& c) { parseNumber(out, e, c); }
inline void readLiteral(std::unique_ptr<unsigned long>& out, const ScriptRef& e, ScriptContext& c) { parseColor(out, e, c); }
inline void readLiteral(std::unique_ptr<bool>& out, const ScriptRef& e, ScriptContext& c) { parseBool(out, e, c); }
inline void readLiteral(std::unique_ptr<cegui::DrawTextFormat>& out, const ScriptRef& e, ScriptContext& c) { parseTextFormat(out, e, c); }
inline void readLiteral(std::unique_ptr<NumberFormatter>& out, const ScriptRef&, ScriptContext&) { out = std::make_unique<NumberFormatter>(); }
inline void readLiteral(std::unique_ptr<CTimeStamp>& out, const ScriptRef& e, ScriptContext& c) { parseTimeStamp(out, e, c); }

// Appends the literal of every element of an array, or of the array a
// 'Template names, to target, in order. False when the element is no array.
template <typename T>
bool readLiteralArray(ScriptValueVector<T>& target, const ScriptRef& element, ScriptContext& context) {
    return forEachElement(element, [&](const ScriptRef& item) {
        std::unique_ptr<T> value;
        readLiteral(value, item, context);
        target.push_back(std::move(*value));
    });
}

// An array literal: a new vector of the elements' literals.
template <typename T>
void readLiteral(std::unique_ptr<ScriptValueVector<T>>& out, const ScriptRef& element, ScriptContext& context) {
    auto values = std::make_unique<ScriptValueVector<T>>();
    if (!readLiteralArray(*values, element, context)) throw ScriptError("Element not array");
    out = std::move(values);
}

}  // namespace ScriptTypes

namespace PropertySlot {

// Stores the literal that T's reader makes of element.
template <typename T>
auto literal(const ScriptRef& element, ScriptContext& context) {
    return [&element, &context](std::unique_ptr<T>& slot) {
        std::unique_ptr<T> value;
        ScriptTypes::readLiteral(value, element, context);
        store(slot, std::move(*value));
    };
}

}  // namespace PropertySlot

}  // namespace Ui
