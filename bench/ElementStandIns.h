/*
 * Lets a single element be built, measured and drawn with no view around it. The services are
 * handed to a script context, and the layout is then built on that context, putting its two
 * default colors there for elements to find by key. Requests to repaint or lay out again are
 * dropped, so a benchmark pays only for the drawing it calls itself.
 */
#pragma once
// For benchmarks of one element outside any view: UI services that do
// nothing, and a layout that asks for nothing and gives the element black
// on white.

#include "ui/LayoutInterface.h"
#include "ui/ScriptContext.h"
#include "ui/UiServices.h"

namespace lpmbench {

class NoServices : public Ui::UiServices {
public:
    void setView(const std::wstring&) override {}
    void pushOverlayView(const std::wstring&, bool) override {}
    void popOverlayView() override {}
    void popOverlayViewSet() override {}
    // The one piece of state kept here: menuLocation() gives back what was last set.
    void setMenuLocation(const Ui::MenuLocation& l) override { m_location = l; }
    Ui::MenuLocation menuLocation() const override { return m_location; }
    void setScreen(const std::wstring&) override {}
    void applyResourceSet(const std::wstring&) override {}
    void userCommand(const std::wstring&) override {}

private:
    Ui::MenuLocation m_location;
};

class NoLayout : public Ui::LayoutInterface {
public:
    // The context is held by reference and must outlive the layout.
    explicit NoLayout(Ui::ScriptContext& context) : m_context(context) {
        m_context.boundSet().initializeIfEmpty<unsigned long>(L"$Fore", Ui::PropertySlot::assign(0ul));
        m_context.boundSet().initializeIfEmpty<unsigned long>(L"$Back", Ui::PropertySlot::assign(0xFFFFFFul));
    }
    void requestRelayout() override {}
    void invalidate(const Ui::ScriptGuiElement&) override {}
    void invalidateRect(const Ui::ScriptGuiElement&, const platform::RECT&) override {}
    void invalidateForeground(const Ui::ScriptGuiElement&) override {}
    // Client and screen coordinates are the same here, as if the element's origin were the
    // screen's corner.
    platform::POINT clientToScreen(const Ui::ScriptGuiElement&, platform::POINT p) const override { return p; }
    // The name must match the one set in the constructor, or the key would lead to no color.
    Ui::ScriptContextPropertyKey<unsigned long> defaultBackColor() const override {
        return {L"$Back", &m_context.boundSet()};
    }
    Ui::ScriptContextPropertyKey<unsigned long> defaultForeColor() const override {
        return {L"$Fore", &m_context.boundSet()};
    }

private:
    Ui::ScriptContext& m_context;
};

}  // namespace lpmbench
