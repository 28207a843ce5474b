// Stream text of any kind through the line parsers of every format: the
// first byte picks the measuring mode's format, the rest is the text. A
// reading is reported only with a known status, and nothing reads past the
// line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sensor/StreamLines.h"
#include "sensor/StreamParser.h"

namespace {
bool knownStatus(std::uint32_t status) { return status <= 11 && status != 1 && status != 5; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int format = data[0] % 3;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    StreamLineSplitter lines(text);
    TimestampExtender timestamps;
    std::string_view content;
    while (lines.next(content)) {
        if (format == 0) {
            AmReading reading;
            if (StreamParser::parseTaggedLine(content, 1'000'000, timestamps, reading) && !knownStatus(reading.status))
                std::abort();
        } else {
            AmExposureRecord record;
            if (StreamParser::parseExposureLine(content, format == 1, record) && !knownStatus(record.status))
                std::abort();
        }
    }
    return 0;
}
