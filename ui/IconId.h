#pragma once
// An icon resource id of the application's module.

#include <cstdint>

namespace Ui {

using IconId = std::uint16_t;

}  // namespace Ui
