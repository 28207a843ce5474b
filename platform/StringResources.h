#pragma once
// String tables as the device's resource libraries offer them: a table of
// texts by 16-bit id. The language libraries are data files of the
// application folder in the format of StringTableFile.h, read once; an
// absent file means the library is not installed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/StringTableFile.h"

namespace platform {

// What looking up an id that the table lacks leaves as the last error.
constexpr std::uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

class StringModule {
public:
    explicit StringModule(std::vector<StringTableEntry> entries);

    // The text of id; nothing (and ERROR_RESOURCE_NAME_NOT_FOUND as the last
    // error) when the table has none.
    std::optional<std::wstring_view> lookup(std::uint32_t id) const;
    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<StringTableEntry> m_entries;  // sorted by id
};

// Reads the language library `name` ("LangRussian.dll") from the application
// folder. Nothing when there is no such file. Lines that cannot be read are
// reported on the debug output, one line each, and left out.
std::optional<std::vector<StringTableEntry>> readLanguageLibrary(const std::wstring& name);

}  // namespace platform
