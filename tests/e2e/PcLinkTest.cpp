// The real program's PC link: it says where it listens, and a PC talks to it
// over the pseudo-terminal and the TCP port as a terminal program or a
// script would.

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "support/LpmProcess.h"
#include "support/PcClient.h"

using lpmtest::LpmProcess;
using lpmtest::PcRs232Client;
using lpmtest::PcUsbClient;
using lpmtest::TempFolder;

TEST(PcLink, APcTalksToTheProgramOverBothLinks) {
    TempFolder data;
    LpmProcess lpm(data.path());
    ASSERT_TRUE(lpm.waitFor("RS232 on /dev/")) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    EXPECT_NE(links->usbPort, links->streamPort);

    PcRs232Client serial(links->rs232Path);
    ASSERT_TRUE(serial.opened());
    ASSERT_TRUE(serial.write("noise$VE 12\r\n"));
    EXPECT_EQ(serial.readLine().value_or(""), "?PARAM ERROR\r\n");

    {
        PcUsbClient usb(links->usbPort, links->streamPort);
        const std::uint32_t id = usb.send("VE\r\n");
        EXPECT_EQ(usb.answer(id).value_or(""), "?NO DOLLAR\n") << lpm.output();
    }
    // The PC left; the next one is served.
    PcUsbClient next(links->usbPort);
    EXPECT_EQ(next.request("$1").value_or(""), "?UC '1'") << lpm.output();
    EXPECT_EQ(lpm.stop(SIGINT), 0) << lpm.output();
}

TEST(PcLink, TheUsbPortIsTheOneAskedFor) {
    TempFolder data;
    // A free port, found by asking for any and letting it go again.
    std::uint16_t port = 0;
    {
        LpmProcess probe(data.path());
        ASSERT_TRUE(probe.waitFor("USB on 127.0.0.1:")) << probe.output();
        const auto links = lpmtest::findPcLinkEndpoints(probe.output());
        ASSERT_TRUE(links);
        port = links->usbPort;
        EXPECT_EQ(probe.stop(SIGINT), 0);
    }
    if (port >= 0xFFFF) GTEST_SKIP();
    LpmProcess lpm(data.path(), {"--usb-port", std::to_string(port)});
    ASSERT_TRUE(lpm.waitFor("RS232 on ")) << lpm.output();  // said after the USB line
    // The port after it may have been taken by someone else meanwhile.
    if (lpm.output().find("USB is not available") == std::string::npos) {
        EXPECT_NE(lpm.output().find("USB on 127.0.0.1:" + std::to_string(port) + ", stream on 127.0.0.1:" +
                                    std::to_string(port + 1)),
                  std::string::npos)
            << lpm.output();
    }
    EXPECT_EQ(lpm.stop(SIGINT), 0);
    LpmProcess bad(data.path(), {"--usb-port", "65536"});
    EXPECT_TRUE(bad.waitFor("bad USB port"));
    EXPECT_EQ(bad.stop(0), 2);
}

TEST(PcLink, ASecondInstrumentOnTheSamePortKeepsItsRs232) {
    TempFolder first, second;
    LpmProcess a(first.path());
    ASSERT_TRUE(a.waitFor("RS232 on ")) << a.output();
    const auto links = lpmtest::findPcLinkEndpoints(a.output());
    ASSERT_TRUE(links);
    LpmProcess b(second.path(), {"--usb-port", std::to_string(links->usbPort)});
    ASSERT_TRUE(b.waitFor("RS232 on ")) << b.output();
    EXPECT_NE(b.output().find("USB is not available: 127.0.0.1:" + std::to_string(links->usbPort)),
              std::string::npos)
        << b.output();
    const std::string out = b.output();
    std::smatch tty;
    ASSERT_TRUE(std::regex_search(out, tty, std::regex("RS232 on (\\S+)")));
    PcRs232Client serial(tty[1].str());
    EXPECT_EQ(serial.request("$1").value_or(""), "?UC '1'");
    EXPECT_EQ(b.stop(SIGINT), 0);
    EXPECT_EQ(a.stop(SIGINT), 0);
}
