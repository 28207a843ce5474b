/*
 * Looks texts up by id in the selected language's module and falls back to the English table. The
 * initialise function builds the English module, reads each library, drops entries whose printf
 * conversions differ from the English ones, and then calls selectLanguage. That function stores
 * the language in an atomic only when its library is loaded, so getString can use the library
 * pointer without testing it. The libraries must therefore be in place before any language is
 * selected.
 */
#include "core/StringManager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/ConfigurationManager.h"
#include "core/EnglishStrings.h"
#include "core/Failure.h"
#include "core/Strings.h"
#include "platform/Debug.h"
#include "platform/StringResources.h"

namespace StringManager {

namespace {

// Indexed by language number. English has no library, so its slot is null and the loading loop
// starts at Japanese.
constexpr std::array<const wchar_t*, 4> kLibraryNames = {
    nullptr, L"LangJapanese.dll", L"LangRussian.dll", L"LangChinese.dll"};

// Each language's own name: the id, and the check text used when the English table lacks it.
struct LanguageNameEntry {
    std::uint32_t id;
    const char* check;
};
// The order must follow the language numbers, because languageName indexes this table with one.
constexpr std::array<LanguageNameEntry, 4> kLanguageNames = {{
    {Strings::English, "LoadString(EnglishStrings, IDS_ENGLISH, NULL, 0)"},
    {Strings::Japanese, "LoadString(JapaneseStrings, IDS_JAPANESE, NULL, 0)"},
    {Strings::Russian, "LoadString(RussianStrings, IDS_RUSSIAN, NULL, 0)"},
    {Strings::Chinese, "LoadString(ChineseStrings, IDS_CHINESE, NULL, 0)"},
}};

// Built on the first call and kept from then on, so the views that lookup returns are copied from
// a table that stays in place.
const platform::StringModule& englishModule() {
    static const platform::StringModule module([] {
        std::vector<platform::StringTableEntry> entries;
        for (const core::EnglishString& s : core::englishStrings()) entries.push_back({s.id, std::wstring(s.text)});
        return entries;
    }());
    return module;
}

// The libraries are loaded by initialise before other threads read them;
// only the selection changes later.
std::array<std::unique_ptr<const platform::StringModule>, 4> g_libraries;
std::atomic<std::uint32_t> g_current{ConfigurationManager::english};
std::atomic<bool> g_russian{false};

// The caller passes the check text, so a missing id is reported under the caller's own wording. If
// the check returns, the result is empty.
std::optional<std::wstring> englishText(std::uint32_t id, const char* check) {
    std::optional<std::wstring_view> text = englishModule().lookup(id);
    core::verifyNonZero(text.has_value(), check, __FILE__, __LINE__);
    if (!text) return std::nullopt;
    return std::wstring(*text);
}

// A printf conversion: the argument it takes (counted from 1) and the kind
// of value it wants.
struct Conversion {
    int argument;
    wchar_t kind;  // 'i' integer or character, 'f' floating point, 's' text, 'p' pointer
    // Compares the argument number first and the kind second, which is the order the sort in
    // conversionsOf relies on.
    auto operator<=>(const Conversion&) const = default;
};

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The conversions of a format, sorted; nothing when a '%' starts no
// conversion that a formatter can take safely ("%n", "*", an unknown
// letter, a '%' at the end) or when numbered and plain conversions mix.
std::optional<std::vector<Conversion>> conversionsOf(std::wstring_view text) {
    std::vector<Conversion> result;
    int ordinal = 0;
    bool numbered = false, plain = false;
    std::size_t i = 0;
    while ((i = text.find(L'%', i)) != std::wstring_view::npos) {
        ++i;
        // "%%" prints a percent sign and takes no argument, so it is not recorded.
        if (i < text.size() && text[i] == L'%') {
            ++i;
            continue;
        }
        // Digits after '%' may be an argument number or a width, and only a '$' behind them tells
        // which. So j reads ahead and i moves only when the '$' is there: in "%2$s" the 2 is the
        // argument, while in "%02d" i stays put and the flag and width loops below take the
        // digits. The limit of 1000 in the loop keeps the number at 9999 or less, so it cannot
        // overflow.
        int argument = 0;
        std::size_t j = i;
        while (j < text.size() && isDigit(text[j]) && argument < 1000) argument = argument * 10 + (text[j++] - L'0');
        if (j > i && j < text.size() && text[j] == L'$' && argument > 0) {
            i = j + 1;
            numbered = true;
        } else {
            // A plain conversion takes the next argument in turn, counted from 1.
            argument = ++ordinal;
            plain = true;
        }
        while (i < text.size() && std::wstring_view(L"-+ #0'").find(text[i]) != std::wstring_view::npos) ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i < text.size() && text[i] == L'.') {
            ++i;
            while (i < text.size() && isDigit(text[i])) ++i;
        }
        // Length modifiers are stepped over and not recorded, so "%d" and "%ld" count as the same
        // kind.
        while (i < text.size() && std::wstring_view(L"hlLqjztIw").find(text[i]) != std::wstring_view::npos) {
            // "I64" and "I32" are three characters long: two are skipped here and the third by the
            // increment below.
            if (text.substr(i, 3) == L"I64" || text.substr(i, 3) == L"I32") i += 2;
            ++i;
        }
        // The text ended before a conversion letter, and reading text[i] would go past its end.
        if (i == text.size()) return std::nullopt;
        const wchar_t conv = text[i++];
        wchar_t kind;
        if (std::wstring_view(L"diouxXcC").find(conv) != std::wstring_view::npos)
            kind = L'i';
        else if (std::wstring_view(L"eEfFgGaA").find(conv) != std::wstring_view::npos)
            kind = L'f';
        else if (conv == L's' || conv == L'S')
            kind = L's';
        else if (conv == L'p')
            kind = L'p';
        else
            return std::nullopt;
        result.push_back({argument, kind});
    }
    if (numbered && plain) return std::nullopt;
    // Sorting makes word order irrelevant: "%2$s %1$d" and "%d %s" both give argument 1 as 'i' and
    // argument 2 as 's'.
    std::sort(result.begin(), result.end());
    return result;
}

// Keeps the entries of a library that can stand in for their English texts.
std::vector<platform::StringTableEntry> checkedAgainstEnglish(std::vector<platform::StringTableEntry> entries,
                                                              const wchar_t* library) {
    // Returning true drops the entry, so a later lookup misses it and getString goes on to the
    // English text. An id that English lacks has nothing to be compared with and is kept.
    std::erase_if(entries, [library](const platform::StringTableEntry& e) {
        std::optional<std::wstring_view> english = englishModule().lookup(e.id);
        if (!english || placeholdersMatch(*english, e.text)) return false;
        platform::debugPrint(L"StringManager: text %u of %s does not take the arguments of the English text; "
                             L"English is used\r\n",
                             static_cast<unsigned>(e.id), library);
        return true;
    });
    return entries;
}

}  // namespace

