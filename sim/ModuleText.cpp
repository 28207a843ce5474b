/*
 * Cuts received protocol lines into an upper-case word and its parameters, with ASCII-only case
 * folding and a strict check for numbers.
 */
#include "sim/ModuleText.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The end pointer rejects "12x" and a lone "-", errno rejects overflow. strtol still accepts
// leading blanks and a sign, and `value` may be overwritten even when the result is false.
bool integer(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

std::string commandWord(std::string_view received) {
    if (received.empty() || received.front() != '$') return {};
    std::string word;
    for (char c : received.substr(1)) {
        if (c == ' ' || c == '\r' || c == '\n') break;
        word += c;
    }
    word = upper(word);
    // Data may follow this word without a space, so the prefix alone decides.
    if (word.rfind("WY", 0) == 0) return "WY";
    return word;
}

bool parseCommand(std::string_view received, Command& command) {
    std::string_view text = received;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
        text.remove_suffix(2);
    else if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.empty() || text.front() != '$') return false;
    text.remove_prefix(1);
    const std::size_t space = text.find(' ');
    command.word = upper(text.substr(0, space));
    command.args.clear();
    if (space != std::string_view::npos) {
        std::string_view rest = text.substr(space + 1);
        while (!rest.empty()) {
            const std::size_t next = rest.find(' ');
            // A space at the front of `rest` means an empty piece, which is skipped: "$AB  3"
            // gives the single parameter "3".
            if (next != 0) command.args.emplace_back(rest.substr(0, next));
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
    }
    return true;
}

}  // namespace sim
