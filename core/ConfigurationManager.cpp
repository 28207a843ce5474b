/*
 * Reads and writes the device settings in EEPROM, where each has a fixed byte address. No setting
 * is cached: a getter fetches the bytes anew, and where it knows a range or a list of values it
 * replaces anything else by a default. The setters store what they are given, so bad contents are
 * caught on reading. EEPROM access here goes through one lock, and a value of several bytes moves
 * in a single hold of it, so threads using this class do not see half-written settings. The main
 * menu index shares the lock but lives in memory.
 */
#include "core/ConfigurationManager.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <mutex>

#include "core/ReadingScreenCode.h"
#include "platform/Board.h"

namespace {

// Byte addresses of the settings.
enum Address : std::uint32_t {
    // The addresses are the layout of the stored data, so moving one makes its setting read
    // foreign bytes. An entry needs room for its width: 2 bytes for a word, 4 for a dword, 8 for a
    // double, as from DENSITY_DIAMETER at 86 to DENSITY_SIDE1 at 94.
    SERIAL_NUMBER = 0,
    HARDWARE_REVISION = 4,
    EDITION = 8,
    BAUD_RATE = 48,
    BACKLIGHT_LEVEL = 52,
    MEASUREMENT_SCREEN = 54,
    SETTINGS_HIDDEN = 56,
    LANGUAGE = 58,
    FIXED_OFFSET = 60,
    SCALE_FACTOR = 68,
    REFERENCE_VALUE = 76,
    DENSITY_SHAPE = 84,
    DENSITY_DIAMETER = 86,
    DENSITY_SIDE1 = 94,
    DENSITY_SIDE2 = 102,
    SHOW_READING_LEVEL = 110,
    READING_LEVELS = 112,  // low, middle, high: three words
    COLOR_SCHEME = 118,
    POSITION_SCREEN = 120,
    LOG_STOP_CONDITION = 122,
    LOG_SAMPLING = 124,
    LOG_SAMPLE_VALUE = 126,
    LOG_DECIMATION = 128,
    LOG_POINTS = 130,
    LOG_DURATION = 134,
    LOG_INTERVAL = 138,
    PASS_FAIL_LOWER = 146,
    PASS_FAIL_UPPER = 154,
    MATH_MEASURING_MODE = 162,
};

// Made before anything runs (constant initialisation), never destroyed early.
constinit std::mutex g_lock;
// Not kept in the EEPROM, so it is 0 again after each program start.
std::uint32_t g_mainMenuIndex = 0;

// Little-endian value of `count` bytes at the address, read in one hold of the lock.
std::uint64_t readLittleEndian(std::uint32_t address, std::uint32_t count) {
    // Room for the widest setting, a double; count must not exceed 8.
    std::uint8_t bytes[8];
    platform::Board& board = platform::board();
    {
        std::lock_guard lock(g_lock);
        board.readEeprom(address, bytes, count);
    }
    std::uint64_t value = 0;
    // Starts at the highest byte, so that the bytes 34 12 (hex) give 0x1234. Decrementing after
    // the comparison lets the unsigned index reach 0 and stop there.
    for (std::uint32_t i = count; i-- > 0;) value = value << 8 | bytes[i];
    return value;
}

// Only the bytes from the first to the last that change are written, in one
// run: the EEPROM wears with every write, and the measurement screens store
// their settings each time they are left.
void writeLittleEndian(std::uint32_t address, std::uint32_t count, std::uint64_t value) {
    std::uint8_t bytes[8];
    for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    platform::Board& board = platform::board();
    // One hold covers reading, comparing and writing; otherwise another thread could change the
    // bytes after the comparison, and the skipped ones would be left wrong.
    std::lock_guard lock(g_lock);
    std::uint8_t stored[8];
    std::uint32_t first = 0;
    std::uint32_t end = count;
    // If the read fails there is nothing to compare with, and the full run is written. Changing
    // the baud rate from 115200 (bytes 00 C2 01 00) to 57600 (00 E1 00 00) moves first to 1 and
    // end to 3, so two bytes are written.
    if (board.readEeprom(address, stored, count)) {
        while (first < count && stored[first] == bytes[first]) ++first;
        while (end > first && stored[end - 1] == bytes[end - 1]) --end;
        if (first == end) return;
    }
    board.writeEeprom(address + first, bytes + first, end - first);
}

std::uint32_t readWord(std::uint32_t address) { return static_cast<std::uint32_t>(readLittleEndian(address, 2)); }
std::uint32_t readDword(std::uint32_t address) { return static_cast<std::uint32_t>(readLittleEndian(address, 4)); }
// The eight bytes are the double's own bit pattern, so a value comes back exactly, NaN included.
double readDouble(std::uint32_t address) { return std::bit_cast<double>(readLittleEndian(address, 8)); }
// Bits above the low 16 are lost: 65537 is stored as 1.
void writeWord(std::uint32_t address, std::uint32_t value) { writeLittleEndian(address, 2, value & 0xFFFF); }
void writeDword(std::uint32_t address, std::uint32_t value) { writeLittleEndian(address, 4, value); }
void writeDouble(std::uint32_t address, double value) {
    writeLittleEndian(address, 8, std::bit_cast<std::uint64_t>(value));
}

std::uint32_t oneOf(std::uint32_t value, std::initializer_list<std::uint32_t> valid, std::uint32_t fallback) {
    for (std::uint32_t v : valid)
        if (value == v) return value;
    return fallback;
}

// Both bounds belong to the range. The fallback may lie outside it: serialNumber gives 0 when the
// stored number is not within 5000 to 9000000.
std::uint32_t inRange(std::uint32_t value, std::uint32_t low, std::uint32_t high, std::uint32_t fallback) {
    return value >= low && value <= high ? value : fallback;
}

// A spot size in mm: outside 0.1..100 reads as 1 (a value that is not a number stays as it is).
double densitySize(double value) { return value < 0.1 || value > 100 ? 1.0 : value; }

// Zero, tiny magnitudes, 1e13 and above, and values that are not numbers read as 0.
double passFailLimit(double x) { return x * 0.0001 + std::fabs(x) >= 1e-15 && x < 1e13 ? x : 0.0; }

struct EditionRow {
    const wchar_t* name;
    const wchar_t* code2;
    const wchar_t* code4;
};
// The index is the edition number, so the order must stay; featureSet depends on the same numbers.
constexpr EditionRow EDITIONS[] = {
    {L"Vantorel", L"VT", L"VNTR"},
    {L"517-K", L"JX", L"VNTR"},
    {L"Orvandelis", L"OV", L"ORVD"},
    {L"4482-K", L"WX", L"ORVD"},
};
constexpr EditionRow INVALID_EDITION = {L"Invalid", L"XX", L"XXXX"};

// edition() already limits the stored number to 0 to 3, so the invalid row is reached only through
// the overloads that are given a number.
const EditionRow& editionRow(std::uint32_t edition) {
    return edition < std::size(EDITIONS) ? EDITIONS[edition] : INVALID_EDITION;
}

}  // namespace

