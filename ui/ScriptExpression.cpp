/*
 * Turns script members into property keys and keeps computed ones current. A member is first tried
 * as a binding, resource or computed expression, and otherwise stored as a literal in a hidden
 * property. A computed expression takes its target key first, reads its inputs through the same
 * readers, runs its evaluator once, and then subscribes a copy of the evaluator to the inputs. The
 * context adopts that connection, which keeps the evaluator subscribed after the reader has
 * returned.
 */
#include "ui/ScriptExpression.h"

#include <memory>
#include <utility>

#include "core/Failure.h"
#include "core/Saturate.h"
#include "ui/ScriptCommand.h"
#include "ui/ScriptError.h"
#include "ui/ScriptTypes.h"

namespace Ui {

namespace {

// The value an evaluator reads: its inputs always exist while it runs,
// since the context ends its evaluators before it deletes their inputs.
template <typename T>
const T& currentValue(const ScriptContextPropertyKey<T>& key) {
    const T* value = key.get();
    CHECK_CONDITION(value != nullptr);
    return *value;
}

}  // namespace

// --- Evaluators ---
// Each writes its target on every run, changed or not, so the target's
// subscribers hear of every change of an input.

template <typename T>
void ScriptContext::TImpl::IfApplier<T>::operator()() const {
    // The first entry whose case holds wins, and one without a condition ends the search. With
    // {false, A}, {true, B}, {no condition, C} the loop skips A and writes B; C is not looked at.
    for (const Option& option : options) {
        if (option.condition && !currentValue(*option.condition)) continue;
        const T value = currentValue(option.value);
        context->setProperty(target, value);
        return;
    }
    context->resetProperty(target);
}

template <typename T>
void ScriptContext::TImpl::IndexApplier<T>::operator()() const {
    // Truncated toward zero: 1.9 selects 1, -0.5 selects 0; NaN selects nothing.
    const int at = core::saturatingCast<int>(currentValue(index), -1);
    const auto view = context->arrayProperty(array);
    // An index outside the array (a list that shrank, say) gives the default
    // rather than stopping the UI.
    if (at >= 0 && at < view.size())
        context->setProperty(target, view[at]);
    else
        context->resetProperty(target);
}

// The scan stops at the first deciding input: with neutral true, {true, false, true} ends at the
// second and writes false. An empty list writes the neutral value, so 'And of nothing is true and
// 'Or of nothing is false.
void ScriptContext::TImpl::AndOrApplier::operator()() const {
    bool result = neutral;
    for (const bool input : context->arrayProperty(inputs)) {
        if (input != neutral) {
            result = input;
            break;
        }
    }
    context->setProperty(target, result);
}

void ScriptContext::TImpl::NotApplier::operator()() const { context->setProperty(target, !currentValue(input)); }

// --- Readers ---

template <typename T>
void ScriptContext::TImpl::IfOptionReader<T>::operator()(const ScriptRef& option, const ScriptRef& condition) const {
    if (condition.isValid()) {
        // The case is read in its own statement before the value, which keeps the order of hidden
        // names: case first, then value, then "Else".
        auto conditionKey = context.parseProperty<bool>(condition);
        options.push_back({std::move(conditionKey), context.parseProperty<T>(option[L"Value"])});
    }
    // This entry follows the option's own case, so "Else" is used when that case fails; since it
    // has no condition, later options in a list are then not reached.
    if (const ScriptRef otherwise = option[L"Else"]; otherwise.isValid())
        options.push_back({std::nullopt, context.parseProperty<T>(otherwise)});
}

template <typename T>
void ScriptContext::TImpl::ArrayElementReader<T>::operator()(const ScriptRef& element) const {
    keys.push_back(context.parseProperty<T>(element));
}

template <typename T>
ScriptPropertySet::IdList& ScriptContext::TImpl::storeLiteral(ScriptContext& context, ScriptPropertySet& set,
                                                              const std::wstring& name, const ScriptRef& element) {
    std::unique_ptr<T> value;
    ScriptTypes::readLiteral(value, element, context);
    return set.modify<T>(name, [&value](std::unique_ptr<T>& slot) { PropertySlot::store(slot, std::move(*value)); });
}

namespace {

// An expression can hold itself through a template ({"'If": {"'Template":
// "Self"}}), and every option is read as an expression again, so the reader
// counts how deep it is; no sound view comes near this depth.
constexpr int maxExpressionDepth = 64;
thread_local int expressionDepth = 0;

// Holds one level for as long as a reader runs, exceptions included. The 64th nested reader still
// enters; the 65th throws before the increment, and as its destructor does not run, the count
// stays balanced while the outer ones unwind to 0.
class ExpressionNesting {
public:
    ExpressionNesting() {
        if (expressionDepth >= maxExpressionDepth) throw ScriptError("Expression nested too deeply");
        ++expressionDepth;
    }
    ~ExpressionNesting() { --expressionDepth; }
    ExpressionNesting(const ExpressionNesting&) = delete;
    ExpressionNesting& operator=(const ExpressionNesting&) = delete;
};

}  // namespace

template <typename T>
ScriptContextPropertyKey<T> ScriptContext::TImpl::readProperty(ScriptContext& context, const ScriptRef& member,
                                                              const T& initial) {
    Key<T> key;
    if (!member.isValid()) {
        key = anonymousKey<T>(context);
        context.boundSet().modify<T>(key.name, PropertySlot::assign(initial));
        return key;
    }
    const ExpressionNesting nesting;
    if (parseBinding(context, key, member, initial)) return key;
    // parseBinding leaves key alone when it returns false, so a hidden name is taken only now that
    // the member is to be read as a literal.
    key = anonymousKey<T>(context);
    storeLiteral<T>(context, context.boundSet(), key.name, member);
    return key;
}

// The forms are tried in a fixed order and the first found wins: an object holding both 'Bind and
// 'If is read as a binding.
template <typename T>
bool ScriptContext::TImpl::parseBinding(ScriptContext& context, Key<T>& out, const ScriptRef& member,
                                        const T& initial) {
    if (const ScriptRef name = member[L"'Bind"]; name.isValid()) {
        // The "$" keeps script names apart from the "#" hidden ones in the same set: 'Bind "x"
        // becomes "$x". A value already there is kept, so initial matters only while the property
        // is empty.
        out = {L"$" + name.getString(), &context.boundSet()};
        context.boundSet().initializeIfEmpty<T>(out.name, PropertySlot::assign(initial));
        return true;
    }
    if (const ScriptRef name = member[L"'Resource"]; name.isValid()) {
        // Found by name and by the type the reader expects.
        out = {name.getString(), &context.resourceSet()};
        if (!context.resourceSet().getProperty<T>(out.name)) throw ScriptError("Resource not found");
        return true;
    }
    if constexpr (std::is_same_v<T, bool>) {
        if (parseLogical(context, out, member)) return true;
    }
    // Vectors come from a binding or a resource alone. Letting them through here would make '[]
    // ask for an array of arrays.
    if constexpr (!IsScriptValueVector<T>::value) {
        return parseIndexOrIf(context, out, member);
    } else {
        return false;
    }
}

template <typename T>
bool ScriptContext::TImpl::parseIndexOrIf(ScriptContext& context, Key<T>& out, const ScriptRef& member) {
    if (const ScriptRef array = member[L"'[]"]; array.isValid()) {
        out = anonymousKey<T>(context);
        IndexApplier<T> applier{&context, {}, {}, out};
        // The index is read before the array, so the hidden names run target, index, array. A
        // missing "Index" reads as the default value of double.
        applier.index = context.parseProperty<double>(member[L"Index"]);
        applier.array = context.parseArrayProperty<T>(array);
        // This first run fills the target before its key is handed out. Without it an enclosing
        // expression that reads the key as an input would fail the null check in currentValue.
        applier();
        context.adoptConnection(context.registerOnChanged(Callback(applier), applier.array, applier.index));
        return true;
    }
    if (const ScriptRef condition = member[L"'If"]; condition.isValid()) {
        out = anonymousKey<T>(context);
        IfApplier<T> applier{&context, {}, out};
        const IfOptionReader<T> reader{context, applier.options};
        // A list of option objects, each with its own "Case"; otherwise the
        // object holding "'If" is the one option and "'If" its case.
        const bool isList =
            ScriptTypes::forEachElement(condition, [&reader](const ScriptRef& option) { reader(option, option[L"Case"]); });
        if (!isList) reader(member, condition);
        applier();
        // Callback takes a copy of the applier, so the options must be complete by now. How many
        // inputs there are depends on the script, so the connection starts with none and each case
        // and value is attached in turn.
        auto connection = context.registerOnChanged(Callback(applier));
        for (const auto& option : applier.options) {
            if (option.condition) context.attachOnChanged(connection, *option.condition);
            context.attachOnChanged(connection, option.value);
        }
        context.adoptConnection(std::move(connection));
        return true;
    }
    return false;
}

// One evaluator serves 'And and 'Or, told apart by the neutral value; an object holding both is
// read as 'And, the first in the list.
bool ScriptContext::TImpl::parseLogical(ScriptContext& context, Key<bool>& out, const ScriptRef& member) {
    for (const auto& [word, neutral] : {std::pair{L"'And", true}, std::pair{L"'Or", false}}) {
        const ScriptRef inputs = member[word];
        if (!inputs.isValid()) continue;
        out = anonymousKey<bool>(context);
        AndOrApplier applier{&context, neutral, {}, out};
        applier.inputs = context.parseArrayProperty<bool>(inputs);
        applier();
        context.adoptConnection(context.registerOnChanged(Callback(applier), applier.inputs));
        return true;
    }
    if (const ScriptRef input = member[L"'Not"]; input.isValid()) {
        out = anonymousKey<bool>(context);
        NotApplier applier{&context, {}, out};
        applier.input = context.parseProperty<bool>(input);
        applier();
        context.adoptConnection(context.registerOnChanged(Callback(applier), applier.input));
        return true;
    }
    return false;
}

// --- The context's readers ---

template <typename T>
ScriptContextPropertyKey<T> ScriptContext::parseProperty(const ScriptRef& member) {
    return TImpl::readProperty(*this, member, scriptDefaultValue<T>());
}

template <typename T>
ScriptContextPropertyKey<T> ScriptContext::parsePropertyOrDefault(const ScriptRef& member, const T& defaultValue) {
    return TImpl::readProperty(*this, member, defaultValue);
}

// A script array yields one key per element, so elements may be expressions of their own;
// otherwise the member must name a whole vector. A 'Bind to a name not yet set starts as an empty
// vector, and an index into it gives the default.
template <typename T>
ScriptContextArrayPropertyKey<T> ScriptContext::parseArrayProperty(const ScriptRef& member) {
    std::vector<ScriptContextPropertyKey<T>> keys;
    if (ScriptTypes::forEachElement(member, TImpl::ArrayElementReader<T>{*this, keys})) return keys;
    ScriptContextPropertyKey<ScriptValueVector<T>> whole;
    if (TImpl::parseBinding(*this, whole, member, ScriptValueVector<T>())) return whole;
    throw ScriptError("Not a binding");
}

// Every value type the script knows.
#define LPM_SCRIPT_EXPRESSION_READERS(T)                                                                             \
    template ScriptContextPropertyKey<T> ScriptContext::parseProperty<T>(const ScriptRef&);                          \
    template ScriptContextPropertyKey<T> ScriptContext::parsePropertyOrDefault<T>(const ScriptRef&, const T&);       \
    template ScriptContextArrayPropertyKey<T> ScriptContext::parseArrayProperty<T>(const ScriptRef&);                \
    template ScriptContextPropertyKey<ScriptValueVector<T>> ScriptContext::parseProperty<ScriptValueVector<T>>(      \
        const ScriptRef&);                                                                                           \
    template bool ScriptContext::TImpl::parseBinding<T>(ScriptContext&, Key<T>&, const ScriptRef&, const T&);        \
    template bool ScriptContext::TImpl::parseBinding<ScriptValueVector<T>>(                                          \
        ScriptContext&, Key<ScriptValueVector<T>>&, const ScriptRef&, const ScriptValueVector<T>&);                  \
    template ScriptPropertySet::IdList& ScriptContext::TImpl::storeLiteral<T>(ScriptContext&, ScriptPropertySet&,    \
                                                                              const std::wstring&, const ScriptRef&)

// The reader templates are defined in this source file, so other files can link only against the
// types instantiated here; a new value type needs its own line.
LPM_SCRIPT_EXPRESSION_READERS(ScriptRef);
LPM_SCRIPT_EXPRESSION_READERS(UiString);
LPM_SCRIPT_EXPRESSION_READERS(platform::LOGFONTW);
LPM_SCRIPT_EXPRESSION_READERS(PowerStatus);
LPM_SCRIPT_EXPRESSION_READERS(ScriptCommand);
LPM_SCRIPT_EXPRESSION_READERS(IconId);
LPM_SCRIPT_EXPRESSION_READERS(double);
LPM_SCRIPT_EXPRESSION_READERS(unsigned long);
LPM_SCRIPT_EXPRESSION_READERS(bool);
LPM_SCRIPT_EXPRESSION_READERS(cegui::DrawTextFormat);
LPM_SCRIPT_EXPRESSION_READERS(NumberFormatter);
LPM_SCRIPT_EXPRESSION_READERS(CTimeStamp);

#undef LPM_SCRIPT_EXPRESSION_READERS

}  // namespace Ui
