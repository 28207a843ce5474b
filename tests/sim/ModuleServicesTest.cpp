// The simulated module's services beyond the readings: wavelengths, the
// calibration it keeps, zeroing that never ends, and the boot loader with
// its flash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "sim/AnalogModule.h"
#include "sim/FirmwareImage.h"
#include "tests/sim/SimulatedHead.h"
#include "tests/support/LpmProcess.h"

using sim::AnalogModule;
using lpmtest::TempFolder;
using simtest::ask;

namespace {

using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds a new fixture for each test, so each one starts with its own module, already
// powered. Tests that plug a head before power-on, or pass options, build the module themselves.
struct PoweredModule : ::testing::Test {
    PoweredModule() { module.setPower(true); }
    AnalogModule module;
};

// "$WY", the block's halfwords high byte first, their sum, "\n".
std::string dataBlock(const Bytes& image, std::size_t index, int checksumError = 0) {
    std::string out = "$WY";
    std::uint32_t sum = 0;
    // The image must hold at least (index + 1) * 512 bytes. It keeps each halfword low byte first,
    // so the odd byte is sent before the even one: bytes 34 12 go out as 12 34 and add 0x1234 to
    // the sum.
    for (std::size_t i = index * 512; i < index * 512 + 512; i += 2) {
        out += static_cast<char>(image[i + 1]);
        out += static_cast<char>(image[i]);
        sum += image[i] + 256u * image[i + 1];
    }
    // Only the low 16 bits of the sum are sent. A checksumError of 1 therefore spoils the checksum
    // while the data stays right, but a multiple of 65536 would change nothing.
    sum += static_cast<std::uint32_t>(checksumError);
    out += static_cast<char>((sum >> 8) & 0xFF);
    out += static_cast<char>(sum & 0xFF);
    return out + "\n";
}

// Erased flash reads 0xFF, so a block of nothing else is already in place after an erase and need
// not be sent.
bool blank(const Bytes& block) {
    return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0xFF; });
}

// Writes the image as the instrument does: empty blocks skipped, the
// address set again after them (or, with `follow`, left to follow the blocks sent).
void writeImage(AnalogModule& module, const Bytes& image, bool follow = false) {
    // The flash must be erased and the module in its boot loader by now. A failed ASSERT returns
    // from this function only; the calling test runs on, so its later failures may just follow
    // from this one.
    ASSERT_EQ(ask(module, "$FA A000 A000"), "@*A000\n");
    bool skipped = false;
    for (std::size_t k = 0; k < sim::flashSize / 512; ++k) {
        if (blank(Bytes(image.begin() + static_cast<std::ptrdiff_t>(k * 512),
                        image.begin() + static_cast<std::ptrdiff_t>(k * 512 + 512)))) {
            skipped = true;
            continue;
        }
        // The module puts each block after the last one it took, so a gap must be bridged by a new
        // address. For k = 2 that is 0xA000 + 2 * 512, sent as "$FA A400 A400". With `follow` the
        // address is not sent, and the next block lands where the gap began.
        if (skipped && !follow) {
            char fa[32];
            std::snprintf(fa, sizeof fa, "$FA %X %X", static_cast<unsigned>(0xA000 + k * 512),
                          static_cast<unsigned>(0xA000 + k * 512));
            // The answer repeats the address after "@*", so only the part that tells acceptance is
            // compared.
            ASSERT_EQ(ask(module, fa).substr(0, 2), "@*");
        }
        skipped = false;
        ASSERT_EQ(ask(module, dataBlock(image, k)), "@*\n") << k;
    }
}

}  // namespace

// The steps share one module and build on each other, so their order matters. "$WI 2" puts entry 2
// in use, "$WL 10640" then changes that entry, and "$WE 2" is refused because of it. Entry 3 takes
// 633 only once erased. The last line shows the sum of it all, with entry 4 still NONE after the
// refused 150.
TEST_F(PoweredModule, WavelengthsOfARange) {
    // 190 to 20000 nm: "1064 10.6 532 NONE NONE NONE", the first in use.
    const struct {
        const char* command;
        const char* answer;
    } dialogue[] = {
        {"$WI 2\n", "@*\n"},                           // 10.6 µm
        {"$WI 4\n", "#?NO WL DEFINED AT INDEX\n"},     // NONE
        {"$WI 9\n", "#?NO WL DEFINED AT INDEX\n"},     // past the list
        {"$GE\n", "@*4\n"},
        {"$WL 20001\n", "@?WAVELENGTH OUT OF RANGE\n"},
        {"$WL 10640\n", "@*\n"},                       // the entry in use
        {"$WE 2\n", "#?WAVELENGTH IN USE\n"},
        {"$WD 3 633\n", "#?WL DEFINED AT INDEX\n"},    // erase it first
        {"$WE 3\n", "#*\n"},
        {"$WD 3 633\n", "#*\n"},
        {"$WD 4 150\n", "#?WAVELENGTH OUT OF RANGE\n"},
        {"$AW\n", "#*CONTINUOUS 190 20000 2 1064 10640 633 NONE NONE NONE\n"},
    };
    for (const auto& step : dialogue) EXPECT_EQ(ask(module, step.command), step.answer) << step.command;
}

