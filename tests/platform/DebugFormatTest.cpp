/*
 * Pins down how debug text is formatted and captured. The formatter takes device-style format
 * strings with typed arguments, and the tests compare its result with the exact text expected. The
 * capture test prints through the debug output instead and reads back the split lines, which
 * covers the path that log messages take.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "platform/Debug.h"

using platform::formatDebug;

TEST(DebugFormat, DeviceSpecifiers) {
    const std::wstring wide = L"Brain";
    const std::string narrow = "CreateMsgQueue(0, &options)";
    // A plain %s takes wide text here, while %hs takes narrow text.
    EXPECT_EQ(formatDebug(L"Thread '%s' (0x%x)\r\n", wide, 0x1a2bu), L"Thread 'Brain' (0x1a2b)\r\n");
    EXPECT_EQ(formatDebug(L"FAILED: '%hs' == 0 with GetLastError() == %u in '%hs' at line %d\r\n", narrow, 87u,
                          "a.cpp", 12),
              L"FAILED: 'CreateMsgQueue(0, &options)' == 0 with GetLastError() == 87 in 'a.cpp' at line 12\r\n");
    // The 64-bit prefix is accepted in lower and upper case, and 12345678901 would not survive
    // being cut to 32 bits.
    EXPECT_EQ(formatDebug(L"(%i64d,%i64d){", std::uint64_t{12345678901}, std::uint64_t{7}), L"(12345678901,7){");
    EXPECT_EQ(formatDebug(L"%I64d", std::int64_t{-5}), L"-5");
    EXPECT_EQ(formatDebug(L"at line %ld", 42L), L"at line 42");
}

TEST(DebugFormat, WidthsPrecisionsAndConversions) {
    struct Case {
        std::wstring expected;
        std::wstring actual;
    };
    // The calls run while the table is built; the loop below just compares. Precision on %d gives
    // a minimum number of digits, so 7 becomes 07, while on %s it is a maximum length that cuts
    // long text and does not pad short text.
    const Case cases[] = {
        {L"07:05:09", formatDebug(L"%.2d:%.2d:%.2d", 7, 5, 9)},
        {L"003:04:05", formatDebug(L"%03d:%02d:%02d", 3, 4, 5)},
        {L"0xABCDEF", formatDebug(L"0x%X", 0xABCDEFu)},
        {L"ffffffff", formatDebug(L"%x", -1)},              // a 32-bit int's own width
        {L"-1", formatDebug(L"%d", 0xFFFFFFFFu)},           // the same bits read signed
        {L"'Timing'", formatDebug(L"'%.10s'", std::wstring(L"Timing"))},
        {L"'ABCDEFGHIJ'", formatDebug(L"'%.10s'", std::wstring(L"ABCDEFGHIJKLMN"))},
        {L"[ab   ]", formatDebug(L"[%-5s]", std::wstring(L"ab"))},
        {L"[   ab]", formatDebug(L"[%5hs]", "ab")},
        {L"1.500", formatDebug(L"%.3f", 1.5)},
        {L"1.23E+03", formatDebug(L"%.2E", 1234.5)},
        {L"100%", formatDebug(L"%d%%", 100)},
        {L"x", formatDebug(L"%c", L'x')},
        {L"µ", formatDebug(L"%hs", "\xC2\xB5")},            // narrow text is UTF-8
        {L"missing %d", formatDebug(L"missing %d")},        // no argument: the text stays
        {L"%q", formatDebug(L"%q", 1)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(DebugFormat, PointerIsEightHexDigits) {
    const void* p = reinterpret_cast<const void*>(std::uintptr_t{0x12AB});
    EXPECT_EQ(formatDebug(L"%p", p), L"000012AB");
    const void* high = reinterpret_cast<const void*>(std::uintptr_t{0x7F00DEADBEEF});
    // Only the low 32 bits are shown, so a 64-bit host pointer loses its upper part:
    // 0x7F00DEADBEEF prints as DEADBEEF.
    EXPECT_EQ(formatDebug(L"%p", high), L"DEADBEEF");
}

TEST(DebugCapture, SeesEveryThreadAndSplitsLines) {
    platform::DebugCapture capture;
    platform::debugPrint(L"one %d\r\n", 1);
    // Joining at once fixes the order of the lines and proves that output from another thread is
    // captured.
    std::thread([] { platform::debugPrint(L"two\r\n"); }).join();
    platform::debugWrite(L"partial");
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"one 1");
    EXPECT_EQ(lines[1], L"two");
    // Text without a line break still counts as a line of its own.
    EXPECT_EQ(lines[2], L"partial");
}
