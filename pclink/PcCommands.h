#pragma once
// The PC command words: the framing of a received text, the command table
// with one factory per word, and the parameter rules. Pure code over text;
// thread PC runs it for every text a PC sends.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pclink/FromPcCommsModule.h"

namespace PcCommands {

using MessagePtr = std::unique_ptr<FromPcCommsModule::Message>;

// Makes the word's message from its parameters, or returns null with the
// answer for the PC in `error`.
using Factory = MessagePtr (*)(const std::string& word, const std::string& parameters,
                               const std::string& lineEnd, std::string& error);

struct Entry {
    const char* word;
    Factory factory;
};

// Searched from the first entry on; the first equal word wins.
extern const std::array<Entry, 42> PcCommandTable;
// The entry of an upper-case word, or null.
const Entry* findCommand(std::string_view word);

// The three MZ codes, one for each action of the module's power: off, on,
// and off then on again.
constexpr std::array<const char*, 3> mzCodes = {"417", "528", "639"};

// A text cut as "(\$)?([[:alpha:]]{2,})?(.*?)(\r\n|\r|\n)?" cuts it (the
// letters are those of the "C" locale; the line end only at the very end).
struct Framing {
    bool dollar = false;
    bool hasWord = false;
    std::string word;
    std::string parameters;
    bool hasLineEnd = false;
    std::string lineEnd;
};
Framing frame(std::string_view text);

// A parsed text: the message for the manager, or the answer the parser
// gives itself.
struct Parsed {
    MessagePtr message;
    std::string answer;
};
Parsed parse(std::string_view text);

// strtoul and strtol as on the device, where long has 32 bits: a value out
// of range saturates (0xFFFFFFFF, or INT32_MIN and INT32_MAX).
std::uint32_t toUnsigned32(const std::string& text, int base = 10);
std::int32_t toSigned32(const std::string& text);

}  // namespace PcCommands
