// The settings screens in the real program on the simulated module, driven
// by keys a PC presses: a head that has no settings starts on the set-up
// screen that says why; the RS232 rate chosen on the instrument settings
// changes the port at once; a language chosen there is drawn at once and
// after the next start, captions and soft keys included; the selected row
// and an empty battery are drawn in colours of their own.

#include <gtest/gtest.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::TempFolder;

namespace {

enum Key { SK1 = 0, SK2 = 1, SK3 = 2, SK4 = 3, RIGHT = 4, LEFT = 5, UP = 6, DOWN = 7, ENTER = 8 };

std::string drawn(const std::string& text) { return "Drawn text: " + text + "\r\n"; }

class Keypad {
public:
    Keypad(LpmProcess& lpm) : m_lpm(lpm) {
        const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
        if (links) m_pc.emplace(links->usbPort), m_rs232 = links->rs232Path;
    }
    bool connected() const { return m_pc && m_pc->connected(); }
    lpmtest::PcUsbClient& pc() { return *m_pc; }
    const std::string& rs232() const { return m_rs232; }
    bool press(Key key) { return m_pc->request("$SK " + std::to_string(key)).value_or("") == "*"; }
    // Presses the keys and waits until the last one has drawn the text.
    bool pressFor(std::initializer_list<Key> keys, const std::string& text) {
        const std::size_t mark = m_lpm.output().size();
        for (Key k : keys)
            if (!press(k)) return false;
        return drawnSince(mark, text);
    }
    bool drawnSince(std::size_t mark, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (m_lpm.output().find(text, mark) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Pages the reading screen's soft keys until the caption is drawn, then
    // presses its key. A page whose keys are all hidden draws nothing.
    bool softKey(const std::string& caption, Key key) {
        for (int page = 0; page < 8; ++page) {
            const std::size_t mark = m_lpm.output().size();
            if (!press(SK4)) return false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < deadline) {
                if (m_lpm.output().find(drawn(caption), mark) != std::string::npos) return press(key);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return false;
    }
    // From the reading screen through the main menu (its fourth entry), until
    // a text only that screen draws is drawn.
    bool openInstrumentSettings(const std::string& own) {
        const std::size_t mark = m_lpm.output().size();
        if (!softKey("Menu", SK2) || !drawnSince(mark, drawn("Main Menu"))) return false;
        return pressFor({DOWN, DOWN, DOWN, ENTER}, drawn(own));
    }

private:
    LpmProcess& m_lpm;
    std::optional<lpmtest::PcUsbClient> m_pc;
    std::string m_rs232;
};

TEST(SettingsScreens, AHeadWithoutSettingsStartsOnTheSetUpScreenThatSaysWhy) {
    struct Case {
        const char* head;
        const char* why;
    } cases[] = {{"pyroelectric", "Sensor type not supported"},
                 {"pd-energy", "Sensor type not supported"},
                 {"unsupported", "Sensor type not supported"},
                 {"none", "No Sensor Connected"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        TempFolder data;
        LpmProcess lpm(data.path(), {"--trace-text", "--head", c.head});
        ASSERT_TRUE(lpm.waitFor(drawn("Setup"), std::chrono::seconds(20))) << lpm.output();
        EXPECT_TRUE(lpm.waitFor(std::string(c.why) + "\r\n")) << lpm.output();
        // Its keys work: Down and Enter open the language choice, Cancel
        // closes it, and Down then reaches the table again (the clock's row).
        Keypad keys(lpm);
        ASSERT_TRUE(keys.connected());
        EXPECT_TRUE(keys.pressFor({DOWN, ENTER}, drawn("Cancel"))) << lpm.output();
        EXPECT_TRUE(keys.pressFor({SK4, DOWN}, drawn("Set Real Time clock of instrument."))) << lpm.output();
        EXPECT_EQ(lpm.stop(SIGTERM), 0);
        EXPECT_EQ(lpm.output().find("EXCEPTION"), std::string::npos) << lpm.output();
    }
}

TEST(SettingsScreens, TheRateChosenOnTheInstrumentSettingsIsThePortsAtOnce) {
    TempFolder data;
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "thermopile"});
    ASSERT_TRUE(lpm.waitFor(drawn("Zoom"), std::chrono::seconds(20))) << lpm.output();
    Keypad keys(lpm);
    ASSERT_TRUE(keys.connected() && !keys.rs232().empty()) << lpm.output();
    ASSERT_TRUE(keys.openInstrumentSettings("RS232 Baud:")) << lpm.output();
    const int tty = ::open(keys.rs232().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(tty, 0);
    const auto speed = [tty] {
        termios t{};
        ::tcgetattr(tty, &t);
        return ::cfgetospeed(&t);
    };
    EXPECT_EQ(speed(), B115200);
    // The first row is the rate: its choices, one down is 57600.
    ASSERT_TRUE(keys.pressFor({ENTER}, drawn("38400"))) << lpm.output();
    ASSERT_TRUE(keys.pressFor({DOWN, ENTER}, drawn("57600"))) << lpm.output();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (speed() != B57600 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(speed(), B57600);
    ::close(tty);
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
}

// The program beside an application folder of its own: gui.json and its
// resources, and a Russian language library made for the test.
class OwnApplicationFolder {
public:
    OwnApplicationFolder() {
        const std::filesystem::path build = LPM_BINARY_DIR;
        std::filesystem::create_directories(m_folder.path() / "assets");
        std::error_code linked;
        std::filesystem::create_hard_link(build / "lpm", program(), linked);
        if (linked) std::filesystem::copy_file(build / "lpm", program());
        for (const char* entry : {"gui.json", "resources", "strings"})
            std::filesystem::create_symlink(std::filesystem::canonical(build / "assets" / entry),
                                            m_folder.path() / "assets" / entry);
        std::ofstream(m_folder.path() / "assets" / "LangRussian.dll")
            << "10035 \"RU Exit\"\n10183 \"RU Instrument\"\n10430 \"RU Graph\"\n10227 \"RU Menu\"\n"
               "10048 \"RU Language:\"\n";
    }
    std::filesystem::path program() const { return m_folder.path() / "lpm"; }

private:
    TempFolder m_folder;
};

TEST(SettingsScreens, ALanguageChosenIsDrawnAtOnceAndAfterTheNextStart) {
    OwnApplicationFolder app;
    TempFolder data;
    {
        LpmProcess lpm(data.path(), {"--trace-text", "--head", "thermopile"}, app.program());
        ASSERT_TRUE(lpm.waitFor(drawn("Zoom"), std::chrono::seconds(20))) << lpm.output();
        Keypad keys(lpm);
        ASSERT_TRUE(keys.connected());
        ASSERT_TRUE(keys.openInstrumentSettings("RS232 Baud:")) << lpm.output();
        // The second row is the language; Russian is two below English.
        ASSERT_TRUE(keys.pressFor({DOWN, ENTER}, drawn("Cancel"))) << lpm.output();
        ASSERT_TRUE(keys.pressFor({DOWN, DOWN, ENTER}, drawn("RU Language:"))) << lpm.output();
        EXPECT_TRUE(keys.drawnSince(0, drawn("RU Instrument"))) << lpm.output();
        EXPECT_TRUE(keys.drawnSince(0, drawn("RU Exit"))) << lpm.output();
        EXPECT_EQ(lpm.stop(SIGTERM), 0);
    }
    // The next start: the reading screen's captions, from the same library.
    LpmProcess again(data.path(), {"--trace-text", "--head", "thermopile"}, app.program());
    EXPECT_TRUE(again.waitFor(drawn("RU Graph"), std::chrono::seconds(20))) << again.output();
    EXPECT_EQ(again.stop(SIGTERM), 0);
    EXPECT_EQ(again.output().find("EXCEPTION"), std::string::npos) << again.output();
}

// The colours the user sees (the first scheme): the selected row's bar in
// its own blue, and the empty battery, blinking, in the warning red.
TEST(SettingsScreens, TheSelectedRowAndAnEmptyBatteryHaveColoursOfTheirOwn) {
    TempFolder data;
    LpmProcess lpm(data.path(), {"--trace-text", "--head", "thermopile", "--battery", "1"});
    ASSERT_TRUE(lpm.waitFor(drawn("Zoom"), std::chrono::seconds(20))) << lpm.output();
    Keypad keys(lpm);
    ASSERT_TRUE(keys.connected());
    // The thermopile's main menu key is on the fifth page of the reading screen's keys.
    ASSERT_TRUE(keys.pressFor({SK4, SK4, SK4, SK4, SK2}, drawn("Main Menu"))) << lpm.output();
    ASSERT_TRUE(keys.pressFor({DOWN, DOWN, DOWN, ENTER}, drawn("RS232 Baud:"))) << lpm.output();
    constexpr platform::COLORREF bar = 0xC85A00, warning = 0x0000DC;  // (0, 90, 200) and (220, 0, 0)
    auto count = [](const std::vector<platform::COLORREF>& p, platform::COLORREF colour, platform::RECT r) {
        std::size_t n = 0;
        for (auto y = r.top; y < r.bottom; ++y)
            for (auto x = r.left; x < r.right; ++x) n += p[y * 320 + x] == colour;
        return n;
    };
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        const auto capture = lpmtest::fetchCapture(keys.pc());
        ASSERT_TRUE(capture);
        // A bar of the table's first row, at least a label wide; the icon at the top right.
        seen = count(capture->pixels, bar, {0, 28, 200, 50}) > 300 && count(capture->pixels, warning, {300, 0, 320, 26}) > 20;
    }
    EXPECT_TRUE(seen) << lpm.output();
    EXPECT_EQ(lpm.stop(SIGTERM), 0);
}

}  // namespace
