/*
 * Turns a format and its typed arguments into text, and hands finished text to stderr and the live
 * captures. formatDebugArgs() parses each specifier into a Spec, and formatOne() converts the
 * argument to what the specifier wants, using swprintf for numbers and its own padding for text.
 * debugWrite() sends the result out under one global mutex, which also guards the set of captures.
 * A capture enters that set when constructed and leaves it when destroyed, and a separate atomic
 * count lets debugWanted() answer without the lock.
 */
#include "platform/Debug.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>

#include "platform/Utf8.h"

namespace platform {

namespace {

struct Spec {
    std::wstring flags;
    // -1 means not given, for the width and the precision alike.
    int width = -1;
    int precision = -1;
    bool narrowText = false;  // "h" on %s / %c
    wchar_t conv = 0;
};

// The type of `value` must match the pattern: long long or unsigned long long with "ll", double
// without a length. swprintf returns a negative number when the result does not fit the buffer,
// and the text is then empty.
std::wstring printfOne(const std::wstring& pattern, auto value) {
    wchar_t buf[512];
    int n = std::swprintf(buf, sizeof buf / sizeof buf[0], pattern.c_str(), value);
    if (n < 0) return L"";
    return std::wstring(buf, static_cast<std::size_t>(n));
}

// Rebuilds a standard specifier: flag "0", width 5, length "ll" and 'd' give "%05lld". The limit
// of 400 keeps padding alone from overflowing the 512 characters in printfOne().
std::wstring numberSpec(const Spec& s, const wchar_t* length, wchar_t conv) {
    std::wstring out = L"%" + s.flags;
    if (s.width >= 0) out += std::to_wstring(std::min(s.width, 400));
    if (s.precision >= 0) out += L"." + std::to_wstring(std::min(s.precision, 400));
    out += length;
    out += conv;
    return out;
}

// Pads with spaces whatever the other flags say; only '-' matters. Width 5 turns "abc" into two
// spaces and "abc", or with '-' into "abc" and two spaces. Longer text is not cut.
std::wstring pad(std::wstring text, const Spec& s) {
    if (s.width > 0 && static_cast<int>(text.size()) < s.width) {
        std::size_t fill = static_cast<std::size_t>(s.width) - text.size();
        if (s.flags.find(L'-') != std::wstring::npos)
            text.append(fill, L' ');
        else
            text.insert(0, fill, L' ');
    }
    return text;
}

std::uint64_t asUnsigned(const DebugArg& a) {
    switch (a.kind) {
    case DebugArg::Kind::Signed:
        // Shifting by 64 would be undefined, so full width is handled apart. Below that the mask
        // removes the sign extension: an 8-bit -1 gives 0xFF, not sixteen hex digits of F.
        if (a.bits >= 64) return static_cast<std::uint64_t>(a.i);
        return static_cast<std::uint64_t>(a.i) & ((std::uint64_t{1} << a.bits) - 1);
    case DebugArg::Kind::Unsigned: return a.u;
    // Converting a double outside the target's range is undefined, so the range is tested first.
    // NaN fails the comparisons and gives 0.
    case DebugArg::Kind::Double: return a.d >= 0 && a.d < 1.8e19 ? static_cast<std::uint64_t>(a.d) : 0;
    case DebugArg::Kind::Pointer: return reinterpret_cast<std::uintptr_t>(a.p);
    default: return 0;
    }
}

std::int64_t asSigned(const DebugArg& a) {
    switch (a.kind) {
    case DebugArg::Kind::Signed: return a.i;
    case DebugArg::Kind::Unsigned:
        // As C would read the same bits at the argument's width.
        if (a.bits <= 8) return static_cast<std::int8_t>(a.u);
        if (a.bits <= 16) return static_cast<std::int16_t>(a.u);
        // For example, a 32-bit 0xFFFFFFFF comes out as -1.
        if (a.bits <= 32) return static_cast<std::int32_t>(a.u);
        return static_cast<std::int64_t>(a.u);
    case DebugArg::Kind::Double:
        return a.d > -9.2e18 && a.d < 9.2e18 ? static_cast<std::int64_t>(a.d) : 0;
    case DebugArg::Kind::Pointer: return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.p));
    default: return 0;
    }
}

double asDouble(const DebugArg& a) {
    switch (a.kind) {
    case DebugArg::Kind::Signed: return static_cast<double>(a.i);
    case DebugArg::Kind::Unsigned: return static_cast<double>(a.u);
    case DebugArg::Kind::Double: return a.d;
    default: return 0;
    }
}

