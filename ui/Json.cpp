/*
 * Turns UTF-8 JSON text into a Value tree in one pass, throwing ParseError at the first fault.
 * parse starts parseJsonValue, which picks a branch by the first character and recurses through
 * arrays and objects, filling each Value in place inside its parent. The branches share the read
 * position and the start of the last character, which serves both for stepping back and for error
 * positions. A branch stops right after its value and leaves separators to its caller.
 */
#include "ui/Json.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace Json {

namespace {

// A recursive-descent reader over the bytes. It reads one code point at a
// time; "giving a character back" puts the position back to where that
// character began, so the next read decodes it again.
class Reader {
public:
    Reader(const char* begin, const char* end)
        : m_begin(reinterpret_cast<const unsigned char*>(begin)),
          m_pos(m_begin),
          m_end(reinterpret_cast<const unsigned char*>(end)),
          m_charStart(m_begin) {}

    void parseJsonValue(Value& target);

private:
    [[noreturn]] void fail(const char* message) const { failAt(message, m_charStart); }
    [[noreturn]] void failAtEnd(const char* message) const { failAt(message, m_end); }
    [[noreturn]] void failAt(const char* message, const unsigned char* where) const;

    // m_charStart must be set before decoding, so that a fault found by decodeUtf8 is reported at
    // the lead byte. The end of input throws, so callers need no special value for it.
    std::int32_t readJsonChar() {
        if (m_pos == m_end) failAtEnd("Expected more input");
        m_charStart = m_pos;
        const unsigned char b = *m_pos++;
        if (b < 0x80) return b;
        return decodeUtf8(b);
    }
    void giveBack() { m_pos = m_charStart; }

