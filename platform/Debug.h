#pragma once
// Debug output of the instrument: one line per call, written to stderr (as
// UTF-8) and to any capture that is active. The format strings are the
// device's own printf dialect, wide, with its specifiers:
//   %s  wide text (std::wstring, const wchar_t*)     %hs narrow text (const char*, std::string)
//   %d %i %u %x %X %o %c   integers                  %i64d %I64d %lld 64-bit integers
//   %f %e %E %g %G          doubles                  %p  a pointer as 8 upper-case hex digits
// Flags, width and precision work as in printf ("%.2d", "%02d", "%.10s", "%-5s").
// Arguments are typed: a specifier that does not match its argument prints
// the argument as well as it can, never undefined behaviour.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

// One formatted argument.
struct DebugArg {
    enum class Kind { Signed, Unsigned, Double, Narrow, Wide, Pointer };
    Kind kind;
    int bits = 32;          // width of the integer the caller passed
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string_view narrow;
    std::wstring_view wide;
    const void* p = nullptr;

    template <typename T>
    static DebugArg of(const T& v) {
        DebugArg a{};
        using U = std::decay_t<T>;
        if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, char>) {
            a.kind = Kind::Narrow; a.narrow = std::string_view(v);
        } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<T>>, wchar_t>) {
            a.kind = Kind::Wide; a.wide = std::wstring_view(v);
        } else if constexpr (std::is_same_v<U, bool>) {
            a.kind = Kind::Signed; a.i = v ? 1 : 0;
        } else if constexpr (std::is_same_v<U, wchar_t> || std::is_same_v<U, char32_t>) {
            a.kind = Kind::Unsigned; a.u = static_cast<std::uint32_t>(v);
        } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
            a.kind = Kind::Signed; a.i = v; a.bits = sizeof(U) * 8;
        } else if constexpr (std::is_integral_v<U>) {
            a.kind = Kind::Unsigned; a.u = v; a.bits = sizeof(U) * 8;
        } else if constexpr (std::is_enum_v<U>) {
            a.kind = Kind::Signed; a.i = static_cast<std::int64_t>(v); a.bits = 32;
        } else if constexpr (std::is_floating_point_v<U>) {
            a.kind = Kind::Double; a.d = v;
        } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
            a.kind = Kind::Narrow; a.narrow = v;
        } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
            a.kind = Kind::Narrow; a.narrow = v ? std::string_view(v) : std::string_view("(null)");
        } else if constexpr (std::is_same_v<U, std::wstring> || std::is_same_v<U, std::wstring_view>) {
            a.kind = Kind::Wide; a.wide = v;
        } else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) {
            a.kind = Kind::Wide; a.wide = v ? std::wstring_view(v) : std::wstring_view(L"(null)");
        } else if constexpr (std::is_pointer_v<U> || std::is_null_pointer_v<U>) {
            a.kind = Kind::Pointer; a.p = v;
        } else {
            static_assert(sizeof(U) == 0, "unsupported debug argument type");
        }
        return a;
    }
};

// Formats a device-style format string with typed arguments.
std::wstring formatDebugArgs(std::wstring_view format, const std::vector<DebugArg>& args);

template <typename... Args>
std::wstring formatDebug(std::wstring_view format, const Args&... args) {
    return formatDebugArgs(format, std::vector<DebugArg>{DebugArg::of(args)...});
}

// Writes text as it stands (no line end is added: the callers' formats end in "\r\n").
void debugWrite(std::wstring_view text);
// Whether anything takes the debug output (stderr or a capture): when
// nothing does, a line is not even formatted.
bool debugWanted();

template <typename... Args>
void debugPrint(std::wstring_view format, const Args&... args) {
    if (debugWanted()) debugWrite(formatDebug(format, args...));
}

// Turns the stderr copy on or off (tests turn it off for noisy runs). On by default;
// the environment variable LPM_QUIET=1 turns it off at start.
void setDebugToStderr(bool on);
bool debugGoesToStderr();

// Collects everything written to the debug output, by every thread, while it
// lives. Captures nest; each sees all output written during its life.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::wstring text() const;
    // The output split at "\r\n" (the line ends removed); a trailing partial line is kept.
    std::vector<std::wstring> lines() const;
    bool contains(std::wstring_view part) const;
    void clear();

    void append(std::wstring_view text);  // used by the output sink

private:
    mutable std::mutex m_mutex;
    std::wstring m_text;
};

}  // namespace platform