// Lets %s accept a number too: an int 42 becomes "42". A pointer is never followed, since its type
// is not known here.
std::wstring asText(const DebugArg& a) {
    switch (a.kind) {
    case DebugArg::Kind::Narrow: return fromUtf8(a.narrow, L'?');
    case DebugArg::Kind::Wide: return std::wstring(a.wide);
    case DebugArg::Kind::Double: return std::to_wstring(a.d);
    case DebugArg::Kind::Signed: return std::to_wstring(a.i);
    case DebugArg::Kind::Unsigned: return std::to_wstring(a.u);
    case DebugArg::Kind::Pointer: return L"(pointer)";
    }
    return L"";
}

std::wstring formatOne(const Spec& s, const DebugArg& a) {
    switch (s.conv) {
    case L'd':
    case L'i':
        // asSigned() and asUnsigned() have already applied the argument's own width, so "ll" suits
        // integers of every size.
        return printfOne(numberSpec(s, L"ll", L'd'), static_cast<long long>(asSigned(a)));
    case L'u':
    case L'x':
    case L'X':
    case L'o':
        return printfOne(numberSpec(s, L"ll", s.conv), static_cast<unsigned long long>(asUnsigned(a)));
    case L'f':
    case L'F':
    case L'e':
    case L'E':
    case L'g':
    case L'G':
    case L'a':
    case L'A':
        return printfOne(numberSpec(s, L"", s.conv), asDouble(a));
    case L'c': {
        wchar_t c = static_cast<wchar_t>(asUnsigned(a));
        return pad(std::wstring(1, c), s);
    }
    case L's':
    case L'S': {
        std::wstring text = asText(a);
        // Cut before padding, as in printf: "%5.2s" with "abcd" gives three spaces and "ab".
        if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < text.size()) text.resize(s.precision);
        return pad(std::move(text), s);
    }
    case L'p': {
        // Device addresses are 32 bits wide; the low word keeps the line's shape.
        Spec hex = s;
        // Replaces the caller's flags, width and precision: 0x1234 prints as 00001234.
        hex.flags = L"0";
        hex.width = 8;
        hex.precision = -1;
        return printfOne(numberSpec(hex, L"ll", L'X'),
                         static_cast<unsigned long long>(asUnsigned(a) & 0xFFFFFFFFu));
    }
    default:
        return L"";
    }
}

}  // namespace

