// The literal readers over any parsed document: every value read as every
// value type gives a value or a ScriptError, never undefined behaviour (the
// numbers of gui.json may be negative, huge or fractional).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "ui/Json.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptTypes.h"
#include "ui/UiServices.h"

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
    readAs<cegui::DrawTextFormat>(ref, context);
    if (depth >= 8) return;
    fuzzsupport::forEachChild(ref, [&](const Ui::ScriptRef& child) { visit(child, context, depth + 1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::withDocument(data, size, [](const Ui::ScriptDocument& document) {
        // Literals never reach the services.
        fuzzsupport::NoUiServices services;
        Ui::ScriptContext context(services);
        visit(document.root(), context, 0);
    });
    return 0;
}
