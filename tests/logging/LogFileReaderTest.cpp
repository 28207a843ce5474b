/*
 * Writes small log files into a temporary folder and checks what LogFileReader makes of them:
 * header values, title line columns, the fields of a reading line, and paging through the
 * readings. The fixture points the platform's data folder at that temporary folder, so the reader
 * is given device paths while the test writes ordinary ones. Pages holds a position that next,
 * previous, first, last and the skips move, and read returns the readings there. Pages are
 * numbered from 0 and readings from 1, and the page count stays unknown until the end of the file
 * has been reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logging/LogFileReader.h"
#include "platform/Paths.h"
#include "support/LpmProcess.h"

namespace {

using LogFileReader::Pages;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Needed before any reader call, as the device paths that write returns resolve below this
        // folder.
        platform::setDataFolder(m_data.path());
        std::filesystem::create_directories(m_data.path() / "removable-disk");
    }
    // Writes the file and gives its device path.
    std::wstring write(const std::string& text, const char* name = "log.txt") {
        // Binary mode keeps each CR LF as written. The stream is a temporary, so the file is
        // flushed and closed before the path is returned. A second write under the same name
        // replaces the content, which the case loops rely on.
        std::ofstream(m_data.path() / "removable-disk" / name, std::ios::binary) << text;
        // Widens the name character by character, which is right for ASCII names only.
        return L"\\Removable Disk\\" + std::wstring(name, name + std::strlen(name));
    }

    lpmtest::TempFolder m_data;
};

// A header as the writer makes it, then the reading lines.
std::string logWith(const std::string& title, int readings) {
    std::string text =
        ";PC Software:Plendix compatible log file\r\n"
        ";Logged:03/05/2024 at 12:30:15\r\n"
        ";Settings:Measuring:Track\r\n"
        ";Channel A:Statistics\r\n"
        ";Min:1.000mW             \r\n"
        ";Total:25                  \r\n"
        ";--------------------\r\n\r\n\r\n"
        ";First Pulse Arrived : 03/05/2024 at 12:30:15.750000\r\n" +
        title;
    for (int i = 0; i < readings; ++i) {
        char line[64];
        // The stamp is padded to 17 characters, the width of the title's first column. Reading
        // number i + 1 is stamped i * 0.5 and its value repeats every ten readings.
        std::snprintf(line, sizeof line, "%17.6f\t %d.000e-03 \t\r\n", i * 0.5, i % 10);
        text += line;
    }
    return text;
}

const std::string plainTitle = "    Timestamp    \t Channel A \t\r\n";

}  // namespace

TEST_F(ReaderTest, HeaderValuesAsTheFileHoldsThem) {
    struct Case {
        const char* what;
        std::string text;
        std::string LogFileReader::Header::*field;
        std::string expected;
    };
    std::string past300;
    // With 299 filler lines the next line is number 300, the last one searched; one more filler
    // pushes the same entry to 301, where it is no longer found.
    for (int i = 0; i < 299; ++i) past300 += ";Notes:x\r\n";
    const Case cases[] = {
        {"the whole rest of the line, blanks and CR kept", ";Logged:03/05/2024 at 12:30:15\r\n",
         &LogFileReader::Header::logged, "03/05/2024 at 12:30:15\r"},
        {"a blank after the colon gives nothing", ";Min: 1.000mW\r\n", &LogFileReader::Header::minimum, ""},
        {"only the first token", ";Total:1234 more text\r\n", &LogFileReader::Header::total, "1234"},
        {"the first of two", ";Max:3.000W\r\n;Max:9.000W\r\n", &LogFileReader::Header::maximum, "3.000W"},
        {"not after the end-of-header marker", ";--------------------\r\n;Average:2W\r\n",
         &LogFileReader::Header::average, ""},
        {"within the first 300 lines", past300 + ";Duration:000:00:03\r\n", &LogFileReader::Header::duration,
         "000:00:03"},
        {"not beyond them", past300 + ";Notes:x\r\n;Duration:000:00:03\r\n", &LogFileReader::Header::duration, ""},
        {"a line without its line feed", ";Overrange:7", &LogFileReader::Header::overrange, "7"},
        {"the measuring mode's first word", ";Settings:Measuring:Pulsed Power\r\n",
         &LogFileReader::Header::measuring, "Pulsed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LogFileReader::readHeader(write(c.text)).*c.field, c.expected);
    }
    // The result is the bracketed group, not the whole match: 12 without the ";Total:" before it.
    EXPECT_EQ(LogFileReader::readHeaderValue("^;Total:(\\S+)", write(";Total:12 \r\n")), "12");
}

TEST_F(ReaderTest, AFileThatCannotBeReadHasNoValuesAndNoPages) {
    const std::wstring missing = L"\\Removable Disk\\missing.txt";
    EXPECT_EQ(LogFileReader::readHeader(missing).total, "");
    // A folder exists but can't be read as a file, so it has to end in empty values just like a
    // missing path.
    std::filesystem::create_directories(m_data.path() / "removable-disk" / "folder.txt");
    EXPECT_EQ(LogFileReader::readHeader(L"\\Removable Disk\\folder.txt").logged, "");
    Pages pages;
    EXPECT_FALSE(pages.open(missing));
    EXPECT_TRUE(pages.read().lines.empty());
    EXPECT_FALSE(pages.next());
    // False because nothing is open; a file that opens but holds no readings gives true here and
    // stays on page 0.
    EXPECT_FALSE(pages.last());
    EXPECT_FALSE(pages.skipForward(10));
}

TEST_F(ReaderTest, TheTitleLineAnnouncesTheColumns) {
    struct Case {
        std::string line;
        bool title, function, position, size;
    };
    // A title needs a tab after Timestamp and no leading semicolon; blanks around the word don't
    // matter. The lines that fail this report no columns either.
    const Case cases[] = {
        {"    Timestamp    \t Channel A \t\r", true, false, false, false},
        {"Timestamp\t Channel A \t  F(A)      \t", true, true, false, false},
        {"  Timestamp  \t A \t A.X       \t  A.Y        \t", true, false, true, false},
        {" Timestamp \t F(A) \t A.X \t A.Y \t A.Size \t", true, true, true, true},
        {" Timestamp  Channel A", false, false, false, false},
        {";Timestamp\t", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LogFileReader::isTitleLine(c.line), c.title);
        const LogFileReader::Columns columns = LogFileReader::columnsOf(c.line);
        EXPECT_EQ(columns.function, c.function);
        EXPECT_EQ(columns.position, c.position);
        EXPECT_EQ(columns.size, c.size);
    }
}

TEST_F(ReaderTest, ReadingFieldsAndNumbers) {
    // Fields are split at tabs and trimmed of blanks, and the line feed goes. The CR stays as a
    // field of its own because a tab precedes it.
    EXPECT_EQ(LogFileReader::readingFields("         0.000000\t-1.500e-003 \t  Over       \t\r\n"),
              (std::vector<std::string>{"0.000000", "-1.500e-03", "Over", "\r"}));
    // One leading zero is dropped from an exponent of three or more digits: e+005 becomes e+05 and
    // e-0051 becomes e-051, while e-05 is left alone.
    EXPECT_EQ(LogFileReader::readingFields("1.234e+005\t1.234e-05\t12.345e-005\t1.234e-0051"),
              (std::vector<std::string>{"1.234e+05", "1.234e-05", "12.345e-05", "1.234e-051"}));
    // A blank line gives one empty field rather than none.
    EXPECT_EQ(LogFileReader::readingFields("   "), std::vector<std::string>{""});
    EXPECT_EQ(LogFileReader::numberField("12.3456"), "12.35");
    // Two decimals round this to zero but keep the sign. Text that isn't a number from end to end,
    // like "1.5x", comes back unchanged.
    EXPECT_EQ(LogFileReader::numberField("-1.500e-03"), "-0.00");
    EXPECT_EQ(LogFileReader::numberField("  ---"), "  ---");
    EXPECT_EQ(LogFileReader::numberField("1.5x"), "1.5x");
    EXPECT_EQ(LogFileReader::numberField(""), "");
}

TEST_F(ReaderTest, PagesOfTenReadings) {
    struct Case {
        int readings;
        // first and last reading of each page, from page 0 on by Page Down
        std::vector<std::pair<int, int>> pages;
    };
    // The edges are no readings, which still makes one page with first and last at 0, and exactly
    // ten, where a full page must not promise another.
    const Case cases[] = {
        {0, {{0, 0}}},
        {10, {{1, 10}}},
        {25, {{1, 10}, {11, 20}, {21, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        Pages pages;
        ASSERT_TRUE(pages.open(write(logWith(plainTitle, c.readings))));
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            const Pages::Page p = pages.read();
            EXPECT_EQ(p.first, c.pages[i].first);
            EXPECT_EQ(p.last, c.pages[i].second);
            EXPECT_EQ(p.hasNext, i + 1 < c.pages.size());
            // On the last page next returns false and doesn't move, and by then the end has been
            // seen, so the count below is known.
            EXPECT_EQ(pages.next(), i + 1 < c.pages.size());
        }
        EXPECT_EQ(pages.count(), c.readings == 0 ? 1 : static_cast<int>(c.pages.size()));

        // The last page from the first, and back.
        pages.first();
        pages.read();
        ASSERT_TRUE(pages.last());
        EXPECT_EQ(pages.page(), static_cast<int>(c.pages.size()) - 1);
        EXPECT_EQ(pages.read().last, c.pages.back().second);
        // Unlike next, a forward skip on the last page reports true although the page stays the
        // same.
        EXPECT_EQ(pages.skipForward(10), true);
        EXPECT_EQ(pages.page(), static_cast<int>(c.pages.size()) - 1);
        EXPECT_EQ(pages.previous(), c.pages.size() > 1);
    }
}

TEST_F(ReaderTest, AReadingLineAsTheViewerGetsIt) {
    Pages pages;
    ASSERT_TRUE(pages.open(write(logWith(plainTitle, 3))));
    const Pages::Page p = pages.read();
    ASSERT_EQ(p.lines.size(), 3u);
    // The second line is i = 1 in logWith, hence 0.5 and 1.000e-03.
    EXPECT_EQ(p.lines[1], (std::vector<std::string>{"0.500000", "1.000e-03", "\r"}));
}

TEST_F(ReaderTest, SkippingTenPagesLearnsTheOffsetsOnTheWay) {
    Pages pages;
    ASSERT_TRUE(pages.open(write(logWith(plainTitle, 255))));  // 26 pages
    pages.read();
    ASSERT_TRUE(pages.skipForward(10));
    EXPECT_EQ(pages.page(), 10);
    // Page 10 follows ten full pages, so it opens with reading 101.
    EXPECT_EQ(pages.read().first, 101);
    EXPECT_EQ(pages.count(), Pages::unknownCount);  // the end not seen yet
    ASSERT_TRUE(pages.skipForward(10));
    EXPECT_EQ(pages.page(), 20);
    // Page 30 doesn't exist, so the skip stops at page 25, which holds readings 251 to 255, and
    // the count becomes known.
    ASSERT_TRUE(pages.skipForward(10));  // reaches the end
    EXPECT_EQ(pages.page(), 25);
    EXPECT_EQ(pages.count(), 26);
    const Pages::Page lastPage = pages.read();
    EXPECT_EQ(lastPage.first, 251);
    EXPECT_EQ(lastPage.last, 255);
    ASSERT_TRUE(pages.skipBackward(10));
    EXPECT_EQ(pages.page(), 15);
    // Skipping back past the start stops at page 0 and still counts as a move; just the next try,
    // already at 0, returns false.
    ASSERT_TRUE(pages.skipBackward(30));
    EXPECT_EQ(pages.page(), 0);
    EXPECT_FALSE(pages.skipBackward(10));
}

TEST_F(ReaderTest, AFileWithoutATitleLineHasNoReadings) {
    Pages pages;
    // The second line looks like a reading, but readings begin only after a title line, so opening
    // succeeds and the single page is empty.
    ASSERT_TRUE(pages.open(write(";Total:3\r\n 0.000000\t1.000e-03\t\r\n")));
    const Pages::Page p = pages.read();
    EXPECT_TRUE(p.lines.empty());
    EXPECT_FALSE(p.hasNext);
    EXPECT_FALSE(pages.next());
    ASSERT_TRUE(pages.last());
    EXPECT_EQ(pages.page(), 0);
}

TEST_F(ReaderTest, AHugeLineIsCutNotKept) {
    Pages pages;
    ASSERT_TRUE(pages.open(write(plainTitle + std::string(1'000'000, '7') + "\t1\r\n0.5\t2\r\n")));
    const Pages::Page p = pages.read();
    ASSERT_EQ(p.lines.size(), 2u);
    // The cut falls before the tab, so the first field is all that was kept of the line.
    EXPECT_EQ(p.lines[0][0].size(), LogFileReader::lineLengthLimit);
    // The rest of the cut line is skipped up to its line feed, so this reading starts cleanly. No
    // tab follows its last number, which is why the CR stays attached to the 2.
    EXPECT_EQ(p.lines[1], (std::vector<std::string>{"0.5", "2\r"}));
}
