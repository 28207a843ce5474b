#pragma once
// PNG files of screens and pictures: the screenshot option, golden images
// of tests, and the pictures among our resources.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/Surface.h"

namespace platform {

// Writes pixels (rows top first) as an 8-bit RGB PNG. False with a reason in
// *error when the file cannot be written.
bool writePng(const std::filesystem::path& file, const std::vector<COLORREF>& pixels, LONG width, LONG height,
              std::string* error = nullptr);
std::optional<Surface> readPng(const std::filesystem::path& file, std::string* error = nullptr);
std::optional<Surface> decodePng(const std::uint8_t* bytes, std::size_t size, std::string* error = nullptr);

}  // namespace platform