std::uint32_t ConfigurationManager::serialNumber() { return inRange(readDword(SERIAL_NUMBER), 5000, 9000000, 0); }
void ConfigurationManager::setSerialNumber(std::uint32_t value) { writeDword(SERIAL_NUMBER, value); }

std::uint32_t ConfigurationManager::hardwareRevision() { return inRange(readWord(HARDWARE_REVISION), 1, 99, 0); }

std::uint32_t ConfigurationManager::edition() { return inRange(readWord(EDITION), 0, 3, 0); }

std::uint32_t ConfigurationManager::baudRate() {
    return oneOf(readDword(BAUD_RATE), {19200, 38400, 57600, 115200}, 115200);
}
void ConfigurationManager::setBaudRate(std::uint32_t value) { writeDword(BAUD_RATE, value); }

std::uint32_t ConfigurationManager::backlightLevel() { return oneOf(readWord(BACKLIGHT_LEVEL), {60, 120, 240}, 120); }
void ConfigurationManager::setBacklightLevel(std::uint32_t value) { writeWord(BACKLIGHT_LEVEL, value); }

std::uint32_t ConfigurationManager::measurementScreen() {
    using namespace ReadingScreen;
    return oneOf(readWord(MEASUREMENT_SCREEN), {barGraph, needle, lineGraph, numeric, passFail, pulseChart}, barGraph);
}
void ConfigurationManager::setMeasurementScreen(std::uint32_t value) { writeWord(MEASUREMENT_SCREEN, value); }

// Only a stored 1 counts as hidden; a word of 0xFFFF, for instance, reads as 0.
int ConfigurationManager::settingsHidden() { return readWord(SETTINGS_HIDDEN) == 1 ? 1 : 0; }
void ConfigurationManager::setSettingsHidden(std::uint32_t value) { writeWord(SETTINGS_HIDDEN, value); }

ConfigurationManager::Language ConfigurationManager::language() {
    // The range check comes before the cast, so that only 0 to 3 are converted to Language.
    return static_cast<Language>(inRange(readWord(LANGUAGE), 0, 3, 0));
}
void ConfigurationManager::setLanguage(std::uint32_t value) { writeWord(LANGUAGE, value); }

