#pragma once
// The text format of string tables: the English table in the source tree and
// the language files that stand in for the device's language libraries.
//
//   # a comment
//   10017 "Instrument is charging.\nNext screen update in  %d:%02d minutes."
//
// UTF-8 (a byte-order mark at the start is skipped), one entry per line (LF
// or CR LF): a decimal id from 0 to 65535, blanks, the text in double quotes,
// and nothing but blanks after it. Inside the quotes \n is a line feed, \r a
// carriage return, \t a tab, \" a double quote and \\ a backslash; every
// other character stands for itself. Empty lines and lines whose first
// non-blank character is '#' are skipped.
//
// This file needs nothing but the standard library and Utf8.cpp: the build
// tool that turns the English table into code uses it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct StringTableEntry {
    std::uint16_t id = 0;
    std::wstring text;
    bool operator==(const StringTableEntry&) const = default;
};

struct StringTableError {
    std::size_t line = 0;  // counted from 1
    std::string message;
};

struct StringTableFile {
    std::vector<StringTableEntry> entries;  // in file order
    std::vector<StringTableError> errors;   // lines that were skipped, and why: the first maxErrors
    std::size_t moreErrors = 0;             // skipped lines beyond those

    static constexpr std::size_t maxErrors = 20;
    // Longer lines are skipped unread: no text of the instrument comes near.
    static constexpr std::size_t maxLineBytes = 16 * 1024;
};

// Reads every well-formed line; a malformed line, a line that is not valid
// UTF-8, a line longer than maxLineBytes and the second entry of an id are
// skipped and reported.
StringTableFile parseStringTable(std::string_view bytes);

}  // namespace platform
