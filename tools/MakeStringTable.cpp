// Build tool: turns the English string table (assets/strings/english.txt)
// into the C++ table of core/EnglishStrings.h and the named ids of
// core/Strings.h. Any line it cannot read fails the build, so the program
// never ships a table with a text left out.
//
//   lpm_make_string_table <english.txt> <EnglishStrings.cpp> <Strings.h>
//
// An id is named after its English text, so that code reads
// getString(Strings::Reset) rather than a number: the words of the text
// (letters and digits; printf conversions dropped, '%' read as "Percent",
// '±' as "PlusMinus", apostrophes joined) run together, each after the
// first with a capital initial; a text ending in ':' adds "Label"
// ("Range:" is RangeLabel); a name that would start with a digit starts with
// '_' ("20 Sec" is _20Sec). Long texts keep their first five words, and more
// where two texts would share a name; texts with the same words get 2, 3, ...
// after the name, in order of id.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/StringTableFile.h"

namespace {

// A wide literal that the compiler reads back as exactly `text`.
std::string literal(const std::wstring& text) {
    std::string out = "L\"";
    char buf[16];
    for (wchar_t wc : text) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(c));  // octal stops after 3 digits
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    out += "\"sv";
    return out;
}

bool isAsciiLetterOrDigit(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool isAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

struct Words {
    std::vector<std::string> words;
    bool label = false;  // the text ends in ':'
};

// Length of the printf conversion at text[i] (text[i] == '%'), 0 for none.
std::size_t conversionLength(const std::wstring& text, std::size_t i) {
    std::size_t j = i + 1;
    while (j < text.size() && (isAsciiDigit(text[j]) || text[j] == L'$' || text[j] == L'-' || text[j] == L'+' ||
                               text[j] == L' ' || text[j] == L'#' || text[j] == L'.'))
        ++j;
    if (text.compare(j, 3, L"I64") == 0) j += 3;
    while (j < text.size() && (text[j] == L'l' || text[j] == L'h')) ++j;
    if (j < text.size() && ((text[j] >= L'a' && text[j] <= L'z') || (text[j] >= L'A' && text[j] <= L'Z')))
        return j + 1 - i;
    return 0;
}

Words wordsOf(const std::wstring& text) {
    Words result;
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) result.words.push_back(word);
        word.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%') {
            if (i + 1 < text.size() && text[i + 1] == L'%') {
                endWord();
                result.words.push_back("Percent");
                ++i;
            } else if (std::size_t n = conversionLength(text, i)) {
                endWord();
                i += n - 1;
            } else {
                endWord();
                result.words.push_back("Percent");
            }
        } else if (c == L'\u00B1') {
            endWord();
            result.words.push_back("PlusMinus");
        } else if (c == L'\'' || c == L'\u2019') {
            // "laser's" is one word
        } else if (isAsciiLetterOrDigit(c)) {
            word += static_cast<char>(c);
        } else {
            endWord();
        }
    }
    endWord();
    std::size_t last = text.find_last_not_of(L" \t\r\n");
    result.label = last != std::wstring::npos && text[last] == L':';
    return result;
}

// The name of the first `count` words (all of them, with the label suffix,
// when there are no more).
std::string nameOf(const Words& w, std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < w.words.size() && i < count; ++i) {
        std::string word = w.words[i];
        if (i > 0 && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
        name += word;
    }
    if (count >= w.words.size() && w.label) name += "Label";
    if (name.empty()) name = "Blank";
    if (isAsciiDigit(static_cast<wchar_t>(name[0]))) name.insert(0, "_");
    return name;
}

// One name per entry, in the entries' order (sorted by id).
std::vector<std::string> namesOf(const std::vector<platform::StringTableEntry>& entries) {
    constexpr std::size_t shortWords = 5;
    std::vector<Words> words;
    for (const auto& e : entries) words.push_back(wordsOf(e.text));
    // Texts with the same words share the name of the first, numbered below;
    // only the first takes part in lengthening.
    std::vector<std::size_t> first(entries.size());
    {
        std::map<std::string, std::size_t> byWords;
        for (std::size_t i = 0; i < entries.size(); ++i)
            first[i] = byWords.try_emplace(nameOf(words[i], words[i].words.size()), i).first->second;
    }
    std::vector<std::size_t> counts(entries.size(), shortWords);
    std::vector<std::string> names(entries.size());
    // Lengthen every name that two texts share until no more words help.
    for (bool changed = true; changed;) {
        changed = false;
        std::map<std::string, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (first[i] == i) byName[names[i] = nameOf(words[i], counts[i])].push_back(i);
        for (const auto& [name, users] : byName) {
            if (users.size() < 2) continue;
            for (std::size_t i : users)
                if (counts[i] < words[i].words.size()) {
                    ++counts[i];
                    changed = true;
                }
        }
    }
    std::map<std::size_t, int> seen;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (int n = ++seen[first[i]]; n > 1) names[i] = names[first[i]] + std::to_string(n);
    return names;
}

// A comment line that shows the text (first line, shortened).
std::string commentOf(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c == L'\n' || out.size() >= 60) {
            out += "...";
            break;
        }
        out +=
            c >= 0x20 && c < 0x7F && c != L'\\' ? static_cast<char>(c) : '?';  // a backslash would join the next line
    }
    return out;
}

bool writeThrough(const std::string& target, const std::string& text) {
    // Write through a temporary so that an interrupted build leaves no half file.
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", target.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <english.txt> <output.cpp> <output.h>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::StringTableFile table = platform::parseStringTable(bytes);
    for (const auto& e : table.errors)
        std::fprintf(stderr, "%s:%zu: %s\n", argv[1], e.line, e.message.c_str());
    if (!table.errors.empty()) return 1;
    if (table.entries.empty()) {
        std::fprintf(stderr, "%s: no entries\n", argv[1]);
        return 1;
    }
    std::sort(table.entries.begin(), table.entries.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });

    std::ostringstream code;
    code << "// Made by lpm_make_string_table from assets/strings/english.txt; edit that file instead.\n"
         << "#include \"core/EnglishStrings.h\"\n\n"
         << "using namespace std::literals;\n\n"
         << "namespace core {\n\nnamespace {\n\n"
         << "constexpr EnglishString kEnglishStrings[] = {\n";
    for (const auto& e : table.entries) code << "    {" << e.id << ", " << literal(e.text) << "},\n";
    code << "};\n\n}  // namespace\n\n"
         << "std::span<const EnglishString> englishStrings() { return kEnglishStrings; }\n\n"
         << "}  // namespace core\n";

    std::ostringstream header;
    header << "#pragma once\n"
           << "// Made by lpm_make_string_table from assets/strings/english.txt; edit that file instead.\n"
           << "// The string-table ids by name, for StringManager::getString and Ui::UiString.\n\n"
           << "#include <cstdint>\n\n"
           << "namespace Strings {\n\n";
    const std::vector<std::string> names = namesOf(table.entries);
    {
        std::map<std::string, std::uint16_t> owner;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (auto [at, added] = owner.try_emplace(names[i], table.entries[i].id); !added) {
                std::fprintf(stderr, "%s: ids %u and %u would both be named %s; reword one\n", argv[1],
                             static_cast<unsigned>(at->second), static_cast<unsigned>(table.entries[i].id),
                             names[i].c_str());
                return 1;
            }
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        header << "inline constexpr std::uint16_t " << names[i] << " = " << table.entries[i].id << ";  // "
               << commentOf(table.entries[i].text) << "\n";
    header << "\n}  // namespace Strings\n";

    return writeThrough(argv[2], code.str()) && writeThrough(argv[3], header.str()) ? 0 : 1;
}
