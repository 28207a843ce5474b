/*
 * Reads a language file into id and text entries, and answers lookups by binary search over a list
 * sorted once at construction.
 */
#include "platform/StringResources.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Paths.h"

namespace platform {

StringModule::StringModule(std::vector<StringTableEntry> entries) : m_entries(std::move(entries)) {
    // The stable sort keeps entries with equal ids in their given order, so lookup finds the first
    // of them.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const StringTableEntry& a, const StringTableEntry& b) { return a.id < b.id; });
}

std::optional<std::wstring_view> StringModule::lookup(std::uint32_t id) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const StringTableEntry& e, std::uint32_t key) { return e.id < key; });
    if (it == m_entries.end() || it->id != id) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    // The view points into this module's entries, so it must not outlive them.
    return std::wstring_view(it->text);
}

// Null only when the file cannot be read; lines with errors are logged and the entries that were
// parsed are still returned.
std::optional<std::vector<StringTableEntry>> readLanguageLibrary(const std::wstring& name) {
    std::optional<std::string> bytes = readWholeFile(appFolderDevicePath() + L"\\" + name);
    if (!bytes) return std::nullopt;
    StringTableFile file = parseStringTable(*bytes);
    for (const StringTableError& e : file.errors)
        debugPrint(L"Language file '%s' line %u: %hs\r\n", name, static_cast<unsigned>(e.line), e.message);
    if (file.moreErrors)
        debugPrint(L"Language file '%s': %u more lines skipped\r\n", name, static_cast<unsigned>(file.moreErrors));
    return std::move(file.entries);
}

}  // namespace platform