// Walks the format once and takes arguments from left to right, a '*' taking its own before the
// value. Surplus arguments are ignored.
std::wstring formatDebugArgs(std::wstring_view format, const std::vector<DebugArg>& args) {
    std::wstring out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t next = 0;
    auto takeArg = [&]() -> const DebugArg* { return next < args.size() ? &args[next++] : nullptr; };
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        wchar_t c = format[i];
        if (c != L'%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t start = i++;
        if (i < n && format[i] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        Spec s;
        while (i < n && std::wcschr(L"-+ #0", format[i]) && format[i] != 0) s.flags += format[i++];
        if (i < n && format[i] == L'*') {
            ++i;
            if (auto* a = takeArg()) s.width = static_cast<int>(asSigned(*a));
            // As in printf, a negative width from an argument means left-aligned: -8 becomes the
            // flag '-' and width 8.
            if (s.width < 0) { s.flags += L'-'; s.width = -s.width; }
        } else {
            // The max() turns the -1 for "not given" into 0 at the first digit, so "12" goes from
            // -1 to 1 to 12.
            while (i < n && format[i] >= L'0' && format[i] <= L'9')
                s.width = std::max(s.width, 0) * 10 + (format[i++] - L'0');
        }
        if (i < n && format[i] == L'.') {
            ++i;
            // A lone "." means precision 0. A negative precision from '*' stays negative, which
            // the formatting code treats as not given.
            s.precision = 0;
            if (i < n && format[i] == L'*') {
                ++i;
                if (auto* a = takeArg()) s.precision = static_cast<int>(asSigned(*a));
            } else {
                while (i < n && format[i] >= L'0' && format[i] <= L'9')
                    s.precision = s.precision * 10 + (format[i++] - L'0');
            }
        }
        // Length modifiers carry no meaning here (arguments are typed), except
        // that "h" asks for narrow text.
        for (;;) {
            if (i < n && (format[i] == L'h')) { s.narrowText = true; ++i; }
            else if (i < n && (format[i] == L'l' || format[i] == L'L' || format[i] == L'z' ||
                               format[i] == L'j' || format[i] == L't' || format[i] == L'w')) ++i;
            else if (i + 2 < n && (format[i] == L'I' || format[i] == L'i') &&
                     ((format[i + 1] == L'6' && format[i + 2] == L'4') ||
                      (format[i + 1] == L'3' && format[i + 2] == L'2'))) {
                // "%i64d": an 'i' followed by "64" and a conversion is a length.
                if (format[i] == L'i' && !(i + 3 < n && std::wcschr(L"diuxXo", format[i + 3]))) break;
                // Skips the three length characters, so "%i64d" goes on at 'd'. In "%i64 " no
                // conversion follows, so 'i' is the conversion itself and "64 " is plain text.
                i += 3;
            } else break;
        }
        // The format ended inside a specifier, so its text is printed as it stands: "50%" stays
        // "50%".
        if (i >= n) {
            out.append(format.substr(start));
            break;
        }
        s.conv = format[i++];
        // Checked before the value is taken, so an unknown letter does not use up the argument
        // meant for the next specifier.
        if (!std::wcschr(L"diuxXofFeEgGaAcsSp", s.conv)) {
            out.append(format.substr(start, i - start));
            continue;
        }
        const DebugArg* a = takeArg();
        // With too few arguments the specifier stays visible: "%d of %d" with only 3 gives "3 of
        // %d".
        if (!a) {
            out.append(format.substr(start, i - start));
            continue;
        }
        out += formatOne(s, *a);
    }
    return out;
}

namespace {

// The mutex, the set and the stderr switch are local statics, created at first use, so debug
// output also works while other files' globals are being initialized.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::set<DebugCapture*>& captures() {
    static std::set<DebugCapture*> c;
    return c;
}

std::atomic<bool>& toStderr() {
    static std::atomic<bool> on{[] {
        // Read once, at first use. An unset or empty value, or one that starts with '0', leaves
        // stderr on.
        const char* q = std::getenv("LPM_QUIET");
        return !(q && *q && *q != '0');
    }()};
    return on;
}

// Follows the size of captures(); change both together under sinkMutex().
std::atomic<int> liveCaptures{0};

}  // namespace

void setDebugToStderr(bool on) { toStderr() = on; }
bool debugGoesToStderr() { return toStderr(); }

bool debugWanted() {
    // Relaxed loads are enough, because this only decides whether formatting is worthwhile;
    // debugWrite() looks at the real state again.
    return toStderr().load(std::memory_order_relaxed) || liveCaptures.load(std::memory_order_relaxed) > 0;
}

// Holding the mutex for the whole call keeps the output of different threads from mixing. It is
// not recursive, so nothing called from here may write debug output. The lock order is this mutex
// first, then a capture's own.
void debugWrite(std::wstring_view text) {
    std::lock_guard lock(sinkMutex());
    for (DebugCapture* c : captures()) c->append(text);
    if (toStderr()) {
        std::string bytes = toUtf8(text);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    }
}

DebugCapture::DebugCapture() {
    std::lock_guard lock(sinkMutex());
    captures().insert(this);
    ++liveCaptures;
}

DebugCapture::~DebugCapture() {
    // Waits for a debugWrite() in progress, so no thread can append to a capture that is being
    // destroyed.
    std::lock_guard lock(sinkMutex());
    captures().erase(this);
    --liveCaptures;
}

void DebugCapture::append(std::wstring_view text) {
    // A lock of its own, because the reading methods do not take sinkMutex().
    std::lock_guard lock(m_mutex);
    m_text.append(text);
}

std::wstring DebugCapture::text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

std::vector<std::wstring> DebugCapture::lines() const {
    // Splits a copy, so writers are not held up meanwhile. "a\r\nb" gives "a" and "b", "a\r\n"
    // gives just "a", and an empty line in between is kept as an empty string.
    std::wstring all = text();
    std::vector<std::wstring> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t end = all.find(L"\r\n", pos);
        if (end == std::wstring::npos) {
            if (pos < all.size()) out.push_back(all.substr(pos));
            break;
        }
        out.push_back(all.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// Searches the raw text, so `part` may span line ends; an empty `part` is always found.
bool DebugCapture::contains(std::wstring_view part) const {
    std::lock_guard lock(m_mutex);
    return m_text.find(part) != std::wstring::npos;
}

// Empties this capture alone; it stays registered and goes on collecting.
void DebugCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_text.clear();
}

}  // namespace platform
