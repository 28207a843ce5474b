#include "ui/ScriptResources.h"

#include <memory>

#include "ui/Json.h"
#include "ui/ScriptCommand.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptError.h"
#include "ui/ScriptExpression.h"
#include "ui/ScriptTypes.h"

namespace Ui {

namespace {

using IdList = ScriptPropertySet::IdList;
using TImpl = ScriptContext::TImpl;

template <typename... Ts>
struct TypeList {};

// The value types that have a type name, in type-id order.
using ScalarTypes = TypeList<ScriptRef, UiString, platform::LOGFONTW, PowerStatus, ScriptCommand, IconId, double,
                             unsigned long, bool, cegui::DrawTextFormat, NumberFormatter, CTimeStamp>;

// Empties the vector property, then appends the literal of each element of
// the array in order: a fault part-way leaves the elements read before it.
template <typename E>
IdList& storeLiteralArray(ScriptPropertySet& set, const std::wstring& name, const ScriptRef& value,
                          ScriptContext& context) {
    using Vector = ScriptValueVector<E>;
    Vector* stored = nullptr;
    IdList& ids = set.modify<Vector>(name, [&stored](std::unique_ptr<Vector>& slot) {
        PropertySlot::store(slot, Vector());
        stored = slot.get();
    });
    if (!ScriptTypes::readLiteralArray(*stored, value, context)) throw ScriptError("Element not array");
    return ids;
}

template <typename T>
IdList& storeLiteralValue(ScriptPropertySet& set, const std::wstring& name, const ScriptRef& value,
                          ScriptContext& context) {
    if constexpr (IsScriptValueVector<T>::value)
        return storeLiteralArray<typename T::value_type>(set, name, value, context);
    else
        return TImpl::storeLiteral<T>(context, set, name, value);
}

// A resource of type T: the literal of its value.
template <typename T>
IdList& writeResource(const std::wstring& name, const ScriptRef& value, ScriptContext& context) {
    return storeLiteralValue<T>(context.resourceSet(), name, value, context);
}

// A command keeps keys of its caption, visibility and list, which live in
// the bound set; the next screen deletes them, and a command kept as a
// resource would then name properties that are gone. So gui.json may not
// hold commands as resources.
template <>
IdList& writeResource<ScriptCommand>(const std::wstring&, const ScriptRef&, ScriptContext&) {
    throw ScriptError("UiScriptContext: Command resources are not supported");
}
template <>
IdList& writeResource<ScriptValueVector<ScriptCommand>>(const std::wstring& name, const ScriptRef& value,
                                                        ScriptContext& context) {
    return writeResource<ScriptCommand>(name, value, context);
}

// The bound property "$" + name of type T: a copy of the current value of
// an expression (made once, no lasting link), or the literal.
template <typename T>
IdList& createBoundProperty(const std::wstring& name, const ScriptRef& value, ScriptContext& context) {
    const std::wstring target = L"$" + name;
    ScriptContextPropertyKey<T> source;
    if (TImpl::parseBinding(context, source, value, scriptDefaultValue<T>())) {
        const T copy = *source.get();
        return context.boundSet().modify<T>(target, PropertySlot::assign(copy));
    }
    return storeLiteralValue<T>(context.boundSet(), target, value, context);
}

template <template <typename> class Row, typename... Ts>
std::vector<ScriptTypeRow> makeRows(TypeList<Ts...>) {
    std::vector<ScriptTypeRow> rows;
    (rows.push_back({ScriptValueType<Ts>::name(), &Row<Ts>::write}), ...);
    (rows.push_back({ScriptValueType<ScriptValueVector<Ts>>::name(), &Row<ScriptValueVector<Ts>>::write}), ...);
    return rows;
}

template <typename T>
struct ResourceRow {
    static IdList& write(const std::wstring& name, const ScriptRef& value, ScriptContext& context) {
        return writeResource<T>(name, value, context);
    }
};

template <typename T>
struct PropertyRow {
    static IdList& write(const std::wstring& name, const ScriptRef& value, ScriptContext& context) {
        return createBoundProperty<T>(name, value, context);
    }
};

// The first row of exactly that name, or null.
const ScriptTypeRow* findRow(const std::vector<ScriptTypeRow>& rows, const std::wstring& typeName) {
    for (const auto& row : rows)
        if (row.typeName == typeName) return &row;
    return nullptr;
}

}  // namespace

const std::vector<ScriptTypeRow>& scriptResourceTypes() {
    static const std::vector<ScriptTypeRow> rows = makeRows<ResourceRow>(ScalarTypes());
    return rows;
}

const std::vector<ScriptTypeRow>& scriptPropertyTypes() {
    static const std::vector<ScriptTypeRow> rows = makeRows<PropertyRow>(ScalarTypes());
    return rows;
}

void ScriptContext::applyResourceSet(const ScriptRef& set) {
    // One freeze: the subscribers run once, after the whole set is in place.
    ScriptContextFreezer freezer(*this);
    const Json::Object* resources = set.value() ? set.value()->getIf<Json::Object>() : nullptr;
    if (!resources) throw ScriptError("Element not present or wrong type");
    // The set's own members in key order; templates play no part here.
    for (const auto& [name, resource] : *resources) setResource(name, ScriptRef(set.document(), &resource));
}

void ScriptContext::setResource(const std::wstring& name, const ScriptRef& resource) {
    ScriptContextFreezer freezer(*this);
    const ScriptTypeRow* row = findRow(scriptResourceTypes(), resource[L"Type"].getString());
    if (!row) throw ScriptError("UiScriptContext: Unknown resource type");
    queueOnChanged(row->function(name, resource[L"Value"], *this));
}

void ScriptContext::createProperty(const std::wstring& name, const std::wstring& typeName, const ScriptRef& value) {
    ScriptContextFreezer freezer(*this);
    const ScriptTypeRow* row = findRow(scriptPropertyTypes(), typeName);
    if (!row) throw ScriptError("UiScriptContext: Unknown property type");
    queueOnChanged(row->function(name, value, *this));
}

}  // namespace Ui
