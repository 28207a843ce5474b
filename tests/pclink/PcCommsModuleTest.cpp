// The transport of the PC link over its real ports: the pseudo-terminal or
// a tty for RS232, the TCP listeners for USB. The test is the PC on one side
// and the manager on the other.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "pclink/PcCommsModule.h"
#include "pclink/UsbRequestIds.h"
#include "platform/Debug.h"
#include "platform/FakeBoard.h"
#include "tests/pclink/DescribeMessage.h"
#include "support/PcClient.h"

namespace {

using namespace std::chrono_literals;
using lpmtest::PcRs232Client;
using lpmtest::PcUsbClient;
using pclinktest::visible;

constexpr PcRequestOrigin rs232{CommDirectRs232, 0};

// A request frame's payload: the id, then the text.
std::string withId(std::uint32_t id, const std::string& text) {
    std::string payload;
    for (int i = 0; i < 4; ++i) payload += static_cast<char>(id >> (8 * i));
    return payload + text;
}

std::string framed(std::uint32_t id, const std::string& text) {
    const std::string payload = withId(id, text);
    return withId(static_cast<std::uint32_t>(payload.size()), payload);
}

// A PC that writes bytes as it likes: frames in pieces, broken frames.
class RawPc {
public:
    explicit RawPc(std::uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~RawPc() { close(); }
    bool send(const std::string& bytes) {
        return m_fd >= 0 && ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // True when the instrument closed the connection within the time.
    bool closedByPeer() {
        char buffer[4096];
        for (;;) {
            pollfd in{m_fd, POLLIN, 0};
            if (::poll(&in, 1, 2000) <= 0) return false;
            if (::recv(m_fd, buffer, sizeof buffer, 0) <= 0) return true;
        }
    }
    // What arrives until nothing more comes for a while.
    std::string receive(std::chrono::milliseconds quiet) {
        std::string bytes;
        char buffer[4096];
        for (;;) {
            pollfd in{m_fd, POLLIN, 0};
            if (::poll(&in, 1, static_cast<int>(bytes.empty() ? quiet.count() : 100)) <= 0) return bytes;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) return bytes;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

std::uint32_t lineRate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    const bool ok = fd >= 0 && ::tcgetattr(fd, &settings) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) return 0;
    switch (::cfgetospeed(&settings)) {
    case B9600: return 9600;
    case B115200: return 115200;
    default: return 1;
    }
}

std::vector<std::string> frameAll(const std::string& bytes) {
    UartLineFramer framer;
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes)
        if (framer.feed(c, line)) lines.push_back(line);
    return lines;
}

TEST(UartLineFramer, CutsLinesFromDollarToCarriageReturn) {
    const std::string overrun = "$" + std::string(1023, 'x');
    const struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"xx$VE\r\n", {"$VE\r"}},
        {"$VE\r\n$HP\r", {"$VE\r", "$HP\r"}},
        {"$A$B\r", {"$A$B\r"}},                // a "$" inside a line is a byte like any other
        {"$VE\n12\r", {"$VE\n12\r"}},          // so is a LF
        {"\r\n$\r", {"$\r"}},
        {overrun + "\r$VE\r", {"$VE\r"}},      // 1024 bytes without CR are dropped whole
        {overrun + "$VE\r", {"$VE\r"}},        // and the next "$" starts afresh
        {"$" + std::string(1022, 'x') + "\r", {"$" + std::string(1022, 'x') + "\r"}},  // 1024 with the CR
        {"no dollar\r", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(frameAll(c.bytes), c.lines) << visible(c.bytes.substr(0, 40));
}

TEST(PcCommsModule, SerialRatesOutsideTheListBecome115200) {
    for (std::uint32_t rate : {4800u, 9600u, 19200u, 38400u, 57600u, 115200u})
        EXPECT_EQ(PcCommsModule::serialRate(rate), rate);
    for (std::uint32_t rate : {0u, 14400u, 230400u, 0xFFFFFFFFu}) EXPECT_EQ(PcCommsModule::serialRate(rate), 115200u);
}

// The module on its own thread, on a new pseudo-terminal and free TCP ports.
class PcLinkOnPorts : public ::testing::Test {
protected:
    platform::FakeBoard board;
    PcCommsModule module{platform::PcLinkOptions{"", 0}};
    PcCommsModule::Endpoints ports = module.endpoints();

