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
class Services : public fuzzsupport::NoUiServices {
public:
    explicit Services(const Ui::ScriptDocument& document) : m_document(document) {}
    Ui::ScriptContext* context = nullptr;

    void applyResourceSet(const std::wstring& name) override {
        context->applyResourceSet(m_document.root()[L"Resources"][L"Sets"][name]);
    }

private:
    const Ui::ScriptDocument& m_document;
};

void visit(const Ui::ScriptRef& ref, Ui::ScriptContext& context, int depth) {
    fuzzsupport::guarded([&] { context.parseProperty<double>(ref); });
    fuzzsupport::guarded([&] { context.parseProperty<bool>(ref); });
    fuzzsupport::guarded([&] { context.parseProperty<Ui::UiString>(ref); });
    fuzzsupport::guarded([&] { context.parseArrayProperty<unsigned long>(ref); });
    fuzzsupport::guarded([&] { context.applyResourceSet(ref); });
    fuzzsupport::guarded([&] {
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
    fuzzsupport::withDocument(data, size, [](const Ui::ScriptDocument& document) {
        Services services(document);
        Ui::ScriptContext context(services);
        services.context = &context;
        visit(document.root(), context, 0);
    });
    return 0;
}
