// The literal readers over any parsed document: every value read as every
// value type gives a value or a ScriptError, never undefined behaviour (the
// numbers of gui.json may be negative, huge or fractional).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Debug.h"
#include "ui/Json.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptTypes.h"

namespace {

template <typename T>
void readAs(const Ui::ScriptRef& ref, Ui::ScriptContext& context) {
    try {
        auto& set = context.boundSet();
        set.modify<T>(L"v", Ui::PropertySlot::literal<T>(ref, context));
        Ui::ScriptValueVector<T> values;
        Ui::ScriptTypes::readLiteralArray(values, ref, context);
    } catch (const Ui::ScriptError&) {
    }
}

void visit(const Ui::ScriptRef& ref, Ui::ScriptContext& context, int depth) {
    readAs<double>(ref, context);
    readAs<unsigned long>(ref, context);
    readAs<Ui::IconId>(ref, context);
    readAs<Ui::UiString>(ref, context);
    readAs<bool>(ref, context);
    readAs<platform::LOGFONTW>(ref, context);
    readAs<Ui::ScriptRef>(ref, context);
    if (depth >= 8) return;
    const Json::Value* value = ref.value();
    if (const Json::Array* array = value->getIf<Json::Array>()) {
        for (const Json::Value& item : *array) visit(Ui::ScriptRef(ref.document(), &item), context, depth + 1);
    } else if (const Json::Object* object = value->getIf<Json::Object>()) {
        for (const auto& member : *object) visit(Ui::ScriptRef(ref.document(), &member.second), context, depth + 1);
    }
}

Ui::UiServices& noServices() {
    alignas(16) static unsigned char storage[16];
    return *reinterpret_cast<Ui::UiServices*>(storage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        platform::setDebugToStderr(false);
        return true;
    }();
    (void)quiet;
    try {
        const Ui::ScriptDocument document =
            Ui::parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        Ui::ScriptContext context(noServices());
        visit(document.root(), context, 0);
    } catch (const Json::ParseError&) {
    }
    return 0;
}
