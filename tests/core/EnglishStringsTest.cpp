#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/EnglishStrings.h"
#include "core/StringManager.h"
#include "platform/Debug.h"
#include "platform/StringTableFile.h"
#include "platform/Trap.h"

TEST(EnglishStrings, TheBuiltTableIsTheDataFileExactly) {
    std::ifstream in(LPM_SOURCE_DIR "/assets/strings/english.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::StringTableFile file = platform::parseStringTable(bytes);
    EXPECT_TRUE(file.errors.empty());
    std::sort(file.entries.begin(), file.entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });

    const auto table = core::englishStrings();
    ASSERT_EQ(table.size(), 350u);
    ASSERT_EQ(file.entries.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, file.entries[i].id);
        EXPECT_EQ(table[i].text, file.entries[i].text) << table[i].id;
    }
    EXPECT_EQ(table.front().id, 10000);
    EXPECT_EQ(table.back().id, 10373);
}

TEST(EnglishStrings, SpotChecks) {
    struct Case {
        std::uint32_t id;
        std::wstring text;
    };
    const Case cases[] = {
        {10000, L"Abort"},
        {10373, L"Zoom x10"},
        {10009, L"Battery at %d%% (%d)"},
        {10097, L"Spectral range is %1$d to %2$d"},
        {10168, L"Log data to a txt file on an external USB Flash Drive.\nThe log data can be displayed on this "
                L"instrument, and can also be graphically displayed with the Plendix PC application."},
        {10189, L"Measuring modes: Power, Energy, Pulsed Power.\n'Pulsed Power\u2019 mode enables Thermopile energy "
                L"sensors to measure instantaneous single pulse Power "},
        {10197, L"Set Measurement Mode to \u201CHold\u201D to maintain max reading on screen for 5 seconds.\nSet to "
                L"\u201CContinuous\u201D to update 3 times per second."},
        {10135, L"\u00B110%"},
        {10206, L"Bargraph Style: "},
        {10214, L"Display power/energy as measured by sensor\nas W/cm\u00B2 / J/cm\u00B2 based on user\ndefined laser "
                L"shape and spot size."},
        {10343, L"\"{Day}/{Month}/{Year} {Hour}:{Minute}\""},
        {10366, L"\"Low Frequency Power\" mode enables Photodiode sensors to measure average power with low pulse "
                L"rate.\nPlease enter the exact pulse frequency."},
    };
    for (const Case& c : cases) EXPECT_EQ(StringManager::getEnglishString(c.id), c.text) << c.id;
    const std::wstring log = StringManager::getEnglishString(10168);
    EXPECT_EQ(std::count(log.begin(), log.end(), L'\n'), 1);
}

TEST(EnglishStrings, AnIdTheTableLacksIsAFailedCheck) {
    for (std::uint32_t id : {10001u, 10374u, 0x10000u + 10000u}) {
        platform::DebugCapture capture;
        EXPECT_THROW(StringManager::getEnglishString(id), platform::ThreadHalt);
        EXPECT_TRUE(capture.contains(L"FAILED: 'LoadString(EnglishStrings, id, NULL, 0)' == 0 with GetLastError() == 1814"))
            << capture.text();
    }
}
