// The real program's PC link under a careless or hostile PC: a flood on one
// link, a client that leaves before its answer came, a PC that reads late.
// The instrument keeps its memory, answers the other link and its asker
// only, and stops at once when asked to.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "support/LpmProcess.h"
#include "support/PcClient.h"
#include "support/PcFlooder.h"

using namespace std::chrono_literals;
using lpmtest::LpmProcess;
using lpmtest::Flooder;
using lpmtest::PcLink;
using lpmtest::PcRs232Client;
using lpmtest::PcUsbClient;
using lpmtest::TempFolder;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The peak resident size of a process, in kB (0 when unknown).
long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Sends the signal and gives the time until the process ended.
std::chrono::milliseconds timedStop(LpmProcess& lpm, int signal, int& status) {
    const auto started = std::chrono::steady_clock::now();
    status = lpm.stop(signal, 5s);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

// The program with its links found.
struct Instrument {
    TempFolder data;
    LpmProcess lpm{data.path()};
    lpmtest::PcLinkEndpoints links;
    bool started() {
        if (!lpm.waitFor("RS232 on /dev/")) return false;
        const auto found = lpmtest::findPcLinkEndpoints(lpm.output());
        if (found) links = *found;
        return found.has_value();
    }
    // Past the start-up dialogue with the module: its words are answered.
    bool measuring() { return lpm.waitFor("Sending: $__EV 1\n", 20s); }
};

}  // namespace

