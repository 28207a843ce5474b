#pragma once
// What the gui.json fuzz targets share: quiet debug output and the walk over
// the children of a parsed value.

#include "platform/Debug.h"
#include "ui/Json.h"
#include "ui/ScriptRef.h"

namespace fuzzsupport {

// Debug lines would only slow the fuzzer down.
inline void quietDebugOutput() {
    static const bool quiet = [] {
        platform::setDebugToStderr(false);
        return true;
    }();
    (void)quiet;
}

// Calls visit with each element of an array, or each member value of an
// object, in order.
template <typename Visit>
void forEachChild(const Ui::ScriptRef& ref, Visit&& visit) {
    const Json::Value* value = ref.value();
    if (const Json::Array* array = value->getIf<Json::Array>()) {
        for (const Json::Value& item : *array) visit(Ui::ScriptRef(ref.document(), &item));
    } else if (const Json::Object* object = value->getIf<Json::Object>()) {
        for (const auto& member : *object) visit(Ui::ScriptRef(ref.document(), &member.second));
    }
}

}  // namespace fuzzsupport
