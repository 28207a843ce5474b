#pragma once
// Answers and stream data from the Brain thread to the "PC" thread.

#include <cstdint>
#include <string>

#include "core/PcRequestOrigin.h"

namespace ToPcCommsModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;
    PcRequestOrigin origin;
};

class Stream;
class AzResponse;
class SetBaudRate;

class Handler {
public:
    virtual ~Handler() = default;
    virtual void handle(const Stream& message) = 0;
    virtual void handle(const AzResponse& message) = 0;
    virtual void handle(const SetBaudRate& message) = 0;
};

class Stream : public Message {
public:
    explicit Stream(std::string t) : text(std::move(t)) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    std::string text;
};

class AzResponse : public Message {
public:
    explicit AzResponse(std::string t) : text(std::move(t)) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    std::string text;
};

class SetBaudRate : public Message {
public:
    explicit SetBaudRate(std::uint32_t b) : baud(b) {}
    void accept(Handler& handler) const override { handler.handle(*this); }
    std::uint32_t baud;
};

}  // namespace ToPcCommsModule
