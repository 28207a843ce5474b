/*
 * Turns the bytes of a string table into entries, one line at a time. parseStringTable cuts the
 * input at line feeds and hands each line to parseLine, which returns an entry, nothing with a
 * message for a bad line, or nothing and no message for a line to skip. A bad line costs only
 * itself: its number and message are recorded and the loop goes on. No state is kept between
 * calls.
 */
#include "platform/StringTableFile.h"

#include <optional>
#include <unordered_set>

#include "platform/Utf8.h"

namespace platform {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Parses one line (without its line end). Nothing for a skipped line; a
// message in `error` when it was malformed.
std::optional<StringTableEntry> parseLine(std::string_view line, std::string& error) {
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') return std::nullopt;

    std::uint32_t id = 0;
    const std::size_t idStart = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        id = id * 10 + static_cast<std::uint32_t>(line[i] - '0');
        // Checked after each digit, so id is at most 65535 before the next multiplication and a
        // long run of digits cannot wrap: "65536" stands at 6553 before its last digit and is
        // refused there.
        if (id > 0xFFFF) {
            error = "id out of range (0 to 65535)";
            return std::nullopt;
        }
        ++i;
    }
    if (i == idStart) {
        error = "expected a decimal id";
        return std::nullopt;
    }
    const std::size_t idEnd = i;
    while (i < line.size() && isBlank(line[i])) ++i;
    // i == idEnd means that no blank followed the id, so 12"a" is refused although its quote is in
    // place.
    if (i == idEnd || i == line.size() || line[i] != '"') {
        error = "expected blanks and a quoted text after the id";
        return std::nullopt;
    }
    ++i;

    std::string text;
    bool closed = false;
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
            closed = true;
            break;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash that ends the line has nothing to escape; closed stays false, so the line is
        // reported as lacking its closing quote.
        if (i == line.size()) break;
        switch (line[i++]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case '"': text += '"'; break;
            case '\\': text += '\\'; break;
            default:
                error = "unknown escape (use \\n, \\r, \\t, \\\" or \\\\)";
                return std::nullopt;
        }
    }
    if (!closed) {
        error = "the text has no closing quote";
        return std::nullopt;
    }
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i != line.size()) {
        error = "unexpected characters after the closing quote";
        return std::nullopt;
    }
    std::wstring wide = fromUtf8(text);
    if (toUtf8(wide) != text) {  // valid UTF-8 is the only input that survives the round trip
        error = "the text is not valid UTF-8";
        return std::nullopt;
    }
    return StringTableEntry{static_cast<std::uint16_t>(id), std::move(wide)};
}

}  // namespace

StringTableFile parseStringTable(std::string_view bytes) {
    StringTableFile result;
    // Must come before the first line is cut: left in place, the mark would make that line fail as
    // having no decimal id.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::unordered_set<std::uint16_t> seen;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        ++lineNumber;
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a line feed gives npos, and npos + 1 would wrap to 0, remove nothing
        // and repeat the line forever.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        // Keeps the first messages and only counts the rest: 25 bad lines leave 20 in errors and 5
        // in moreErrors.
        auto report = [&result, lineNumber](std::string message) {
            if (result.errors.size() < StringTableFile::maxErrors)
                result.errors.push_back({lineNumber, std::move(message)});
            else
                ++result.moreErrors;
        };
        if (line.size() > StringTableFile::maxLineBytes) {
            report("line longer than " + std::to_string(StringTableFile::maxLineBytes) + " bytes");
            continue;
        }
        std::string error;
        std::optional<StringTableEntry> entry = parseLine(line, error);
        // The message decides, not the missing entry, since blank and comment lines return no
        // entry either.
        if (!error.empty()) {
            report(std::move(error));
        } else if (entry) {
            // The first entry of an id wins. Ids of malformed lines never reach the set, so they
            // don't block a good line further down.
            if (seen.insert(entry->id).second)
                result.entries.push_back(std::move(*entry));
            else
                report("id " + std::to_string(entry->id) + " given again");
        }
    }
    return result;
}

}  // namespace platform
