#pragma once
// The "UI" thread and its link to the Brain. The thread creates the base
// window, puts the start-up picture on the screen, reads gui.json from the
// application folder, builds the script context and then serves two
// sources: the queue of ToUiModule messages from the UiManager and its own
// window messages (keys, timers, paint). What the display shows is a stack
// of view layers, each a menu panel along the bottom edge and a main area
// above it. Everything but the four calls for the Brain thread (the
// constructor, postMessage, readMessage, getEventHandle) runs on the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageQueue.h"
#include "platform/GdiTypes.h"
#include "platform/Thread.h"
#include "platform/Wait.h"
#include "ui/FromUiModule.h"
#include "ui/MenuLocation.h"
#include "ui/ScriptContext.h"
#include "ui/ScriptRef.h"
#include "ui/ToUiModule.h"
#include "ui/UiServices.h"

namespace Ui {
class ScriptDocument;
class ScriptLayout;
class Window;
}  // namespace Ui

class UiModule : public ToUiModule::Handler, public Ui::UiServices {
public:
    // One layer of the view stack. The windows go before the layouts.
    struct ViewLayer {
        ViewLayer();
        ~ViewLayer();
        // What building the two layouts took from the context: released
        // once the message that ends the layer has been handled.
        Ui::ScriptContext::Holdings holdings;
        std::unique_ptr<Ui::ScriptLayout> menuPanelLayout;
        std::unique_ptr<Ui::ScriptLayout> mainLayout;
        std::unique_ptr<Ui::Window> menuPanelWindow;
        std::unique_ptr<Ui::Window> mainWindow;
        bool newSet = false;       // the layer starts an overlay set
        std::uint64_t serial = 0;  // one per layer ever pushed
    };

    // Starts the "UI" thread, which runs until the module is destroyed.
    UiModule();
    // Tests: no thread. The calling thread runs startUp() and serve() itself
    // and so owns the windows.
    struct OnCallingThread {};
    explicit UiModule(OnCallingThread);
    // Stops the thread (on the UI thread the views, the context and the
    // windows go first) and joins it.
    ~UiModule() override;
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    // Brain thread.
    void postMessage(std::unique_ptr<ToUiModule::Message>& message);
    void postMessage(std::unique_ptr<ToUiModule::Message>&& message) { postMessage(message); }
    // The next message for the Brain, or empty. Never waits.
    std::unique_ptr<FromUiModule::Message> readMessage();
    // Signalled while a message for the Brain waits.
    platform::Handle getEventHandle() { return m_fromUiQueue.readHandle(); }

    // The UI thread's work, for the thread and for tests that run it on their
    // own thread. startUp() builds everything the loop needs; serve() waits up
    // to timeoutMs for a message or a window message, then handles every
    // inbound message and every window message that is there. It returns
    // false once the module is being stopped.
    void startUp();
    bool serve(std::uint32_t timeoutMs);
    // Drops the views, subscriptions, timers, context, document and base
    // window, in that order.
    void tearDown();

    // The gui.json the module reads: the application folder's.
    static std::wstring guiJsonPath();

    // ToUiModule::Handler
    void handle(const ToUiModule::SetOverlayView& message) override;
    void handle(const ToUiModule::KeypadFreeze& message) override;
    void handle(const ToUiModule::SetScreenParams& message) override;
    void handle(const ToUiModule::SetScreen& message) override;

    // Ui::UiServices
    void setView(const std::wstring& name) override;
    void pushOverlayView(const std::wstring& name, bool newSet) override;
    void popOverlayView() override;
    void popOverlayViewSet() override;
    void setMenuLocation(const Ui::MenuLocation& location) override { m_menuLocation = location; }
    Ui::MenuLocation menuLocation() const override { return m_menuLocation; }
    void setScreen(const std::wstring& name) override;
    void applyResourceSet(const std::wstring& name) override;
    void userCommand(const std::wstring& name) override;

    // Window messages: the key filter and the timer dispatcher each say
    // whether they took the message.
    bool filterKeyMessage(const platform::MSG& message);
    bool dispatchTimerMessage(const platform::MSG& message);
    // A repeating thread timer; returns its id.
    std::uint32_t addTimer(std::uint32_t milliseconds, std::function<void()> callback);

    // Sends a message to the Brain, stamped with the sequence of the message
    // handled last.
    void sendToBrain(std::unique_ptr<FromUiModule::Message> message);
    void sendCommandSelected(std::uint32_t commandId);
    void applyScreenParams(const std::vector<Ui::ScreenParamValue>& params);

    // For tests (UI thread).
    const std::vector<std::unique_ptr<ViewLayer>>& viewLayers() const { return m_viewLayers; }
    Ui::ScriptContext* context() const { return m_context; }
    const Ui::ScriptRef& root() const { return m_root; }
    std::uint32_t sequence() const { return m_sequence; }
    bool keypadFrozen() const { return m_keypadFrozen; }
    std::size_t screenParamSubscriptions() const { return m_screenParamConnections.size(); }
    std::size_t timerCount() const { return m_timers.size(); }

private:
    struct Frame;

    void threadMain();
    void showStartupPicture();
    void loadScript();
    void applyStartupSets();
    void applyColorScheme();
    void pushViewLayer(const Ui::ScriptRef& view, bool newSet);
    void destroyTopLayer();
    void clearViewLayers();
    // What the layers that went took from the context, given back once the
    // message being handled is done with it: a command list that popped its
    // own layer may still read its later steps.
    void releaseLayerHoldings();
    // The top layer's main layout, then its menu panel, unless what the main
    // layout ran ended or covered that layer: a key a pop-up took does
    // nothing else.
    void toTopLayouts(const std::function<void(Ui::ScriptLayout&)>& call);
    // Bottom to top, main layout then menu panel.
    void tickLayers();
    void relayoutLayers();

    void startPowerKeyHoldTimer();
    void powerKeyHoldExpired();
    void powerKeyReleased();
    void removeTimer(std::uint32_t id);
    void cycleBacklight();

    class SetScreenParamVisitor;

    MessageQueue<ToUiModule::Message> m_toUiQueue;
    MessageQueue<FromUiModule::Message> m_fromUiQueue;
    platform::Event m_stop{platform::Event::Reset::Manual};
    std::uint32_t m_sequence = 0;
    bool m_keypadFrozen = false;
    Ui::ScriptRef m_root;
    Ui::ScriptContext* m_context = nullptr;
    // One subscription per watched parameter (value kind and name): sending
    // it again replaces the subscription.
    std::map<std::pair<std::size_t, std::wstring>, Ui::ScriptContextOnChangedConnection> m_screenParamConnections;
    std::vector<std::unique_ptr<ViewLayer>> m_viewLayers;
    std::vector<Ui::ScriptContext::Holdings> m_releasedHoldings;
    std::uint64_t m_layerSerial = 0;
    std::uint32_t m_powerKeyTimer = 0;
    std::map<std::uint32_t, std::function<void()>> m_timers;
    Ui::MenuLocation m_menuLocation{0, 0, Ui::MENU_LEFT_AT_X | Ui::MENU_TOP_AT_Y};
    Ui::ScriptContextPropertyKey<double> m_colorSchemeIndex;
    Ui::ScriptContextOnChangedConnection m_colorSchemeConnection;
    // The document, the context and the base window of the running thread.
    std::unique_ptr<Frame> m_frame;
    platform::Thread m_thread;
};
