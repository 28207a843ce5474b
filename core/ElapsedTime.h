#pragma once
// The elapsed-time text of logging runs ("Duration:" in a log file, the
// logging screens): hours, minutes and seconds of a microsecond count.

#include <cstdint>
#include <string>

// "%03d:%02d:%02d"; the hours wrap at 100. A negative count reads as 0.
void formatElapsedTime(std::wstring& out, std::int64_t microseconds);
std::wstring formatElapsedTime(std::int64_t microseconds);
