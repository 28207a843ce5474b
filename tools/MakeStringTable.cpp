// Build tool: turns the English string table (assets/strings/english.txt)
// into the C++ table of core/EnglishStrings.h. Any line it cannot read fails
// the build, so the program never ships a table with a text left out.
//
//   lpm_make_string_table <english.txt> <EnglishStrings.cpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <english.txt> <output.cpp>\n", argv[0]);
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

    // Write through a temporary so that an interrupted build leaves no half table.
    const std::string target = argv[2];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << code.str();
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", target.c_str());
        return 1;
    }
    return 0;
}
