#pragma once
// Conversions between wide text and bytes, and the printable form of
// protocol text for debug lines. Every conversion accepts any input: what
// cannot be converted becomes "?", and NUL is a character like any other.

#include <string>
#include <string_view>

namespace StringUtil {

// Wide text to the 8-bit code page of the device (Windows-1252) and back;
// characters the code page lacks become "?".
std::string toNarrow(std::wstring_view wide);
std::wstring toWide(std::string_view narrow);

// Wide text to UTF-8. A surrogate pair left in the text is joined; any other
// surrogate and any value above U+10FFFF becomes "?".
std::string toUtf8(std::wstring_view wide);
// UTF-8 to wide text. Each bad sequence (a stray or unknown lead byte, a
// missing continuation byte, an overlong form, a surrogate, a value above
// U+10FFFF, a text that ends inside a sequence) becomes one "?"; the bytes
// read for it, the failing byte included, are used up.
std::wstring fromUtf8(std::string_view narrow);

// The text up to its first byte that is neither printable ASCII nor CR or
// LF; when the text was cut there, "[bin]" follows.
std::string printable(std::string_view text);

}  // namespace StringUtil
