#pragma once
// The value types a script property can hold. Each has a fixed type id (the
// property sets keep one name map per id), the type name gui.json uses in
// "Type" members, and a default value: what a new or reset property holds.
// A vector of a value type is a value type too: id 10000 + the element's id,
// name + "[]", default the empty vector.

#include <boost/container/vector.hpp>

#include <cstdint>
#include <string>

#include "cegui/DrawTextFormat.h"
#include "core/CTimeStamp.h"
#include "platform/GdiTypes.h"
#include "ui/IconId.h"
#include "ui/NumberFormatter.h"
#include "ui/ScriptRef.h"
#include "ui/UiString.h"

// The battery status (core/PowerManager.h).
enum PowerStatus : std::int32_t;

namespace Ui {

class ScriptCommand;

template <typename T>
using ScriptValueVector = boost::container::vector<T>;

template <typename T>
struct ScriptValueType;  // specialised below for every value type

template <int Id>
struct ScalarScriptValueType {
    static constexpr int id = Id;
};

// A handle to a gui.json element; the default is the null handle.
template <> struct ScriptValueType<ScriptRef> : ScalarScriptValueType<0> { static std::wstring name() { return L"Script"; } };
template <> struct ScriptValueType<UiString> : ScalarScriptValueType<1> { static std::wstring name() { return L"String"; } };
// The default font: bold 12-pixel "Arial", what every font literal starts from.
template <> struct ScriptValueType<platform::LOGFONTW> : ScalarScriptValueType<2> {
    static std::wstring name() { return L"Font"; }
    static platform::LOGFONTW makeDefault();
};
// No literal form: the screens send it; the default is 0.
template <> struct ScriptValueType<PowerStatus> : ScalarScriptValueType<3> { static std::wstring name() { return L"PowerStatus"; } };
template <> struct ScriptValueType<ScriptCommand> : ScalarScriptValueType<4> { static std::wstring name() { return L"Command"; } };
template <> struct ScriptValueType<IconId> : ScalarScriptValueType<5> { static std::wstring name() { return L"IconId"; } };
template <> struct ScriptValueType<double> : ScalarScriptValueType<6> { static std::wstring name() { return L"Number"; } };
// A colour: a COLORREF, 0x00BBGGRR.
template <> struct ScriptValueType<unsigned long> : ScalarScriptValueType<7> { static std::wstring name() { return L"Color"; } };
template <> struct ScriptValueType<bool> : ScalarScriptValueType<8> { static std::wstring name() { return L"Bool"; } };
// The horizontal alignment of a text; the default is DT_LEFT.
template <> struct ScriptValueType<cegui::DrawTextFormat> : ScalarScriptValueType<9> { static std::wstring name() { return L"TextFormat"; } };
template <> struct ScriptValueType<NumberFormatter> : ScalarScriptValueType<10> { static std::wstring name() { return L"NumberFormatter"; } };
// A date with a time of day; the default has every field zero.
template <> struct ScriptValueType<CTimeStamp> : ScalarScriptValueType<11> {
    static std::wstring name() { return L"TimeStamp"; }
    static CTimeStamp makeDefault() { return CTimeStamp(0, 0, 0, 0, 0, 0); }
};

constexpr int scriptVectorTypeIdBase = 10000;

template <typename T>
struct ScriptValueType<ScriptValueVector<T>> {
    static constexpr int id = scriptVectorTypeIdBase + ScriptValueType<T>::id;
    static std::wstring name() { return ScriptValueType<T>::name() + L"[]"; }
};

// The value a new or reset property of type T holds.
template <typename T>
T scriptDefaultValue() {
    if constexpr (requires { ScriptValueType<T>::makeDefault(); })
        return ScriptValueType<T>::makeDefault();
    else
        return T{};
}

}  // namespace Ui

namespace Ui {

// What a value of T depends on besides its own property. A subscriber of a
// property is also attached to every key that forEach hands to attach (a
// command's caption and visibility properties); most types depend on nothing.
template <typename T>
struct ScriptValueInputs {
    template <typename Attach>
    static void forEach(const T&, Attach&&) {}
};

}  // namespace Ui