bool placeholdersMatch(std::wstring_view english, std::wstring_view translated) {
    std::optional<std::vector<Conversion>> expected = conversionsOf(english);
    if (!expected || expected->empty()) return true;  // not a format
    // A translation that conversionsOf rejects gives an empty optional, which never equals the
    // filled one on the right.
    return conversionsOf(translated) == expected;
}

void initialise() {
    // Builds the English table now, as the entries of each library are compared with it below.
    englishModule();
    // With English selected, getString touches no library while the slots are being replaced.
    g_current = ConfigurationManager::english;
    for (std::uint32_t language = ConfigurationManager::japanese; language <= ConfigurationManager::chinese;
         ++language) {
        std::optional<std::vector<platform::StringTableEntry>> entries =
            platform::readLanguageLibrary(kLibraryNames[language]);
        if (entries)
            g_libraries[language] = std::make_unique<const platform::StringModule>(
                checkedAgainstEnglish(std::move(*entries), kLibraryNames[language]));
        else
            g_libraries[language].reset();
    }
    // Has to follow the loop, since the selection depends on which slots are filled.
    selectLanguage();
}

void selectLanguage() {
    // Cleared before the selection changes and set after it, so g_russian is true only while
    // Russian is selected.
    g_russian = false;
    const std::uint32_t stored = ConfigurationManager::language();
    std::uint32_t selected = ConfigurationManager::english;
    // The range tests come first because they guard the index into g_libraries. A stored value out
    // of range, or one without a library, leaves English selected.
    if (stored >= ConfigurationManager::japanese && stored <= ConfigurationManager::chinese && g_libraries[stored])
        selected = stored;
    g_current = selected;
    g_russian = selected == ConfigurationManager::russian;
}

std::wstring getString(std::uint32_t id) {
    // Read once, so that the test and the index below use the same language even if the selection
    // changes in between.
    const std::uint32_t current = g_current;
    if (current != ConfigurationManager::english)
        if (std::optional<std::wstring_view> text = g_libraries[current]->lookup(id)) return std::wstring(*text);
    return getEnglishString(id);
}

std::wstring getEnglishString(std::uint32_t id) {
    return englishText(id, "LoadString(EnglishStrings, id, NULL, 0)").value_or(std::wstring());
}

bool isRussian() { return g_russian; }

std::wstring languageName(std::uint32_t language) {
    CHECK_CONDITION(language <= ConfigurationManager::chinese);
    // Keeps the index within the four entries should the check above return.
    if (language > ConfigurationManager::chinese) language = ConfigurationManager::english;
    const LanguageNameEntry& name = kLanguageNames[language];
    if (language != ConfigurationManager::english && g_libraries[language])
        if (std::optional<std::wstring_view> text = g_libraries[language]->lookup(name.id))
            return std::wstring(*text);
    return englishText(name.id, name.check).value_or(std::wstring());
}

}  // namespace StringManager
