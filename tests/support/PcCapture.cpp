/*
 * Turns a run-length encoded screen capture back into pixels. decodeCapture() checks the header
 * fields, expands the runs in file order and then turns the rows over, giving up with a reason at
 * the first thing that doesn't fit. The byte readers check no bounds and rely on the size tests
 * made before them.
 */
#include "support/PcCapture.h"

#include <cstdint>

namespace lpmtest {

namespace {

std::uint32_t u32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint32_t u16At(const std::string& s, std::size_t at) {
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 8;
}

std::nullopt_t fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<platform::COLORREF>> decodeCapture(const std::string& data, std::size_t encodedSize,
                                                             std::string* error) {
    constexpr std::size_t width = 320, height = 240, header = 54;
    if (encodedSize > data.size()) return fail(error, "fewer bytes than the compressed size");
    if (encodedSize < header) return fail(error, "no BMP headers");
    // The file size field must be 54 + 320 * 240 * 3 = 230454, the size of the expanded picture
    // and not of the compressed data.
    if (data.compare(0, 2, "BM") != 0 || u32At(data, 2) != header + width * height * 3 || u32At(data, 10) != header ||
        u32At(data, 14) != 40 || u32At(data, 18) != width || u32At(data, 22) != height || u16At(data, 26) != 1 ||
        u16At(data, 28) != 24 || u32At(data, 30) != 0)
        return fail(error, "not a 320 x 240 24-bit BMP header");
    // The BMP's rows come bottom first.
    std::vector<platform::COLORREF> bottomUp;
    bottomUp.reserve(width * height);
    for (std::size_t at = header; at < encodedSize; at += 4) {
        if (at + 4 > encodedSize) return fail(error, "a run cut short");
        const auto count = static_cast<std::uint8_t>(data[at]);
        if (count == 0) return fail(error, "a run of no pixels");
        // COLORREF holds red in its lowest byte and blue in the third: the run 10, 255, 0, 0 gives
        // ten pixels of 0xFF0000, pure blue.
        const platform::COLORREF pixel = static_cast<std::uint8_t>(data[at + 1]) << 16 |
                                         static_cast<std::uint8_t>(data[at + 2]) << 8 |
                                         static_cast<std::uint8_t>(data[at + 3]);
        // Checked before the insert, so the vector never grows past the 76800 pixels reserved.
        if (bottomUp.size() + count > width * height) return fail(error, "more pixels than the screen holds");
        bottomUp.insert(bottomUp.end(), count, pixel);
    }
    if (bottomUp.size() != width * height) return fail(error, "fewer pixels than the screen holds");
    std::vector<platform::COLORREF> pixels(width * height);
    // Row 0 of the result is copied from index 239 * 320 = 76480, the last row received.
    for (std::size_t y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * width), width,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
    return pixels;
}

}  // namespace lpmtest
