/*
 * Defines the messages and the double dispatch that delivers them. UiModule::postMessage queues a
 * message; serve reads it on the UI thread, notes its sequence and calls accept, which hands the
 * message to the Handler overload for its concrete type. A new message type needs its own accept
 * and handle overload.
 */
#pragma once
// Messages from the Brain thread to the "UI" thread.

#include <cstdint>
#include <vector>

#include "ui/Screen.h"
#include "ui/ScreenParamValue.h"

namespace ToUiModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;
    // UiModule copies this into the messages it sends back, until it reads the next one.
    std::uint32_t sequence = 0;
};

class SetOverlayView;
class KeypadFreeze;
class SetScreenParams;
class SetScreen;

class Handler {
public:
    virtual ~Handler() = default;
    virtual void handle(const SetOverlayView& message) = 0;
    virtual void handle(const KeypadFreeze& message) = 0;
    virtual void reserved() {}
    virtual void handle(const SetScreenParams& message) = 0;
    virtual void handle(const SetScreen& message) = 0;
};

class SetOverlayView : public Message {
public:
    explicit SetOverlayView(Ui::Screen s) : screen(s) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    Ui::Screen screen;
};

class KeypadFreeze : public Message {
public:
    explicit KeypadFreeze(bool f) : freeze(f) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    bool freeze;
};

class SetScreenParams : public Message {
public:
    explicit SetScreenParams(std::vector<Ui::ScreenParamValue> p) : params(std::move(p)) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    std::vector<Ui::ScreenParamValue> params;
};

// Unlike SetScreenParams, this makes the handler clear the layers and reset the context; params
// are applied after that reset, before the new view is set.
class SetScreen : public Message {
public:
    SetScreen(Ui::Screen s, std::vector<Ui::ScreenParamValue> p) : screen(s), params(std::move(p)) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    Ui::Screen screen;
    std::vector<Ui::ScreenParamValue> params;
};

}  // namespace ToUiModule
