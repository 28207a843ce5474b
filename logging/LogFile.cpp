/*
 * Turns settings and measured values into the text of a log file, picks the folder and name it
 * goes under, and later rewrites one part of it in place. composeLogHeader makes the wide header
 * text; top takes it from a LogFileInfo and adds a statistics block and the end marker, all as
 * UTF-8. That first block is a placeholder: rewriteStatistics finds the same Statistics line again
 * and lays the final block over it. This works only while both blocks have the same byte length,
 * so both must be built with the same StatisticsFormat.
 */
#include "logging/LogFile.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <charconv>
#include <cwchar>
#include <variant>

#include "core/ConfigurationManager.h"
#include "core/ElapsedTime.h"
#include "core/NumberFormat.h"
#include "core/ReadingScreenCode.h"
#include "core/StringManager.h"
#include "core/StringUtil.h"
#include "core/Strings.h"
#include "logging/LogFileKeys.h"
#include "platform/Files.h"
#include "platform/LastError.h"

namespace LogFile {

namespace {

// Counted in UTF-8 bytes, not characters, because the block is overwritten byte for byte. A file
// made with one width can't take a block made with another.
constexpr std::size_t statisticsValueWidth = 20;
constexpr std::size_t notesWidth = 60;

// English texts of the labels: the file reads the same in every language.

constexpr std::uint32_t modeTrack = 5;
// These two codes each add one more settings line to the header, while the track code adds the
// beam-position lines.
constexpr std::uint32_t modePulsedPower = 14;
constexpr std::uint32_t modeLowFrequencyPower = 16;

std::wstring english(std::uint32_t id) { return StringManager::getEnglishString(id); }

// The micro sign takes two bytes in UTF-8 and "u" takes one, so this has to run before a text is
// converted and measured.
void replaceMicro(std::wstring& text) { std::replace(text.begin(), text.end(), L'\u00B5', L'u'); }

// A text from outside stays on its own header line.
std::wstring oneLine(std::wstring_view text) {
    // Line breaks are dropped, not turned into blanks: "ab\r\ncd" becomes "abcd". Without this, a
    // break inside a name could start a line that reads as a key of its own.
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n') out += c;
    return out;
}

// Copies char by char, which is right for ASCII only; the callers here pass digits and signs from
// to_chars.
std::wstring widen(std::string_view narrow) { return std::wstring(narrow.begin(), narrow.end()); }

// printf's "%.<precision>f" without the C locale.
std::wstring fixed(double value, int precision) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    // A value whose digits do not fit the 64 bytes gives an empty text, not a cut number.
    return r.ec == std::errc() ? widen(std::string_view(buf, r.ptr - buf)) : std::wstring();
}

// printf's "%g": the shortest general form with up to six significant digits.
std::wstring general(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return r.ec == std::errc() ? widen(std::string_view(buf, r.ptr - buf)) : std::wstring();
}

// Gives ";key:value" with its line end, so keyLine(fileVersion, "5") becomes ";File Version:5".
// The value is taken as it stands; callers pass outside texts through oneLine first.
std::wstring keyLine(std::wstring_view key, std::wstring_view value) {
    std::wstring line = L";";
    line += key;
    line += L':';
    line += value;
    line += L"\r\n";
    return line;
}

std::wstring channelA(std::wstring_view what) {
    return L";" + std::wstring(LogFileKeys::channel) + L" A:" + std::wstring(what) + L"\r\n";
}

// A mode not listed gives an empty name, and the header then carries ";Settings:Measuring:" with
// nothing after it.
std::wstring measuringModeName(std::uint32_t mode) {
    switch (mode) {
    case 2: return english(Strings::Power);
    case 3: return english(Strings::Energy);
    case modeTrack: return english(Strings::Track);
    case modePulsedPower: return english(Strings::PulsedPower);
    case modeLowFrequencyPower: return english(Strings::LowFrqPwr);
    default: return {};
    }
}

std::wstring formatStatistic(double value, const StatisticsFormat& format) {
    FormattedValue v;
    // Function 4 is formatted without the units, as a normalized value is a ratio; function 1 has
    // two decimals, and the rest let formatAuto choose the form.
    switch (format.activeFunction) {
    case 1: v = NumberFormat::formatTwoDecimals(value, format.units); break;
    case 4: v = NumberFormat::formatWithoutPrefix(value); break;
    default: v = NumberFormat::formatAuto(value, format.units); break;
    }
    std::wstring text = v.toString();
    replaceMicro(text);
    return text;
}

std::wstring decimal(std::uint64_t v) { return std::to_wstring(v); }

}  // namespace

