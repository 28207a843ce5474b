/*
 * The string table built into the program is compared with the data file it comes from, entry by
 * entry, and then sampled through StringManager by id. The first test proves the two agree, the
 * second pins ids to their exact texts, and the third shows that a missing id halts the thread
 * instead of giving an empty text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/EnglishStrings.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "platform/StringTableFile.h"
#include "platform/Trap.h"

TEST(EnglishStrings, TheBuiltTableIsTheDataFileExactly) {
    // Binary mode hands the bytes to the parser unchanged, line ends included.
    std::ifstream in(LPM_SOURCE_DIR "/assets/strings/english.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::StringTableFile file = platform::parseStringTable(bytes);
    EXPECT_TRUE(file.errors.empty());
    // The comparison goes index by index, so the file's entries are put in order of id, the order
    // the table is expected to have.
    std::sort(file.entries.begin(), file.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });

    const auto table = core::englishStrings();
    // The device's texts (10000 to 10373) and the program's own after them.
    ASSERT_GE(table.size(), 350u);
    // Equal sizes are asserted before the loop, because the same index is used on both sides.
    ASSERT_EQ(file.entries.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, file.entries[i].id);
        EXPECT_EQ(table[i].text, file.entries[i].text) << table[i].id;
    }
    EXPECT_EQ(table.front().id, 10000);
    EXPECT_GE(table.back().id, 10373);
}

TEST(EnglishStrings, SpotChecks) {
    struct Case {
        std::uint32_t id;
        std::wstring text;
    };
    // Texts are compared as stored: placeholders such as %d and %1$d are not filled in, %% stays
    // doubled, and trailing spaces count.
    const Case cases[] = {
        // Named after their texts: a label adds "Label", a leading digit
        // gets '_', the texts' own case is kept, and texts with the same
        // words are numbered by id.
        {Strings::Abort, L"Abort"},
        {Strings::RangeLabel, L"Range:"},
        {Strings::_20Sec, L"20 Sec"},
        {Strings::OVER, L"OVER"},
        {Strings::Over, L"Over"},
        {Strings::over, L"over"},
        {Strings::SetToExpectedLaserPower, L"Set to expected laser power."},
        {Strings::SetToExpectedLaserPowerSelect,
         L"Set to expected laser power. Select autoranging if unknown or laser power varies widely."},
        {Strings::ZeroingTakesAbout30Seconds, L"Zeroing takes about 30 seconds."},
        {Strings::ZeroingTakesAbout30Seconds2, L"Zeroing takes about 30 seconds."},
        {Strings::ZoomX10, L"Zoom x10"},
        {Strings::BatteryAtPercent, L"Battery at %d%% (%d)"},
        {Strings::SpectralRangeIsTo, L"Spectral range is %1$d to %2$d"},
        {Strings::LogDataToATxt,
         L"Log data to a txt file on an external USB Flash Drive.\nThe log data can be displayed on this "
         L"instrument, and can also be graphically displayed with the Plendix PC application."},
        {Strings::MeasuringModesPowerEnergyPulsed,
         L"Measuring modes: Power, Energy, Pulsed Power.\n'Pulsed Power\u2019 mode enables Thermopile energy "
         L"sensors to measure instantaneous single pulse Power "},
        {Strings::SetMeasurementModeToHold,
         L"Set Measurement Mode to \u201CHold\u201D to maintain max reading on screen for 5 seconds.\nSet to "
         L"\u201CContinuous\u201D to update 3 times per second."},
        {Strings::PlusMinus10Percent, L"\u00B110%"},
        {Strings::BargraphStyleLabel, L"Bargraph Style: "},
        {Strings::DisplayPowerEnergyAsMeasured,
         L"Display power/energy as measured by sensor\nas W/cm\u00B2 / J/cm\u00B2 based on user\ndefined laser "
         L"shape and spot size."},
        {Strings::DayMonthYearHourMinute, L"\"{Day}/{Month}/{Year} {Hour}:{Minute}\""},
        {Strings::LowFrequencyPowerModeEnables,
         L"\"Low Frequency Power\" mode enables Photodiode sensors to measure average power with low pulse "
         L"rate.\nPlease enter the exact pulse frequency."},
    };
    for (const Case& c : cases) EXPECT_EQ(StringManager::getEnglishString(c.id), c.text) << c.id;
    const std::wstring log = StringManager::getEnglishString(Strings::LogDataToATxt);
    // The line break in the data must arrive as one real newline character and not as a backslash
    // and a letter.
    EXPECT_EQ(std::count(log.begin(), log.end(), L'\n'), 1);
}

TEST(EnglishStrings, AnIdTheTableLacksIsAFailedCheck) {
    // 10001 is a gap inside the table and 10374 has no text either. The last id is 75536, whose
    // low 16 bits are 10000, a valid id, so the lookup must not cut ids to 16 bits.
    for (std::uint32_t id : {10001u, 10374u, 0x10000u + 10000u}) {
        // A capture for each id makes sure the line found below was printed for that id.
        platform::DebugCapture capture;
        EXPECT_THROW(StringManager::getEnglishString(id), platform::ThreadHalt);
        EXPECT_TRUE(capture.contains(L"FAILED: 'LoadString(EnglishStrings, id, NULL, 0)' == 0 with GetLastError() == 1814"))
            << capture.text();
    }
}
