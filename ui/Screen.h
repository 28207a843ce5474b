#pragma once
#include <cstdint>

namespace Ui {
// Index into the table of screen names.
using Screen = std::uint32_t;
}  // namespace Ui
