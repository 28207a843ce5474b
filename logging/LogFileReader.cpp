/*
 * Reads a log file back in two ways: single header values found by regex, and readings served a
 * page at a time. Pages keeps the byte offset at which each known page starts, so it can jump
 * there without reading the file again. open must come first; it finds the title line and stores
 * the offset of page 0. The moving methods only change the current page and learn offsets where
 * needed, and read then fetches the lines. The number of pages is known only once the end of the
 * file has been met.
 */
#include "logging/LogFileReader.h"

#include <boost/regex.hpp>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/StringUtil.h"
#include "logging/LogFileKeys.h"

namespace LogFileReader {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The line without its line feed; a carriage return stays.
void dropLineFeed(std::string& line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
}

// The end-of-header marker, also with the carriage return of its CR LF:
// the writer ends every line so.
bool isEndOfHeader(const std::string& line) {
    static const std::string marker = ";" + StringUtil::toUtf8(LogFileKeys::endOfHeader);
    return line == marker || (line.size() == marker.size() + 1 && line.back() == '\r' &&
                              line.compare(0, marker.size(), marker) == 0);
}

// Searches the header lines for each pattern; the first line that holds a
// pattern gives its value.
std::vector<std::string> readValues(const std::wstring& path, const std::vector<const boost::regex*>& patterns) {
    // One value for each pattern, in the same order. A pattern that is not found, or a file that
    // does not open, leaves an empty text.
    std::vector<std::string> values(patterns.size());
    std::vector<bool> found(patterns.size(), false);
    std::size_t left = patterns.size();
    platform::File file;
    if (!file.open(path, platform::File::Mode::Read)) return values;
    std::string line;
    // Ends as soon as all patterns are found. The limits on lines and line length bound the work
    // on a file that has no end marker.
    for (int n = 0; left > 0 && n < headerLineLimit && file.readLine(line, lineLengthLimit); ++n) {
        dropLineFeed(line);
        if (isEndOfHeader(line)) break;
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            if (found[i]) continue;
            boost::smatch match;
            if (boost::regex_search(line, match, *patterns[i])) {
                // The value is the first capture group; a pattern without one counts as found but
                // gives an empty text. That is why found is kept apart from values.
                values[i] = match.size() > 1 ? match[1].str() : std::string();
                found[i] = true;
                --left;
            }
        }
    }
    return values;
}

}  // namespace

Header readHeader(const std::wstring& path) {
    // The value patterns stop at the first white space and so drop the blanks that pad a
    // statistics value; Logged takes the rest of the line because its text has blanks inside. The
    // "^;" keeps ";Functions:Average:" from being taken for the statistic.
    static const boost::regex logged("^;Logged:(.+)"), minimum("^;Min:(\\S+)"), maximum("^;Max:(\\S+)"),
        average("^;Average:(\\S+)"), deviation("^;Std.Dev.:(\\S+)"), overrange("^;Overrange:(\\S+)"),
        total("^;Total:(\\S+)"), duration("^;Duration:(\\S+)"), measuring("^;Settings:Measuring:(\\S+)");
    const std::vector<std::string> v = readValues(
        path, {&logged, &minimum, &maximum, &average, &deviation, &overrange, &total, &duration, &measuring});
    // Filled by position, so the pattern list above and the members of Header must change
    // together.
    return Header{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
}

std::string readHeaderValue(const std::string& pattern, const std::wstring& path) {
    // The pattern comes from the caller and is compiled on each call; boost::regex throws when it
    // is malformed.
    const boost::regex expression(pattern);
    return readValues(path, {&expression})[0];
}

bool isTitleLine(const std::string& line) {
    static const std::string title = "Timestamp";
    // Blanks around the word don't matter, so each of the four titles the writer can produce is
    // accepted, but a tab has to follow. A line with "Timestamp" further along does not count.
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos || line.compare(i, title.size(), title) != 0) return false;
    i = line.find_first_not_of(' ', i + title.size());
    return i != std::string::npos && line[i] == '\t';
}

