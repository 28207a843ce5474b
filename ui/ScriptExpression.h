#pragma once
// Expressions of gui.json: wherever the script gives a value it may give
// {"'Bind": name}, {"'Resource": name}, {"'[]": array, "Index": number},
// {"'If": ...} or, for flags, {"'And": ...}, {"'Or": ...}, {"'Not": ...}
// instead of a literal. The context reads each into a property key:
// bindings and resources name shared properties, literals and computed
// expressions get a hidden ("#" + number) property of their own. A computed
// expression keeps an evaluator that writes its result again whenever one
// of its inputs is set, until the next screen resets the context.
//
// The order in which hidden names are taken is fixed: the target of an
// expression first, then its inputs in the order they are read.

#include <optional>
#include <type_traits>
#include <vector>

#include "ui/ScriptContext.h"
#include "ui/ScriptRef.h"

namespace Ui {

template <typename T>
struct IsScriptValueVector : std::false_type {};
template <typename T>
struct IsScriptValueVector<ScriptValueVector<T>> : std::true_type {};

struct ScriptContext::TImpl {
    template <typename T>
    using Key = ScriptContextPropertyKey<T>;

    // {"'If": [...]}: the value of the first option whose case holds (an
    // "Else" option has none); T's default when none does.
    template <typename T>
    struct IfApplier {
        struct Option {
            std::optional<Key<bool>> condition;
            Key<T> value;
        };
        ScriptContext* context;
        std::vector<Option> options;
        Key<T> target;
        void operator()() const;
    };

    // {"'[]": array, "Index": number}: the element at the index truncated
    // toward zero; T's default when that lies outside the array.
    template <typename T>
    struct IndexApplier {
        ScriptContext* context;
        ScriptContextArrayPropertyKey<T> array;
        Key<double> index;
        Key<T> target;
        void operator()() const;
    };

    // 'And (neutral true) and 'Or (neutral false): the first input that
    // differs from the neutral value, else the neutral value.
    struct AndOrApplier {
        ScriptContext* context;
        bool neutral;
        ScriptContextArrayPropertyKey<bool> inputs;
        Key<bool> target;
        void operator()() const;
    };

    struct NotApplier {
        ScriptContext* context;
        Key<bool> input;
        Key<bool> target;
        void operator()() const;
    };

    // One 'If option object: {Case, Value} and, independently, {Else}.
    template <typename T>
    struct IfOptionReader {
        ScriptContext& context;
        std::vector<typename IfApplier<T>::Option>& options;
        void operator()(const ScriptRef& option, const ScriptRef& condition) const;
    };

    // One element of an array expression, read as any expression of T.
    template <typename T>
    struct ArrayElementReader {
        ScriptContext& context;
        std::vector<Key<T>>& keys;
        void operator()(const ScriptRef& element) const;
    };

    // A key for the member: a new hidden property holding initial when the
    // member is absent, an expression's key, or a new hidden property
    // holding the member's literal.
    template <typename T>
    static Key<T> readProperty(ScriptContext& context, const ScriptRef& member, const T& initial);
    // True when the member is an expression ('Bind, 'Resource, for flags
    // 'And/'Or/'Not, for scalars '[] and 'If); out is then its key. A 'Bind
    // that names no property yet creates it holding initial.
    template <typename T>
    static bool parseBinding(ScriptContext& context, Key<T>& out, const ScriptRef& member, const T& initial);
    template <typename T>
    static bool parseIndexOrIf(ScriptContext& context, Key<T>& out, const ScriptRef& member);
    static bool parseLogical(ScriptContext& context, Key<bool>& out, const ScriptRef& member);

    // A key naming a fresh hidden property of the bound set (not created yet).
    template <typename T>
    static Key<T> anonymousKey(ScriptContext& context) {
        return {context.makeAnonymousName(), &context.boundSet()};
    }
    // Reads T's literal from the element and stores it in the named
    // property, which is touched only once the literal was read in full.
    template <typename T>
    static ScriptPropertySet::IdList& storeLiteral(ScriptContext& context, ScriptPropertySet& set,
                                                   const std::wstring& name, const ScriptRef& element);
};

}  // namespace Ui
