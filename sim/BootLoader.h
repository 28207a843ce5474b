#pragma once
// The simulated module's boot loader. "DL" leaves the application for it.
// There "BC" checks that the flash is blank, "ES 216" erases it,
// "FA <address> <address>" sets the write address, "WY" writes a block there
// and moves on by 512, and "RS 1" restarts: into the new application when
// the flash holds a whole image.

#include <string>
#include <string_view>

#include "sim/ModuleCore.h"
#include "sim/ModuleText.h"

namespace sim {

// The boot loader's answer to a command other than "WY".
std::string bootLoaderAnswer(ModuleCore& m, const Command& command);

// "WY": the data after the word, a block of 512 bytes and its checksum.
std::string writeBlock(ModuleCore& m, std::string_view data);

}  // namespace sim
