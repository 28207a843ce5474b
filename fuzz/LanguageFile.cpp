// Language files come from the application folder, where anyone may put
// them: the reader and the placeholder check must take any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

#include "core/StringManager.h"
#include "platform/StringTableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const platform::StringTableFile file = platform::parseStringTable(bytes);
    std::set<std::uint16_t> ids;
    for (const auto& e : file.entries)
        if (!ids.insert(e.id).second) std::abort();
    for (std::size_t i = 0; i + 1 < file.entries.size(); ++i)
        StringManager::placeholdersMatch(file.entries[i].text, file.entries[i + 1].text);
    if (!file.entries.empty()) StringManager::placeholdersMatch(file.entries.back().text, file.entries.front().text);
    return 0;
}
