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

// Literals never reach the services.
class NoServices : public Ui::UiServices {
public:
    void setView(const std::wstring&) override {}
    void pushOverlayView(const std::wstring&, bool) override {}
    void popOverlayView() override {}
    void popOverlayViewSet() override {}
    void setMenuLocation(const Ui::MenuLocation&) override {}
    Ui::MenuLocation menuLocation() const override { return {}; }
    void setScreen(const std::wstring&) override {}
    void applyResourceSet(const std::wstring&) override {}
    void userCommand(const std::wstring&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietDebugOutput();
    try {
        const Ui::ScriptDocument document =
            Ui::parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        NoServices services;
        Ui::ScriptContext context(services);
        visit(document.root(), context, 0);
    } catch (const Json::ParseError&) {
    }
    return 0;
}