Columns columnsOf(const std::string& titleLine) {
    Columns c;
    c.function = titleLine.find("F(A)") != std::string::npos;
    c.position = titleLine.find("A.X") != std::string::npos;
    // A size column counts only together with the position columns.
    c.size = c.position && titleLine.find("A.Size") != std::string::npos;
    return c;
}

std::vector<std::string> readingFields(std::string line) {
    dropLineFeed(line);
    const std::size_t begin = line.find_first_not_of(' ');
    // An empty or blank line still gives one field, so callers can read the first without a check.
    if (begin == std::string::npos) return {std::string()};
    line = line.substr(begin, line.find_last_not_of(' ') + 1 - begin);

    // d.ddde-0dd as d.ddde-dd, left to right.
    for (std::size_t i = 0; i + 10 <= line.size(); ++i) {
        // The loop condition guarantees ten characters from here. "1.234e-005" loses the first
        // digit of its exponent and becomes "1.234e-05"; "1.234e+123" stays, as that digit is not
        // 0.
        const char* p = line.data() + i;
        if (isDigit(p[0]) && p[1] == '.' && isDigit(p[2]) && isDigit(p[3]) && isDigit(p[4]) && p[5] == 'e' &&
            (p[6] == '-' || p[6] == '+') && p[7] == '0' && isDigit(p[8]) && isDigit(p[9])) {
            line.erase(i + 7, 1);
            i += 8;  // on after the nine characters left
        }
    }

    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        std::size_t end = tab == std::string::npos ? line.size() : tab;
        std::size_t from = start;
        // Blanks before a tab are cut here and those after it are skipped when start moves on:
        // "0.5  \t  7 \t" gives "0.5", "7" and, after the last tab, an empty field.
        if (tab != std::string::npos)
            while (end > from && line[end - 1] == ' ') --end;
        fields.push_back(line.substr(from, end - from));
        if (tab == std::string::npos) break;
        start = line.find_first_not_of(' ', tab + 1);
        if (start == std::string::npos) start = line.size();
    }
    return fields;
}