    // The next message for the manager, as text, or "" when none came.
    std::string nextMessage(std::chrono::milliseconds timeout = 2000ms) {
        if (platform::waitOne(module.getManagerQueueEvent(), static_cast<std::uint32_t>(timeout.count())) !=
            platform::WAIT_OBJECT_0)
            return "";
        auto message = module.readMessage();
        lastOrigin = message->origin;
        return pclinktest::describe(*message);
    }
    void reply(const std::string& text, PcRequestOrigin origin) {
        module.post(std::make_unique<ToPcCommsModule::Response>(text), origin);
    }
    void stream(const std::string& text, PcRequestOrigin origin) {
        module.post(std::make_unique<ToPcCommsModule::Stream>(text), origin);
    }
    void streamSending(bool on) { module.post(std::make_unique<ToPcCommsModule::CsModeChanged>(on), {0, 0}); }

    PcRequestOrigin lastOrigin{0, 0};
};

TEST_F(PcLinkOnPorts, Rs232LinesAreFramedParsedAndAnsweredWithCrLf) {
    ASSERT_FALSE(ports.rs232Path.empty());
    PcRs232Client pc(ports.rs232Path);
    ASSERT_TRUE(pc.opened());
    // Noise before the "$", the line in pieces, a LF after the CR.
    ASSERT_TRUE(pc.write("xx$V"));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(pc.write("E 12\r\n"));
    EXPECT_EQ(pc.readLine().value_or(""), "?PARAM ERROR\r\n");
    // An overrun goes unanswered; the line after it is fine.
    ASSERT_TRUE(pc.write("$" + std::string(1500, '7') + "\r$1\r"));
    EXPECT_EQ(pc.readLine().value_or(""), "?UC '1'\r\n");
    ASSERT_TRUE(pc.write("$hp\r"));
    EXPECT_EQ(nextMessage(), "HpCommand");
    EXPECT_EQ(lastOrigin.port, rs232.port);
    EXPECT_EQ(pc.readFor(50ms), "");
}

TEST_F(PcLinkOnPorts, Rs232LineEndsOfAnswersAndStreams) {
    PcRs232Client pc(ports.rs232Path);
    reply("*", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "*\r\n");
    reply("text\n", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "text\n\r\n");
    stream("dropped before the stream mode\n", rs232);
    streamSending(true);
    stream("*EVENT\n", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "*EVENT\r\r\n");
    // A stream text without a LF at its end keeps its last byte.
    stream("1.5E-3\n2.5E-3", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "1.5E-3\r\n");
    EXPECT_EQ(pc.readLine().value_or(""), "2.5E-3\r\n");
    streamSending(false);
    stream("dropped after it\n", rs232);
    reply("*", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "*\r\n");
}

TEST_F(PcLinkOnPorts, AnRs232PortNoOneReadsDoesNotStallTheLink) {
    // Far more than a pseudo-terminal holds, with no PC program on it.
    for (int i = 0; i < 60; ++i) reply(std::string(200, 'a' + i % 26), rs232);
    PcUsbClient usb(ports.usbPort);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(usb.request("$1", 5s).value_or(""), "?UC '1'");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // What the wire carried to no one is gone; the next answer is whole.
    PcRs232Client pc(ports.rs232Path);
    pc.readFor(100ms);
    reply("*", rs232);
    EXPECT_EQ(pc.readLine().value_or(""), "*\r\n");
}

TEST_F(PcLinkOnPorts, SetBaudRateSwitchesThePortAtOnce) {
    PcRs232Client pc(ports.rs232Path);
    module.post(std::make_unique<ToPcCommsModule::SetBaudRate>(9600u), rs232);
    reply("*", rs232);  // served after the rate
    ASSERT_EQ(pc.readLine().value_or(""), "*\r\n");
    EXPECT_EQ(lineRate(ports.rs232Path), 9600u);
    module.post(std::make_unique<ToPcCommsModule::SetBaudRate>(14400u), rs232);
    reply("*", rs232);
    ASSERT_EQ(pc.readLine().value_or(""), "*\r\n");
    EXPECT_EQ(lineRate(ports.rs232Path), 115200u);
}

TEST_F(PcLinkOnPorts, UsbRequestsAreAnsweredWithTheirIdAndALineFeed) {
    PcUsbClient pc(ports.usbPort);
    ASSERT_TRUE(pc.connected());
    EXPECT_EQ(nextMessage(), "UsbAttach");
    ASSERT_TRUE(pc.sendFrame(withId(0x01020304, "VE\r")));
    EXPECT_EQ(pc.answer(0x01020304).value_or(""), "?NO DOLLAR\n");
    // An id alone carries nothing; one byte after it is a text.
    ASSERT_TRUE(pc.sendFrame(withId(10, "")));
    ASSERT_TRUE(pc.sendFrame(withId(11, "V")));
    const auto answers = pc.answersWithin(300ms);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<std::uint32_t, std::string>{11, "?NO DOLLAR\n"}));
    // Commands reach the manager with their origin, and its answer returns
    // with the PC's id.
    ASSERT_TRUE(pc.sendFrame(withId(12, "$Kf3\r\n")));
    EXPECT_EQ(nextMessage(), "KfCommand 3");
    EXPECT_EQ(lastOrigin.port, CommDirectUsb);
    reply("*", lastOrigin);
    EXPECT_EQ(pc.answer(12).value_or(""), "*\n");
}

