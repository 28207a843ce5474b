#pragma once
// The data log file: where it goes, what it is called, and the texts it is
// made of. A file is a header of ";key:value" lines, a statistics block of
// fixed byte length inside the header (written empty when the file is made
// and rewritten in place when logging ends), the end-of-header marker, the
// first-reading line, the column title line and one tab-separated line per
// logged reading. UTF-8 without a byte-order mark, CR LF line ends; "µ" is
// written as "u" so that only unit symbols such as "²" leave ASCII.
//
// The log-file screens read these files back by the keys of LogFileKeys.h,
// the title line's "Timestamp", "F(A)", "A.X" and "A.Size", and the
// tab-separated fields of the reading lines.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/CalculationFunction.h"
#include "platform/LocalTime.h"

// What the Brain hands the data logger when logging starts.
struct LogFileInfo {
    // Select the time-stamp column title; the Brain sets false and true.
    bool firstTitleFlag = false;
    bool secondTitleFlag = false;
    std::wstring fileName;  // full device path of the new file
    std::wstring notes;
    std::wstring header;  // the composed header (composeLogHeader)
    bool positionFlag = false;   // the run measures beam positions: the title announces their columns
    bool functionsFlag = false;  // math functions shape the readings: two value columns
};

// What the header describes, as it stands when logging starts. Texts from
// the analog module (names, serial number, units, choice texts) may carry
// anything; the header keeps them on their own lines.
struct LogHeaderFields {
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    std::wstring editionName;
    std::wstring editionCode2;
    std::uint32_t instrumentSerial = 0;
    std::wstring headTypeName;
    std::wstring sensorName;
    std::wstring sensorSerial;
    std::wstring units;
    std::wstring notes;
    // The code of the measuring-mode setting's current choice; 0 without one.
    std::uint32_t measuringMode = 0;
    // Current choice texts of the module's settings; empty where the head has
    // no such setting.
    std::optional<std::wstring> range, wavelength, pulseLength, diffuser, filter, pyroThreshold, threshold;
    double pfpPulseLength = NaN;      // seconds, for measuring mode 14
    double powerSyncFrequency = NaN;  // Hz, for measuring mode 16
    // The average setting's choice, when the head has one and it is not the first.
    std::optional<std::wstring> average;
    double fixedOffset = NaN;
    bool dbm = false;
    double scaleFactor = NaN;
    double reference = NaN;
    DensityShape density;
    // Beam-position extents in mm, and whether the head reports a size (mode 5).
    double positionScaleX = 0;
    double positionScaleY = 0;
    bool positionHasSize = false;
};

namespace LogFile {

// The folders a log can go to, each on its own drive.
inline constexpr std::wstring_view firstDrive = L"\\Removable Disk";
inline constexpr std::wstring_view secondDrive = L"\\Removable Disk2";
inline constexpr std::wstring_view folderName = L"\\Log Files";

// True when the folder exists or could be made (its drive is present).
bool folderAvailable(const std::wstring& folder);
// "\Removable Disk\Log Files", else the same on the second drive, else empty.
std::wstring logFolder();
// The drive a log would go to: the first present one, else empty.
std::wstring logDrive();
// The drive that holds a log file.
std::wstring driveOf(const std::wstring& fileName);
// The serial number as a file-name base: only letters, digits, "-" and "_"
// stay; anything else (path separators, dots, control characters) becomes "_".
std::wstring safeFileNameBase(std::wstring_view serialNumber);
// "<folder>\<base>_NN.txt" with the smallest n >= 1 (at least two digits)
// for which no file exists.
std::wstring nextFileName(const std::wstring& folder, const std::wstring& base);

// The header text (banner, description, settings and functions), ending in
// CR LF, "µ" written as "u". `now` is the local time of the ";Logged:" line.
std::wstring composeLogHeader(const LogHeaderFields& fields, const platform::SystemTime& now);

// How the statistics values are written, fixed when the file is made so
// that the rewritten block has the placeholder's length.
struct StatisticsFormat {
    std::uint32_t activeFunction = 0;  // 1 dBm, 4 normalize, otherwise plain
    std::wstring units;
    // The pass/fail limits (lower, upper), when the block carries them.
    std::optional<std::pair<double, double>> passFailLimits;
};

// The pass/fail limits when the stored settings put them into the block:
// the pass/fail screen is the measurement screen and a limit is set.
std::optional<std::pair<double, double>> storedPassFailLimits();

// The value lines of the statistics block (without the ";Channel A:Statistics"
// line); every line has the same byte length whatever the values.
std::string statisticsBlock(const CalculationFunction::Statistics& statistics, const StatisticsFormat& format,
                            std::int64_t elapsedMicroseconds);
// One line of it: ";" key value CR LF, the value's UTF-8 bytes padded with
// blanks to 20, or 20 "#" when longer.
std::string statisticsLine(std::wstring_view key, std::wstring_view value);
// Statistics of a run without readings.
CalculationFunction::Statistics emptyStatistics();

// Everything written when the file is made: header, statistics block, marker.
std::string top(const LogFileInfo& info, const std::string& statisticsBlock);

// The column title line of the file, ending in CR LF.
std::wstring columnTitleLine(const LogFileInfo& info);

// ";First Pulse Arrived : ..." for a first reading at `readingTime` (µs, the
// clock's time base), given the clock and the local time taken when the file
// was made.
std::string firstReadingLine(std::uint64_t readingTime, std::uint64_t openClock, const platform::SystemTime& openTime);

// The 17-character time-stamp field: seconds with six decimals, right-aligned.
void appendTimeStamp(std::string& out, std::int64_t microseconds);

// Writes the final statistics block over the placeholder of the file: after
// its ";Channel A:Statistics" line, when that comes before the end marker.
// False when nothing was written.
bool rewriteStatistics(const std::wstring& fileName, const std::string& statisticsBlock);

}  // namespace LogFile
