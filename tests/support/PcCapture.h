#pragma once
// The PC's side of the screen capture: the compressed data of $DI slices
// expanded into the screen's pixels.

#include <optional>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

namespace lpmtest {

// The first `encodedSize` bytes of the joined slices: the 54 bytes of the
// BMP headers, then runs of a count byte and blue, green, red. The screen's
// pixels (rows top first), or nothing, with a reason in *error, when the
// data is not a whole 320 x 240 picture.
std::optional<std::vector<platform::COLORREF>> decodeCapture(const std::string& data, std::size_t encodedSize,
                                                             std::string* error = nullptr);

}  // namespace lpmtest
