#pragma once
// The base of both PC message families: a visitor's accept and the origin
// of the request, which the sender stamps.

#include "core/PcRequestOrigin.h"

template <typename Handler>
class PcLinkMessage {
public:
    virtual ~PcLinkMessage() = default;
    virtual void accept(Handler& handler) const = 0;
    PcRequestOrigin origin{0, 0};

protected:
    PcLinkMessage() = default;
    PcLinkMessage(const PcLinkMessage&) = delete;
    PcLinkMessage& operator=(const PcLinkMessage&) = delete;
};