    // Returns the first character after the blanks, already consumed. Callers that only wanted to
    // look must call giveBack, which returns to that character and not to the blanks.
    std::int32_t skipJsonWhitespace() {
        while (m_pos != m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t')) ++m_pos;
        return readJsonChar();
    }

    std::int32_t decodeUtf8(unsigned char lead);
    std::int32_t readUtf8TrailByte();
    std::int32_t readJsonHex4();
    void appendCodePoint(std::wstring& text, std::int32_t cp) const;

    void parseJsonString(std::wstring& target);
    void parseJsonArray(Value& target);
    void parseJsonObject(Value& target);
    void parseJsonNumber(Value& target, std::int32_t first);
    void parseJsonWord(const char* rest, const char* message);

    // Counts the nesting of arrays and objects while one is being read.
    class Nesting {
    public:
        // The bracket has just been read, so the error points at it. Depth 256 passes and 257
        // throws; siblings do not add up, since the destructor takes the level off when the array
        // or object ends.
        explicit Nesting(Reader& reader) : m_reader(reader) {
            if (++m_reader.m_depth > maxNestingDepth) m_reader.fail("Nesting deeper than 256 levels");
        }
        ~Nesting() { --m_reader.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Reader& m_reader;
    };

    const unsigned char* const m_begin;
    const unsigned char* m_pos;
    const unsigned char* const m_end;
    const unsigned char* m_charStart;  // where the character read last began
    int m_depth = 0;
};

void Reader::failAt(const char* message, const unsigned char* where) const {
    int line = 1;
    int column = 1;
    for (const unsigned char* p = m_begin; p != where; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else if ((*p & 0xC0) != 0x80) {
            ++column;  // trail bytes belong to the character before them
        }
    }
    throw ParseError(message, line, column);
}

std::int32_t Reader::decodeUtf8(unsigned char lead) {
    if (lead < 0xC0) fail("Bad UTF-8: unexpected trail byte");
    if (lead < 0xE0) {
        const std::int32_t cp = (lead & 0x1F) << 6 | readUtf8TrailByte();
        if (cp < 0x80) fail("Bad UTF-8: overlong sequence");
        return cp;
    }
    if (lead < 0xF0) {
        // The trail bytes are read in separate statements because C++ leaves the evaluation order
        // of the operands of | open. The bytes E2 82 AC give 0x2000, then 0x80, then 0x2C:
        // together 0x20AC.
        std::int32_t cp = (lead & 0x0F) << 12;
        cp |= readUtf8TrailByte() << 6;
        cp |= readUtf8TrailByte();
        if (cp < 0x800) fail("Bad UTF-8: overlong sequence");
        return cp;  // encoded surrogates are refused when appended to a string
    }
    if (lead < 0xF8) {
        std::int32_t cp = (lead & 0x07) << 18;
        cp |= readUtf8TrailByte() << 12;
        cp |= readUtf8TrailByte() << 6;
        cp |= readUtf8TrailByte();
        if (cp < 0x10000) fail("Bad UTF-8: overlong sequence");
        if (cp > 0x10FFFF) fail("Bad UTF-8: out of Unicode range");
        return cp;
    }
    fail("Bad UTF-8: invalid lead byte");
}

std::int32_t Reader::readUtf8TrailByte() {
    if (m_pos == m_end) failAtEnd("Bad UTF-8: expected trail byte");
    const unsigned char b = *m_pos;
    if (b < 0x80 || b > 0xBF) failAt("Bad UTF-8: unexpected non-trail byte", m_pos);
    ++m_pos;
    return b & 0x3F;
}

std::int32_t Reader::readJsonHex4() {
    std::int32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::int32_t c = readJsonChar();
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else fail("Expected hex digit");
        value = value << 4 | digit;
    }
    return value;
}

void Reader::appendCodePoint(std::wstring& text, std::int32_t cp) const {
    if (cp < 0) fail("Invalid character");
    if (cp >= 0xD800 && cp < 0xE000) fail("Invalid character (lone surrogate?)");
    if (cp >= 0x110000) fail("Invalid character");
    // wchar_t holds a whole code point: no surrogate pair is made.
    text.push_back(static_cast<wchar_t>(cp));
}

void Reader::parseJsonValue(Value& target) {
    const std::int32_t c = skipJsonWhitespace();
    switch (c) {
    case '"':
        parseJsonString(target.variant().emplace<std::wstring>());
        return;
    case '[':
        parseJsonArray(target);
        return;
    case '{':
        parseJsonObject(target);
        return;
    case 't':
        parseJsonWord("rue", "Expected 'true'");
        target = Value(true);
        return;
    case 'f':
        parseJsonWord("alse", "Expected 'false'");
        target = Value(false);
        return;
    case 'n':
        parseJsonWord("ull", "Expected 'null'");
        target = Value(Null{});
        return;
    default:
        // Anything unknown lands here too, so a stray character, or the ] in [1,], is reported as
        // "Expected digit".
        parseJsonNumber(target, c);
        return;
    }
}

// The caller has consumed the first letter. What follows the word is the caller's matter: in
// [nullx] the x fails there, as it is neither a comma nor a closing bracket.
void Reader::parseJsonWord(const char* rest, const char* message) {
    for (const char* p = rest; *p; ++p) {
        if (readJsonChar() != *p) fail(message);
    }
}

void Reader::parseJsonString(std::wstring& target) {
    for (;;) {
        // Plain characters go over in runs; everything else one by one below.
        const unsigned char* run = m_pos;
        while (m_pos != m_end && *m_pos >= 0x20 && *m_pos < 0x80 && *m_pos != '"' && *m_pos != '\\') ++m_pos;
        target.append(run, m_pos);

        const std::int32_t c = readJsonChar();
        if (c == '"') return;
        if (c < 0x20) fail("Illegal character in string");
        if (c != '\\') {
            appendCodePoint(target, c);
            continue;
        }
        const std::int32_t e = readJsonChar();
        switch (e) {
        case '"':
        case '/':
        case '\\':
            target.push_back(static_cast<wchar_t>(e));
            break;
        case 'b': target.push_back(L'\b'); break;
        case 'f': target.push_back(L'\f'); break;
        case 'n': target.push_back(L'\n'); break;
        case 'r': target.push_back(L'\r'); break;
        case 't': target.push_back(L'\t'); break;
        case 'u': {
            const std::int32_t high = readJsonHex4();
            if (high >= 0xD800 && high <= 0xDBFF) {
                if (readJsonChar() != '\\' || readJsonChar() != 'u') fail("Expected '\\u' for low surrogate");
                const std::int32_t low = readJsonHex4();
                if (low < 0xDC00 || low > 0xDFFF) fail("Expected low surrogate");
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, stored as one element.
                appendCodePoint(target, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
            } else if (high >= 0xDC00 && high <= 0xDFFF) {
                fail("Low surrogate illegal here");
            } else {
                appendCodePoint(target, high);
            }
            break;
        }
        default:
            fail("Illegal escape character");
        }
    }
}

void Reader::parseJsonNumber(Value& target, std::int32_t c) {
    auto isDigit = [](std::int32_t ch) { return ch >= '0' && ch <= '9'; };
    // c has been read already, so the number's text begins at m_charStart, sign included. The
    // pointer is kept because later reads move m_charStart.
    const unsigned char* const start = m_charStart;
    const bool negative = c == '-';
    if (negative) c = readJsonChar();

    // Where the first significant digit stands relative to the decimal point,
    // for the rare number that lies outside the range of a double.
    long long magnitude = 0;
    bool leadingZero = false;
    if (c >= '1' && c <= '9') {
        do {
            ++magnitude;
            c = readJsonChar();
        } while (isDigit(c));
    } else if (c == '0') {
        // A zero stands alone before the point: in [01] the number ends after the 0, and the
        // caller then fails on the 1.
        leadingZero = true;
        c = readJsonChar();
    } else {
        fail("Expected digit");
    }
    if (c == '.') {
        c = readJsonChar();
        if (!isDigit(c)) fail("Expected digit after '.'");
        do {
            if (leadingZero) {
                // Zeros after the point count down until the first other digit: 0.001 gives -2,
                // 0.5 gives 0, and 12.5 keeps the 2 from its integer part.
                if (c == '0') --magnitude;
                else leadingZero = false;
            }
            c = readJsonChar();
        } while (isDigit(c));
    }
    if (c == 'e' || c == 'E') {
        c = readJsonChar();
        const bool minus = c == '-';
        if (c == '+' || c == '-') c = readJsonChar();
        if (!isDigit(c)) fail("Expected digit for exponent");
        long long exponent = 0;
        do {
            exponent = exponent * 10 + (c - '0');
            if (exponent > INT_MAX) fail("Exponent out of range");
            c = readJsonChar();
        } while (isDigit(c));
        magnitude += minus ? -exponent : exponent;
    }
    // The character that ended the number belongs to the caller, and m_pos must stand at the end
    // of the text before from_chars uses it as its limit.
    giveBack();

    // The text is a valid number now; convert it with correct rounding.
    double value = 0;
    const auto [end, error] =
        std::from_chars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_pos), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves value as it was, so the
        // magnitude decides: 1e400 has 401 and becomes infinity, 1e-400 has -399 and becomes 0.
        // The sign is then put back by hand.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
    }
    target = Value(value);
}

void Reader::parseJsonArray(Value& target) {
    Nesting nesting(*this);
    Array& array = target.variant().emplace<Array>();
    std::int32_t c = skipJsonWhitespace();
    if (c == ']') return;
    giveBack();
    for (;;) {
        // The slot is added first and filled in place. The reference from back() holds during the
        // recursion because nested values grow only their own containers, not this one.
        array.emplace_back();
        parseJsonValue(array.back());
        c = skipJsonWhitespace();
        if (c == ']') return;
        if (c != ',') fail("Expected ',' or ']'");
    }
}

void Reader::parseJsonObject(Value& target) {
    Nesting nesting(*this);
    Object& object = target.variant().emplace<Object>();
    std::int32_t c = skipJsonWhitespace();
    if (c == '}') return;
    giveBack();
    std::wstring key;
    for (;;) {
        if (skipJsonWhitespace() != '"') fail("Expected '\"'");
        const unsigned char* const keyStart = m_charStart;
        key.clear();
        parseJsonString(key);
        const auto [member, inserted] = object.try_emplace(std::move(key));
        if (!inserted) failAt("Element already present in object", keyStart);
        if (skipJsonWhitespace() != ':') fail("Expected ':'");
        parseJsonValue(member->second);
        c = skipJsonWhitespace();
        if (c == '}') return;
        if (c != ',') fail("Expected ',' or '}'");
    }
}

}  // namespace

Value parse(std::string_view bytes) {
    Value root;
    Reader reader(bytes.data(), bytes.data() + bytes.size());
    reader.parseJsonValue(root);
    return root;
}

}  // namespace Json