bool folderAvailable(const std::wstring& folder) {
    // Creating is also the test: a folder that was there already makes createDirectory fail with
    // ERROR_ALREADY_EXISTS, which counts as success. lastError must be read straight after the
    // call, before another call can change it.
    return platform::createDirectory(folder) || platform::lastError() == platform::ERROR_ALREADY_EXISTS;
}

std::wstring logFolder() {
    // The order of the list is the preference, and the second drive is tried only when the first
    // gives no folder. Asking for the folder also creates it.
    for (std::wstring_view drive : {firstDrive, secondDrive}) {
        const std::wstring folder = std::wstring(drive) + std::wstring(folderName);
        if (folderAvailable(folder)) return folder;
    }
    return {};
}

std::wstring logDrive() {
    for (std::wstring_view drive : {firstDrive, secondDrive}) {
        if (folderAvailable(std::wstring(drive))) return std::wstring(drive);
    }
    return {};
}

std::wstring driveOf(const std::wstring& fileName) {
    // The first drive's name is the beginning of the second's, so the second is tested, and with
    // its closing backslash. A path that matches neither counts as being on the first drive.
    const std::wstring second = std::wstring(secondDrive) + L"\\";
    return std::wstring(fileName.compare(0, second.size(), second) == 0 ? secondDrive : firstDrive);
}

std::wstring safeFileNameBase(std::wstring_view serialNumber) {
    std::wstring base;
    base.reserve(serialNumber.size());
    for (wchar_t c : serialNumber) {
        // The ranges are spelled out so that the result does not depend on a locale. "12/3.4"
        // becomes "12_3_4"; two serial numbers may share a base, and nextFileName then keeps their
        // files apart by number.
        const bool keep = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                          c == L'-' || c == L'_';
        base += keep ? c : L'_';
    }
    return base;
}

std::wstring nextFileName(const std::wstring& folder, const std::wstring& base) {
    // Takes the first gap, not the number after the highest: with _01 and _03 present the result
    // is _02. The name is not reserved, so until the file is created a second call returns the
    // same one.
    for (std::uint64_t n = 1;; ++n) {
        std::wstring number = std::to_wstring(n);
        // Pads 7 to "07" and leaves 10 and 100 as they are.
        if (number.size() < 2) number.insert(0, 1, L'0');
        std::wstring name = folder + L"\\" + base + L"_" + number + L".txt";
        if (!platform::pathExists(name)) return name;
    }
}

