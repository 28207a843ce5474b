#pragma once
// Reading back the log files that the data logger writes (LogFile.h), for
// the log-file screens: header values, the column title line and the
// reading lines. Files on the drive are outside input: every line is read
// with a bounded length, and whatever a file holds gives texts, never more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace LogFileReader {

// Header lines are looked at up to the end-of-header marker, and within
// the first this many lines of the file.
inline constexpr int headerLineLimit = 300;
// Of a longer line only this much is kept.
inline constexpr std::size_t lineLengthLimit = 4096;

// The header values of a log file, as the file writes them (narrow UTF-8
// text), each empty where the file has none or cannot be read.
struct Header {
    std::string logged;             // ";Logged:" and everything after it
    std::string minimum;            // the run of non-blanks after ";Min:", and so on
    std::string maximum;
    std::string average;
    std::string standardDeviation;
    std::string overrange;
    std::string total;
    std::string duration;
    std::string measuring;          // after ";Settings:Measuring:"
};

// All values in one pass over the header. A line ends at a line feed; a
// carriage return before it stays part of the line (and of a value taken to
// the line's end). Of a key given twice the first counts.
Header readHeader(const std::wstring& path);
// One value: capture group 1 of the first header line in which the pattern
// (a regular expression) is found.
std::string readHeaderValue(const std::string& pattern, const std::wstring& path);

// The columns that a column title line announces beyond the time stamp and
// the reading.
struct Columns {
    bool function = false;  // "F(A)"
    bool position = false;  // "A.X" (and "A.Y")
    bool size = false;      // "A.Size", with the position only
};
// The title line: "Timestamp" at its start after blanks, then blanks and a tab.
bool isTitleLine(const std::string& line);
Columns columnsOf(const std::string& titleLine);

// The fields of a reading line, as the viewer shows them: blanks at both
// ends dropped, a three-digit exponent that begins with 0 shown with two
// digits (1.234e-005 as 1.234e-05), split at each tab with the blanks around it.
std::vector<std::string> readingFields(std::string line);
// "%.2f" of a field that is a number as a whole; any other field unchanged.
std::string numberField(const std::string& field);

// A log file's reading lines, page by page: pages of ten lines from the
// line after the title line on. Page offsets are learnt as pages are read
// (64-bit, so files beyond 2 GiB page as any other); the number of pages is
// known once the end of the file was seen. A log still being written may
// grow between two pages.
class Pages {
public:
    static constexpr int linesPerPage = 10;
    // The page count before the end of the file has been seen.
    static constexpr int unknownCount = (1 << 30) - 1;

    struct Page {
        // The readings' numbers, from 1: first to last; 0 lines when the
        // data part is empty.
        int first = 0;
        int last = 0;
        std::vector<std::vector<std::string>> lines;  // fields of each line
        bool hasNext = false;
    };

    // Opens the file and finds its title line; false when the file cannot
    // be opened (no page then moves). A file without a title line opens with
    // no readings.
    bool open(const std::wstring& path);
    bool isOpen() const { return m_file.isOpen(); }
    void close() { m_file.close(); }
    const Columns& columns() const { return m_columns; }

    // The current page, read from the file.
    Page read();
    // Each moves the current page when it can and returns whether it moved;
    // read() then gives the page moved to.
    bool next();
    bool previous();
    bool first();
    bool last();
    bool skipForward(int pages);
    bool skipBackward(int pages);

    int page() const { return m_page; }
    int count() const { return m_count; }
    std::size_t knownOffsets() const { return m_offsets.size(); }

private:
    // Reads on from the last known offset, learning an offset after every
    // ten lines, until the end of the file or `limit` lines; true at the end.
    bool learnOffsets(std::uint64_t limit);
    bool seekTo(int page);

    platform::File m_file;
    Columns m_columns;
    std::vector<std::uint64_t> m_offsets;
    int m_page = 0;
    int m_count = unknownCount;
    std::string m_line;
};

}  // namespace LogFileReader
