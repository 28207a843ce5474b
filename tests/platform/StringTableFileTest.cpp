/*
 * Checks the reader of string tables, text with a decimal id and a quoted text on each line. The
 * first tests hand text straight to the parser and compare its entries and its errors, which carry
 * a line number and a message. The later ones write such a file into a temporary application
 * folder, load it by its library name and compare what reaches the debug output. A faulty line
 * costs only itself; good lines around it still count.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Debug.h"
#include "platform/LastError.h"
#include "platform/Paths.h"
#include "platform/StringResources.h"
#include "platform/StringTableFile.h"
#include "support/LpmProcess.h"

using namespace std::string_literals;
using platform::parseStringTable;
using platform::StringTableEntry;

TEST(StringTableFile, ReadsEntriesEscapesCommentsAndLineEnds) {
    // The s suffix keeps the literal's full length, so the NUL inside the last text does not cut
    // the input short. The leading bytes are a UTF-8 byte order mark, which must not spoil the
    // comment after it.
    const std::string text =
        "\xEF\xBB\xBF# a comment\r\n"
        "\n"
        "   # an indented comment\n"
        "10000 \"Abort\"\r\n"
        "1\t\"a\\nb\\tc\\r\\\"q\\\" \\\\ end \" \n"
        "65535 \"\xC2\xB1\xE2\x80\x9C\xF0\x9F\x98\x80\"\n"
        "7 \"\"\n"
        "8 \"nul\0in\""s;  // the last line has no line end
    const auto file = parseStringTable(text);
    EXPECT_TRUE(file.errors.empty());
    // Entries keep the order of the file, not of their ids. The text of 65535, the highest id, has
    // characters of two, three and four UTF-8 bytes.
    const std::vector<StringTableEntry> expected = {
        {10000, L"Abort"},
        {1, L"a\nb\tc\r\"q\" \\ end "},
        {65535, L"\u00B1\u201C\U0001F600"},
        {7, L""},
        {8, std::wstring(L"nul\0in", 6)},
    };
    EXPECT_EQ(file.entries, expected);
}

TEST(StringTableFile, SkipsAndReportsBadLines) {
    struct Case {
        std::string line;
        std::string message;
    };
    // The id of twenty digits must not wrap round into the valid range. The last three texts hold
    // a lead byte without its continuation, an encoded surrogate and an overlong zero.
    const Case cases[] = {
        {"\"no id\"", "expected a decimal id"},
        {"x1 \"text\"", "expected a decimal id"},
        {"65536 \"text\"", "id out of range (0 to 65535)"},
        {"99999999999999999999 \"text\"", "id out of range (0 to 65535)"},
        {"12\"text\"", "expected blanks and a quoted text after the id"},
        {"12 text", "expected blanks and a quoted text after the id"},
        {"12", "expected blanks and a quoted text after the id"},
        {"12 \"open", "the text has no closing quote"},
        {"12 \"ends in a backslash\\", "the text has no closing quote"},
        {"12 \"bad \\x escape\"", "unknown escape (use \\n, \\r, \\t, \\\" or \\\\)"},
        {"12 \"text\" junk", "unexpected characters after the closing quote"},
        {"12 \"a\"\"b\"", "unexpected characters after the closing quote"},
        {"12 \"\xC3\x28\"", "the text is not valid UTF-8"},
        {"12 \"\xED\xA0\x80\"", "the text is not valid UTF-8"},
        {"12 \"\xC0\x80\"", "the text is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto file = parseStringTable("1 \"before\"\n" + c.line + "\n2 \"after\"\n");
        ASSERT_EQ(file.errors.size(), 1u);
        EXPECT_EQ(file.errors[0].line, 2u);
        EXPECT_EQ(file.errors[0].message, c.message);
        EXPECT_EQ(file.entries, (std::vector<StringTableEntry>{{1, L"before"}, {2, L"after"}}));
    }
}

TEST(StringTableFile, KeepsTheFirstEntryOfAnId) {
    const auto file = parseStringTable("5 \"first\"\n5 \"second\"\n");
    EXPECT_EQ(file.entries, (std::vector<StringTableEntry>{{5, L"first"}}));
    ASSERT_EQ(file.errors.size(), 1u);
    EXPECT_EQ(file.errors[0].line, 2u);
    EXPECT_EQ(file.errors[0].message, "id 5 given again");
}

TEST(StringResources, AFileOfFaultsIsSummarisedAndAHugeLineIsSkippedUnread) {
    lpmtest::TempFolder app;
    platform::setAppFolder(app.path());
    {
        std::ofstream out(app.path() / "LangJapanese.dll", std::ios::binary);
        out << "10000 \"" << std::string(50u << 20, 'x') << "\"\n";
        out << "10001 \"kept\"\n";
        // Each of these repeats the id that "kept" has taken, so each is a fault of its own.
        for (int i = 0; i < 200'000; ++i) out << "10001 \"again\"\n";
    }
    platform::DebugCapture capture;
    const auto entries = platform::readLanguageLibrary(L"LangJapanese.dll");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<StringTableEntry>{{10001, L"kept"}}));
    const auto lines = capture.lines();
    // One message a fault up to the limit, then one summary. The long line and the repeats make
    // 200001 faults; with 199981 left to the summary, 20 are listed.
    ASSERT_EQ(lines.size(), platform::StringTableFile::maxErrors + 1);
    EXPECT_EQ(lines.front(), L"Language file 'LangJapanese.dll' line 1: line longer than 16384 bytes");
    EXPECT_EQ(lines.back(), L"Language file 'LangJapanese.dll': 199981 more lines skipped");
}

TEST(StringResources, LanguageLibraryIsAFileOfTheApplicationFolder) {
    lpmtest::TempFolder app;
    platform::setAppFolder(app.path());
    // A missing file gives no value at all, as opposed to an empty list.
    EXPECT_FALSE(platform::readLanguageLibrary(L"LangRussian.dll").has_value());

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(app.path() / "LangRussian.dll") << "10000 \"\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0\"\n"
                                                  << "10001 broken\n";
    platform::DebugCapture capture;
    const auto entries = platform::readLanguageLibrary(L"LangRussian.dll");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<StringTableEntry>{{10000, L"\u041E\u0442\u043C\u0435\u043D\u0430"}}));
    EXPECT_EQ(capture.lines(), (std::vector<std::wstring>{
                                   L"Language file 'LangRussian.dll' line 2: expected blanks and a quoted text after "
                                   L"the id"}));

    const platform::StringModule module(*entries);
    EXPECT_EQ(module.lookup(10000), std::optional<std::wstring_view>(L"\u041E\u0442\u043C\u0435\u043D\u0430"));
    // Cleared first, so that the code found below comes from the failed lookup. Id 10001 stood on
    // the broken line and never became an entry.
    platform::setLastError(0);
    EXPECT_FALSE(module.lookup(10001).has_value());
    EXPECT_EQ(platform::lastError(), platform::ERROR_RESOURCE_NAME_NOT_FOUND);
}
