// Range names and values come from the analog module ("30mW"): any text
// parses, and whatever number comes out formats without fault, whatever its
// size (infinities and values that are not numbers included).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/NumberFormat.h"
#include "platform/Debug.h"
#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::setDebugToStderr(false), true);
    (void)quiet;
    const std::wstring text = platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const NumberFormat::ValueWithUnit parsed = NumberFormat::parseValueWithUnit(text);
    if (parsed.unit.size() > text.size()) std::abort();

    const double v = parsed.value;
    const FormattedValue shown = NumberFormat::formatAuto(v, parsed.unit);
    if (shown.digits.size() > 6) std::abort();
    if (std::isnan(v) != shown.digits.empty()) std::abort();
    if (NumberFormat::formatScientific(v).size() > 11) std::abort();
    for (int e = -17; e <= 16; ++e) NumberFormat::formatValue(v, e, parsed.unit);
    NumberFormat::formatAtLeast(v, parsed.unit, 3);
    NumberFormat::formatWithoutPrefix(v);
    NumberFormat::prefixExponents(v, 3000, 2700);
    return 0;
}
