#pragma once
// A picture of the whole screen for the PC: a 24-bit bottom-up BMP file
// image of the 320 x 240 display, compressed into runs of equal pixels
// (the 54 header bytes unchanged, then a count byte 1..255 and the pixel's
// blue, green and red bytes), fetched by the PC in slices of 500 bytes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class ScreenCapture {
public:
    static constexpr int sliceSize = 500;
    static constexpr int width = 320;
    static constexpr int height = 240;
    static constexpr int headerSize = 54;
    static constexpr int imageSize = width * height * 3;
    static constexpr int fileSize = headerSize + imageSize;

    // The screen's pixels, rows top first (width x height of them).
    using Source = std::function<std::vector<platform::COLORREF>()>;

    // Captures the screen (one copy of the framebuffer under its lock) and
    // compresses it at once; ok() tells whether both succeeded.
    ScreenCapture();
    explicit ScreenCapture(const Source& source);

    bool ok() const { return m_ok; }
    int headerBytes() const { return m_headerSize; }
    int fileBytes() const { return m_fileSize; }
    int encodedSize() const { return m_encodedSize; }
    const std::vector<std::uint8_t>& image() const { return m_image; }
    const std::vector<std::uint8_t>& encoded() const { return m_encoded; }

    // The slice text for a 0-based index: 500 bytes of the compressed data
    // (past its end, its last byte repeated) and a LF, or an error text.
    const std::string& slice(int index);

private:
    void capture(const Source& source);
    void compress();

    int m_headerSize = 0;
    int m_fileSize = 0;
    int m_encodedSize = 0;
    bool m_ok = false;
    std::string m_slice;
    std::vector<std::uint8_t> m_image;
    std::vector<std::uint8_t> m_encoded;
};

// The answer of the DI command for `n` with the capture held (if any):
// -1 releases it, 0 takes a new one, 1.. fetch its slices.
struct DiAnswer {
    bool data;         // true: a DI answer ("*" and the text); false: the plain text
    std::string text;
};
DiAnswer answerDiCommand(std::unique_ptr<ScreenCapture>& held, std::int32_t n,
                         const ScreenCapture::Source& source = {});
