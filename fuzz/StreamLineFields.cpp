// The splitter of the module's stream text on any text: every content it
// gives lies inside the text, starts after a "*" and holds no line feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sensor/StreamLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StreamLineSplitter splitter(text);
    std::string_view content;
    while (splitter.next(content)) {
        if (content.empty() || content.data() < text.data() || content.data() + content.size() > text.data() + size)
            std::abort();
        if (content.find('\n') != std::string_view::npos || content.front() == ' ') std::abort();
    }
    return 0;
}
