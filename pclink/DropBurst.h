#pragma once
// What a full queue or port turns away is said once per burst: at the first
// drop, and again only after something got through in between.

#include <utility>

class DropBurst {
public:
    // A drop: true when it starts a burst (say so then).
    bool dropped() { return !std::exchange(m_dropping, true); }
    void passed() { m_dropping = false; }

private:
    bool m_dropping = false;
};
