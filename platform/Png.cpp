/*
 * Converts between pixel arrays and PNG images through libpng's simplified API. The two readers
 * differ only in where they open the image, a file or memory; one shared step then decodes it as
 * 8-bit RGB and builds the surface. Failures come back as false or an empty optional, with the
 * reason if the caller passed a string.
 */
#include "platform/Png.h"

#include <png.h>

#include <cstring>

namespace platform {

namespace {

// Expects an image whose header has been read, so that its width and height are known. The format
// must be set before PNG_IMAGE_SIZE, which depends on it: three bytes per pixel here.
std::optional<Surface> finishRead(png_image& image, std::string* error) {
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    Surface s(static_cast<LONG>(image.width), static_cast<LONG>(image.height));
    for (std::size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return s;
}

}  // namespace

bool writePng(const std::filesystem::path& file, const std::vector<COLORREF>& pixels, LONG width, LONG height,
              std::string* error) {
    // libpng works out the buffer's length from width and height alone, so the pixel count must
    // match them exactly: 320 x 240 needs 76800.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        if (error) *error = "no pixels";
        return false;
    }
    std::vector<png_byte> rgb(pixels.size() * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = GetRValue(pixels[i]);
        rgb[3 * i + 1] = GetGValue(pixels[i]);
        rgb[3 * i + 2] = GetBValue(pixels[i]);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

std::optional<Surface> readPng(const std::filesystem::path& file, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        if (error) *error = image.message;
        return std::nullopt;
    }
    return finishRead(image, error);
}

std::optional<Surface> decodePng(const std::uint8_t* bytes, std::size_t size, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        if (error) *error = image.message;
        return std::nullopt;
    }
    return finishRead(image, error);
}

}  // namespace platform