TEST_F(PcLinkOnPorts, AnAnswerForAnEarlierConnectionGoesToNoOne) {
    PcRequestOrigin earlier;
    {
        PcUsbClient first(ports.usbPort);
        EXPECT_EQ(nextMessage(), "UsbAttach");
        ASSERT_EQ(first.send("$HP\r"), 1u);
        EXPECT_EQ(nextMessage(), "HpCommand");
        earlier = lastOrigin;
    }
    EXPECT_EQ(nextMessage(), "UsbDetach");
    PcUsbClient next(ports.usbPort);
    EXPECT_EQ(nextMessage(), "UsbAttach");
    ASSERT_EQ(next.send("$HP\r"), 1u);  // the same id
    EXPECT_EQ(nextMessage(), "HpCommand");
    platform::DebugCapture debug;
    reply("*late", earlier);
    reply("*", lastOrigin);
    const auto answers = next.answersWithin(300ms);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], (std::pair<std::uint32_t, std::string>{1, "*\n"}));
    EXPECT_TRUE(debug.contains(L"Not sending to pc (asked by an earlier USB connection) 6 '*late"));
}

TEST_F(PcLinkOnPorts, AnAnswerForAnRs232PcThatLeftGoesToNoOne) {
    platform::DebugCapture debug;
    PcRequestOrigin earlier;
    {
        PcRs232Client first(ports.rs232Path);
        ASSERT_TRUE(first.write("$HP\r"));
        EXPECT_EQ(nextMessage(), "HpCommand");
        earlier = lastOrigin;
    }
    for (int i = 0; i < 400 && !debug.contains(L"RS232: the PC left the line"); ++i) std::this_thread::sleep_for(5ms);
    PcRs232Client next(ports.rs232Path);
    reply("*late", earlier);
    reply("*", rs232);  // to the line, whoever holds it
    EXPECT_EQ(next.readLine().value_or(""), "*\r\n");
    EXPECT_EQ(next.readFor(50ms), "");
    EXPECT_TRUE(debug.contains(L"Not sending to pc (asked by a PC that left the RS232 line) 7 '*late"));
}

TEST(UsbRequestIds, TokensOfThisConnectionFindTheirIdsAcrossTheWrap) {
    UsbRequestIds ids(0xFFFFFFF8u);
    const std::uint32_t earlier = ids.admit(99);
    ids.newConnection();
    std::vector<std::uint32_t> tokens;
    for (std::uint32_t id = 1; id <= 16; ++id) tokens.push_back(ids.admit(id));  // past 2^32
    EXPECT_FALSE(ids.requestId(earlier));
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ids.requestId(tokens[i]), i + 1) << tokens[i];
    EXPECT_FALSE(ids.requestId(tokens.back() + 1));  // not given yet
    // The oldest are forgotten once enough came after them.
    for (std::uint32_t i = 16; i < UsbRequestIds::remembered; ++i) ids.admit(100);
    EXPECT_EQ(ids.requestId(tokens[0]), 1u);
    ids.admit(100);
    EXPECT_FALSE(ids.requestId(tokens[0]));
    EXPECT_EQ(ids.requestId(tokens[1]), 2u);
    ids.newConnection();
    EXPECT_FALSE(ids.requestId(tokens[1]));
}

