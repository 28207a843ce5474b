#pragma once
// A log file's text split as its readers see it: the lines before the
// column title line, and the reading lines after it (each with its CR LF, or
// without one when the file ends in a cut line).

#include <string>
#include <vector>

namespace logtest {

struct LogFileLines {
    explicit LogFileLines(const std::string& text) {
        bool data = false;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(at, end - at);
            at = end;
            if (data) {
                this->data.push_back(line);
            } else {
                data = line.find("Timestamp") != std::string::npos && line[0] != ';';
                (data ? title : header).push_back(line);
            }
        }
    }

    // Every reading line is whole: a 17-character time stamp, a tab, columns
    // and CR LF.
    bool wholeReadingLines() const {
        for (const std::string& line : data) {
            if (line.size() < 21 || line.compare(line.size() - 2, 2, "\r\n") != 0 || line[17] != '\t' ||
                line[16] < '0' || line[16] > '9')
                return false;
        }
        return true;
    }

    std::vector<std::string> header;
    std::vector<std::string> title;  // the column title line, when there is one
    std::vector<std::string> data;
};

}  // namespace logtest
