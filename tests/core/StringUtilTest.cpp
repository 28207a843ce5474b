/*
 * Checks the conversions between wide text and UTF-8 or Windows-1252 bytes, and the filter that
 * makes received bytes fit to print. Most tests run a table of cases and add the bytes in hex to a
 * failure message, since many of them cannot be displayed. Two go further and send every code
 * point outside the surrogates, or all 256 byte values, there and back. The tables expect wchar_t
 * to hold a whole code point, so they need a platform where it has 32 bits.
 */
#include <gtest/gtest.h>

#include "core/StringUtil.h"

using namespace std::string_literals;

namespace {

std::string hex(const std::string& bytes) {
    std::string out;
    char buf[4];
    // Taken as unsigned, because a negative char would be widened and print as FFFFFFC3 instead of
    // C3. The buffer holds two digits, the space and the terminator.
    for (unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(StringUtil, FromUtf8DecodesGoodSequencesAndGivesOneQuestionMarkPerBadOne) {
    struct Case {
        std::string bytes;
        std::wstring text;
    };
    // The number of question marks depends on how many bytes a bad sequence uses up. E0 is a valid
    // lead, so E0 80 80 is read as a whole and gives one mark. C0 is no lead, so C0 80 gives one
    // for C0 and another for the stray 80.
    const Case cases[] = {
        {"", L""},
        {"plain", L"plain"},
        {"a\0b"s, std::wstring(L"a\0b", 3)},                  // NUL is a character
        {"\xC3\xA9", L"\u00E9"},                              // 2 bytes
        {"\xE2\x82\xAC", L"\u20AC"},                          // 3 bytes: the euro sign
        {"\xF0\x9F\x98\x80", L"\U0001F600"},                  // 4 bytes
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},                  // the last code point
        {"\xC3\x28\x41", L"?A"},                              // the failing byte goes with the sequence
        {"\xE2\x28\xA1", L"??"},                              // then a stray continuation byte
        {"\x80", L"?"},                                       // continuation byte without a lead
        {"\xC0\x80", L"??"},                                  // C0 and C1 never lead
        {"\xC1\xBF", L"??"},
        {"\xE0\x80\x80", L"?"},                               // overlong 3-byte form
        {"\xE0\x9F\xBF", L"?"},
        {"\xF0\x80\x80\x80", L"?"},                           // overlong 4-byte form
        {"\xF4\x90\x80\x80", L"?"},                           // above U+10FFFF
        {"\xF5\x80\x80\x80", L"????"},                        // F5 never leads
        {"\xFF", L"?"},
        {"\xED\xA0\x80", L"?"},                               // an encoded surrogate
        {"\xE2\x82", L"?"},                                   // ends inside a sequence
        {"ab\xF0\x9F\x98", L"ab?"},
        {"\xC3", L"?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(StringUtil::fromUtf8(c.bytes), c.text);
    }
}

TEST(StringUtil, ToUtf8EncodesCodePointsAndJoinsOrReplacesSurrogates) {
    struct Case {
        std::wstring text;
        std::string bytes;
    };
    // The pairs around 7F, 7FF and FFFF sit on both sides of the steps from one to four bytes.
    // Surrogates are written as numbers because a literal cannot name them. D83D DE00 joins to
    // 10000 + (3D << 10) + 200 = 1F600 in hex, while a lone or reversed surrogate becomes a
    // question mark.
    const Case cases[] = {
        {L"", ""},
        {std::wstring(L"\0", 1), "\0"s},
        {L"\u007F\u0080", "\x7F\xC2\x80"},
        {L"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {L"\uFFFF\U00010000", "\xEF\xBF\xBF\xF0\x90\x80\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // a pair left in the text is joined
        {{0xD800}, "?"},
        {{0xD800, L'A'}, "?A"},
        {{0xDC00, 0xD800}, "??"},
        {{L'A', 0xDFFF}, "A?"},
        {{static_cast<wchar_t>(0x110000)}, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(StringUtil::toUtf8(c.text), c.bytes);
    }
}

TEST(StringUtil, EveryCodePointSurvivesTheRoundTrip) {
    for (std::uint32_t c = 0; c < 0x110000; ++c) {
        // Skips D800 to DFFF, which are encoded as a question mark and could not come back.
        if (c == 0xD800) c = 0xE000;
        const std::wstring text(1, static_cast<wchar_t>(c));
        // An assertion that ends the test at the first failure, so that a fault does not print up
        // to a million messages.
        ASSERT_EQ(StringUtil::fromUtf8(StringUtil::toUtf8(text)), text) << std::hex << c;
    }
}

TEST(StringUtil, NarrowTextIsWindows1252) {
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    const Case cases[] = {
        {L"ABC", "ABC"},
        {std::wstring(L"a\0b", 3), "a\0b"s},
        {L"\u20AC\u2019\u201C\u201D\u2122\u0178", "\x80\x92\x93\x94\x99\x9F"},
        {L"\u00A0\u00B1\u00B2\u00B5\u00E9\u00FF", "\xA0\xB1\xB2\xB5\xE9\xFF"},
        {L"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // undefined bytes keep their value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.narrow));
        EXPECT_EQ(StringUtil::toNarrow(c.wide), c.narrow);
        EXPECT_EQ(StringUtil::toWide(c.narrow), c.wide);
    }
    // U+0080 has no narrow form although byte 80 exists, because that byte stands for the euro
    // sign.
    EXPECT_EQ(StringUtil::toNarrow(L"\u0100\u0080\U0001F600\u041E"), "????");

    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(StringUtil::toNarrow(StringUtil::toWide(all)), all);
}

TEST(StringUtil, PrintableStopsAtTheFirstBinaryByte) {
    struct Case {
        std::string text;
        std::string printable;
    };
    // Carriage return, line feed and the range from space to ~ pass, but a tab counts as binary.
    // One marker replaces the first binary byte and everything after it. The literal with \x05 is
    // split because the hex escape would otherwise swallow the C and D.
    const Case cases[] = {
        {"", ""},
        {"OK\r\n", "OK\r\n"},
        {" ~", " ~"},
        {"AB\x05" "CD", "AB[bin]"},
        {"\xC3\xA9", "[bin]"},
        {"tab\there", "tab[bin]"},
        {"del\x7F", "del[bin]"},
        {"nul\0after"s, "nul[bin]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(StringUtil::printable(c.text), c.printable);
    }
}