// A flood on USB fills its share of the manager's queue and then waits in
// the socket; an RS232 command still gets through, and nothing is lost.
TEST_F(PcLinkOnPorts, ALinkWithItsShareWaitingLeavesTheOtherItsTurn) {
    PcRs232Client serial(ports.rs232Path);
    PcUsbClient usb(ports.usbPort);
    EXPECT_EQ(nextMessage(), "UsbAttach");
    platform::DebugCapture debug;
    for (int i = 0; i < 40; ++i) usb.send("$HP\r");
    // Its share is taken (the rest waits in the socket) before the RS232 line comes.
    auto received = [&debug](const wchar_t* text, int times) {
        for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(5ms)) {
            int n = 0;
            for (const auto& line : debug.lines()) n += line == text;
            if (n >= times) return true;
        }
        return false;
    };
    ASSERT_TRUE(received(L"Received from pc '$HP\r'", static_cast<int>(PcCommsModule::maxWaitingPerLink)));
    ASSERT_TRUE(serial.write("$VE\r"));
    ASSERT_TRUE(received(L"Received from pc '$VE\r'", 1));
    int position = 0, usbCommands = 0;
    for (int i = 1; i <= 41; ++i) {
        const std::string message = nextMessage();
        if (message == "VeCommand" && lastOrigin.port == rs232.port) position = i;
        usbCommands += message == "HpCommand";
    }
    EXPECT_GE(position, 1);
    EXPECT_LE(position, static_cast<int>(PcCommsModule::maxWaitingPerLink) + 1);
    EXPECT_EQ(usbCommands, 40);
}

TEST_F(PcLinkOnPorts, AFrameInPiecesIsOneRequest) {
    RawPc pc(ports.usbPort);
    EXPECT_EQ(nextMessage(), "UsbAttach");
    const std::string frame = framed(9, "$VE");
    ASSERT_TRUE(pc.send(frame.substr(0, 3)));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(pc.send(frame.substr(3, 4)));
    std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(pc.send(frame.substr(7) + framed(10, "$1\r")));
    EXPECT_EQ(pc.receive(2000ms), framed(9, "?NO TERMINATOR\n") + framed(10, "?UC '1'\n"));
    pc.close();
    EXPECT_EQ(nextMessage(), "UsbDetach");
}

TEST_F(PcLinkOnPorts, AnAnswerLongerThanAFrameIsShortened) {
    PcUsbClient pc(ports.usbPort);
    EXPECT_EQ(nextMessage(), "UsbAttach");
    platform::DebugCapture debug;
    const std::string digits(1020, '5');
    const std::string answer = pc.answer(pc.send("$" + digits + "\r")).value_or("");
    EXPECT_EQ(answer.size(), 1024u);
    EXPECT_EQ(answer, ("?UC '" + digits).substr(0, 1024));
    EXPECT_TRUE(debug.contains(L"shortened to 1024 for USB"));
}

TEST_F(PcLinkOnPorts, AttachDetachAndOneClientAtATime) {
    {
        PcUsbClient first(ports.usbPort);
        EXPECT_EQ(nextMessage(), "UsbAttach");
        EXPECT_EQ(lastOrigin, (PcRequestOrigin{0, 0}));
        RawPc second(ports.usbPort);
        EXPECT_TRUE(second.closedByPeer());
        EXPECT_TRUE(first.request("VE"));
    }
    EXPECT_EQ(nextMessage(), "UsbDetach");
    // Answers for a PC that left go nowhere.
    PcRs232Client serial(ports.rs232Path);
    platform::DebugCapture debug;
    reply("*", {CommDirectUsb, 3});
    reply("*", rs232);  // served after the one above
    ASSERT_EQ(serial.readLine().value_or(""), "*\r\n");
    EXPECT_TRUE(debug.contains(L"Not sending to pc (no USB attached) 2 '*"));
    // A PC that vanishes mid-frame is a detach; the next one is served.
    {
        RawPc pc(ports.usbPort);
        EXPECT_EQ(nextMessage(), "UsbAttach");
        ASSERT_TRUE(pc.send(framed(5, "$VE\r").substr(0, 6)));
    }
    EXPECT_EQ(nextMessage(), "UsbDetach");
    RawPc next(ports.usbPort);
    EXPECT_EQ(nextMessage(), "UsbAttach");
    // A length no frame can have loses the PC its connection.
    ASSERT_TRUE(next.send(std::string("\x05\x04\x00\x00", 4) + std::string(1285, 'x')));
    EXPECT_TRUE(next.closedByPeer());
    EXPECT_EQ(nextMessage(), "UsbDetach");
}

