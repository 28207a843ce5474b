// The instrument driven as a PC drives it: the real program, headless on the
// simulated module, asked over its USB and RS232 links what it is, what its
// screen shows, to stream, to pass words to the module, to freeze its keys,
// to restart and to end.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Png.h"
#include "support/LpmProcess.h"
#include "support/PcClient.h"

using namespace std::chrono_literals;
using lpmtest::LpmProcess;
using lpmtest::PcRs232Client;
using lpmtest::PcUsbClient;
using lpmtest::TempFolder;

namespace {

// The program with a PC on both of its links.
class Instrument {
public:
    explicit Instrument(std::vector<std::string> args = {}) : m_lpm(m_data.path(), std::move(args)) {
        if (!m_lpm.waitFor("RS232 on /dev/")) return;
        const auto links = lpmtest::findPcLinkEndpoints(m_lpm.output());
        if (!links) return;
        m_links = *links;
        usb = std::make_unique<PcUsbClient>(links->usbPort, links->streamPort);
        rs232 = std::make_unique<PcRs232Client>(links->rs232Path);
    }
    bool ready() const { return usb && usb->connected() && usb->streamConnected() && rs232->opened(); }
    // Once the instrument is past its start-up dialogue with the module.
    bool measuring() { return m_lpm.waitFor("Sending: $__EV 1\n", 20s); }
    LpmProcess& lpm() { return m_lpm; }
    std::string output() const { return m_lpm.output(); }