std::wstring composeLogHeader(const LogHeaderFields& f, const platform::SystemTime& now) {
    using namespace LogFileKeys;
    std::wstring h;

    // Banner.
    h += keyLine(pcSoftware, L"Plendix compatible log file");
    h += L"! ******* Warning: Do not modify this file. Changes may prevent   ********\r\n";
    h += L"! ******* the Plendix Log reader from opening the file correctly. ********\r\n";
    wchar_t when[64];
    std::swprintf(when, 64, L"%02d/%02d/%04d at %02d:%02d:%02d", now.day, now.month, now.year, now.hour, now.minute,
                  now.second);
    h += keyLine(logged, when);
    h += keyLine(fileVersion, L"5");

    // Description.
    h += keyLine(graphMode, split);
    // Breaks go first and the cut comes second, so they don't use up any of the 60 characters.
    // Shorter notes are filled with blanks, which gives the field the same number of characters in
    // each file.
    std::wstring notesText = oneLine(f.notes).substr(0, notesWidth);
    notesText.resize(notesWidth, L' ');
    h += keyLine(LogFileKeys::notes, notesText);
    h += L"\r\n";
    h += channelA(oneLine(f.editionName) + L" " + oneLine(f.headTypeName) + L" " + oneLine(f.sensorName) + L" " +
                  std::wstring(serialNumberPrefix) + oneLine(f.sensorSerial) + L") " + oneLine(f.editionCode2) +
                  L" " + std::wstring(serialNumberPrefix) + std::to_wstring(f.instrumentSerial) + L")");
    h += L"\r\n\r\n";
    h += channelA(details);
    h += keyLine(name, oneLine(f.sensorName));
    h += keyLine(LogFileKeys::units, oneLine(f.units));

    // Settings.
    const std::wstring settingsKey(LogFileKeys::settings);
    h += settingsKey + L"Measuring:" + measuringModeName(f.measuringMode) + L"\r\n";
    // Holds pointers so that the optional texts are not copied. The order here is the order of the
    // lines in the file, and both thresholds are written under the same label.
    const std::pair<const std::optional<std::wstring>*, std::uint32_t> choices[] = {
        {&f.range, Strings::RangeLabel},
        {&f.wavelength, Strings::LaserLabel},
        {&f.pulseLength, Strings::PulseWidthLabel},
        {&f.diffuser, Strings::DiffuserLabel},
        {&f.filter, Strings::FilterLabel},
        {&f.pyroThreshold, Strings::ThresholdLabel},
        {&f.threshold, Strings::ThresholdLabel},
    };
    // The test is whether the choice exists, not whether it has text: an empty choice still gets
    // its line. Nothing is put between label and value here.
    for (const auto& [choice, label] : choices)
        if (*choice) h += settingsKey + english(label) + oneLine(**choice) + L"\r\n";
    if (f.measuringMode == modePulsedPower)
        h += settingsKey + english(Strings::PulseWidthLabel) + fixed(f.pfpPulseLength, 1) + L"Seconds\r\n";
    if (f.measuringMode == modeLowFrequencyPower)
        h += settingsKey + english(Strings::PulseFreqLabel) + fixed(f.powerSyncFrequency, 3) + L"Hz\r\n";

    // Functions.
    const std::wstring functionsKey(LogFileKeys::functions);
    const std::wstring units = oneLine(f.units);
    if (f.average) h += functionsKey + L"Average:" + oneLine(*f.average) + L"\r\n";
    // NaN stands for "not set" in the number fields, so isfinite decides whether an offset, a
    // scale factor or a reference gets a line.
    if (std::isfinite(f.fixedOffset))
        h += functionsKey + L"Offset:" + NumberFormat::formatAuto(f.fixedOffset, units).toString() + L"\r\n";
    if (f.dbm) h += functionsKey + L"dBm:on\r\n";
    if (std::isfinite(f.scaleFactor))
        h += functionsKey + L"Scale factor:" + NumberFormat::formatScientific(f.scaleFactor) + L"\r\n";
    if (std::isfinite(f.reference))
        h += functionsKey + L"Normalize:" + NumberFormat::formatAuto(f.reference, units).toString() + L"\r\n";
    // The two shapes are told apart by the text: one length for a circle, "a x b" for a rectangle.
    // A density that holds neither writes no line.
    if (const auto* circle = std::get_if<Density::Circle>(&f.density)) {
        h += functionsKey + L"Density:" + general(circle->diameter) + L"mm\r\n";
    } else if (const auto* rectangle = std::get_if<Density::Rectangle>(&f.density)) {
        h += functionsKey + L"Density:" + general(rectangle->a) + L"mm x " + general(rectangle->b) + L"mm\r\n";
    }

    // Beam position.
    if (f.measuringMode == modeTrack) {
        const std::wstring maxKey = L";" + std::wstring(positionMax) + L" ";
        h += maxKey + std::wstring(x) + L":" + fixed(f.positionScaleX, 1) + L"mm\r\n";
        h += maxKey + std::wstring(y) + L":" + fixed(f.positionScaleY, 1) + L"mm\r\n";
        // The largest size is twice the smaller of the two extents: with 5 mm in x and 4 mm in y
        // it is 2 * 4, written as "8.0mm".
        if (f.positionHasSize)
            h += maxKey + std::wstring(size) + L":" +
                 fixed(2 * std::min(f.positionScaleX, f.positionScaleY), 1) + L"mm\r\n";
        const std::wstring subKey = L";" + std::wstring(subchannel) + L" ";
        h += subKey + L"X:\r\n";
        h += subKey + L"Y:\r\n";
        if (f.positionHasSize) h += subKey + L"Size:\r\n";
    }

    // Done once over the finished header, so that units, notes and formatted values are all
    // covered, whichever line they are in.
    replaceMicro(h);
    return h;
}

