// The view stack of the UI thread and the services it offers the script.

#include "platform/Debug.h"
#include "platform/TextCapture.h"
#include "ui/LayoutConstants.h"
#include "ui/Screen.h"
#include "ui/ScriptError.h"
#include "ui/ScriptLayout.h"
#include "ui/UiModule.h"
#include "ui/Window.h"

UiModule::ViewLayer::ViewLayer() = default;
UiModule::ViewLayer::~ViewLayer() = default;

// Both layouts are built inside collect(), so what they take from the context ends up in the
// layer's holdings and can be given back when the layer goes. The layer joins the stack only after
// that, so an exception while building leaves the stack without it.
void UiModule::pushViewLayer(const Ui::ScriptRef& view, bool newSet) {
    auto layer = std::make_unique<ViewLayer>();
    layer->newSet = newSet;
    layer->serial = ++m_layerSerial;

    layer->holdings = m_context->collect([&] {
        // The menu panel takes what its entries need, along the bottom edge.
        platform::RECT panel = LayoutConstants::screenRect;
        layer->menuPanelLayout =
            std::make_unique<Ui::ScriptLayout>(view, view[L"MenuPanelLayout"], *m_context, panel, false, std::nullopt);
        // Moves the panel down to the bottom edge and keeps its height. With a screen height of
        // 240, a panel from 0 to 40 gets the top 0 - 40 + 240 = 200 and the bottom 240. The old
        // bottom is needed for this, so the top is set first.
        panel.top = panel.top - panel.bottom + LayoutConstants::screenHeight;
        panel.bottom = LayoutConstants::screenHeight;
        layer->menuPanelWindow = std::make_unique<Ui::Window>(panel.left, panel.top, panel.right, panel.bottom);
        layer->menuPanelWindow->setLayout(layer->menuPanelLayout.get());

        // The main layout places the view inside the space above it; a pop-up
        // leaves the layers below visible around it.
        platform::RECT main{0, 0, LayoutConstants::screenWidth, panel.top};
        // The menu panel has to be placed by now, as its top is the lower limit of the main
        // layout.
        layer->mainLayout =
            std::make_unique<Ui::ScriptLayout>(view, view[L"Layout"], *m_context, main, true, m_menuLocation);
        layer->mainWindow = std::make_unique<Ui::Window>(main.left, main.top, main.right, main.bottom);
        layer->mainWindow->setLayout(layer->mainLayout.get());
    });

    m_viewLayers.push_back(std::move(layer));
}

// Needs a layer on the stack. The holdings are moved out first because pop_back() destroys the
// layer with its windows and layouts.
void UiModule::destroyTopLayer() {
    m_releasedHoldings.push_back(std::move(m_viewLayers.back()->holdings));
    m_viewLayers.pop_back();
}

void UiModule::clearViewLayers() {
    for (auto& layer : m_viewLayers) {
        m_releasedHoldings.push_back(std::move(layer->holdings));
        layer.reset();
    }
    m_viewLayers.clear();
}

void UiModule::releaseLayerHoldings() {
    // Works on a local list, so that holdings added while release() runs stay in the member for
    // the next call.
    auto released = std::move(m_releasedHoldings);
    m_releasedHoldings.clear();
    for (auto& holdings : released) m_context->release(std::move(holdings));
}

void UiModule::toTopLayouts(const std::function<void(Ui::ScriptLayout&)>& call) {
    if (m_viewLayers.empty()) return;
    // Serials tell layers apart even when a new one gets the address of one just freed. If the
    // main layout's handler replaces layer 3 by layer 4, the numbers differ and the new menu panel
    // does not get the call.
    const std::uint64_t top = m_viewLayers.back()->serial;
    call(*m_viewLayers.back()->mainLayout);
    if (m_viewLayers.empty() || m_viewLayers.back()->serial != top) return;
    call(*m_viewLayers.back()->menuPanelLayout);
}

void UiModule::tickLayers() {
    for (std::size_t i = 0; i < m_viewLayers.size(); ++i) {
        m_viewLayers[i]->mainLayout->tick();
        m_viewLayers[i]->menuPanelLayout->tick();
    }
}

void UiModule::relayoutLayers() {
    for (std::size_t i = 0; i < m_viewLayers.size(); ++i) {
        m_viewLayers[i]->mainLayout->relayoutIfRequested();
        m_viewLayers[i]->menuPanelLayout->relayoutIfRequested();
    }
}

namespace {

Ui::ScriptRef viewNamed(const Ui::ScriptRef& root, const wchar_t* collection, const std::wstring& name) {
    Ui::ScriptRef view = root[collection][name];
    // The layout's own error ("Element not array") does not say which view.
    if (!view.isValid()) platform::debugPrint(L"UiModule: no view '%s' in \"%s\"\r\n", name, collection);
    return view;
}

}  // namespace

void UiModule::setView(const std::wstring& name) {
    clearViewLayers();
    pushViewLayer(viewNamed(m_root, L"Views", name), true);
    // With the drawn texts, tests and developers see which view they belong to.
    if (platform::TextCapture::tracing()) platform::debugPrint(L"Shown view: %s\r\n", name);
}

void UiModule::pushOverlayView(const std::wstring& name, bool newSet) {
    pushViewLayer(viewNamed(m_root, L"OverlayViews", name), newSet);
    if (platform::TextCapture::tracing()) platform::debugPrint(L"Shown overlay: %s\r\n", name);
}

void UiModule::popOverlayView() {
    if (m_viewLayers.size() < 2) throw Ui::ScriptError("No overlay views to pop!");
    destroyTopLayer();
}

// Goes down from the top to the nearest layer that starts a set and drops that one too. With the
// base view, A (newSet), B and C on the stack, it drops C, B and A. If no overlay starts a set,
// all overlays go before the error is thrown.
void UiModule::popOverlayViewSet() {
    for (;;) {
        if (m_viewLayers.size() < 2) throw Ui::ScriptError("No overlay views to pop!");
        const bool startedSet = m_viewLayers.back()->newSet;
        destroyTopLayer();
        if (startedSet) return;
    }
}

void UiModule::setScreen(const std::wstring& name) {
    sendToBrain(std::make_unique<FromUiModule::SetScreenRequest>(Ui::screenFromName(name)));
}

void UiModule::applyResourceSet(const std::wstring& name) {
    const Ui::ScriptRef set = m_root[L"Resources"][L"Sets"][name];
    // Checked before the context is touched, so a bad name changes nothing there.
    if (!set.isValid() || !set.value()->is<Json::Object>()) throw Ui::ScriptError("Element not present or wrong type");
    m_context->applyResourceSet(set);
}

void UiModule::userCommand(const std::wstring& name) {
    if (name.empty()) return;
    // The word may belong to a command that the broadcast destroys.
    const std::wstring word = name;
    toTopLayouts([&word](Ui::ScriptLayout& layout) { layout.userCommand(word); });
}