    std::unique_ptr<PcUsbClient> usb;
    std::unique_ptr<PcRs232Client> rs232;

private:
    TempFolder m_data;
    LpmProcess m_lpm;
    lpmtest::PcLinkEndpoints m_links;
};

// Waits until the output holds the text past the given length of it.
bool waitForAfter(const LpmProcess& lpm, std::size_t from, const std::string& text, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (lpm.output().find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

std::size_t differingPixels(const std::vector<platform::COLORREF>& a, const std::vector<platform::COLORREF>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

}  // namespace

TEST(PcCommands, TheInstrumentSaysWhatItIsOnBothLinks) {
    Instrument meter;
    ASSERT_TRUE(meter.ready()) << meter.output();
    const std::string ve = meter.usb->request("$VE").value_or("");
    EXPECT_TRUE(std::regex_match(ve, std::regex(R"(\*[A-Z]{2}1\.56)"))) << ve;
    EXPECT_EQ(meter.rs232->request("$ve").value_or(""), ve);
    EXPECT_TRUE(std::regex_match(meter.usb->request("$II").value_or(""), std::regex(R"(\*\S+ \d+ .+)")));
    EXPECT_EQ(meter.rs232->request("$HP").value_or(""), "*");
    EXPECT_EQ(meter.usb->request("$NOSUCH").value_or(""), "?NOT RECOGNIZED");
    EXPECT_EQ(meter.usb->request("$QD").value_or("").size(), 11u);
}

TEST(PcCommands, APcSeesTheScreenAndPressesKeys) {
    Instrument meter;
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    std::string error;
    // The live reading moves; PC-control mode shows a screen that does not.
    EXPECT_TRUE(lpmtest::fetchCapture(*meter.rs232, &error)) << error;
    EXPECT_EQ(meter.usb->request("$KF3").value_or(""), "*");
    std::this_thread::sleep_for(500ms);
    const auto before = lpmtest::fetchCapture(*meter.usb, &error);
    ASSERT_TRUE(before) << error;
    EXPECT_EQ(before->fileSize, 230454u);
    EXPECT_EQ(before->headerSize, 54u);
    EXPECT_EQ(before->sliceSize, 500u);
    // Over RS232 the same screen arrives, its slices read as binary.
    const auto overRs232 = lpmtest::fetchCapture(*meter.rs232, &error);
    ASSERT_TRUE(overRs232) << error;
    EXPECT_EQ(overRs232->encodedSize, before->encodedSize);
    EXPECT_EQ(differingPixels(before->pixels, overRs232->pixels), 0u);
    EXPECT_EQ(meter.usb->request("$KF2").value_or(""), "*");

    // Keys from the PC are the keypad's: they reach the UI thread as presses.
    for (const char* key : {"$SK 4", "$SK 8", "$SK 6"}) EXPECT_EQ(meter.usb->request(key).value_or(""), "*") << key;
    EXPECT_EQ(meter.usb->request("$SK 12").value_or(""), "?PARAM ERROR");
}

TEST(PcCommands, TheCaptureIsTheScreenAsTheProgramShowsIt) {
    TempFolder pictures;
    const auto screenshot = pictures.path() / "screen.png";
    Instrument meter({"--screenshot", screenshot.string()});
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    // PC-control mode shows a screen that does not move, to the end.
    EXPECT_EQ(meter.usb->request("$KF3").value_or(""), "*");
    std::this_thread::sleep_for(700ms);
    std::string error;
    const auto capture = lpmtest::fetchCapture(*meter.usb, &error);
    ASSERT_TRUE(capture) << error;
    meter.usb.reset();
    ASSERT_EQ(meter.lpm().stop(SIGTERM), 0) << meter.output();
    const auto shown = platform::readPng(screenshot, &error);
    ASSERT_TRUE(shown) << error;
    EXPECT_EQ(differingPixels(capture->pixels, shown->pixels), 0u);
}

TEST(PcCommands, StreamingFollowsTheSimulatedLaserUntilTheNextCommand) {
    Instrument meter({"--head", "photodiode", "--laser", "0.0012", "--stream-rate", "200"});
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    EXPECT_EQ(meter.usb->request("$CS2").value_or(""), "* STARTED");
    const std::string streamed = meter.usb->readStream(4000, 3s);
    const auto lines = linesOf(streamed);
    ASSERT_GE(lines.size(), 50u) << streamed;
    int atTheLaser = 0;
    for (const auto& line : lines) {
        // A stream line: the module's tag, the reading, its time stamp.
        const double watts = std::atof(line.c_str() + (line.rfind("*", 0) == 0 ? 1 : 0));
        atTheLaser += watts > 0.0010 && watts < 0.0014;
    }
    EXPECT_GE(atTheLaser, static_cast<int>(lines.size()) * 9 / 10) << streamed;

    // Any command ends the stream; nothing more comes after what was on its way.
    EXPECT_EQ(meter.usb->request("$HP").value_or(""), "*");
    meter.usb->readStream(SIZE_MAX, 300ms);
    EXPECT_EQ(meter.usb->readStream(1, 500ms), "");
    EXPECT_EQ(meter.usb->request("$CS1").value_or(""), "* STOPPED");
}

TEST(PcCommands, ModuleWordsPassThroughToTheirOwnRequest) {
    Instrument meter({"--head", "photodiode"});
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    const std::string hi = meter.usb->request("$HI").value_or("");
    EXPECT_EQ(hi.rfind("*", 0), 0u) << hi;
    // Raw pass-through: the text after AZ goes as it is; the answers come
    // back to the request that asked, whatever was answered between.
    const std::uint32_t az = meter.usb->send("$AZ$HI\r");
    const std::uint32_t hp = meter.usb->send("$HP\r");
    EXPECT_EQ(meter.usb->answer(hp).value_or(""), "*\n");
    EXPECT_EQ(meter.usb->answer(az).value_or(""), hi + "\n");
    EXPECT_TRUE(meter.lpm().waitFor("Sending: $HI\r")) << meter.output();
    EXPECT_EQ(meter.rs232->request("$AZ$HI").value_or(""), hi);
}

TEST(PcCommands, FreezeRestartAndEnd) {
    Instrument meter;
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    EXPECT_EQ(meter.usb->request("$KF1").value_or(""), "*");
    EXPECT_EQ(meter.usb->request("$KF0").value_or(""), "*");
    EXPECT_EQ(meter.usb->request("$RE 0").value_or(""), "*");
    EXPECT_TRUE(meter.lpm().waitFor("!!! RestartApplication !!!")) << meter.output();
    // After the restart in place the link answers as before.
    EXPECT_EQ(meter.usb->request("$HP", 10s).value_or(""), "*");
    EXPECT_EQ(meter.usb->request("$NORES\r$HP").value_or(""), "?NOT RECOGNIZED");
    // The answer to the exit waits for a PC that is slow to read it.
    ASSERT_TRUE(meter.rs232->write("$EXAPP\r"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(meter.rs232->readLine().value_or(""), "*\r\n") << meter.output();
    EXPECT_EQ(meter.lpm().stop(0, 10s), 0) << meter.output();
}

// The PC switches the module off and on again: the screen waits for it as at
// start instead of holding its last reading, and the dialogue with it starts
// anew, so that it measures again without a restart of the program.
TEST(PcCommands, AModuleSwitchedOffAndOnIsWaitedForAndMeasuresAgain) {
    Instrument meter({"--trace-text"});
    ASSERT_TRUE(meter.ready()) << meter.output();
    ASSERT_TRUE(meter.measuring()) << meter.output();
    ASSERT_TRUE(meter.lpm().waitFor("Drawn text: Range:")) << meter.output();
    std::size_t from = meter.output().size();
    EXPECT_EQ(meter.usb->request("$MZ 417").value_or(""), "*");
    EXPECT_TRUE(waitForAfter(meter.lpm(), from, "Drawn text: Initializing...", 5s)) << meter.output();
    // Off stays off: nothing is asked of the module that it could fail to
    // answer and so be switched on again.
    EXPECT_FALSE(waitForAfter(meter.lpm(), from, "AM comms failure", 1s)) << meter.output();
    from = meter.output().size();
    EXPECT_EQ(meter.usb->request("$MZ 528").value_or(""), "*");
    EXPECT_TRUE(waitForAfter(meter.lpm(), from, "Sending: $HI", 10s)) << meter.output();
    EXPECT_TRUE(waitForAfter(meter.lpm(), from, "Drawn text: Range:", 20s)) << meter.output();
    EXPECT_TRUE(waitForAfter(meter.lpm(), from, "Sending: $__EV 1\n", 20s)) << meter.output();
}

TEST(PcCommands, AFrozenKeypadIgnoresKeysUntilThePcReleasesIt) {
    TempFolder data;
    // The full feature set (word 8) on the bar graph (word 54), whose Down key opens the graph types.
    std::string eeprom(2048, '\xFF');
    eeprom[8] = 2;
    eeprom[9] = 0;
    eeprom[54] = 0;
    eeprom[55] = 0;
    std::ofstream(data.path() / "eeprom.bin", std::ios::binary) << eeprom;
    LpmProcess lpm(data.path(), {"--trace-text"});
    ASSERT_TRUE(lpm.waitFor("RS232 on /dev/")) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    PcUsbClient pc(links->usbPort);
    ASSERT_TRUE(lpm.waitFor("Drawn text: Graph\r\n")) << lpm.output();

    EXPECT_EQ(pc.request("$KF1").value_or(""), "*");
    EXPECT_EQ(pc.request("$SK 7").value_or(""), "*");
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(lpm.output().find("Drawn text: Needle\r\n"), std::string::npos) << "no menu while frozen";
    EXPECT_EQ(pc.request("$KF0").value_or(""), "*");
    EXPECT_EQ(pc.request("$SK 7").value_or(""), "*");
    EXPECT_TRUE(lpm.waitFor("Drawn text: Needle\r\n")) << lpm.output();
}

TEST(PcCommands, AShutDownAnswersThenEndsTheProgram) {
    Instrument meter;
    ASSERT_TRUE(meter.ready()) << meter.output();
    EXPECT_EQ(meter.usb->request("$SD 200").value_or(""), "*");
    EXPECT_EQ(meter.lpm().stop(0, 10s), 0) << meter.output();
    EXPECT_NE(meter.output().find("shut-down requested"), std::string::npos) << meter.output();
}
