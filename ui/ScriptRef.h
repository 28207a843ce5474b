#pragma once
// A handle to one value of the parsed gui.json. Member lookup never fails on
// a missing member: it gives a null handle, and only the typed getters turn
// that into a ScriptError. An object that lacks a member takes it from the
// template its "'Template" member names (under the root's "Templates"),
// then from that template's template, and so on.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Json.h"

namespace Ui {

class ScriptDocument;

class ScriptRef {
public:
    ScriptRef() = default;
    ScriptRef(const ScriptDocument* document, const Json::Value* value) : m_document(document), m_value(value) {}

    bool isValid() const { return m_value != nullptr; }
    bool isArray() const { return m_value && m_value->is<Json::Array>(); }

    // The member of that name, from the object or its template chain; a null
    // handle when this is no object or no link of the chain has the member.
    // A chain that comes back to a template it passed, or one of more than
    // maxTemplateLinks links, is a ScriptError.
    ScriptRef operator[](std::wstring_view name) const;

    std::optional<std::wstring> tryGetString() const;
    std::optional<double> tryGetNumber() const;
    std::optional<bool> tryGetBool() const;
    // The same values; a missing member or another type is a ScriptError
    // "Element not present or wrong type". Nothing is converted.
    std::wstring getString() const;
    double getNumber() const;
    bool getBool() const;

    const ScriptDocument* document() const { return m_document; }
    const Json::Value* value() const { return m_value; }

    friend bool operator==(const ScriptRef&, const ScriptRef&) = default;

private:
    const ScriptDocument* m_document = nullptr;
    const Json::Value* m_value = nullptr;
};

// Links of one template chain that a lookup or walk follows at most.
constexpr int maxTemplateLinks = 64;

namespace ScriptTypes {

using ElementReader = std::function<void(const ScriptRef&)>;

// Calls reader for each element of the array, first to last, and returns
// true. An object whose "'Template" names a template is walked as that
// template (its other members do not count). Anything else gives false.
bool forEachElement(const ScriptRef& element, const ElementReader& reader);
// The same; no array is a ScriptError "Element not array".
void forEachArrayElement(const ScriptRef& element, const ElementReader& reader);

}  // namespace ScriptTypes

}  // namespace Ui
