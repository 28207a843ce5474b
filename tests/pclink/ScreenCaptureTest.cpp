/*
 * Checks how a 320 by 240 screen becomes a 24-bit BMP and a run-length coded copy, and how that
 * copy is handed out in 500-byte slices. Pixels come from a source function, so the tests can feed
 * a flat colour, one odd pixel, a throwing source or a screen of the wrong size; the last test
 * reads the framebuffer itself. The command tests pass the same unique_ptr to each answerDiCommand
 * call: 0 takes a picture, 1 and up read its slices and -1 releases it, so the order of calls
 * decides the answers.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "pclink/ScreenCapture.h"
#include "platform/Debug.h"
#include "platform/Framebuffer.h"
#include "support/PcCapture.h"

using platform::COLORREF;

namespace {

constexpr std::size_t pixelCount = 320 * 240;

// The lambda owns its copy of the pixels and returns a fresh one per call, so a source can outlive
// its caller's vector and serve several captures.
ScreenCapture::Source screenOf(std::vector<COLORREF> pixels) {
    return [pixels] { return pixels; };
}

ScreenCapture::Source oneColour(COLORREF c) { return screenOf(std::vector<COLORREF>(pixelCount, c)); }

// Reads four bytes, lowest first; the caller must leave at + 3 inside the vector. The top byte is
// cast before its shift because as an int it could reach the sign bit.
std::uint32_t u32At(const std::vector<std::uint8_t>& v, std::size_t at) {
    return v[at] | v[at + 1] << 8 | v[at + 2] << 16 | static_cast<std::uint32_t>(v[at + 3]) << 24;
}

// The runs after the headers, as (count, blue, green, red); a COLORREF is 0x00BBGGRR.
std::vector<std::array<int, 4>> runsOf(const std::vector<std::uint8_t>& encoded) {
    std::vector<std::array<int, 4>> runs;
    // The runs start after the 54 header bytes, four bytes each; an incomplete run at the end is
    // left out.
    for (std::size_t at = 54; at + 4 <= encoded.size(); at += 4)
        runs.push_back({encoded[at], encoded[at + 1], encoded[at + 2], encoded[at + 3]});
    return runs;
}

}  // namespace

// The numbers follow from 76800 pixels: three bytes each plus 54 gives 230454. The first 76799
// pixels make 301 runs of 255 and one of 44, the last pixel adds its own run, and 303 runs of four
// bytes plus 54 give 1266.
TEST(ScreenCapture, OneColourIsHeadersAnd303Runs) {
    ScreenCapture capture(oneColour(0x00332211));
    ASSERT_TRUE(capture.ok());
    EXPECT_EQ(capture.fileBytes(), 230454);
    EXPECT_EQ(capture.headerBytes(), 54);
    EXPECT_EQ(capture.encodedSize(), 1266);

    const auto runs = runsOf(capture.encoded());
    ASSERT_EQ(runs.size(), 303u);
    for (std::size_t i = 0; i < 301; ++i) EXPECT_EQ(runs[i], (std::array<int, 4>{255, 0x33, 0x22, 0x11})) << i;
    EXPECT_EQ(runs[301], (std::array<int, 4>{44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(runs[302], (std::array<int, 4>{1, 0x33, 0x22, 0x11}));  // the last pixel stands alone

    const auto& image = capture.image();
    ASSERT_EQ(image.size(), 230454u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 54, capture.encoded().begin()));
    // The BMP headers, field by field.
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    // The entry at 26 covers two 16-bit fields in one read: 1 plane in the low half, 24 bits per
    // pixel in the high half.
    const std::vector<std::pair<std::size_t, std::uint32_t>> fields = {
        {2, 230454}, {6, 0}, {10, 54}, {14, 40}, {18, 320}, {22, 240}, {26, 1 | 24 << 16},
        {30, 0}, {34, 230400}, {38, 0}, {42, 0}, {46, 0}, {50, 0}};
    for (const auto& [at, value] : fields) EXPECT_EQ(u32At(image, at), value) << "offset " << at;
}

TEST(ScreenCapture, DiAnswersAndSlices) {
    std::unique_ptr<ScreenCapture> held;
    const auto source = oneColour(0x00FFFFFF);
    struct Step {
        std::int32_t n;
        bool data;
        std::string text;
    };
    // Before any capture, then with one held, then released.
    const std::vector<Step> steps = {
        {1, false, "?VERIFY ERROR"},  {-2, false, "?VERIFY ERROR"}, {-1, true, " 0 0 0 500"},
        {0, true, " 230454 1266 54 500"}, {4, false, "?PARAM ERROR"}, {-2, false, "?PARAM ERROR"},
        {-1, true, " 0 0 0 500"}, {3, false, "?VERIFY ERROR"},
    };
    // The same number gets a different error depending on what is held: -2 is a verify error with
    // no capture and a parameter error with one. 4 is out of range because 1266 bytes fill only
    // three slices.
    for (const auto& step : steps) {
        const DiAnswer answer = answerDiCommand(held, step.n, source);
        EXPECT_EQ(answer.data, step.data) << step.n;
        EXPECT_EQ(answer.text, step.text) << step.n;
    }

    // The steps above end with the capture released, so a new one is needed before slices can be
    // read.
    answerDiCommand(held, 0, source);
    const std::vector<std::uint8_t> encoded = held->encoded();
    for (int n = 3; n >= 1; --n) {  // any order, any number of times
        const DiAnswer slice = answerDiCommand(held, n, source);
        ASSERT_TRUE(slice.data);
        ASSERT_EQ(slice.text.size(), 501u);
        EXPECT_EQ(slice.text.back(), '\n');
        for (std::size_t i = 0; i < 500; ++i) {
            // Commands count slices from 1, and positions past the end repeat the last byte: n = 3
            // with i = 266 gives 1266, held back to 1265.
            const std::size_t at = std::min<std::size_t>((n - 1) * 500 + i, encoded.size() - 1);
            ASSERT_EQ(static_cast<std::uint8_t>(slice.text[i]), encoded[at]) << "slice " << n << " byte " << i;
        }
    }
    // Slice 3 holds 266 bytes of data and 234 repeats of the last byte.
    const std::string third = held->slice(2);
    EXPECT_EQ(third.substr(266, 234), std::string(234, static_cast<char>(encoded.back())));
    // Just past the data: the slice's own error.
    EXPECT_EQ(held->slice(3), "?SliceError");
    EXPECT_EQ(held->slice(-1), "?SliceError");
}

// The two colours differ only in the lowest COLORREF byte, which is red and comes last in a run,
// so a comparison that missed it would merge them. The odd pixel sits at index 76481, second in
// the BMP because its rows run from the bottom up.
TEST(ScreenCapture, ARedByteAloneStartsANewRun) {
    std::vector<COLORREF> pixels(pixelCount, 0x00102030);
    pixels[(239 * 320) + 1] = 0x00102031;  // the second pixel of the bottom row, the BMP's first row
    ScreenCapture capture(screenOf(pixels));
    const auto runs = runsOf(capture.encoded());
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[0], (std::array<int, 4>{1, 0x10, 0x20, 0x30}));
    EXPECT_EQ(runs[1], (std::array<int, 4>{1, 0x10, 0x20, 0x31}));
    EXPECT_EQ(runs[2][0], 255);
}

TEST(ScreenCapture, AFailedCaptureAnswersWithTheSizesReachedAndEverySliceFails) {
    platform::DebugCapture debug;
    std::unique_ptr<ScreenCapture> held;
    const ScreenCapture::Source failing = []() -> std::vector<COLORREF> { throw std::bad_alloc(); };
    EXPECT_EQ(answerDiCommand(held, 0, failing).text, " 0 0 0 500");
    EXPECT_TRUE(debug.contains(L"exception New ScreenCapture\r\n"));
    // A failed capture still differs from none at all: slice 1 reports the capture error as data,
    // where an empty holder would give a verify error.
    const DiAnswer slice = answerDiCommand(held, 1, failing);
    EXPECT_TRUE(slice.data);
    EXPECT_EQ(slice.text, "? Error Capturing");
    EXPECT_EQ(answerDiCommand(held, 2, failing).text, "?PARAM ERROR");

    // A screen of the wrong size is no picture either.
    ScreenCapture small(screenOf(std::vector<COLORREF>(10, 0)));
    EXPECT_FALSE(small.ok());
    EXPECT_EQ(small.encodedSize(), 0);
}

TEST(ScreenCapture, TheDecodedCaptureIsTheFramebuffer) {
    {
        auto& screen = platform::Framebuffer::instance();
        std::lock_guard lock(screen.mutex());
        auto& surface = screen.surface();
        // Red stripes seven pixels wide alternate with fourteen pixels of a colour that changes by
        // row, from 0 at the top to 0xF0E0CD at y = 239, so swapped rows or colour bytes would
        // show.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                surface.at(x, y) = (x / 7 % 3 == 0) ? 0x000000FFu : static_cast<COLORREF>((y * 0x010203) & 0xFFFFFF);
        screen.touched();
    }
    const auto expected = platform::screenSnapshot();
    ScreenCapture capture;
    ASSERT_TRUE(capture.ok());
    const std::string data(capture.encoded().begin(), capture.encoded().end());
    std::string error;
    const auto decoded = lpmtest::decodeCapture(data, data.size(), &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, expected);
    // Damaged data is refused, not read past.
    EXPECT_FALSE(lpmtest::decodeCapture(data.substr(0, data.size() - 4), data.size() - 4));
    EXPECT_FALSE(lpmtest::decodeCapture(data, data.size() + 1));
    // The framebuffer is shared by the whole process, so the pattern is cleared for later tests.
    platform::Framebuffer::instance().fill(0);
}
