#include "ui/ElementTypeRegistry.h"

#include <atomic>

#include "ui/ScriptError.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/ScriptMenuElement.h"
#include "ui/elements/ScriptMenubarElement.h"

namespace Ui {

namespace {
std::atomic<const ElementTypeRegistry*> installed{nullptr};
}  // namespace

std::vector<ElementTypeRegistry::Row> builtInElementTypes() {
    // The element types join this table as they are built, in the order
    // "Text", "PowerStatus", "Menubar", "Menu", "Border", "Image", "Reading",
    // "Barchart", "SpecialText", "Settings", "Needle", "Position",
    // "LineGraph", "LCD", "Edit", "List", "PulseChart".
    return {
        {L"Menubar", makeElementFactory<ScriptMenubarElement>()},
        {L"Menu", makeElementFactory<ScriptMenuElement>()},
    };
}

const ElementFactory* ElementTypeRegistry::find(const std::wstring& typeName) const {
    for (const Row& row : m_rows)
        if (row.typeName == typeName) return &row.factory;
    return nullptr;
}

const ElementFactory& ElementTypeRegistry::factory(const std::wstring& typeName) const {
    const ElementFactory* found = find(typeName);
    if (!found) throw ScriptError("UiScriptLayout: Unknown element 'Type'");
    return *found;
}

const ElementTypeRegistry& ElementTypeRegistry::builtIn() {
    static const ElementTypeRegistry registry(builtInElementTypes());
    return registry;
}

const ElementTypeRegistry& ElementTypeRegistry::current() {
    const ElementTypeRegistry* registry = installed.load();
    return registry ? *registry : builtIn();
}

ElementTypeRegistryScope::ElementTypeRegistryScope(const ElementTypeRegistry& registry)
    : m_previous(installed.exchange(&registry)) {}

ElementTypeRegistryScope::~ElementTypeRegistryScope() { installed.store(m_previous); }

}  // namespace Ui
