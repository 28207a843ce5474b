/*
 * Turns the content of one stream line into a reading record. Both parsers look for a leading
 * status word first and otherwise expect a leading number. They read numbers from a private
 * terminated copy, because the C conversions need one, and the tagged parser also cuts that copy
 * into words in place. The only state carried from line to line is the caller's TimestampExtender,
 * so tagged lines must be parsed in the order they arrived.
 */
#include "sensor/StreamParser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace StreamParser {

namespace {

struct StatusWord {
    std::string_view word;
    std::uint32_t code;
};
// Tried in this order: "Over" must not take "PEAK OVER".
constexpr StatusWord statusWords[] = {
    {"Over", 2},    {"over", 3},    {"SAT", 4},       {"RESET", 6},       {"WAITING", 7},
    {"SUMMING", 8}, {"TIMEOUT", 9}, {"PEAK OVER", 10}, {"ENERGY OVER", 11},
};

// The content as a terminated text the runtime conversions can read: on the
// stack, or on the heap for a line far longer than the module writes.
class LineCopy {
public:
    // Up to 159 characters fit the local buffer with their terminator; anything longer goes to the
    // heap string.
    explicit LineCopy(std::string_view content) {
        if (content.size() < sizeof m_local) {
            content.copy(m_local, content.size());
            m_local[content.size()] = '\0';
            m_text = m_local;
        } else {
            m_heap.assign(content);
            m_text = m_heap.data();
        }
        m_end = m_text + content.size();
    }
    // m_text can point into the object's own m_local, so a copied object would point into the one
    // it came from.
    LineCopy(const LineCopy&) = delete;
    LineCopy& operator=(const LineCopy&) = delete;

    char* begin() { return m_text; }
    char* end() { return m_end; }

private:
    char m_local[160];
    std::string m_heap;
    char* m_text;
    char* m_end;
};

// strtoul as the module's 32-bit runtime has it: a magnitude beyond 32 bits
// gives 0xFFFFFFFF, a minus sign negates modulo 2^32. end == text when no
// number was read.
std::uint32_t toUnsigned32(const char* text, char** end, int base) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // strtoull returns a negated value without telling the sign, so the sign is read here. "-1"
    // comes back as 2^64 - 1, is turned into magnitude 1 and ends as 0xFFFFFFFF.
    const bool negative = *p == '-';
    // strtoull sets errno only on failure, so an old ERANGE would otherwise be taken for this
    // number's.
    errno = 0;
    const unsigned long long value = std::strtoull(text, end, base);
    if (*end == text) return 0;
    const unsigned long long magnitude = negative ? 0ull - value : value;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    const auto low = static_cast<std::uint32_t>(magnitude);
    return negative ? 0u - low : low;
}

double real(const char* word) { return std::strtod(word, nullptr); }

std::uint32_t hex(const char* word) {
    char* end = nullptr;
    return toUnsigned32(word, &end, 16);
}

}  // namespace

std::uint32_t statusWord(std::string_view text, std::size_t& length) {
    for (const auto& s : statusWords)
        if (text.starts_with(s.word)) {
            length = s.word.size();
            return s.code;
        }
    length = 0;
    return 0;
}

bool parseExposureLine(std::string_view content, bool twoCounts, AmExposureRecord& record) {
    std::size_t length = 0;
    if (const std::uint32_t status = statusWord(content, length)) {
        // A status line leaves the value and the counts as the caller set them; a numeric line
        // likewise leaves the status alone.
        record.status = status;
        return true;
    }
    LineCopy line(content);
    char* p = line.begin();
    char* end = nullptr;
    record.value = std::strtod(p, &end);
    if (end == p) return false;
    p = end;
    if (twoCounts) {
        record.firstCount = toUnsigned32(p, &end, 10);
        if (end == p) return false;
        p = end;
    }
    // With twoCounts, "5.5 3" stops here with false, though value and firstCount are already
    // written. The record is usable only after true.
    record.secondCount = toUnsigned32(p, &end, 10);
    return end != p;
}

bool parseTaggedLine(std::string_view content, std::uint64_t readTime, TimestampExtender& timestamps,
                     AmReading& reading) {
    LineCopy line(content);
    char* p = line.begin();
    char* const last = line.end();
    std::size_t length = 0;
    if (const std::uint32_t status = statusWord(content, length)) {
        reading.status = status;
        p += length;
    } else {
        char* end = nullptr;
        reading.value = std::strtod(p, &end);
        if (end == p) return false;
        p = end;
    }
    // The rest is words separated by spaces: key, value, key, value...
    auto nextWord = [&]() -> char* {
        while (p < last && *p == ' ') ++p;
        if (p == last) return nullptr;
        char* word = p;
        while (p < last && *p != ' ') ++p;
        // Ends the word in the copy and steps past the space, so the next call starts behind it.
        if (p < last) *p++ = '\0';
        return word;
    };
    // Words are taken strictly in pairs, so an unknown key is skipped together with its value and
    // the next key stays aligned. A carriage return left at the line's end forms at most an
    // unknown key or the tail of a value, where the conversions stop.
    while (char* key = nextWord()) {
        char* value = nextWord();
        char empty[] = "";
        // A key that ends the line gets a readable text here instead of a null pointer.
        if (!value) value = empty;
        if (!std::strcmp(key, "FREQ")) {
            reading.frequency = real(value);
        } else if (!std::strcmp(key, "F")) {
            reading.flags = hex(value);
            reading.positionValid = true;
        } else if (!std::strcmp(key, "X")) {
            reading.x = real(value);
        } else if (!std::strcmp(key, "Y")) {
            reading.y = real(value);
        } else if (!std::strcmp(key, "S")) {
            reading.size = real(value);
        } else if (!std::strcmp(key, "T")) {
            reading.time = timestamps.extend(readTime, hex(value));
        }
    }
    return true;
}

}  // namespace StreamParser
