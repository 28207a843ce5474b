// The gui.json reader and the handles over what it read: any bytes give a
// value or a ParseError, and lookups and walks over any parsed document
// (template links included) end with a value or a ScriptError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "ui/Json.h"
#include "ui/ScriptDocument.h"
#include "ui/ScriptError.h"
#include "ui/ScriptRef.h"

namespace {

// Looks up a few names in every object and walks every value as a list,
// following templates; depth is bounded by the reader's nesting limit.
void visit(const Ui::ScriptRef& ref) {
    try {
        for (const wchar_t* name : {L"a", L"x", L"Type", L"'Template"}) (void)ref[name].tryGetString();
        Ui::ScriptTypes::forEachElement(ref, [](const Ui::ScriptRef&) {});
    } catch (const Ui::ScriptError&) {
    }
    fuzzsupport::forEachChild(ref, visit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietDebugOutput();
    try {
        const Ui::ScriptDocument document =
            Ui::parseJsonDocument(std::string_view(reinterpret_cast<const char*>(data), size));
        visit(document.root());
    } catch (const Json::ParseError& e) {
        if (e.line() < 1 || e.column() < 1) __builtin_trap();
    }
    return 0;
}
