#pragma once
// Helpers for the script-engine tests.

#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "ui/ScriptContext.h"

namespace uitest {

// Services for contexts whose tests never reach them.
inline Ui::UiServices& unusedServices() {
    static RecordingUiServices services;
    return services;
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
