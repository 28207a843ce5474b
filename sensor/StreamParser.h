#pragma once
// Reading lines of the module's stream, one line's content at a time (after
// its "*", see StreamLines.h). The exposure modes stream a sum and counts:
// "5.5 3 7" ("Exposure": sum, first and second count) or "5.5 7" ("Dosage":
// sum, second count). Every other mode streams a value or a status word
// followed by key and value pairs: "1.234E-3 FREQ 10 F 0 X 0.5 Y -0.25 S 1.1
// T 1A2B3C". Works on the stack; nothing is allocated for a line of usual
// length.

#include <cstdint>
#include <string_view>

#include "sensor/AmReading.h"
#include "sensor/TimestampExtender.h"

namespace StreamParser {

// The status code of a status word that begins the text ("Over" 2, "over" 3,
// "SAT" 4, "RESET" 6, "WAITING" 7, "SUMMING" 8, "TIMEOUT" 9, "PEAK OVER" 10,
// "ENERGY OVER" 11) and the word's length; 0 when the text begins with none.
std::uint32_t statusWord(std::string_view text, std::size_t& length);

// False when the line carries no reading (it is dropped).
bool parseExposureLine(std::string_view content, bool twoCounts, AmExposureRecord& record);
// The "T" field goes through the extender with the time the text was read.
bool parseTaggedLine(std::string_view content, std::uint64_t readTime, TimestampExtender& timestamps,
                     AmReading& reading);

}  // namespace StreamParser
