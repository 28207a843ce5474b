/*
 * Turns the screen's pixels into a BMP image, packs it into runs of equal pixels and hands it out
 * as fixed-size text slices. The constructor does all the work, so a held capture is either
 * complete or marked as failed, and slices are cut from stored bytes without touching the screen
 * again. answerDiCommand keeps one capture between commands, so the PC has to send 0 before it
 * asks for slices.
 */
#include "pclink/ScreenCapture.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "platform/Debug.h"
#include "platform/Framebuffer.h"

namespace {

// BMP fields are little-endian, so the low byte goes first: 54 is stored as hex 36 00. Bits above
// the lower 16 are cut off.
void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, v & 0xFFFF);
    putU16(out, v >> 16);
}

constexpr std::uint32_t fileHeaderSize = 14;
constexpr std::uint32_t infoHeaderSize = 40;

}  // namespace

ScreenCapture::ScreenCapture() : ScreenCapture(Source{}) {}

ScreenCapture::ScreenCapture(const Source& source) {
    m_slice.reserve(sliceSize + 3);
    // capture() sets its members last, so a source that throws or gives a wrong pixel count leaves
    // ok() false and the sizes at 0.
    try {
        capture(source ? source : Source([] { return platform::screenSnapshot(); }));
    } catch (const std::exception&) {
        platform::debugPrint(L"exception New ScreenCapture\r\n");
        return;
    }
    compress();
}

void ScreenCapture::capture(const Source& source) {
    // One copy of the framebuffer, taken under its lock, so a picture never
    // mixes two frames of the UI thread.
    const std::vector<platform::COLORREF> pixels = source();
    if (pixels.size() != static_cast<std::size_t>(width) * height) throw std::runtime_error("screen size");

    std::vector<std::uint8_t> image;
    image.reserve(fileSize);
    image.push_back('B');
    image.push_back('M');
    putU32(image, fileSize);
    putU32(image, 0);  // two reserved words
    putU32(image, headerSize);
    putU32(image, infoHeaderSize);
    putU32(image, width);
    putU32(image, height);  // positive: the bottom row comes first
    putU16(image, 1);       // planes
    putU16(image, 24);      // bits per pixel
    putU32(image, 0);       // uncompressed
    putU32(image, imageSize);
    // Pixels per metre in x and y, colours used and important colours; 0 is valid for these in a
    // 24-bit image.
    for (int i = 0; i < 4; ++i) putU32(image, 0);
    platform::debugPrint(L"fileHeader=%d  BITMAPINFOHEADER=%d biSizeImage=%d  \r\n", fileHeaderSize, infoHeaderSize,
                         imageSize);
    // A row takes 320 * 3 = 960 bytes, a multiple of 4, so it needs none of the padding BMP asks
    // for; another width might.
    for (int y = height - 1; y >= 0; --y) {
        const platform::COLORREF* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const platform::COLORREF c = row[x];  // 0x00BBGGRR
            image.push_back(static_cast<std::uint8_t>(c >> 16));
            image.push_back(static_cast<std::uint8_t>(c >> 8));
            image.push_back(static_cast<std::uint8_t>(c));
        }
    }
    m_image = std::move(image);
    m_fileSize = fileSize;
    m_headerSize = headerSize;
}

// A run costs 4 bytes. On a one-colour screen 301 runs of 255, one of 44 and the last pixel alone
// make 303 runs, so 54 + 1212 = 1266 bytes. Without equal neighbours the result outgrows the
// image: 54 + 4 * 76800 = 307254 bytes.
void ScreenCapture::compress() {
    platform::debugPrint(L"StartImagePos=%d buffer Size =%d\r\n", m_headerSize, m_image.size());
    m_encoded.assign(m_image.begin(), m_image.begin() + m_headerSize);
    const std::uint8_t* image = m_image.data();
    int position = m_headerSize;
    while (position < m_fileSize) {
        int count = 1;
        // A pixel joins the run only when its last byte lies below the
        // image's last byte, so the very last pixel is always a run of its own.
        while (count < 255 && position + 3 * count + 2 < m_fileSize - 1 &&
               image[position + 3 * count] == image[position] &&
               image[position + 3 * count + 1] == image[position + 1] &&
               image[position + 3 * count + 2] == image[position + 2])
            ++count;
        m_encoded.push_back(static_cast<std::uint8_t>(count));
        m_encoded.insert(m_encoded.end(), image + position, image + position + 3);
        position += 3 * count;
    }
    m_encodedSize = static_cast<int>(m_encoded.size());
    m_ok = true;
}

// A good slice is returned by reference to m_slice, so the next call overwrites it.
const std::string& ScreenCapture::slice(int index) {
    static const std::string errorCapturing = "? Error Capturing";
    static const std::string sliceError = "?SliceError";
    if (!m_ok) return errorCapturing;
    const long long start = static_cast<long long>(index) * sliceSize;
    platform::debugPrint(L"slice=%d %d \r\n", index, start - sliceSize);
    if (index < 0 || start >= m_encodedSize) return sliceError;
    m_slice.clear();
    // With 1266 bytes, index 2 covers 1000 to 1499: 266 bytes of data, then 234 copies of byte
    // 1265.
    for (long long i = start; i < start + sliceSize; ++i)
        m_slice.push_back(static_cast<char>(m_encoded[static_cast<std::size_t>(std::min<long long>(i, m_encodedSize - 1))]));
    m_slice.push_back('\n');
    return m_slice;
}

DiAnswer answerDiCommand(std::unique_ptr<ScreenCapture>& held, std::int32_t n, const ScreenCapture::Source& source) {
    const auto sizes = [](int file, int encoded, int header) {
        return " " + std::to_string(file) + " " + std::to_string(encoded) + " " + std::to_string(header) + " " +
               std::to_string(ScreenCapture::sliceSize);
    };
    if (n == -1) {
        held.reset();
        return {true, sizes(0, 0, 0)};
    }
    if (n == 0) {
        // Releasing first keeps two pictures from being in memory together; if the new capture
        // throws, nothing is held.
        held.reset();
        held = std::make_unique<ScreenCapture>(source);
        return {true, sizes(held->fileBytes(), held->encodedSize(), held->headerBytes())};
    }
    if (!held) return {false, "?VERIFY ERROR"};
    // For 1266 bytes n may be 1 to 3. The encoded size is 54 plus a multiple of 4, never a
    // multiple of 500, so the highest n still finds data. A failed capture has size 0 and lets n =
    // 1 through, which fetches its error text.
    if (n >= 1 && n <= held->encodedSize() / ScreenCapture::sliceSize + 1) return {true, held->slice(n - 1)};
    return {false, "?PARAM ERROR"};
}