TEST_F(PcLinkOnPorts, TheUsbStreamPipeCarriesTheBareText) {
    PcUsbClient pc(ports.usbPort, ports.usbStreamPort);
    ASSERT_TRUE(pc.streamConnected());
    EXPECT_EQ(nextMessage(), "UsbAttach");
    RawPc secondStream(ports.usbStreamPort);
    EXPECT_TRUE(secondStream.closedByPeer());  // and so the first one was taken
    streamSending(true);
    stream("*EVENT\n", {CommDirectUsb, 4});
    stream("1.25E-3\n", {CommDirectUsb, 4});
    EXPECT_EQ(pc.readStream(15, 2000ms), "*EVENT\n1.25E-3\n");
    // Stream text to RS232 stays there.
    stream("elsewhere\n", rs232);
    pc.disconnect();
    EXPECT_EQ(nextMessage(), "UsbDetach");
    stream("detached\n", {CommDirectUsb, 4});
    EXPECT_EQ(pc.readStream(1, 200ms), "");
}

TEST(PcCommsModule, ATtyGivenByPathIsSetRawAtTheStoredRate) {
    platform::FakeBoard board;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string path = ::ptsname(master);
    {
        PcCommsModule module(platform::PcLinkOptions{path, 0});
        EXPECT_EQ(module.endpoints().rs232Path, path);
        const int check = ::open(path.c_str(), O_RDWR | O_NOCTTY);  // sees the tty's settings
        termios settings{};
        ASSERT_EQ(::tcgetattr(check, &settings), 0);
        ::close(check);
        EXPECT_EQ(::cfgetospeed(&settings), B115200);
        EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), static_cast<tcflag_t>(CS8));
        ASSERT_EQ(::write(master, "$VE 12\r", 7), 7);
        std::string got;
        char c;
        while (got.size() < 14 && ::read(master, &c, 1) == 1) got += c;
        EXPECT_EQ(got, "?PARAM ERROR\r\n");
    }
    ::close(master);
}

TEST(PcCommsModule, WithoutAnRs232PortUsbWorksAlone) {
    platform::FakeBoard board;
    platform::DebugCapture debug;
    PcCommsModule module(platform::PcLinkOptions{"/nonexistent/tty", 0});
    const auto ports = module.endpoints();
    EXPECT_EQ(ports.rs232Path, "");
    EXPECT_TRUE(debug.contains(L"COM PORT - RS232 is not Established."));
    module.post(std::make_unique<ToPcCommsModule::Response>("*"), rs232);
    PcUsbClient pc(ports.usbPort);
    EXPECT_EQ(pc.request("$1").value_or(""), "?UC '1'");
    EXPECT_TRUE(debug.contains(L"Sending to pc FAILED with error"));
}

TEST(PcCommsModule, ASaturatedQueueShedsStreamsButNoAnswer) {
    platform::FakeBoard board;
    PcCommsModule module(platform::PcLinkOptions{"", 0}, PcCommsModule::OnCallingThread{});
    module.startUp();
    PcRs232Client pc(module.endpoints().rs232Path);
    module.post(std::make_unique<ToPcCommsModule::CsModeChanged>(true), rs232);
    while (module.serve(0)) {
    }
    platform::DebugCapture debug;
    for (int i = 1; i <= 25; ++i) {
        module.post(std::make_unique<ToPcCommsModule::Response>("A" + std::to_string(i)), rs232);
        if (i == 12) module.post(std::make_unique<ToPcCommsModule::Stream>("S1\n"), rs232);
    }
    module.post(std::make_unique<ToPcCommsModule::Stream>("S2\n"), rs232);  // read with the queue empty
    while (module.serve(0)) {
    }
    module.post(std::make_unique<ToPcCommsModule::Stream>("S3\n"), rs232);
    while (module.serve(0)) {
    }
    std::string expected;
    for (int i = 1; i <= 25; ++i) expected += "A" + std::to_string(i) + "\r\n";
    expected += "S2\r\r\nS3\r\r\n";
    std::string got;
    while (auto line = pc.readLine(500ms)) got += *line;
    EXPECT_EQ(got, expected);
    int saturated = 0;
    for (const auto& line : debug.lines()) saturated += line.find(L"Queue Saturated = 26'") != std::wstring::npos;
    EXPECT_EQ(saturated, 1);
}

}  // namespace
