#include "ui/ScriptRef.h"

#include <array>

#include "platform/Utf8.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"

namespace Ui {

namespace {

const wchar_t* const templateMember = L"'Template";

// The templates one chain has passed; a second visit is a cycle.
class Visited {
public:
    void add(const Json::Value* value, const std::wstring& name) {
        for (int i = 0; i < m_count; ++i) {
            if (m_values[i] == value)
                throw ScriptError("Template cycle: '" + platform::toUtf8(name) + "' leads back to itself");
        }
        if (m_count < static_cast<int>(m_values.size())) m_values[m_count++] = value;
    }

private:
    std::array<const Json::Value*, maxTemplateLinks> m_values{};
    int m_count = 0;
};

// Follows template links for one lookup or walk. The count of links is
// shared by the nested lookups that find each template, so that no chain,
// however it is built, goes past maxTemplateLinks.
class TemplateChain {
public:
    explicit TemplateChain(const ScriptDocument* document) : m_document(document) {}

    // The value in `start`, or along its chain, that is an object holding
    // `name`: the member's value, or null.
    const Json::Value* lookup(const Json::Value* start, std::wstring_view name) {
        Visited visited;
        for (const Json::Value* value = start; value;) {
            if (!value->is<Json::Object>()) return nullptr;
            if (const Json::Value* member = value->find(name)) return member;
            value = next(*value, visited);
        }
        return nullptr;
    }

    // The template the object's "'Template" names, or null when it names
    // none, or none that exists.
    const Json::Value* next(const Json::Value& object, Visited& visited) {
        const Json::Value* link = object.find(templateMember);
        const std::wstring* name = link ? link->getIf<std::wstring>() : nullptr;
        if (!name || !m_document) return nullptr;
        if (++m_links > maxTemplateLinks) throw ScriptError("Template chain longer than 64 links at '" + platform::toUtf8(*name) + "'");
        const Json::Value* found = lookup(m_document->templates().value(), *name);
        if (found) visited.add(found, *name);
        return found;
    }

private:
    const ScriptDocument* m_document;
    int m_links = 0;
};

}  // namespace

ScriptRef ScriptRef::operator[](std::wstring_view name) const {
    TemplateChain chain(m_document);
    return ScriptRef(m_document, chain.lookup(m_value, name));
}

std::optional<std::wstring> ScriptRef::tryGetString() const {
    const std::wstring* text = m_value ? m_value->getIf<std::wstring>() : nullptr;
    return text ? std::optional<std::wstring>(*text) : std::nullopt;
}

std::optional<double> ScriptRef::tryGetNumber() const {
    const double* number = m_value ? m_value->getIf<double>() : nullptr;
    return number ? std::optional<double>(*number) : std::nullopt;
}

std::optional<bool> ScriptRef::tryGetBool() const {
    const bool* flag = m_value ? m_value->getIf<bool>() : nullptr;
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

namespace {

template <typename T>
T valueOrError(std::optional<T> value) {
    if (!value) throw ScriptError("Element not present or wrong type");
    return std::move(*value);
}

}  // namespace

std::wstring ScriptRef::getString() const { return valueOrError(tryGetString()); }
double ScriptRef::getNumber() const { return valueOrError(tryGetNumber()); }
bool ScriptRef::getBool() const { return valueOrError(tryGetBool()); }

namespace ScriptTypes {

bool forEachElement(const ScriptRef& element, const ElementReader& reader) {
    TemplateChain chain(element.document());
    Visited visited;
    for (const Json::Value* value = element.value(); value;) {
        if (const Json::Array* array = value->getIf<Json::Array>()) {
            for (const Json::Value& item : *array) reader(ScriptRef(element.document(), &item));
            return true;
        }
        if (!value->is<Json::Object>()) return false;
        value = chain.next(*value, visited);
    }
    return false;
}

void forEachArrayElement(const ScriptRef& element, const ElementReader& reader) {
    if (!forEachElement(element, reader)) throw ScriptError("Element not array");
}

}  // namespace ScriptTypes

}  // namespace Ui
