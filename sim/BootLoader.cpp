/*
 * Answers commands while the module is in its boot loader and writes new firmware into the flash.
 * An update runs "ES" to erase, optionally "FA" to set the address, then one writeBlock() per
 * block, each moving the address on, and "RS" to check the image and restart. All of it works on
 * the flash and write address in ModuleCore. From the erase until an "RS" that finds a version,
 * the application stays marked invalid.
 */
#include "sim/BootLoader.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "sim/FirmwareImage.h"
#include "sim/ModuleText.h"

namespace sim {

namespace {

// The boot loader's own version, "DA1.00".
constexpr int bootLoaderVersion = 100;

}  // namespace

std::string bootLoaderAnswer(ModuleCore& m, const Command& c) {
    if (c.word == "VE") return formatted("*DA%d.%02d", bootLoaderVersion / 100, bootLoaderVersion % 100);
    if (c.word == "DL") return "*";
    if (c.word == "BC") {
        const auto& flash = m.flash();
        return std::all_of(flash.begin(), flash.end(), [](std::uint8_t b) { return b == 0xFF; }) ? "*OK" : "*NB";
    }
    if (c.word == "ES") {
        if (c.args.size() != 1 || c.args[0] != "216") return badParameter;
        m.flash().assign(flashSize, 0xFF);
        m.writeAddress = flashBase;
        m.saved.instrument.applicationValid = false;
        m.persist();
        return "*";
    }
    if (c.word == "FA") {
        if (c.args.size() != 2) return badParameter;
        char* end = nullptr;
        const unsigned long address = std::strtoul(c.args[0].c_str(), &end, 16);
        // Text after the hex digits is refused; an empty parameter parses as 0 and fails the range
        // test. The address must be even because the data are halfwords.
        if (*end != '\0' || address < flashBase || address >= flashBase + flashSize || address % 2 != 0)
            return "?BAD ADDRESS";
        m.writeAddress = static_cast<std::uint32_t>(address);
        return formatted("*%X", static_cast<unsigned>(address));
    }
    if (c.word == "RS") {
        if (c.args.size() != 1 || c.args[0] != "1") return badParameter;
        const std::optional<int> version = firmwareVersionIn(m.flash());
        // Without a version in the image the saved marks stay as they were; the restart and its
        // "*" follow all the same.
        if (version) {
            m.saved.instrument.applicationValid = true;
            m.saved.instrument.firmwareVersion = *version;
            m.persist();
        }
        // The restart: as a power-on, into whatever the flash allows.
        m.powerOn();
        // Must come after powerOn(), which chooses the mode afresh.
        if (m.stayInBootLoader) m.bootLoader = true;
        return "*";
    }
    return "?BOOT";
}

std::string writeBlock(ModuleCore& m, std::string_view data) {
    // 512 data bytes and 2 checksum bytes, so 514; beyond them only a line end may follow.
    constexpr std::size_t payload = flashBlockSize + 2;
    if (data.size() < payload) return "?BAD LENGTH";
    const std::string_view rest = data.substr(payload);
    if (!rest.empty() && rest != "\n" && rest != "\r\n" && rest != "\r") return "?BAD LENGTH";
    if (m.corruptBlocks > 0) {
        --m.corruptBlocks;
        return "?CHECKSUM";
    }
    // 256 halfwords, high byte first, then their sum.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
    std::uint32_t sum = 0;
    // Bytes 0x12 0x34 add 0x1234. The 32-bit sum cannot overflow with 256 halfwords, and only its
    // low 16 bits are compared.
    for (std::size_t i = 0; i < flashBlockSize; i += 2) sum += (byte(i) << 8) | byte(i + 1);
    const std::uint32_t stated = (std::uint32_t{byte(flashBlockSize)} << 8) | byte(flashBlockSize + 1);
    if ((sum & 0xFFFF) != stated) return "?CHECKSUM";
    if (m.writeAddress < flashBase || m.writeAddress + flashBlockSize > flashBase + flashSize) return "?BAD ADDRESS";
    std::vector<std::uint8_t>& flash = m.flash();
    const std::size_t offset = m.writeAddress - flashBase;
    // The whole target is checked before the first write, so a refused block leaves the flash and
    // the address unchanged.
    for (std::size_t i = 0; i < flashBlockSize; ++i)
        if (flash[offset + i] != 0xFF) return "?NOT ERASED";
    // Each halfword is stored low byte first: 12 34 on the line becomes 34 12 in the flash.
    for (std::size_t i = 0; i < flashBlockSize; i += 2) {
        flash[offset + i] = byte(i + 1);
        flash[offset + i + 1] = byte(i);
    }
    // Moved only after success, so a block resent after a checksum error lands in the same place.
    m.writeAddress += flashBlockSize;
    return "*";
}

}  // namespace sim
