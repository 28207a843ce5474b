#pragma once
// Keys name script properties: elements, expressions and commands hold keys,
// never values, and read the current value through the key when they need
// it. An array key names either one property holding a vector, or a list of
// keys, one per element.

#include <string>
#include <variant>
#include <vector>

#include "ui/ScriptPropertySet.h"

namespace Ui {

template <typename T>
struct ScriptContextPropertyKey {
    std::wstring name;
    ScriptPropertySet* owner = nullptr;

    // The current value; null when the property does not exist (any more).
    const T* get() const { return owner ? owner->getProperty<T>(name) : nullptr; }

    friend bool operator==(const ScriptContextPropertyKey&, const ScriptContextPropertyKey&) = default;
};

// Alternative 0: the whole array is one vector property ('Bind, 'Resource).
// Alternative 1: one key per element, in array order (a JSON array).
template <typename T>
using ScriptContextArrayPropertyKey =
    std::variant<ScriptContextPropertyKey<ScriptValueVector<T>>, std::vector<ScriptContextPropertyKey<T>>>;

template <typename T>
class ScriptContextArrayProperty;

template <typename T>
class ScriptContextArrayPropertyIterator {
public:
    using value_type = T;
    using difference_type = int;

    ScriptContextArrayPropertyIterator() = default;
    ScriptContextArrayPropertyIterator(int index, const ScriptContextArrayProperty<T>* view)
        : m_index(index), m_view(view) {}

    T operator*() const { return (*m_view)[m_index]; }
    ScriptContextArrayPropertyIterator& operator++() {
        ++m_index;
        return *this;
    }
    ScriptContextArrayPropertyIterator operator++(int) {
        auto old = *this;
        ++m_index;
        return old;
    }
    bool operator==(const ScriptContextArrayPropertyIterator& other) const { return m_index == other.m_index; }
    int index() const { return m_index; }

private:
    int m_index = 0;
    const ScriptContextArrayProperty<T>* m_view = nullptr;
};

// The values of an array key. The element count is fixed when the view is
// built; an element is read when it is dereferenced, so a key list gives each
// key's current value. The view keeps the vector property's key rather than
// a pointer to the vector, so a vector that is replaced, reset or shortened
// after the view was built is never read past its end: an element the
// property no longer has reads as the default value, as does any index
// outside 0 .. size() - 1.
template <typename T>
class ScriptContextArrayProperty {
public:
    using iterator = ScriptContextArrayPropertyIterator<T>;

    explicit ScriptContextArrayProperty(const ScriptContextArrayPropertyKey<T>& key) : m_values(key) {
        if (const auto* whole = std::get_if<0>(&m_values)) {
            const auto* vector = whole->get();
            m_size = vector ? static_cast<int>(vector->size()) : 0;
        } else {
            m_size = static_cast<int>(std::get<1>(m_values).size());
        }
    }

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    iterator begin() const { return iterator(0, this); }
    iterator end() const { return iterator(m_size, this); }

    T operator[](int at) const {
        if (at < 0 || at >= m_size) return scriptDefaultValue<T>();
        if (const auto* whole = std::get_if<0>(&m_values)) {
            const auto* vector = whole->get();
            if (!vector || static_cast<std::size_t>(at) >= vector->size()) return scriptDefaultValue<T>();
            return (*vector)[at];
        }
        const auto* value = std::get<1>(m_values)[at].get();
        return value ? *value : scriptDefaultValue<T>();
    }

private:
    ScriptContextArrayPropertyKey<T> m_values;
    int m_size = 0;
};

}  // namespace Ui
