// The firmware upgrade against a scripted boot loader: which image is
// taken, the blocks, the dialogue step by step, retries, and where every way
// out of it leads the manager.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "tests/sensor/ManagerHarness.h"
#include "tests/sensor/UpgradeImages.h"

namespace {

using Texts = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Every block but these empty.
std::vector<std::uint32_t> allBut(std::initializer_list<std::uint32_t> kept) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t b = 0; b < AM_Upgrade::blockCount; ++b)
        if (std::find(kept.begin(), kept.end(), b) == kept.end()) out.push_back(b);
    return out;
}

std::string block(const Bytes& image, std::uint32_t index) {
    std::string command;
    EXPECT_TRUE(AM_Upgrade::buildBlock(image, index, command));
    return "$" + command;
}

// A head at rest after its start-up, whose boot loader answers as the test
// scripts it; the waits of the dialogue are recorded, not waited.
struct Upgrade {
    Upgrade() {
        head.sent();
        head.events.take();
        head.manager.upgrader().setWait([this](std::uint32_t ms) { waits.push_back(ms); });
        head.module.passThrough = [this](const std::string& text) -> std::optional<std::string> {
            texts.push_back(text);
            return bootLoader(text.substr(0, 3) == "$WY" ? std::string("$WY") : text);
        };
    }
    // The module answers its version again after a restart of the dialogue.
    void restart() {
        head.manager.reset();
        head.module.run(head.manager);
    }
    std::size_t count(const std::string& text) const { return std::count(texts.begin(), texts.end(), text); }

    platform::FakeBoard board;
    platform::DebugCapture debug;
    ImageFolder images;
    ScriptedHead head{{}};
    Texts texts;  // the pass-through texts, in order
    std::vector<std::uint32_t> waits;
    bool inBootLoader = false;
    bool restarted = false;
    // A module of version 1.05 whose boot loader takes everything, blank,
    // and which comes back as version 1.06.
    std::function<std::optional<std::string>(const std::string&)> accepting =
        [this](const std::string& text) -> std::optional<std::string> {
        if (text == "$VE") return inBootLoader ? "*DA1.00\n" : restarted ? "*SA1.06\n" : "*SA1.05\n";
        if (text == "$DL") inBootLoader = true;
        if (text == "$RS 1") {
            inBootLoader = false;
            restarted = true;
        }
        if (text == "$BC") return "*OK\n";
        if (text.rfind("$FA ", 0) == 0) return "*" + text.substr(4, text.find(' ', 4) - 4) + "\n";
        return "*\n";
    };
    std::function<std::optional<std::string>(const std::string&)> bootLoader = accepting;
    // The accepting boot loader with the changes the test makes (none: as it is).
    void change(std::function<std::optional<std::string>(const std::string&)> changed) {
        bootLoader = [this, changed](const std::string& text) -> std::optional<std::string> {
            if (auto reply = changed(text)) return reply;
            return accepting(text);
        };
    }
};

TEST(FirmwareUpgrade, Blocks) {
    Bytes image(AM_Upgrade::imageSize, 0xFF);
    const Bytes head = {0x01, 0x02, 0x03, 0x04};
    std::copy(head.begin(), head.end(), image.begin() + 512);
    std::string command;
    EXPECT_FALSE(AM_Upgrade::buildBlock(image, 0, command)) << "all 0xFF: not sent";
    ASSERT_TRUE(AM_Upgrade::buildBlock(image, 1, command));
    ASSERT_EQ(command.size(), 517u);
    EXPECT_EQ(command.substr(0, 6), std::string("WY\x02\x01\x04\x03"));
    EXPECT_EQ(command.substr(6, 508), std::string(508, '\xFF'));
    // 0x0201 + 0x0403 + 254 x 0xFFFF, high byte first.
    EXPECT_EQ(command.substr(514), std::string("\x05\x06\n"));
    EXPECT_FALSE(AM_Upgrade::buildBlock(image, AM_Upgrade::blockCount, command)) << "past the image";
}