// This value, the scale factor and the reference are returned as stored, without range or default,
// so a caller must be ready for NaN, infinities and numbers that the setters of
// CalculationFunction reject.
double ConfigurationManager::fixedOffset() { return readDouble(FIXED_OFFSET); }
void ConfigurationManager::setFixedOffset(double value) { writeDouble(FIXED_OFFSET, value); }
double ConfigurationManager::scaleFactor() { return readDouble(SCALE_FACTOR); }
void ConfigurationManager::setScaleFactor(double value) { writeDouble(SCALE_FACTOR, value); }
double ConfigurationManager::referenceValue() { return readDouble(REFERENCE_VALUE); }
void ConfigurationManager::setReferenceValue(double value) { writeDouble(REFERENCE_VALUE, value); }

std::uint32_t ConfigurationManager::densityShape() { return inRange(readWord(DENSITY_SHAPE), 0, 2, 0); }
void ConfigurationManager::setDensityShape(std::uint32_t value) { writeWord(DENSITY_SHAPE, value); }
double ConfigurationManager::densityDiameter() { return densitySize(readDouble(DENSITY_DIAMETER)); }
void ConfigurationManager::setDensityDiameter(double value) { writeDouble(DENSITY_DIAMETER, value); }
double ConfigurationManager::densitySide1() { return densitySize(readDouble(DENSITY_SIDE1)); }
void ConfigurationManager::setDensitySide1(double value) { writeDouble(DENSITY_SIDE1, value); }
double ConfigurationManager::densitySide2() { return densitySize(readDouble(DENSITY_SIDE2)); }
void ConfigurationManager::setDensitySide2(double value) { writeDouble(DENSITY_SIDE2, value); }

std::uint32_t ConfigurationManager::mathMeasuringMode() { return inRange(readWord(MATH_MEASURING_MODE), 1, 16, 1); }
void ConfigurationManager::setMathMeasuringMode(std::uint32_t value) { writeWord(MATH_MEASURING_MODE, value); }

int ConfigurationManager::showReadingLevel() { return readWord(SHOW_READING_LEVEL) == 1 ? 1 : 0; }
void ConfigurationManager::setShowReadingLevel(std::uint32_t value) { writeWord(SHOW_READING_LEVEL, value); }

void ConfigurationManager::readingLevels(ReadingLevels& levels) {
    const std::uint64_t words = readLittleEndian(READING_LEVELS, 6);  // all three in one hold
    const ReadingLevels defaults;
    auto level = [&](int i, std::uint32_t fallback) {
        const auto v = static_cast<std::uint32_t>(words >> (16 * i) & 0xFFFF);
        return v > 100 ? fallback : v;
    };
    levels = {level(0, defaults.low), level(1, defaults.middle), level(2, defaults.high)};
    // Runs after single levels above 100 have been replaced by their own defaults. Stored levels
    // of 50, 50 and 90 are in range but not strictly rising, so all three are dropped together.
    if (!(levels.low < levels.middle && levels.middle < levels.high)) levels = defaults;
}

void ConfigurationManager::setReadingLevels(std::uint32_t low, std::uint32_t middle, std::uint32_t high) {
    // The three words go out in one call, so readingLevels cannot meet a mix of old and new.
    // Levels 10, 50 and 90 become 0x005A0032000A; the masks keep a large value out of its
    // neighbour's bits.
    writeLittleEndian(READING_LEVELS, 6,
                      std::uint64_t(low & 0xFFFF) | std::uint64_t(middle & 0xFFFF) << 16 |
                          std::uint64_t(high & 0xFFFF) << 32);
}

std::uint32_t ConfigurationManager::colorScheme() {
    // setColorScheme still stores a value under featureSet1, but it has no effect here.
    if (featureSet() == featureSet1) return 0;  // the stored word is not even read
    const std::uint32_t scheme = readWord(COLOR_SCHEME);
    return scheme > 100 ? 0 : scheme;
}
void ConfigurationManager::setColorScheme(std::uint32_t value) { writeWord(COLOR_SCHEME, value); }

std::uint32_t ConfigurationManager::positionScreen() {
    using namespace ReadingScreen;
    return oneOf(readWord(POSITION_SCREEN), {position, stability, absolutePosition}, position);
}
void ConfigurationManager::setPositionScreen(std::uint32_t value) { writeWord(POSITION_SCREEN, value); }

