/*
 * Checks how StringManager chooses between its built-in English texts and a translation library
 * found in the application folder. The fixture points that folder at a temporary one, writes small
 * libraries into it, stores a language number and initialises the manager, after which the tests
 * look texts up. The manager's state is static and outlives each test, so the teardown has to
 * bring it back to English. Further tests cover the rule by which a translated format may replace
 * the English one, and lookups made while another thread switches the language.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "brain/Brain.h"
#include "core/ConfigurationManager.h"
#include "core/StringManager.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "platform/Paths.h"
#include "platform/Trap.h"
#include "support/LpmProcess.h"

namespace {

// Indexed by the stored language number, like the tags below. Language 0 is English and has no
// library, so neither write helper may be called with 0.
const char* const kLibraries[] = {nullptr, "LangJapanese.dll", "LangRussian.dll", "LangChinese.dll"};
const char* const kTags[] = {nullptr, "JA", "RU", "ZH"};

class Languages : public ::testing::Test {
protected:
    void SetUp() override { platform::setAppFolder(m_app.path()); }
    void TearDown() override {
        // The folder and the stored language are reset before initialise, which then selects
        // English for whichever test runs next.
        platform::setAppFolder({});
        ConfigurationManager::setLanguage(0);
        StringManager::initialise();
    }
    void store(std::uint32_t language) { ConfigurationManager::setLanguage(language); }
    void writeLibrary(int language, const std::string& lines) {
        std::ofstream(m_app.path() / kLibraries[language], std::ios::binary) << lines;
    }
    // A library whose texts are the English ones tagged with the language:
    // "RU Abort" and so on; without the Chinese name, which it lacks.
    void writeTaggedLibrary(int language) {
        // Each line of a library is a text number followed by the text in quotes; lines starting
        // with # are comments. Only four texts are written, so any other number shows what happens
        // when a translation is absent.
        const std::string tag = kTags[language];
        writeLibrary(language, "# test texts\n10000 \"" + tag + " Abort\"\n10044 \"" + tag + " Japanese\"\n10082 \"" +
                                   tag + " Russian\"\n10009 \"" + tag + " %d%% (%d)\"\n");
    }
    void start(std::uint32_t stored) {
        // The language must be stored first, because initialise selects whatever is stored at that
        // moment.
        store(stored);
        StringManager::initialise();
    }

    platform::FakeBoard m_board;  // a blank EEPROM
    lpmtest::TempFolder m_app;
};

}  // namespace

TEST_F(Languages, StoredLanguageAndLibraryPresence) {
    // The pass without libraries has to come first, since the files written for the second pass
    // stay in the folder until the test ends.
    for (bool present : {false, true}) {
        if (present)
            for (int language = 1; language <= 3; ++language) writeTaggedLibrary(language);
        // 7 and 0xFFFF name no language and must give English even when all the libraries are
        // installed.
        for (std::uint32_t stored : {0u, 1u, 2u, 3u, 7u, 0xFFFFu}) {
            SCOPED_TRACE(testing::Message() << "stored " << stored << (present ? ", libraries" : ", none"));
            start(stored);
            const bool translated = present && stored >= 1 && stored <= 3;
            // The tag is looked up only when a translation is expected; a stored 7 would index
            // past the end of kTags. In a wide format %hs takes a narrow string.
            const std::wstring expected =
                translated ? platform::formatDebug(L"%hs Abort", kTags[stored]) : std::wstring(L"Abort");
            EXPECT_EQ(StringManager::getString(Strings::Abort), expected);
            EXPECT_EQ(StringManager::isRussian(), translated && stored == 2);
            EXPECT_EQ(StringManager::getEnglishString(Strings::Abort), L"Abort");
        }
    }
}

TEST_F(Languages, OnlyTheStoredLanguagesLibraryMatters) {
    writeTaggedLibrary(1);
    start(2);  // Russian stored, only Japanese installed
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"Abort");
    EXPECT_FALSE(StringManager::isRussian());
}

TEST_F(Languages, ATextTheLibraryLacksIsEnglish) {
    writeTaggedLibrary(2);
    start(2);
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"RU Abort");
    EXPECT_EQ(StringManager::getString(Strings::Cancel), L"Cancel");
    // A number unknown to both tables halts the calling thread instead of returning an empty text.
    EXPECT_THROW(StringManager::getString(10001), platform::ThreadHalt);  // in neither table
}

TEST_F(Languages, SelectLanguageFollowsTheStoredValue) {
    writeTaggedLibrary(1);
    writeTaggedLibrary(2);
    start(2);
    EXPECT_TRUE(StringManager::isRussian());
    store(1);
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"RU Abort");  // nothing changes until selected again
    // Selecting reads the stored value again, so storing and selecting are two separate steps.
    // Until the second one, lookups keep using the Russian table.
    StringManager::selectLanguage();
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"JA Abort");
    EXPECT_FALSE(StringManager::isRussian());
    store(0);
    StringManager::selectLanguage();
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"Abort");
}

TEST_F(Languages, RestartSelectsTheLanguageAgain) {
    writeTaggedLibrary(2);
    start(0);
    platform::DebugCapture capture;
    Brain brain;
    // Stored only after the Brain exists and while English is selected, so the change to Russian
    // can come only from the restart.
    store(2);
    brain.RestartApplication();
    EXPECT_TRUE(StringManager::isRussian());
    EXPECT_EQ(StringManager::getString(Strings::Abort), L"RU Abort");
}

TEST_F(Languages, EachLanguageIsNamedInItself) {
    const std::wstring english[] = {L"English", L"Japanese", L"Russian", L"Chinese"};
    start(0);
    // Without libraries every language is listed under its English name.
    for (int language = 0; language <= 3; ++language) EXPECT_EQ(StringManager::languageName(language), english[language]);

    writeTaggedLibrary(1);
    writeTaggedLibrary(2);
    writeTaggedLibrary(3);
    start(0);  // the names do not depend on the selected language
    EXPECT_EQ(StringManager::languageName(0), L"English");
    // The name of a language is looked up in that language's own library, not in the selected one,
    // so a user can find it whatever is shown at present. English is selected here, yet the
    // Japanese name carries the JA tag.
    EXPECT_EQ(StringManager::languageName(1), L"JA Japanese");
    EXPECT_EQ(StringManager::languageName(2), L"RU Russian");
    EXPECT_EQ(StringManager::languageName(3), L"Chinese");  // the Chinese library lacks its own name
    start(2);
    EXPECT_EQ(StringManager::languageName(0), L"English");
    EXPECT_EQ(StringManager::languageName(1), L"JA Japanese");
}

// A translated format is used only if it takes the same arguments as the English text. Otherwise a
// caller passing the arguments for the English text would have them read wrongly, so the English
// text is returned and a line is logged.
TEST_F(Languages, AFormatWithOtherPlaceholdersIsReplacedByEnglish) {
    writeLibrary(2,
                 "10009 \"RU %s\"\n"                       // text for a number
                 "10010 \"RU %d %d\"\n"                    // one argument too many
                 "10073 \"RU %n\"\n"                       // writes through its argument
                 "10097 \"RU %2$d .. %1$d\"\n"             // the other order is fine
                 "10017 \"RU %d:%02d\\n%%\"\n"             // so are widths and %%
                 "10135 \"RU 10 % x\"\n"                   // the English text is no format
                 "10305 \"RU %\"\n");                      // a lone % in a format
    // Started before the library is loaded, so that messages logged during loading are captured
    // too.
    platform::DebugCapture capture;
    start(2);
    EXPECT_EQ(StringManager::getString(Strings::BatteryAtPercent), L"Battery at %d%% (%d)");
    EXPECT_EQ(StringManager::getString(Strings::BatteryChargeIsWithinRange),
              L"Battery charge is within range. Shutdown in %d seconds.");
    EXPECT_EQ(StringManager::getString(Strings::PleaseWaitSeconds), L"Please wait %d seconds.");
    EXPECT_EQ(StringManager::getString(Strings::AtReadings), L"At %d Readings");
    EXPECT_EQ(StringManager::getString(Strings::SpectralRangeIsTo), L"RU %2$d .. %1$d");
    // The library holds a backslash and an n, which come back as a real line break.
    EXPECT_EQ(StringManager::getString(Strings::InstrumentIsChargingNextScreen), L"RU %d:%02d\n%%");
    EXPECT_EQ(StringManager::getString(Strings::PlusMinus10Percent), L"RU 10 % x");
    // Four lines for the four rejected texts, in ascending order of number. The three accepted
    // ones must log nothing, because the whole list is compared.
    const std::vector<std::wstring> expected = {
        L"StringManager: text 10009 of LangRussian.dll does not take the arguments of the English text; English is used",
        L"StringManager: text 10010 of LangRussian.dll does not take the arguments of the English text; English is used",
        L"StringManager: text 10073 of LangRussian.dll does not take the arguments of the English text; English is used",
        L"StringManager: text 10305 of LangRussian.dll does not take the arguments of the English text; English is used",
    };
    EXPECT_EQ(capture.lines(), expected);
}

TEST(StringManager, PlaceholdersMatch) {
    struct Case {
        const wchar_t* english;
        const wchar_t* translated;
        bool match;
    };
    // Arguments are compared by position and kind. Width, precision, length and the number of %%
    // do not matter, but a * does, as it takes an argument of its own. Numbered placeholders may
    // change order as long as each number keeps its kind: for "%s %d", "%2$d %1$s" matches because
    // argument 1 is still text and 2 still a number. Mixing numbered and plain ones, repeating a
    // number or naming a third argument fails. English text without placeholders matches anything.
    const Case cases[] = {
        {L"no format", L"%s %d %n", true},
        {L"100%", L"%s", true},
        {L"%d%% (%d)", L"(%d) %d%%", true},
        {L"%d%% (%d)", L"%d (%d)", true},
        {L"%d", L"%i", true},
        {L"%d", L"%u", true},
        {L"%d", L"%5.2ld", true},
        {L"%s", L"%hs", true},
        {L"%s", L"%ls", true},
        {L"%.3g", L"%e", true},
        {L"%1$d to %2$d", L"%2$d .. %1$d", true},
        {L"%1$d to %2$d", L"%d .. %d", true},
        {L"%d", L"", false},
        {L"%d", L"%s", false},
        {L"%d", L"%f", false},
        {L"%d", L"%p", false},
        {L"%d", L"%d %d", false},
        {L"%d", L"%n", false},
        {L"%d", L"%*d", false},
        {L"%d", L"%.*d", false},
        {L"%d", L"%d %", false},
        {L"%d", L"%y", false},
        {L"%1$d to %2$d", L"%1$d .. %d", false},
        {L"%1$d to %2$d", L"%1$d .. %1$d", false},
        {L"%1$d to %2$d", L"%1$d .. %3$d", false},
        {L"%s %d", L"%d %s", false},
        {L"%s %d", L"%2$d %1$s", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringManager::placeholdersMatch(c.english, c.translated), c.match)
            << "'" << testing::PrintToString(std::wstring(c.english)) << "' '"
            << testing::PrintToString(std::wstring(c.translated)) << "'";
}

TEST_F(Languages, ReadersSeeOneLanguageOrTheOtherWhileItChanges) {
    writeTaggedLibrary(2);
    start(2);
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop) {
            // Kept in a string of its own, so both comparisons look at the same result even if the
            // language changes in between.
            const std::wstring text = StringManager::getString(Strings::Abort);
            if (text != L"Abort" && text != L"RU Abort") ++odd;
            // Called only to run alongside the switching. Its answer may differ from the text just
            // read, as the language can change between the two calls.
            StringManager::isRussian();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Even rounds store Russian and odd ones English, so from the second round on each
        // selection really switches the table under the reader.
        store(i % 2 ? 0 : 2);
        StringManager::selectLanguage();
    }
    // Must be set before the join, or the reader would never leave its loop.
    stop = true;
    reader.join();
    EXPECT_EQ(odd, 0);
}
