#pragma once
// Helpers for the script-engine tests.

#include <string>
#include <vector>

#include "ui/ScriptContext.h"

namespace uitest {

// The context only keeps the services it is given; these tests never reach them.
inline Ui::UiServices& unusedServices() {
    alignas(16) static unsigned char storage[16];
    return *reinterpret_cast<Ui::UiServices*>(storage);
}

// Records the order in which callbacks ran.
struct CallLog {
    std::vector<std::wstring> calls;
    Ui::ScriptContext::Callback record(std::wstring name) {
        return [this, name] { calls.push_back(name); };
    }
};

template <typename T>
Ui::ScriptContextPropertyKey<T> bound(Ui::ScriptContext& context, const std::wstring& name) {
    return {name, &context.boundSet()};
}

template <typename T>
Ui::ScriptContextPropertyKey<T> resource(Ui::ScriptContext& context, const std::wstring& name) {
    return {name, &context.resourceSet()};
}

}  // namespace uitest
