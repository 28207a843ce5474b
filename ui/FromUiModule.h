/*
 * Delivers messages by double dispatch: the receiver calls accept on a Message, and the override
 * passes itself to the Handler overload for its own concrete type, so no cast or type tag is
 * needed. Constructors take only the payload; sequence stays 0 until it is assigned separately.
 */
#pragma once
// Messages from the "UI" thread to the Brain thread. Each carries the
// sequence number of the ToUiModule message handled last.

#include <cstdint>

#include "ui/Screen.h"
#include "ui/ScreenParamValue.h"

namespace FromUiModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;
    std::uint32_t sequence = 0;
};

class PowerKeyHold;
class ScreenParamChanged;
class CommandSelected;
class SetScreenRequest;

// One pure overload for each concrete message: a new message type needs its own here, and each
// concrete handler must then implement it before it can be instantiated.
class Handler {
public:
    virtual ~Handler() = default;
    virtual void handle(const PowerKeyHold& message) = 0;
    virtual void handle(const ScreenParamChanged& message) = 0;
    virtual void handle(const CommandSelected& message) = 0;
    virtual void handle(const SetScreenRequest& message) = 0;
};

class PowerKeyHold : public Message {
public:
    void accept(Handler& handler) const override { handler.handle(*this); }
};

class ScreenParamChanged : public Message {
public:
    ScreenParamChanged(Ui::ScreenParamValue::Value v, std::uint32_t token) : value(std::move(v)), changeToken(token) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    Ui::ScreenParamValue::Value value;
    std::uint32_t changeToken;
};

class CommandSelected : public Message {
public:
    explicit CommandSelected(std::uint32_t id) : commandId(id) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    std::uint32_t commandId;
};

class SetScreenRequest : public Message {
public:
    explicit SetScreenRequest(Ui::Screen s) : screen(s) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    Ui::Screen screen;
};

}  // namespace FromUiModule
