/*
 * Finds the key id of a virtual key by a linear search through a fixed table, so the order of its
 * rows does not matter. keyId is written only on a match: VK_DOWN gives 5.
 */
#include "ui/Keys.h"

#include "platform/GdiTypes.h"

bool translateKey(std::uint32_t virtualKey, std::uint32_t& keyId) {
    struct Entry {
        std::uint32_t id;
        std::uint32_t virtualKey;
    };
    // The soft keys are F5, F8, F9 and F10; Power is F4.
    static constexpr Entry table[]{
        {0, platform::VK_F5}, {1, platform::VK_F8},   {2, platform::VK_F9},   {3, platform::VK_F10},
        {4, platform::VK_UP}, {5, platform::VK_DOWN}, {6, platform::VK_LEFT}, {7, platform::VK_RIGHT},
        {8, platform::VK_RETURN}, {9, platform::VK_F4},
    };
    for (const Entry& entry : table) {
        if (entry.virtualKey == virtualKey) {
            keyId = entry.id;
            return true;
        }
    }
    return false;
}
