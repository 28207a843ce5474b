#pragma once
#include <cstdint>

// Answers, failures and stream data from the "AM" thread.
namespace FromAmModule {

class Handler;

class Message {
public:
    virtual ~Message() = default;
    virtual void accept(Handler& handler) const = 0;

    std::uint32_t sessionId = 0;
    std::uint32_t originPort = 0;
    std::uint32_t originRequest = 0;
};

class Handler {
public:
    virtual ~Handler() = default;
};

}  // namespace FromAmModule
