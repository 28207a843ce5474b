#pragma once
// The instrument settings that survive power-off, kept in the board EEPROM
// at fixed byte addresses. Getters validate what they read and give the
// field's default for anything out of range (a blank or corrupted EEPROM
// reads as defaults); setters store whatever they are given.
//
// Encodings: words are 16 bits little-endian; double words are two words,
// low word first; doubles are the 8 bytes of an IEEE-754 value, lowest
// byte first.
//
// The Brain thread and the UI thread both use it, so one lock covers every
// access, and a multi-byte field is read or written in one hold of it (and
// in one hold of the EEPROM's own lock), so no thread sees it half-written.
// Nothing else is locked while it is held, except the EEPROM's lock inside.

#include <cstdint>
#include <string>
#include <vector>

class ConfigurationManager {
public:
    enum Language : std::uint32_t { english = 0, japanese = 1, russian = 2, chinese = 3 };
    enum FeatureSet : std::uint32_t { featureSet1 = 1, featureSet2 = 2 };

    // Reading levels in percent.
    struct ReadingLevels {
        std::uint32_t low = 30;
        std::uint32_t middle = 60;
        std::uint32_t high = 90;
    };

    ConfigurationManager() = delete;

    static std::uint32_t serialNumber();
    static void setSerialNumber(std::uint32_t value);
    static std::uint32_t hardwareRevision();
    static std::uint32_t edition();
    static std::uint32_t baudRate();
    static void setBaudRate(std::uint32_t value);
    static std::uint32_t backlightLevel();
    static void setBacklightLevel(std::uint32_t value);
    static std::uint32_t measurementScreen();
    static void setMeasurementScreen(std::uint32_t value);
    static int settingsHidden();
    static void setSettingsHidden(std::uint32_t value);
    static Language language();
    static void setLanguage(std::uint32_t value);

    // Math settings of the last measurement, and the measuring mode they were saved for.
    static double fixedOffset();
    static void setFixedOffset(double value);
    static double scaleFactor();
    static void setScaleFactor(double value);
    static double referenceValue();
    static void setReferenceValue(double value);
    static std::uint32_t densityShape();
    static void setDensityShape(std::uint32_t value);
    static double densityDiameter();
    static void setDensityDiameter(double value);
    static double densitySide1();
    static void setDensitySide1(double value);
    static double densitySide2();
    static void setDensitySide2(double value);
    static std::uint32_t mathMeasuringMode();
    static void setMathMeasuringMode(std::uint32_t value);

    static int showReadingLevel();
    static void setShowReadingLevel(std::uint32_t value);
    static void readingLevels(ReadingLevels& levels);
    static void setReadingLevels(std::uint32_t low, std::uint32_t middle, std::uint32_t high);
    static std::uint32_t colorScheme();
    static void setColorScheme(std::uint32_t value);
    static std::uint32_t positionScreen();
    static void setPositionScreen(std::uint32_t value);

    // Log settings.
    static std::uint32_t logStopCondition();
    static void setLogStopCondition(std::uint32_t value);
    static std::uint32_t logSampling();
    static void setLogSampling(std::uint32_t value);
    static std::uint32_t logSampleValue();
    static void setLogSampleValue(std::uint32_t value);
    static std::uint32_t logDecimation();
    static void setLogDecimation(std::uint32_t value);
    static std::uint32_t logPoints();
    static void setLogPoints(std::uint32_t value);
    static std::uint32_t logDuration();
    static void setLogDuration(std::uint32_t value);
    static std::uint32_t logInterval();
    static void setLogInterval(std::uint32_t value);

    static double passFailLowerLimit();
    static void setPassFailLowerLimit(double value);
    static double passFailUpperLimit();
    static void setPassFailUpperLimit(double value);

    // Derived from the edition; read afresh at every call.
    static FeatureSet featureSet();
    static std::wstring editionName();
    static std::wstring editionCode2();
    static std::wstring editionCode4();
    // The same for a given edition number ("Invalid", "XX", "XXXX" outside 0..3).
    static std::wstring editionName(std::uint32_t edition);
    static std::wstring editionCode2(std::uint32_t edition);
    static std::wstring editionCode4(std::uint32_t edition);

    // The PC's raw EEPROM words (16 bits, low byte first, from a byte
    // address), in one hold of the settings lock, so that no setting is
    // seen half-written. Nothing here caches EEPROM values: every getter
    // reads afresh, so what the PC writes counts at once.
    enum class RawWrite { written, outOfRange, verifyFailed };
    // False, and nothing read, when the words do not fit in the EEPROM.
    static bool readRawWords(std::uint32_t byteAddress, std::uint32_t count, std::vector<std::uint16_t>& words);
    // Writes every word, then reads them back; verifyFailed at the first
    // that differs (nothing is undone). Nothing is written out of range.
    static RawWrite writeRawWords(std::uint32_t byteAddress, const std::vector<std::uint16_t>& words);

    // The main menu's last entry; kept in memory only, 0 at program start.
    static std::uint32_t mainMenuIndex();
    static void setMainMenuIndex(std::uint32_t value);
};