std::optional<std::pair<double, double>> storedPassFailLimits() {
    if (ConfigurationManager::measurementScreen() != ReadingScreen::passFail) return std::nullopt;
    const double lower = ConfigurationManager::passFailLowerLimit();
    const double upper = ConfigurationManager::passFailUpperLimit();
    // Only a pair of exact zeros means that no limits are set; a lower limit of 0 with an upper
    // limit of 5 is kept.
    if (lower == 0 && upper == 0) return std::nullopt;
    return std::pair{lower, upper};
}

std::string statisticsLine(std::wstring_view key, std::wstring_view value) {
    // The length is checked after conversion, since one character can take several bytes. A value
    // of 6 bytes gets 14 blanks, one of exactly 20 stays as it is, and a longer one becomes 20 "#"
    // so that no cut number can pass for a real one.
    std::string bytes = StringUtil::toUtf8(oneLine(value));
    if (bytes.size() > statisticsValueWidth)
        bytes.assign(statisticsValueWidth, '#');
    else
        bytes.resize(statisticsValueWidth, ' ');
    return ";" + StringUtil::toUtf8(key) + bytes + "\r\n";
}

// Default sums go through the same result() as any other sums, so the values come in the form that
// statisticsBlock expects.
CalculationFunction::Statistics emptyStatistics() { return CalculationFunction::StatisticsSums().result(); }

std::string statisticsBlock(const CalculationFunction::Statistics& s, const StatisticsFormat& format,
                            std::int64_t elapsedMicroseconds) {
    std::string block;
    // Whether the two limit lines are there depends on the format alone, not on the readings.
    // Limits that appear or vanish between placeholder and final block would change its length.
    if (format.passFailLimits) {
        auto limit = [&](double l) {
            // With function 1 the limits are converted here, from watts to dBm: 0.001 gives 0 and
            // 1 gives 30. The statistics below are passed on unconverted.
            if (format.activeFunction == 1) l = 10 * std::log10(1000 * l);
            return formatStatistic(l, format);
        };
        block += statisticsLine(L"Pass/Fail Lower Limit:", limit(format.passFailLimits->first));
        block += statisticsLine(L"Pass/Fail Upper Limit:", limit(format.passFailLimits->second));
    }
    block += statisticsLine(L"Min:", formatStatistic(s.minimum, format));
    block += statisticsLine(L"Max:", formatStatistic(s.maximum, format));
    block += statisticsLine(L"Average:", formatStatistic(s.mean, format));
    block += statisticsLine(L"Std.Dev.:", formatStatistic(s.standardDeviation, format));
    block += statisticsLine(L"Overrange:", decimal(s.overrangeCount));
    // count leaves out the overrange readings, so they are added back: 95 counted and 5 overrange
    // give a total of 100.
    block += statisticsLine(L"Total:", decimal(s.count + s.overrangeCount));
    block += statisticsLine(L"Duration:", formatElapsedTime(elapsedMicroseconds));
    return block;
}

std::string top(const LogFileInfo& info, const std::string& statisticsBlock) {
    // The Statistics line has to stand directly before the block, because rewriteStatistics writes
    // from the byte after it.
    std::string text = StringUtil::toUtf8(info.header + L"\r\n" + channelA(LogFileKeys::statistics));
    text += statisticsBlock;
    text += ";" + StringUtil::toUtf8(LogFileKeys::endOfHeader) + "\r\n\r\n\r\n";
    return text;
}

std::wstring columnTitleLine(const LogFileInfo& info) {
    static constexpr std::wstring_view titles[2][2] = {
        {L"  Timestamp   ", L"    Timestamp    "},
        {L"   Timestamp    ", L"     Timestamp     "},
    };
    // The flags index the table, false as 0 and true as 1. With false and true the title is 17
    // characters wide, the width of the field from appendTimeStamp. The last column ends in a tab
    // too.
    std::wstring line(titles[info.firstTitleFlag][info.secondTitleFlag]);
    line += L'\t';
    line += info.functionsFlag ? L" Channel A \t  F(A)      \t" : L" Channel A \t";
    if (info.positionFlag) line += L" A.X       \t  A.Y        \t  A.Size    \t";
    line += L"\r\n";
    return line;
}

