/*
 * Cuts a microsecond count down to whole hours, minutes and seconds by integer division, dropping
 * any fraction of a second.
 */
#include "core/ElapsedTime.h"

#include <cwchar>

void formatElapsedTime(std::wstring& out, std::int64_t microseconds) {
    const std::int64_t t = microseconds < 0 ? 0 : microseconds;
    // For 3'725'000'000 the three values are 1, 2 and 5, giving 001:02:05.
    const int hours = static_cast<int>(t / 3'600'000'000 % 100);
    const int minutes = static_cast<int>(t / 60'000'000 % 60);
    const int seconds = static_cast<int>(t / 1'000'000 % 60);
    wchar_t text[16];
    std::swprintf(text, sizeof text / sizeof text[0], L"%03d:%02d:%02d", hours, minutes, seconds);
    out = text;
}

std::wstring formatElapsedTime(std::int64_t microseconds) {
    std::wstring out;
    formatElapsedTime(out, microseconds);
    return out;
}
