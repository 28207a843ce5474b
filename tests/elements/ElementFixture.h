#pragma once
// One element loaded from a small gui.json entry, outside any layout: a
// layout stand-in writes down what the element asks of it, the script
// context's services write down what the commands do, and text is drawn
// in the box font so that sizes are exact.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../ui/ScriptFixture.h"
#include "cegui/Instance.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/FontEngine.h"
#include "platform/GdiTypes.h"
#include "support/Pixels.h"
#include "ui/ElementTypeRegistry.h"
#include "ui/LayoutInterface.h"
#include "ui/ScriptRef.h"
#include "ui/elements/ScriptGuiElement.h"

namespace elementtest {

using platform::COLORREF;
using platform::POINT;
using platform::RECT;

// The view's colours are the bound properties "$Fore" and "$Back".
class RecordingLayout : public Ui::LayoutInterface {
public:
    explicit RecordingLayout(Ui::ScriptContext& context) : m_context(context) {
        m_context.boundSet().initializeIfEmpty<unsigned long>(L"$Fore", Ui::PropertySlot::assign(0x0000FFul));
        m_context.boundSet().initializeIfEmpty<unsigned long>(L"$Back", Ui::PropertySlot::assign(0xFFFFFFul));
    }

    void requestRelayout() override { calls.push_back("relayout"); }
    void invalidate(const Ui::ScriptGuiElement&) override { calls.push_back("invalidate"); }
    void invalidateRect(const Ui::ScriptGuiElement&, const RECT&) override { calls.push_back("invalidateRect"); }
    void invalidateForeground(const Ui::ScriptGuiElement&) override { calls.push_back("foreground"); }
    POINT clientToScreen(const Ui::ScriptGuiElement&, POINT point) const override {
        return POINT{point.x + origin.x, point.y + origin.y};
    }
    Ui::ScriptContextPropertyKey<unsigned long> defaultBackColor() const override {
        return {L"$Back", &m_context.boundSet()};
    }
    Ui::ScriptContextPropertyKey<unsigned long> defaultForeColor() const override {
        return {L"$Fore", &m_context.boundSet()};
    }

    std::vector<std::string> calls;
    POINT origin{0, 0};  // the element's top-left on the screen

private:
    Ui::ScriptContext& m_context;
};

class ElementFixture : public uitest::ScriptFixture {
protected:
    static constexpr COLORREF fore = 0x0000FF;
    static constexpr COLORREF sentinel = 0x00FF00FF;

    ElementFixture() { cegui::setInstance(platform::applicationInstance()); }
    // A failed check says where on the debug output.
    void TearDown() override {
        if (!HasFailure()) return;
        const std::wstring text = debug.text();
        ADD_FAILURE() << std::string(text.begin(), text.end());
    }

    platform::BoxFontScope boxFont;
    platform::DebugCapture debug;
    RecordingLayout layout{context};
    // Pre-filled with the sentinel colour; paint() draws onto it.
    pixels::Canvas canvas{320, 240, sentinel};
    // The element load() made.
    std::unique_ptr<Ui::ScriptGuiElement> element;

    // A new element of that type, loaded from the entry's JSON object.
    template <typename Element>
    std::unique_ptr<Element> make(const std::string& entryJson) {
        const Ui::ScriptRef entry = loadDocument(R"({"Entry": )" + entryJson + "}")[L"Entry"];
        auto element = std::make_unique<Element>(L"E", layout, context);
        element->load(entry);
        layout.calls.clear();
        return element;
    }

    // The entry's "Type" made through the registry in force, under the name
    // "E", and loaded; the calls of loading are forgotten. rootMembers are
    // further members of the document's root ("Templates", for example).
    Ui::ScriptGuiElement& load(const std::string& entryJson, const std::string& rootMembers = "") {
        element.reset();
        const Ui::ScriptRef entry =
            loadDocument("{" + (rootMembers.empty() ? "" : rootMembers + ", ") + R"("Entry": )" + entryJson + "}")[L"Entry"];
        element = Ui::ElementTypeRegistry::current().factory(entry[L"Type"].getString())(L"E", layout, context);
        element->load(entry);
        layout.calls.clear();
        return *element;
    }
    template <typename Element>
    Element& loadAs(const std::string& entryJson, const std::string& rootMembers = "") {
        auto* typed = dynamic_cast<Element*>(&load(entryJson, rootMembers));
        if (!typed) throw std::runtime_error("the registry made another class");
        return *typed;
    }
    platform::SIZE measure(int availableWidth, int availableHeight) {
        return element->measure(canvas.dc(), availableWidth, availableHeight);
    }
    // The passes of the element's layer onto the canvas, when it is visible.
    void paint(const RECT& rect) {
        if (!element->isVisible()) return;
        if (element->layer() & Ui::LAYER_BACKGROUND) element->drawBackground(canvas.dc(), rect);
        if (element->layer() & Ui::LAYER_FOREGROUND) element->drawForeground(canvas.dc(), rect);
    }
    std::vector<COLORREF> pixels() const { return canvas.pixels(); }
    bool untouchedOutside(const RECT& rect) const {
        return pixels::untouchedOutside(canvas.pixels(), canvas.width(), rect, sentinel);
    }
    // What the change asked of the layout, joined by ", "; "none" for nothing.
    std::string routeOf(const std::function<void()>& change) {
        layout.calls.clear();
        change();
        std::string out;
        for (const std::string& call : layout.calls) out += (out.empty() ? "" : ", ") + call;
        layout.calls.clear();
        return out.empty() ? "none" : out;
    }

    template <typename T>
    void setBound(const std::wstring& name, const T& value) {
        context.setProperty(Ui::ScriptContextPropertyKey<T>{L"$" + name, &context.boundSet()}, value);
    }
    template <typename T>
    T bound(const std::wstring& name) {
        const T* value = context.boundSet().getProperty<T>(L"$" + name);
        return value ? *value : T{};
    }
};

}  // namespace elementtest
