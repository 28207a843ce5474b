// Text conversions take bytes from outside (module replies, log files,
// PC lines): any input converts, and converted text converts back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::wstring text = StringUtil::fromUtf8(bytes);
    const std::string utf8 = StringUtil::toUtf8(text);
    if (StringUtil::fromUtf8(utf8) != text) std::abort();
    if (text.size() > bytes.size()) std::abort();

    if (StringUtil::toNarrow(StringUtil::toWide(bytes)) != bytes) std::abort();

    const std::string shown = StringUtil::printable(bytes);
    if (shown != bytes && shown.compare(shown.size() - 5, 5, "[bin]") != 0) std::abort();

    // Wide text of any 32-bit values.
    std::wstring wide;
    for (std::size_t i = 0; i + 4 <= size; i += 4)
        wide += static_cast<wchar_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 | std::uint32_t{data[i + 3]} << 24);
    const std::string encoded = StringUtil::toUtf8(wide);
    if (StringUtil::toUtf8(StringUtil::fromUtf8(encoded)) != encoded) std::abort();
    return 0;
}
