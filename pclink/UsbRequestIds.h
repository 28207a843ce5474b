#pragma once
// The request ids of the attached USB PC travel to the Brain as tokens of
// this connection. An answer that comes back for a token of an earlier
// connection (an analog-module answer to a PC that has left) finds no id and
// goes to no one, however the next PC numbers its requests.

#include <array>
#include <cstdint>
#include <optional>

class UsbRequestIds {
public:
    // The most recent requests whose answers can still be delivered; it
    // divides 2^32, so that tokens wrap around cleanly.
    static constexpr std::uint32_t remembered = 4096;

    // Tests start the tokens where they like.
    explicit UsbRequestIds(std::uint32_t firstToken = 0) : m_first(firstToken), m_next(firstToken) {}

    // A PC attached: what earlier tokens stood for is gone.
    void newConnection() { m_first = m_next; }
    std::uint32_t admit(std::uint32_t requestId) {
        const std::uint32_t token = m_next++;
        m_ids[token % remembered] = requestId;
        return token;
    }
    std::optional<std::uint32_t> requestId(std::uint32_t token) const {
        const bool ofThisConnection = token - m_first < m_next - m_first;
        const bool recent = m_next - token <= remembered;
        if (!ofThisConnection || !recent) return std::nullopt;
        return m_ids[token % remembered];
    }

private:
    std::uint32_t m_first;
    std::uint32_t m_next;
    std::array<std::uint32_t, remembered> m_ids{};
};
