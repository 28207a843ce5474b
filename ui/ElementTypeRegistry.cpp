/*
 * Maps the type names of GUI elements to the factories that make them, and decides which such
 * table is in force. Callers take current(), which is the registry installed by an
 * ElementTypeRegistryScope or else the built-in one, and look a name up in it. The installed
 * pointer is shared by the whole program: a scope swaps it in and puts the earlier one back when
 * it ends. Scopes must therefore end in the reverse order of their start, and a registry must
 * outlive its scope.
 */
#include "ui/ElementTypeRegistry.h"

#include <atomic>

#include "ui/ScriptError.h"
#include "ui/elements/ScriptBarchartElement.h"
#include "ui/elements/ScriptBorderElement.h"
#include "ui/elements/ScriptEditElement.h"
#include "ui/elements/ScriptGuiElement.h"
#include "ui/elements/ScriptImageElement.h"
#include "ui/elements/ScriptLcdTestElement.h"
#include "ui/elements/ScriptLineGraphElement.h"
#include "ui/elements/ScriptListElement.h"
#include "ui/elements/ScriptMenuElement.h"
#include "ui/elements/ScriptMenubarElement.h"
#include "ui/elements/ScriptNeedleElement.h"
#include "ui/elements/ScriptPositionElement.h"
#include "ui/elements/ScriptPowerStatusElement.h"
#include "ui/elements/ScriptPulseChartElement.h"
#include "ui/elements/ScriptReadingElement.h"
#include "ui/elements/ScriptSettingsElement.h"
#include "ui/elements/ScriptSpecialTextElement.h"
#include "ui/elements/ScriptTextElement.h"

namespace Ui {

namespace {
// Null while no scope is active. Being atomic protects the pointer itself, not the lifetime of the
// registry behind it.
std::atomic<const ElementTypeRegistry*> installed{nullptr};
}  // namespace

std::vector<ElementTypeRegistry::Row> builtInElementTypes() {
    // Every type gui.json knows, in this order; a row without a factory is a
    // type not built yet, which the layouts take for an unknown one.
    return {
        {L"Text", makeElementFactory<ScriptTextElement>()},
        {L"PowerStatus", makeElementFactory<ScriptPowerStatusElement>()},
        {L"Menubar", makeElementFactory<ScriptMenubarElement>()},
        {L"Menu", makeElementFactory<ScriptMenuElement>()},
        {L"Border", makeElementFactory<ScriptBorderElement>()},
        {L"Image", makeElementFactory<ScriptImageElement>()},
        {L"Reading", makeElementFactory<ScriptReadingElement>()},
        {L"Barchart", makeElementFactory<ScriptBarchartElement>()},
        {L"SpecialText", makeElementFactory<ScriptSpecialTextElement>()},
        {L"Settings", makeElementFactory<ScriptSettingsElement>()},
        {L"Needle", makeElementFactory<ScriptNeedleElement>()},
        {L"Position", makeElementFactory<ScriptPositionElement>()},
        {L"LineGraph", makeElementFactory<ScriptLineGraphElement>()},
        {L"LCD", makeElementFactory<ScriptLcdTestElement>()},
        {L"Edit", makeElementFactory<ScriptEditElement>()},
        {L"List", makeElementFactory<ScriptListElement>()},
        {L"PulseChart", makeElementFactory<ScriptPulseChartElement>()},
    };
}

// Names must match exactly, case included, and the first matching row decides: if it has no
// factory the answer is null, even if a later row has the same name. The pointer leads into
// m_rows, so it is good only as long as the registry.
const ElementFactory* ElementTypeRegistry::find(const std::wstring& typeName) const {
    for (const Row& row : m_rows)
        if (row.typeName == typeName) return row.factory ? &row.factory : nullptr;
    return nullptr;
}

// An unknown name and a row without a factory raise the same error, since find() gives null for
// both.
const ElementFactory& ElementTypeRegistry::factory(const std::wstring& typeName) const {
    const ElementFactory* found = find(typeName);
    if (!found) throw ScriptError("UiScriptLayout: Unknown element 'Type'");
    return *found;
}

// Built on the first call, which the language makes safe between threads, and then kept until the
// program ends.
const ElementTypeRegistry& ElementTypeRegistry::builtIn() {
    static const ElementTypeRegistry registry(builtInElementTypes());
    return registry;
}

const ElementTypeRegistry& ElementTypeRegistry::current() {
    // Loaded once, so that the test and the dereference see the same pointer even if a scope
    // changes it in between.
    const ElementTypeRegistry* registry = installed.load();
    return registry ? *registry : builtIn();
}

// The exchange installs the new registry and fetches the old one in one step. With scope B inside
// scope A, B remembers A's registry and A remembers null.
ElementTypeRegistryScope::ElementTypeRegistryScope(const ElementTypeRegistry& registry)
    : m_previous(installed.exchange(&registry)) {}

ElementTypeRegistryScope::~ElementTypeRegistryScope() { installed.store(m_previous); }

}  // namespace Ui