TEST(SimulatedHeads, WavelengthsOfAList) {
    AnalogModule module;
    ASSERT_TRUE(module.plug("photodiode"));
    module.setPower(true);
    // The number after DISCRETE is the entry in use, counted from 1: 2 means 1064 here, and "$WI
    // 3" moves it to 532 without touching the list.
    EXPECT_EQ(ask(module, "$AW\n"), "@*DISCRETE 2 633 1064 532\n");
    EXPECT_EQ(ask(module, "$WI 3\n"), "@*\n");
    EXPECT_EQ(ask(module, "$WL 700\n"), "#?NOT SUPPORTED\n") << "a fixed list has no values to change";
    EXPECT_EQ(ask(module, "$AW\n"), "#*DISCRETE 3 633 1064 532\n");
    // The head is changed with the power on, and the wavelength words must answer for the new head
    // at once.
    ASSERT_TRUE(module.plug("pyroelectric-frequency"));
    EXPECT_EQ(ask(module, "$AW\n"), "#*N/A\n");
    EXPECT_EQ(ask(module, "$WI 1\n"), "#?NOT SUPPORTED\n");
}

TEST(SimulatedModuleState, CalibrationAndWavelengthsKeptInTheDataFolder) {
    TempFolder folder;
    AnalogModule::Options options;
    options.stateFile = folder.path() / "analog-module.json";
    {
        // The first module is gone before the second is built, so the values read below must have
        // come through the state file.
        AnalogModule module(options);
        module.setPower(true);
        ask(module, "$CQ 1 10500\n");
        ask(module, "$RQ 9000\n");
        ask(module, "$HC C\n");
        ask(module, "$WI 3\n");
        ask(module, "$HC S\n");
    }
    AnalogModule module(options);
    module.setPower(true);
    // "$CQ 1" and "$RQ" take ten-thousandths: 10500 reads back as 1.0500, and 9000 as 0.9000.
    EXPECT_EQ(ask(module, "$CQ 0\n"), "@*1.0500 1.0000 1.0000 0.000123\n");
    EXPECT_EQ(ask(module, "$RQ 0\n"), "@*0.9000\n");
    // The first 25 characters end just after the index in use, so the wavelengths themselves are
    // not compared.
    EXPECT_EQ(ask(module, "$AW\n").substr(0, 25), "@*CONTINUOUS 190 20000 3 ");
}

TEST_F(PoweredModule, ZeroingThatNeverEnds) {
    // The stall is set before "$ZE" starts the zeroing. A simulated minute later it must still be
    // in progress, and "$ZA" must still be able to end it.
    module.stallZeroing(true);
    ask(module, "$ZE");
    module.advance(60000);
    EXPECT_EQ(ask(module, "$ZQ"), "@*ZEROING IN PROGRESS\n");
    EXPECT_EQ(ask(module, "$ZA"), "@*ZEROING ABORTED\n");
}

TEST_F(PoweredModule, BootLoaderWritesAWholeImage) {
    // The listed blocks are left empty. With 0 and 1 empty the first data goes to A400, and 200
    // makes a gap in the middle, so writeImage has to set the address again more than once.
    const Bytes image = sim::makeFirmwareImage(106, 7, {0, 1, 200, 431});
    EXPECT_EQ(ask(module, "$BC"), "@?UNKNOWN COMMAND\n") << "the application knows no boot-loader words";
    EXPECT_EQ(ask(module, "$DL"), "@*\n");
    EXPECT_TRUE(module.inBootLoader());
    EXPECT_EQ(ask(module, "$VE"), "@*DA1.00\n");
    EXPECT_EQ(ask(module, "$MM 0\n"), "@?BOOT\n");
    EXPECT_EQ(ask(module, "$DL"), "@*\n") << "again, from the boot loader";
    EXPECT_EQ(ask(module, "$BC"), "@*NB\n") << "the factory firmware is there";
    EXPECT_EQ(ask(module, "$ES 100"), "@?BAD PARAMETER\n");
    EXPECT_EQ(ask(module, "$ES 216"), "@*\n");
    EXPECT_EQ(ask(module, "$BC"), "@*OK\n");

    EXPECT_EQ(ask(module, "$FA A000 A000"), "@*A000\n");
    // The refused block must leave no trace: blocks 0 and 1 are empty in the image, so anything
    // written at A000 here would fail the comparison with the flash below.
    EXPECT_EQ(ask(module, dataBlock(image, 2, 1)), "@?CHECKSUM\n");
    EXPECT_EQ(ask(module, "$FA 40000 40000"), "@?BAD ADDRESS\n");
    writeImage(module, image);
    // Block 2 already holds data, so even the same bytes are refused until the next erase. The
    // flash is compared after this, which also shows that the refusal changed nothing.
    EXPECT_EQ(ask(module, "$FA A400 A400"), "@*A400\n");
    EXPECT_EQ(ask(module, dataBlock(image, 2)), "@?NOT ERASED\n");
    EXPECT_EQ(module.flash(), image);

    EXPECT_EQ(ask(module, "$RS 1"), "@*\n");
    EXPECT_FALSE(module.inBootLoader());
    EXPECT_EQ(ask(module, "$VE"), "@*SA1.06\n");
    EXPECT_EQ(module.firmwareVersion(), 106);
    EXPECT_EQ(ask(module, "$HRRL\n"), "@*A=0 B=1 SA1.06\n");
}