std::uint32_t ConfigurationManager::logStopCondition() { return inRange(readWord(LOG_STOP_CONDITION), 0, 2, 0); }
void ConfigurationManager::setLogStopCondition(std::uint32_t value) { writeWord(LOG_STOP_CONDITION, value); }
std::uint32_t ConfigurationManager::logSampling() { return inRange(readWord(LOG_SAMPLING), 1, 3, 1); }
void ConfigurationManager::setLogSampling(std::uint32_t value) { writeWord(LOG_SAMPLING, value); }
std::uint32_t ConfigurationManager::logSampleValue() { return inRange(readWord(LOG_SAMPLE_VALUE), 1, 2, 1); }
void ConfigurationManager::setLogSampleValue(std::uint32_t value) { writeWord(LOG_SAMPLE_VALUE, value); }
std::uint32_t ConfigurationManager::logDecimation() { return inRange(readWord(LOG_DECIMATION), 0, 1000, 0); }
void ConfigurationManager::setLogDecimation(std::uint32_t value) { writeWord(LOG_DECIMATION, value); }
// The default need not be the lower bound: a stored 0 reads as 10000 points here, and as 60 in
// logDuration.
std::uint32_t ConfigurationManager::logPoints() { return inRange(readDword(LOG_POINTS), 1, 10000000, 10000); }
void ConfigurationManager::setLogPoints(std::uint32_t value) { writeDword(LOG_POINTS, value); }
std::uint32_t ConfigurationManager::logDuration() { return inRange(readDword(LOG_DURATION), 1, 1800000, 60); }
void ConfigurationManager::setLogDuration(std::uint32_t value) { writeDword(LOG_DURATION, value); }
std::uint32_t ConfigurationManager::logInterval() { return inRange(readDword(LOG_INTERVAL), 1, 1800000, 1); }
void ConfigurationManager::setLogInterval(std::uint32_t value) { writeDword(LOG_INTERVAL, value); }

// Each limit is checked by itself, and nothing here compares the lower with the upper one.
// Negative limits pass, because the test near zero goes by magnitude.
double ConfigurationManager::passFailLowerLimit() { return passFailLimit(readDouble(PASS_FAIL_LOWER)); }
void ConfigurationManager::setPassFailLowerLimit(double value) { writeDouble(PASS_FAIL_LOWER, value); }
double ConfigurationManager::passFailUpperLimit() { return passFailLimit(readDouble(PASS_FAIL_UPPER)); }
void ConfigurationManager::setPassFailUpperLimit(double value) { writeDouble(PASS_FAIL_UPPER, value); }

ConfigurationManager::FeatureSet ConfigurationManager::featureSet() {
    const std::uint32_t e = edition();
    return e == 2 || e == 3 ? featureSet2 : featureSet1;
}

std::wstring ConfigurationManager::editionName() { return editionName(edition()); }
std::wstring ConfigurationManager::editionCode2() { return editionCode2(edition()); }
std::wstring ConfigurationManager::editionCode4() { return editionCode4(edition()); }
std::wstring ConfigurationManager::editionName(std::uint32_t e) { return editionRow(e).name; }
std::wstring ConfigurationManager::editionCode2(std::uint32_t e) { return editionRow(e).code2; }
std::wstring ConfigurationManager::editionCode4(std::uint32_t e) { return editionRow(e).code4; }

bool ConfigurationManager::readRawWords(std::uint32_t byteAddress, std::uint32_t count,
                                        std::vector<std::uint16_t>& words) {
    // Comparing the address first keeps the subtraction from going below zero. Halving the room
    // instead of doubling count avoids an overflow: 0x80000000 doubled is 0 in 32 bits and would
    // pass.
    if (byteAddress > platform::EEPROM_SIZE || count > (platform::EEPROM_SIZE - byteAddress) / 2) return false;
    std::vector<std::uint8_t> bytes(2 * std::size_t{count});
    platform::Board& board = platform::board();
    {
        std::lock_guard lock(g_lock);
        if (!board.readEeprom(byteAddress, bytes.data(), 2 * count)) return false;
    }
    // Cleared only after a successful read, so on failure the caller's words stay as they were.
    words.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        words.push_back(static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return true;
}

ConfigurationManager::RawWrite ConfigurationManager::writeRawWords(std::uint32_t byteAddress,
                                                                   const std::vector<std::uint16_t>& words) {
    const std::size_t count = words.size();
    if (byteAddress > platform::EEPROM_SIZE || count > (platform::EEPROM_SIZE - byteAddress) / 2)
        return RawWrite::outOfRange;
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    std::vector<std::uint8_t> back(bytes.size());
    platform::Board& board = platform::board();
    // g_lock is not recursive, so nothing called while it is held may use the other accessors.
    std::lock_guard lock(g_lock);
    board.writeEeprom(byteAddress, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Success is judged by reading the bytes back in the same hold of the lock, so no other writer
    // in this class can come between. After verifyFailed some bytes may already have changed;
    // nothing is put back.
    if (!board.readEeprom(byteAddress, back.data(), static_cast<std::uint32_t>(back.size())) || back != bytes)
        return RawWrite::verifyFailed;
    return RawWrite::written;
}

std::uint32_t ConfigurationManager::mainMenuIndex() {
    // The index is a plain integer, so reading it while another thread sets it needs the lock.
    std::lock_guard lock(g_lock);
    return g_mainMenuIndex;
}

void ConfigurationManager::setMainMenuIndex(std::uint32_t value) {
    std::lock_guard lock(g_lock);
    g_mainMenuIndex = value;
}
