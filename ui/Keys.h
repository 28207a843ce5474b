#pragma once
// The keypad as the window messages see it: the virtual key of each of the
// ten keys and its key id (0 to 3 the soft keys, 4 Up, 5 Down, 6 Left,
// 7 Right, 8 Enter, 9 Power).

#include <cstdint>

// The key id of a virtual key; false, with keyId untouched, for a virtual
// key that is not one of the keypad's.
bool translateKey(std::uint32_t virtualKey, std::uint32_t& keyId);
