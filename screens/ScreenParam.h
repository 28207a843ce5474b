#pragma once
// The identity of one screen parameter whose values are of type T: the UI
// thread keeps each value as the script property "$" + name, where the
// elements of the view find it.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "ui/ScreenParamValue.h"

namespace Ui {

namespace detail {
template <typename T, typename Variant>
struct ValueIndex;
template <typename T, typename... Ts>
struct ValueIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[]{std::is_same_v<T, Ts>...};
        std::size_t i = 0;
        while (!same[i]) ++i;
        return i;
    }();
};
}  // namespace detail

// The alternative of ScreenParamValue::Value that values of type T travel in.
template <typename T>
inline constexpr std::size_t valueIndexOf = detail::ValueIndex<T, ScreenParamValue::Value>::value;

template <typename T>
class ScreenParam {
public:
    explicit ScreenParam(const wchar_t* name) : m_name(name) {}
    ScreenParam(const ScreenParam&) = delete;
    ScreenParam& operator=(const ScreenParam&) = delete;

    const std::wstring& name() const { return m_name; }

    ScreenParamValue value(const T& value) const { return {&m_name, ScreenParamValue::Value(std::in_place_type<T>, value), 0}; }
    // A written-back parameter: the UI reports each change of it under the
    // token (screen states hand out the tokens, UiManager::State::bind).
    ScreenParamValue bind(const T& current, std::uint32_t changeToken) const {
        return {&m_name, ScreenParamValue::Value(std::in_place_type<T>, current), changeToken};
    }

private:
    std::wstring m_name;
};

}  // namespace Ui
