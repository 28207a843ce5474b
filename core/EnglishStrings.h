#pragma once
// The English string table: the program's own texts by id. The table is
// made at build time from assets/strings/english.txt (tools/MakeStringTable).

#include <cstdint>
#include <span>
#include <string_view>

namespace core {

struct EnglishString {
    std::uint16_t id;
    std::wstring_view text;
};

// Sorted by id; every id once.
std::span<const EnglishString> englishStrings();

}  // namespace core
