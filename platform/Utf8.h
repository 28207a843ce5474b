#pragma once
// UTF-8 <-> wide text at the edges of the platform layer (files, stderr,
// sockets). wchar_t is 32 bits: one element is one code point.

#include <string>
#include <string_view>

namespace platform {

// Encodes every element; surrogates and values above U+10FFFF become U+FFFD.
std::string toUtf8(std::wstring_view text);
// Decodes leniently: each malformed, overlong or truncated sequence becomes
// `replacement` (one element per bad byte run). NUL bytes are kept.
std::wstring fromUtf8(std::string_view bytes, wchar_t replacement = L'\uFFFD');

}  // namespace platform