TEST_F(PoweredModule, BootLoaderKeepsTheModuleWhileTheImageIsNotWhole) {
    const Bytes image = sim::makeFirmwareImage(106, 7, {3, 4});
    const struct {
        const char* what;
        void (*write)(AnalogModule&, const Bytes&);
        const char* afterPowerCycle;
    } cases[] = {
        {"nothing written", [](AnalogModule&, const Bytes&) {}, "@*DA1.00\n"},
        // Without the address after the gap every later block lands 1 KiB early.
        {"blocks shifted", [](AnalogModule& m, const Bytes& i) { writeImage(m, i, true); }, "@*DA1.00\n"},
        // A boot loader that did not start the application it holds: a power-on does.
        {"whole, but told to stay",
         [](AnalogModule& m, const Bytes& i) {
             writeImage(m, i);
             m.stayInBootLoader(true);
         },
         "@*SA1.06\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new module for each case keeps one case's flash and stay setting out of the next.
        AnalogModule m;
        m.setPower(true);
        ask(m, "$DL");
        ask(m, "$ES 216");
        c.write(m, image);
        // "$RS 1" is answered "@*" even when the application does not start, so the answer alone
        // proves nothing; inBootLoader and "$VE" tell which program runs.
        EXPECT_EQ(ask(m, "$RS 1"), "@*\n");
        EXPECT_TRUE(m.inBootLoader());
        EXPECT_EQ(ask(m, "$VE"), "@*DA1.00\n");
        // The power cycle tells the cases apart: an image that is not whole leaves the module in
        // its boot loader, a whole one starts as 1.06.
        m.setPower(false);
        m.setPower(true);
        EXPECT_EQ(ask(m, "$VE"), c.afterPowerCycle);
    }
}

TEST(SimulatedModuleState, AnErasedModuleStartsInItsBootLoaderUntilWritten) {
    TempFolder folder;
    AnalogModule::Options options;
    options.stateFile = folder.path() / "analog-module.json";
    {
        AnalogModule module(options);
        // Erased before the first power-on, the module finds no application to start and needs no
        // "$DL" to reach the boot loader.
        module.eraseFlash();
        module.setPower(true);
        EXPECT_EQ(ask(module, "$VE"), "@*DA1.00\n");
        EXPECT_EQ(ask(module, "$BC"), "@*OK\n");
    }
    {
        AnalogModule module(options);
        module.setPower(true);
        EXPECT_EQ(ask(module, "$VE"), "@*DA1.00\n") << "kept across runs";
        // No "$ES" is needed, as the flash is still erased from the run before.
        writeImage(module, sim::makeFirmwareImage(107));
        ask(module, "$RS 1");
    }
    AnalogModule module(options);
    module.setPower(true);
    EXPECT_EQ(ask(module, "$VE"), "@*SA1.07\n");

    // The option: a module found in its boot loader at the first power-on.
    AnalogModule::Options inBootLoader;
    // Unlike the erased module, this one still holds its firmware, hence "NB" and not "OK" from
    // "$BC".
    inBootLoader.startInBootLoader = true;
    AnalogModule started(inBootLoader);
    started.setPower(true);
    EXPECT_EQ(ask(started, "$VE"), "@*DA1.00\n");
    EXPECT_EQ(ask(started, "$BC"), "@*NB\n");
}

TEST_F(PoweredModule, BootLoaderFaults) {
    ask(module, "$DL");
    ask(module, "$ES 216");
    ask(module, "$FA A000 A000");
    const Bytes image = sim::makeFirmwareImage(106);
    // Just one block is spoiled, so sending the same block again, with no new address, must
    // succeed.
    module.corruptNextBlocks(1);
    EXPECT_EQ(ask(module, dataBlock(image, 0)), "@?CHECKSUM\n");
    EXPECT_EQ(ask(module, dataBlock(image, 0)), "@*\n");
    // The next two "$WY" go unanswered. The "$VE" between them is answered and does not use up the
    // count, so the third "$WY" gets through.
    module.failWord("WY", 2);
    EXPECT_EQ(ask(module, dataBlock(image, 1)), "<no answer>");
    EXPECT_EQ(ask(module, "$VE"), "@*DA1.00\n") << "only the word named";
    EXPECT_EQ(ask(module, dataBlock(image, 1)), "<no answer>");
    EXPECT_EQ(ask(module, dataBlock(image, 1)), "@*\n");
}
