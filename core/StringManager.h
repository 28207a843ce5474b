#pragma once
// Every text a user sees, in the language stored in the settings. English is
// the program's own table (core/EnglishStrings.h); Japanese, Russian and
// Chinese come from the language libraries "LangJapanese.dll",
// "LangRussian.dll" and "LangChinese.dll" of the application folder. A text
// that the selected library lacks is the English one.
//
// Set up once at start (initialise) and switched by selectLanguage on the
// Brain thread; the UI thread reads it at the same time, so the selection is
// atomic and every read sees either the old or the new language.

#include <cstdint>
#include <string>
#include <string_view>

namespace StringManager {

// Loads the three language libraries from the application folder, then
// selects the stored language. A text of a library that is used as a printf
// format is kept only when its placeholders are those of the English text;
// otherwise the English text is used (with one debug line).
void initialise();
// Selects the stored language (ConfigurationManager::language); English
// when that language's library is absent.
void selectLanguage();

// The text of id in the current language, or else the English text.
std::wstring getString(std::uint32_t id);
// The English text of id. An id the English table lacks is a failed check.
std::wstring getEnglishString(std::uint32_t id);
bool isRussian();
// The name of a language (ConfigurationManager::Language, 0 to 3) in that
// language; the English text of the name when its library is absent or
// lacks it.
std::wstring languageName(std::uint32_t language);

// True when a translated text can stand in for the English one as a printf
// format: either the English text has no conversion in it, or both have the
// same conversions (the same kinds for the same arguments, in any order) and
// the translation has no malformed or unsafe one.
bool placeholdersMatch(std::wstring_view english, std::wstring_view translated);

}  // namespace StringManager