// One link flooded with $HP at full speed, the other asking $HP now and then:
// the other link is answered all along, memory stays small, and the program
// ends at once when asked, the flood going on.
TEST(PcLinkUnderLoad, AFloodOnOneLinkNeitherStarvesTheOtherNorHoldsTheStop) {
    enum class End { sigterm, exappOnTheOtherLink };
    const struct {
        const char* name;
        bool floodRs232;
        End end;
    } cases[] = {
        {"RS232 flood, SIGTERM", true, End::sigterm},
        {"USB flood, SIGTERM", false, End::sigterm},
        {"RS232 flood, $EXAPP over USB", true, End::exappOnTheOtherLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Instrument meter;
        ASSERT_TRUE(meter.started()) << meter.lpm.output();
        std::unique_ptr<PcLink> other;
        if (c.floodRs232)
            other = std::make_unique<PcUsbClient>(meter.links.usbPort);
        else
            other = std::make_unique<PcRs232Client>(meter.links.rs232Path);
        ASSERT_EQ(other->request("$HP").value_or(""), "*");
        const long before = peakResidentKb(meter.lpm.pid());

        auto flood = c.floodRs232 ? Flooder::rs232(meter.links.rs232Path) : Flooder::usb(meter.links.usbPort);
        // Well under way: some 50,000 requests sent.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (flood->sent() < 200'000 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_GE(flood->sent(), 200'000u) << "the flood did not get going";
        int answered = 0;
        for (int i = 0; i < 15; ++i) {
            answered += other->request("$HP", 3s).value_or("") == "*";
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(answered, 15);
        if (!sanitized) {
            EXPECT_LT(peakResidentKb(meter.lpm.pid()), 40 * 1024);
            EXPECT_LT(peakResidentKb(meter.lpm.pid()) - before, 20 * 1024);
        }

        int status = -1;
        if (c.end == End::sigterm) {
            EXPECT_LT(timedStop(meter.lpm, SIGTERM, status), 1s);
        } else {
            EXPECT_EQ(other->request("$EXAPP", 3s).value_or(""), "*");
            EXPECT_LT(timedStop(meter.lpm, 0, status), 1s);
        }
        EXPECT_EQ(status, 0);
    }
}

// A client that asked the module something and left at once: the module's
// answer must not reach the client connected after it, which uses the same
// request ids.
TEST(PcLinkUnderLoad, AnAnswerForAClientThatLeftNeverReachesTheNextOne) {
    Instrument meter;
    ASSERT_TRUE(meter.started()) << meter.lpm.output();
    ASSERT_TRUE(meter.measuring()) << meter.lpm.output();
    for (int attempt = 0; attempt < 6; ++attempt) {
        {
            PcUsbClient leaving(meter.links.usbPort);
            ASSERT_EQ(leaving.send("$AR\r"), 1u);
        }
        PcUsbClient next(meter.links.usbPort);
        std::this_thread::sleep_for(300ms);  // the module's answer to the one that left is back by now
        ASSERT_EQ(next.send("$VE\r"), 1u);
        const std::string first = next.answer(1).value_or("none");
        EXPECT_TRUE(std::regex_match(first, std::regex(R"(\*[A-Z]{2}1\.56\n)"))) << attempt << ": " << first;
    }
    EXPECT_EQ(meter.lpm.stop(SIGTERM), 0);
}

// A PC on RS232 that asks for 300 screen slices at once and reads only later
// gets every one of them whole; a PC that leaves with answers unread leaves
// nothing behind for the next.
TEST(PcLinkUnderLoad, Rs232AnswersWaitForAPcThatReadsLateButNotForTheNextPc) {
    Instrument meter;
    ASSERT_TRUE(meter.started()) << meter.lpm.output();
    constexpr std::size_t sliceAnswer = 1 + 500 + 3;  // "*", the slice, LF CR LF
    {
        PcRs232Client pc(meter.links.rs232Path);
        ASSERT_TRUE(std::regex_match(pc.request("$DI0").value_or(""), std::regex(R"(\* 230454 \d+ 54 500)")));
        std::string burst;
        for (int i = 0; i < 300; ++i) burst += "$DI1\r";
        ASSERT_TRUE(pc.write(burst));
        std::this_thread::sleep_for(3s);
        const std::string first = pc.readExactly(sliceAnswer, 5s).value_or("");
        ASSERT_EQ(first.size(), sliceAnswer);
        ASSERT_EQ(first.substr(0, 1) + first.substr(501), "*\n\r\n");
        int whole = 1;
        while (whole < 300 && pc.readExactly(sliceAnswer, 5s).value_or("") == first) ++whole;
        EXPECT_EQ(whole, 300);
        // Leaving with answers unread: the next PC is not given them.
        ASSERT_TRUE(pc.write("$DI1\r$DI1\r$DI1\r$DI1\r$DI1\r"));
        ASSERT_EQ(pc.readExactly(sliceAnswer, 5s).value_or(""), first);
    }
    ASSERT_TRUE(meter.lpm.waitFor("RS232: the PC left the line")) << meter.lpm.output();
    PcRs232Client next(meter.links.rs232Path);
    EXPECT_EQ(next.request("$HP").value_or("none"), "*");
    EXPECT_EQ(meter.lpm.stop(SIGTERM), 0);
}

// A PC's write into the math settings while a measurement runs lasts until
// the measurement ends: the measurement keeps what it started with and puts
// it back.
TEST(PcLinkUnderLoad, AWriteIntoTheMathSettingsLastsUntilTheMeasurementEnds) {
    TempFolder data;
    // A new EEPROM with the scale factor 3: a double in the four words from
    // word address 22 (byte 68).
    std::string eeprom(2048, '\xFF');
    eeprom.replace(68, 8, std::string("\0\0\0\0\0\0\x08\x40", 8));
    std::ofstream(data.path() / "eeprom.bin", std::ios::binary) << eeprom;
    {
        LpmProcess lpm(data.path());
        ASSERT_TRUE(lpm.waitFor("Sending: $__EV 1\n", 20s)) << lpm.output();
        const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
        ASSERT_TRUE(links);
        PcUsbClient pc(links->usbPort);
        ASSERT_EQ(pc.request("$RK 22 4").value_or(""), "*0022 4 0000 0000 0000 4008");
        ASSERT_EQ(pc.request("$WK 0022 4 0000 0000 0000 4000 4026").value_or(""), "*");
        EXPECT_EQ(pc.request("$RK 22 4").value_or(""), "*0022 4 0000 0000 0000 4000");
        EXPECT_EQ(pc.request("$EXAPP").value_or(""), "*");
        EXPECT_EQ(lpm.stop(0), 0);
    }
    LpmProcess again(data.path());
    ASSERT_TRUE(again.waitFor("USB on 127.0.0.1:")) << again.output();
    const auto links = lpmtest::findPcLinkEndpoints(again.output());
    ASSERT_TRUE(links);
    PcUsbClient pc(links->usbPort);
    EXPECT_EQ(pc.request("$RK 22 4").value_or(""), "*0022 4 0000 0000 0000 4008");
    EXPECT_EQ(again.stop(SIGTERM), 0);
}
