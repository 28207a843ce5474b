// Expressions, commands and resource sets over any parsed document: every
// value read as an expression of several types, as a command that is then
// run, and as a resource set, gives keys or a ScriptError, never undefined
// behaviour or a failed invariant.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzSupport.h"
#include "ui/Json.h"
#include "ui/ScriptCommandParser.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/UiServices.h"

namespace {

// Applies resource sets of the document; everything else is a no-op.
class Services : public Ui::UiServices {
public:
    explicit Services(const Ui::ScriptDocument& document) : m_document(document) {}
    Ui::ScriptContext* context = nullptr;

    void setView(const std::wstring&) override {}
    void pushOverlayView(const std::wstring&, bool) override {}
    void popOverlayView() override {}
    void popOverlayViewSet() override {}
    void setMenuLocation(const Ui::MenuLocation&) override {}
    Ui::MenuLocation menuLocation() const override { return {}; }
    void setScreen(const std::wstring&) override {}
    void applyResourceSet(const std::wstring& name) override {
        context->applyResourceSet(m_document.root()[L"Resources"][L"Sets"][name]);
    }
    void userCommand(const std::wstring&) override {}

private:
    const Ui::ScriptDocument& m_document;
};

template <typename Action>
void guarded(Action&& action) {
    try {
        action();
    } catch (const Ui::ScriptError&) {
    }
}

void visit(const Ui::ScriptRef& ref, Ui::ScriptContext& context, int depth) {
    guarded([&] { context.parseProperty<double>(ref); });
    guarded([&] { context.parseProperty<bool>(ref); });
    guarded([&] { context.parseProperty<Ui::UiString>(ref); });
    guarded([&] { context.parseArrayProperty<unsigned long>(ref); });
    guarded([&] { context.applyResourceSet(ref); });
    guarded([&] {
        std::unique_ptr<Ui::ScriptCommand> command;
        Ui::ScriptTypes::parseCommandEntry(command, ref, context);
        command->execute();
    });
    // Evaluators left from the reads above end with the bound set.
    context.reset();
    if (depth >= 8) return;
    fuzzsupport::forEachChild(ref, [&](const Ui::ScriptRef& child) { visit(child, context, depth + 1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietDebugOutput();
    try {
        const Ui::ScriptDocument document =
            Ui::parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        Services services(document);
        Ui::ScriptContext context(services);
        services.context = &context;
        visit(document.root(), context, 0);
    } catch (const Json::ParseError&) {
    }
    return 0;
}