std::string firstReadingLine(std::uint64_t readingTime, std::uint64_t openClock, const platform::SystemTime& openTime) {
    // A reading stamped before the clock value of the opening counts as zero elapsed time; the
    // unsigned difference would otherwise wrap to a huge number.
    const std::uint64_t elapsed = readingTime > openClock ? readingTime - openClock : 0;
    std::uint64_t microseconds = elapsed % 1000;
    // The carry runs upwards from the milliseconds. Opened at 10:59:59.900 with 250400 µs elapsed:
    // 1150 ms leave 150 and carry to 60 seconds, then 60 minutes, then hour 11, written as
    // 11:00:00.150400.
    std::uint64_t ms = openTime.milliseconds + elapsed / 1000;
    std::uint64_t second = openTime.second + ms / 1000;
    ms %= 1000;
    std::uint64_t minute = openTime.minute + second / 60;
    second %= 60;
    std::uint64_t hour = openTime.hour + minute / 60;
    minute %= 60;
    platform::SystemTime date = openTime;
    if (hour > 23) {
        // Past midnight the sum would need a date carry: the clock's own reading stands in.
        date = platform::localTime();
        hour = date.hour;
        minute = date.minute;
        second = date.second;
        ms = date.milliseconds;
        microseconds = 0;
    }
    char line[96];
    std::snprintf(line, sizeof line, ";First Pulse Arrived : %02u/%02u/%04u at %02u:%02u:%02u.%03u%03u\r\n",
                  unsigned(date.day), unsigned(date.month), unsigned(date.year), unsigned(hour), unsigned(minute),
                  unsigned(second), unsigned(ms), unsigned(microseconds));
    return line;
}

void appendTimeStamp(std::string& out, std::int64_t microseconds) {
    constexpr std::size_t width = 17;
    char buf[40];
    char* p = buf;
    // The sign is taken off in unsigned arithmetic, as negating the smallest int64 would overflow.
    // Writing it separately also keeps it when the seconds are 0: -500000 becomes "-0.500000".
    std::uint64_t magnitude = microseconds < 0 ? 0 - static_cast<std::uint64_t>(microseconds)
                                               : static_cast<std::uint64_t>(microseconds);
    if (microseconds < 0) *p++ = '-';
    p = std::to_chars(p, buf + sizeof buf, magnitude / 1'000'000).ptr;
    *p++ = '.';
    std::uint64_t fraction = magnitude % 1'000'000;
    // Filled from the right so that leading zeros stay: 1000005 µs becomes "1.000005".
    for (int i = 5; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    p += 6;
    const std::size_t length = static_cast<std::size_t>(p - buf);
    // Ten digits of seconds just fill the width; a longer stamp is written in full and pushes the
    // line to the right.
    if (length < width) out.append(width - length, ' ');
    out.append(buf, length);
}

bool rewriteStatistics(const std::wstring& fileName, const std::string& statisticsBlock) {
    using namespace LogFileKeys;
    // Matches a Statistics line of any channel or math column. The keys go into the pattern
    // unescaped, so they must not hold characters with a meaning in a regex.
    static const boost::regex statisticsLinePattern(
        "^;(?:" + StringUtil::toUtf8(channel) + "|" + StringUtil::toUtf8(math) + ") [^:]+:" +
        StringUtil::toUtf8(statistics));
    static const boost::regex endPattern("^;" + StringUtil::toUtf8(endOfHeader));
    platform::File file;
    if (!file.open(fileName, platform::File::Mode::ReadWrite)) return false;
    std::string line;
    while (file.readLine(line)) {
        if (boost::regex_search(line, statisticsLinePattern)) {
            // After readLine the position is the first byte of the placeholder. The first matching
            // line ends the search, and the result is true only when seek, write and flush all
            // succeed.
            return file.seek(file.position()) && file.write(statisticsBlock) && file.flush();
        }
        // Stops at the marker so that nothing below the header can be taken for the place to
        // write.
        if (boost::regex_search(line, endPattern)) return false;
    }
    return false;
}

}  // namespace LogFile