TEST(FirmwareUpgrade, WhichImageIsTaken) {
    const struct {
        std::vector<std::pair<std::string, std::size_t>> files;
        bool bootLoader;
        const wchar_t* line;  // none: an upgrade starts
        const wchar_t* path;
    } cases[] = {
        {{}, false, L"FU Not Started, -2\r\n", L""},
        {{{"AMA106.bin", 1000}}, false, L"FU Not Started, -3\r\n", L""},
        {{{"AMA105.bin", AM_Upgrade::imageSize}}, false, L"FU Not Started, -1\r\n", L"\\windows\\AMA105.bin"},
        {{{"AMA105.bin", AM_Upgrade::imageSize}}, true, nullptr, L"\\windows\\AMA105.bin"},
        // Several: the first by name, whatever the folder's order.
        {{{"AMA107.bin", AM_Upgrade::imageSize}, {"AMA104.bin", AM_Upgrade::imageSize}}, false, nullptr,
         L"\\windows\\AMA104.bin"},
        {{{"ama106.BIN", AM_Upgrade::imageSize}}, false, nullptr, L"\\windows\\ama106.BIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? StringUtil::toNarrow(c.line) : StringUtil::toNarrow(c.path));
        Upgrade u;
        for (const auto& [name, size] : c.files) u.images.write(name, Bytes(size, 0x5A));
        u.head.port.deliver(std::make_unique<FromAmModule::VeResponse>(DeviceCommand::VeResult{c.bootLoader, 105}));
        u.head.manager.processMessage();
        EXPECT_EQ(u.head.manager.upgrader().imagePath(), c.path);
        if (c.line) {
            EXPECT_TRUE(u.debug.contains(c.line));
            EXPECT_FALSE(u.head.manager.upgradeInProgress());
            EXPECT_EQ(u.head.sent().front(), "__EV 2") << "the start-up goes on";
        } else {
            EXPECT_TRUE(u.head.manager.upgradeInProgress());
            EXPECT_EQ(u.head.events.take(), (Texts{"firmwareUpgradeStarted"}));
            EXPECT_EQ(u.head.sent(), (Texts{"PcControlMode 1", "DefaultStreamMode 0", "PassThrough $VE"}));
        }
    }
}

TEST(FirmwareUpgrade, TheWholeDialogue) {
    Upgrade u;
    const Bytes image = sim::makeFirmwareImage(106, 3, allBut({0, 1, 5, 431}));
    u.images.write("AMA106.bin", image);
    u.restart();
    EXPECT_EQ(u.texts, (Texts{"$VE", "$DL", "$VE", "$BC", "$FA A000 A000", block(image, 0), block(image, 1),
                              "$FA AA00 AA00", block(image, 5), "$FA 3FE00 3FE00", block(image, 431), "$RS 1",
                              "$VE"}));
    EXPECT_EQ(u.waits, (std::vector<std::uint32_t>{5, 5, 5, 500, 500}));
    EXPECT_EQ(u.head.events.take(), (Texts{"firmwareUpgradeStarted", "sensorChanged"}));
    EXPECT_EQ(u.head.manager.upgrader().state(), AM_Upgrade::finalVersionCheck);
    EXPECT_TRUE(u.head.manager.upgradeInProgress()) << "until the Brain restarts the link";
    EXPECT_EQ(u.head.manager.upgradeAttempts(), 0);

    // A late reply changes nothing.
    u.head.port.deliver(std::make_unique<FromAmModule::PassThroughResponse>("*SA1.06\n"));
    u.head.manager.processMessage();
    EXPECT_TRUE(u.head.events.take().empty());
}

TEST(FirmwareUpgrade, AModuleInItsBootLoaderThatIsNotBlank) {
    Upgrade u;
    u.inBootLoader = true;
    u.change([](const std::string& text) -> std::optional<std::string> {
        if (text == "$BC") return "*NB\n";
        return std::nullopt;
    });
    u.images.write("AMA106.bin", sim::makeFirmwareImage(106, 3, allBut({2})));
    u.restart();
    // No "DL": the module is there already. Not blank: erase, and wait for it.
    EXPECT_EQ(Texts(u.texts.begin(), u.texts.begin() + 6),
              (Texts{"$VE", "$VE", "$BC", "$ES 216", "$FA A000 A000", "$FA A400 A400"}));
    EXPECT_EQ(u.waits, (std::vector<std::uint32_t>{2000, 500, 500}));
    EXPECT_TRUE(u.head.events.saw("sensorChanged"));
}

TEST(FirmwareUpgrade, RetriesAndTheirEnd) {
    // Two replies without "*": the step goes again at once, and once more
    // on the acknowledged reply, whose answer is then judged.
    {
        Upgrade u;
        u.change([&u](const std::string& text) -> std::optional<std::string> {
            if (text == "$DL" && u.count("$DL") <= 2) return "?ERR\n";
            return std::nullopt;
        });
        u.images.write("AMA106.bin", sim::makeFirmwareImage(106, 3, allBut({0})));
        u.restart();
        EXPECT_EQ(Texts(u.texts.begin(), u.texts.begin() + 6), (Texts{"$VE", "$DL", "$DL", "$DL", "$DL", "$VE"}));
        EXPECT_TRUE(u.head.events.saw("sensorChanged"));
    }
    // A third one gives up: counted, and the link starts afresh out of PC
    // control; after the third attempt the dialogue stops at the version.
    {
        Upgrade u;
        u.bootLoader = [&u](const std::string& text) -> std::optional<std::string> {
            if (text == "$DL") return std::nullopt;  // no answer: "?ANALOG MODULE ERROR"
            return u.accepting(text);
        };
        u.images.write("AMA106.bin", sim::makeFirmwareImage(106));
        u.head.manager.reset();
        u.head.sent();
        u.head.module.run(u.head.manager);
        EXPECT_EQ(u.count("$DL"), 9u);
        EXPECT_EQ(u.head.manager.upgradeAttempts(), 3);
        EXPECT_FALSE(u.head.manager.pcControlMode());
        EXPECT_FALSE(u.head.manager.upgradeInProgress());
        const Texts sent = u.head.sent();
        const Texts afterAbort = {"PcControlMode 0", "DefaultStreamMode 1", "PowerOffAndOn", "HRDN 1", "VE",
                                  "PcContinuousSendMode 0"};
        ASSERT_NE(std::search(sent.begin(), sent.end(), afterAbort.begin(), afterAbort.end()), sent.end());
        EXPECT_EQ(u.head.events.take(), (Texts{"firmwareUpgradeStarted", "firmwareUpgradeStarted",
                                               "firmwareUpgradeStarted", "firmwareError"}));
        EXPECT_EQ(sent.back(), "PcContinuousSendMode 0") << "nothing after the last start of the dialogue";
        EXPECT_EQ(u.head.settings().range, nullptr);
    }
}

TEST(FirmwareUpgrade, AnswersThatEndIt) {
    const struct {
        const char* what;
        std::function<std::optional<std::string>(const std::string&)> change;
        const wchar_t* line;
    } cases[] = {
        // Neither the application's nor the boot loader's family: no waiting for ever.
        {"other family", [](const std::string& t) -> std::optional<std::string> {
             if (t == "$VE") return "*AM1.05\n";
             return std::nullopt;
         },
         L"FU aborted in state 0"},
        {"erase refused", [](const std::string& t) -> std::optional<std::string> {
             if (t == "$BC") return "*NB\n";
             if (t.rfind("$ES", 0) == 0) return "?BAD PARAMETER\n";
             return std::nullopt;
         },
         L"FU: no acknowledgement in state 4"},
        {"start address refused", [](const std::string& t) -> std::optional<std::string> {
             if (t == "$FA A000 A000") return "*0\n";
             return std::nullopt;
         },
         L"FU aborted in state 5"},
        {"block address refused", [](const std::string& t) -> std::optional<std::string> {
             if (t == "$FA A200 A200") return "*A000\n";
             return std::nullopt;
         },
         L"FU aborted in state 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Upgrade u;
        u.change(c.change);
        u.images.write("AMA106.bin", sim::makeFirmwareImage(106, 3, allBut({1})));
        u.restart();
        EXPECT_EQ(u.head.manager.upgradeAttempts(), 3);
        EXPECT_FALSE(u.head.manager.pcControlMode());
        EXPECT_FALSE(u.head.events.saw("sensorChanged"));
        EXPECT_TRUE(u.head.events.saw("firmwareError"));
        EXPECT_TRUE(u.debug.contains(c.line));
    }
}

TEST(FirmwareUpgrade, AModuleInItsBootLoaderWithoutAnImageEndsInTheFirmwareError) {
    // A module in its boot loader is written whatever the versions, but here
    // there is no image to write, and nothing else starts the module.
    Upgrade u;
    u.head.port.deliver(std::make_unique<FromAmModule::VeResponse>(DeviceCommand::VeResult{true, 100}));
    u.head.manager.processMessage();
    EXPECT_TRUE(u.debug.contains(L"AM updated is Started, -4\r\n"));
    EXPECT_FALSE(u.head.manager.upgradeInProgress());
    EXPECT_FALSE(u.head.manager.pcControlMode());
    EXPECT_EQ(u.head.sent(), (Texts{"PcControlMode 1", "DefaultStreamMode 0", "PcControlMode 0",
                                    "DefaultStreamMode 1"}))
        << "no start-up: the boot loader answers none of it";
    EXPECT_EQ(u.head.events.take(), (Texts{"firmwareUpgradeStarted", "firmwareError"}));
}

TEST(FirmwareUpgrade, AnImageTheModuleDoesNotStartIsWrittenOnce) {
    // The whole image went in, but after its restart the module still runs
    // its boot loader: writing the same image again would end the same way.
    Upgrade u;
    u.change([](const std::string& t) -> std::optional<std::string> {
        if (t == "$VE") return "*DA1.00\n";
        return std::nullopt;
    });
    u.images.write("AMA106.bin", sim::makeFirmwareImage(106, 3, allBut({1})));
    u.restart();
    EXPECT_TRUE(u.debug.contains(L"FU aborted in state 8"));
    EXPECT_EQ(u.count("$RS 1"), 1u);
    EXPECT_EQ(u.head.manager.upgradeAttempts(), 1);
    EXPECT_FALSE(u.head.manager.pcControlMode());
    EXPECT_FALSE(u.head.manager.upgradeInProgress());
    EXPECT_EQ(u.head.events.take(), (Texts{"firmwareUpgradeStarted", "firmwareError"}));
}

}  // namespace
