#pragma once
// The element types that gui.json can name in a layout entry's "Type": each
// type name with the factory that makes a new element of that type. The
// layouts create elements only through the registry in force, which is the
// table of built-in element types unless a scope has put another in its
// place (tests register stub elements that way).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {

class LayoutInterface;
class ScriptContext;
class ScriptGuiElement;

// Makes one element with the entry's own name (not its path), the layout it
// belongs to and the script context, and hands it over.
using ElementFactory = std::function<std::unique_ptr<ScriptGuiElement>(const std::wstring& name,
                                                                       LayoutInterface& layout, ScriptContext& context)>;

// The factory of an element class with the (name, layout, context) constructor.
template <typename Element>
ElementFactory makeElementFactory() {
    return [](const std::wstring& name, LayoutInterface& layout, ScriptContext& context) -> std::unique_ptr<ScriptGuiElement> {
        return std::make_unique<Element>(name, layout, context);
    };
}

class ElementTypeRegistry {
public:
    struct Row {
        std::wstring typeName;
        ElementFactory factory;
    };

    ElementTypeRegistry() = default;
    explicit ElementTypeRegistry(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    // The first row whose name equals typeName exactly (case counts); null
    // when there is none or that row has no factory.
    const ElementFactory* find(const std::wstring& typeName) const;
    // The same; no row is a ScriptError "UiScriptLayout: Unknown element 'Type'".
    const ElementFactory& factory(const std::wstring& typeName) const;
    const std::vector<Row>& rows() const { return m_rows; }

    // The registry the layouts use now.
    static const ElementTypeRegistry& current();
    // The built-in element types, built on first use and never changed.
    static const ElementTypeRegistry& builtIn();

private:
    std::vector<Row> m_rows;
};

// The rows of the built-in element types, in table order.
std::vector<ElementTypeRegistry::Row> builtInElementTypes();

// Puts a registry in force for the scope's life (the registry must outlive
// it); the one before comes back at the end. Install it before the UI
// thread starts and end it after that thread ended.
class ElementTypeRegistryScope {
public:
    explicit ElementTypeRegistryScope(const ElementTypeRegistry& registry);
    ~ElementTypeRegistryScope();
    ElementTypeRegistryScope(const ElementTypeRegistryScope&) = delete;
    ElementTypeRegistryScope& operator=(const ElementTypeRegistryScope&) = delete;

private:
    const ElementTypeRegistry* m_previous;
};

}  // namespace Ui
