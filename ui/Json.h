#pragma once
// The tree that gui.json is read into, and its strict reader. Strings hold
// one code point per element; objects keep their members ordered by key
// (not in document order) and every key once.

#include <boost/container/map.hpp>
#include <boost/container/vector.hpp>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace Json {

struct Null {
    friend bool operator==(Null, Null) { return true; }
};

class Value;
using Array = boost::container::vector<Value>;
// std::less<> lets members be found by a std::wstring_view without a copy.
using Object = boost::container::map<std::wstring, Value, std::less<>>;

class Value {
public:
    // The alternatives in this order; index() gives the position.
    using Variant = std::variant<Null, std::wstring, double, bool, Array, Object>;
    enum Kind : std::size_t { NullKind, StringKind, NumberKind, BoolKind, ArrayKind, ObjectKind };

    Value() = default;
    Value(Null) {}
    Value(std::wstring text) : m_value(std::move(text)) {}
    Value(const wchar_t* text) : m_value(std::wstring(text)) {}
    Value(double number) : m_value(number) {}
    Value(bool flag) : m_value(flag) {}
    Value(Array array) : m_value(std::move(array)) {}
    Value(Object object) : m_value(std::move(object)) {}

    std::size_t index() const { return m_value.index(); }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(m_value); }
    template <typename T>
    const T* getIf() const { return std::get_if<T>(&m_value); }
    template <typename T>
    T* getIf() { return std::get_if<T>(&m_value); }

    // The object's own member of that name; null when there is none or this
    // is no object.
    const Value* find(std::wstring_view name) const;

    const Variant& variant() const { return m_value; }
    Variant& variant() { return m_value; }

    friend bool operator==(const Value& a, const Value& b) { return a.m_value == b.m_value; }

private:
    Variant m_value;
};

inline const Value* Value::find(std::wstring_view name) const {
    const Object* object = getIf<Object>();
    if (!object) return nullptr;
    const auto it = object->find(name);
    return it == object->end() ? nullptr : &it->second;
}

// A syntax or encoding fault of the document. what() is the reader's fixed
// message; line and column (both from 1, the column counted in characters)
// say where the offending character stands, or the end of the input.
class ParseError : public std::runtime_error {
public:
    ParseError(const char* message, int line, int column)
        : std::runtime_error(message), m_line(line), m_column(column) {}
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    int m_line;
    int m_column;
};

// Deeper nesting of arrays and objects is refused, so that a hostile file
// cannot exhaust the thread's stack.
constexpr int maxNestingDepth = 256;

// Reads the first value of the UTF-8 bytes; whatever follows it is not read.
// Throws ParseError.
Value parse(std::string_view bytes);

// The bytes of a file without the UTF-8 byte-order mark that some editors
// put first.
inline std::string_view withoutByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

}  // namespace Json