std::string numberField(const std::string& field) {
    if (field.empty()) return field;
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // The whole field has to be a number: "3.14159" becomes "3.14", while a word such as "Over" or
    // a number with a unit comes back unchanged.
    if (end != field.c_str() + field.size()) return field;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

bool Pages::open(const std::wstring& path) {
    // Cleared before the file is opened, so a failed open leaves no offsets of the file before it,
    // and seekTo refuses each page.
    m_offsets.clear();
    m_page = 0;
    m_count = unknownCount;
    m_columns = {};
    if (!m_file.open(path, platform::File::Mode::Read)) return false;
    while (m_file.readLine(m_line, lineLengthLimit)) {
        if (isTitleLine(m_line)) {
            m_columns = columnsOf(m_line);
            break;
        }
    }
    // The line after the title line; without one, the end of the file.
    m_offsets.push_back(m_file.position());
    return true;
}

bool Pages::seekTo(int page) {
    // Reaches only pages whose offset is known; the callers have to learn it first.
    return page >= 0 && static_cast<std::size_t>(page) < m_offsets.size() && m_file.seek(m_offsets[page]);
}

Pages::Page Pages::read() {
    Page p;
    if (!isOpen() || !seekTo(m_page)) return p;
    while (static_cast<int>(p.lines.size()) < linesPerPage && m_file.readLine(m_line, lineLengthLimit))
        p.lines.push_back(readingFields(m_line));
    // Taken before the look-ahead, which reads one line too far; it is both the start of the next
    // page and the position to return to.
    const std::uint64_t afterPage = m_file.position();
    if (p.lines.empty()) {
        m_page = 0;
    } else {
        // Lines are numbered from 1 over the whole log: with ten lines a page, page index 2 shows
        // 21 to 30.
        p.first = m_page * linesPerPage + 1;
        p.last = m_page * linesPerPage + static_cast<int>(p.lines.size());
    }
    // Look ahead: is there a line after the page?
    p.hasNext = m_file.readLine(m_line, lineLengthLimit);
    if (p.hasNext) {
        // Added only from the last known page, and only when that page is full; otherwise the list
        // would get an offset twice or one that is not on a page boundary.
        if (static_cast<std::size_t>(m_page) + 1 == m_offsets.size() && p.lines.size() == linesPerPage)
            m_offsets.push_back(afterPage);
    } else {
        // Nothing follows this page, so the known offsets are all the pages there are.
        m_count = static_cast<int>(m_offsets.size());
    }
    m_file.seek(afterPage);
    return p;
}

bool Pages::next() {
    if (!isOpen() || m_page >= m_count - 1) return false;
    // Needed only when read has not already stored the next offset in its look-ahead. The lines
    // are read just to get past them.
    if (static_cast<std::size_t>(m_page) + 1 >= m_offsets.size()) {
        // Not read yet: the page after the current one starts ten lines on.
        if (!seekTo(m_page)) return false;
        int n = 0;
        while (n < linesPerPage && m_file.readLine(m_line, lineLengthLimit)) ++n;
        if (static_cast<std::size_t>(m_page) + 1 >= m_offsets.size()) m_offsets.push_back(m_file.position());
    }
    ++m_page;
    return true;
}

bool Pages::previous() {
    if (!isOpen() || m_page == 0) return false;
    --m_page;
    return true;
}

bool Pages::first() {
    if (!isOpen() || m_page == 0) return false;
    m_page = 0;
    return true;
}

// Counts lines by their line feeds a block at a time: a long log is read
// at the speed of the drive, not line by line.
bool Pages::learnOffsets(std::uint64_t limit) {
    // Starts from the last known page, so lines counted before are not counted again. That entry
    // exists because open stores one even for a file without readings.
    std::uint64_t position = m_offsets.back();
    m_file.seek(position);
    std::uint64_t count = 0;
    bool partial = false;  // bytes after the last line feed
    std::vector<char> block(1 << 16);
    while (count < limit) {
        const long long n = m_file.read(block.data(), block.size());
        if (n <= 0) {
            // A last line without its line feed counts too.
            if (partial && ++count % linesPerPage == 0) m_offsets.push_back(position);
            if (count % linesPerPage == 0 && m_offsets.size() > 1) m_offsets.pop_back();
            return true;
        }
        const char* p = block.data();
        const char* const end = p + n;
        while (count < limit) {
            const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (!found) {
                // The block ended inside a line; the flag holds until the next line feed, so that
                // the line is counted once even if it spans several blocks.
                partial = partial || p < end;
                position += static_cast<std::uint64_t>(end - p);
                break;
            }
            const char* next = static_cast<const char*>(found) + 1;
            position += static_cast<std::uint64_t>(next - p);
            p = next;
            partial = false;
            if (++count % linesPerPage == 0) m_offsets.push_back(position);
        }
    }
    // An offset at the end of the file marks an empty page.
    if (count % linesPerPage == 0 && m_offsets.size() > 1) m_offsets.pop_back();
    // False means that the limit was reached, so the number of pages is still open.
    return false;
}

bool Pages::last() {
    if (!isOpen()) return false;
    // The largest possible limit, in effect none: the count runs to the end of the file.
    learnOffsets(static_cast<std::uint64_t>(-1));
    m_count = static_cast<int>(m_offsets.size());
    m_page = m_count - 1;
    return true;
}

bool Pages::skipForward(int pages) {
    if (!isOpen()) return false;
    const int target = m_page + pages;
    if (static_cast<std::size_t>(target) >= m_offsets.size()) {
        // One page more than asked is counted because learnOffsets drops the offset it adds at the
        // limit. From page 0, ten pages on at ten lines each, 110 lines add eleven offsets, one
        // goes, and index 10 is there.
        const bool end = learnOffsets(static_cast<std::uint64_t>(pages + 1) * linesPerPage);
        if (end) m_count = static_cast<int>(m_offsets.size());
    }
    // A jump past the end lands on the last page: with 35 lines, ten pages on from page 0 is page
    // 3.
    m_page = std::min(target, static_cast<int>(m_offsets.size()) - 1);
    return true;
}

bool Pages::skipBackward(int pages) {
    if (!isOpen() || m_page == 0) return false;
    // Stops at the first page, so going back ten from page 3 gives 0.
    m_page = std::max(0, m_page - pages);
    return true;
}

}  // namespace LogFileReader
