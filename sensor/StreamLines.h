#pragma once
// Splits one block of stream text from the module into the contents of its
// reading lines. A line runs up to the next line feed (a carriage return
// stays in it); only lines that begin with "*" carry a reading, and the
// content is what follows the "*" and its spaces. Words inside a content are
// separated by spaces only. Works in place: nothing is copied.

#include <string_view>

class StreamLineSplitter {
public:
    explicit StreamLineSplitter(std::string_view text) : m_text(text) {}

    // The next line's content; false when the text is used up.
    bool next(std::string_view& content) {
        while (m_pos < m_text.size()) {
            while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n')) ++m_pos;
            if (m_pos == m_text.size()) break;
            std::size_t end = m_text.find('\n', m_pos);
            if (end == std::string_view::npos) end = m_text.size();
            std::string_view line = m_text.substr(m_pos, end - m_pos);
            m_pos = end;
            if (line.front() != '*') continue;
            std::size_t start = 1;
            while (start < line.size() && line[start] == ' ') ++start;
            if (start == line.size()) continue;
            content = line.substr(start);
            return true;
        }
        return false;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};
