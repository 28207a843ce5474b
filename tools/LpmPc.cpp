// lpm-pc: a PC program for the instrument's PC link, by hand. It sends
// commands over USB (TCP on 127.0.0.1) or RS232 (the program's
// pseudo-terminal), prints the answers, can save the screen as a PNG
// picture ($DI capture) and can print the stream.
//
//   lpm-pc '$VE' '$II'                      (USB on the default ports)
//   lpm-pc --rs232 /dev/pts/3 '$HP'
//   lpm-pc --capture screen.png
//   lpm-pc --stream 5 '$CS2'                (streams for 5 seconds)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "support/PcClient.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the arguments were
// wrong.
void usage(std::FILE* out) {
    std::fputs(
        "usage: lpm-pc [--usb PORT] [--stream-port PORT] [--rs232 PATH] [--capture FILE.png]\n"
        "              [--stream SECONDS] [COMMAND...]\n"
        "  --usb PORT          the USB control port on 127.0.0.1 (default 4380)\n"
        "  --stream-port PORT  the USB stream port (default: the control port + 1)\n"
        "  --rs232 PATH        talk over the RS232 pseudo-terminal instead of USB\n"
        "  --capture FILE.png  fetch the screen ($DI0, its slices, $DI-1) into a picture\n"
        "  --stream SECONDS    after the commands, print the stream for that long\n"
        "  COMMAND             a command such as '$VE'; its answer is printed\n",
        out);
}

// Control bytes shown as \r, \n or \xNN, so that an answer's ends are seen.
std::string shown(const std::string& text) {
    std::string out;
    // The bytes are read as unsigned so that 0xE9 is shown as \xE9; as a negative char it would be
    // widened to FFFFFFE9 when formatted.
    for (unsigned char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out.push_back(static_cast<char>(c));
    }
    return out;
}

// Takes a decimal number from 1 to 65535 with nothing after it. Empty text fails because end stays
// at text, and "4380x" because end stops at the x. The port is written even when the result is
// false.
bool readPort(const char* text, unsigned long& port) {
    char* end = nullptr;
    port = std::strtoul(text, &end, 10);
    return end != text && *end == 0 && port > 0 && port < 65536;
}

}  // namespace

int main(int argc, char** argv) {
    // A stream port of 0 means that none was given; readPort refuses 0, so the two cannot be
    // confused.
    unsigned long usbPort = 4380, streamPort = 0;
    std::string rs232, capture;
    double streamSeconds = 0;
    std::vector<std::string> commands;
    // Options and commands may be mixed in any order. An option that lacks its value, being the
    // last argument, fails its i + 1 < argc test and ends up in the unknown option branch.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (a == "--usb" && i + 1 < argc) {
            // The comma operator prints the usage and then returns 2, the exit code for wrong
            // arguments; failures of the link or the capture return 1.
            if (!readPort(argv[++i], usbPort)) return usage(stderr), 2;
        } else if (a == "--stream-port" && i + 1 < argc) {
            if (!readPort(argv[++i], streamPort)) return usage(stderr), 2;
        } else if (a == "--rs232" && i + 1 < argc) {
            rs232 = argv[++i];
        } else if (a == "--capture" && i + 1 < argc) {
            capture = argv[++i];
        } else if (a == "--stream" && i + 1 < argc) {
            // Text that is no number gives 0, which is the same as not asking for a stream.
            // Fractions are accepted.
            streamSeconds = std::atof(argv[++i]);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "lpm-pc: unknown option '%s'\n", a.c_str());
            usage(stderr);
            return 2;
        } else {
            commands.push_back(a);
        }
    }
    // Worked out after the loop, so that --usb counts wherever it stands: --usb 5000 alone gives
    // stream port 5001.
    if (!streamPort) streamPort = usbPort + 1;

    // Exactly one of the two clients is created, and it lives until main returns. The link only
    // points at it, so that commands and captures need not know which transport is used.
    std::unique_ptr<lpmtest::PcUsbClient> usb;
    std::unique_ptr<lpmtest::PcRs232Client> serial;
    lpmtest::PcLink* link;
    if (!rs232.empty()) {
        serial = std::make_unique<lpmtest::PcRs232Client>(rs232);
        if (!serial->opened()) {
            std::fprintf(stderr, "lpm-pc: cannot open '%s'\n", rs232.c_str());
            return 1;
        }
        link = serial.get();
    } else {
        // Without --stream the stream port is passed as 0, even if --stream-port was given.
        usb = std::make_unique<lpmtest::PcUsbClient>(static_cast<std::uint16_t>(usbPort),
                                                     streamSeconds > 0 ? static_cast<std::uint16_t>(streamPort) : 0);
        if (!usb->connected()) {
            std::fprintf(stderr, "lpm-pc: nothing listens on 127.0.0.1:%lu\n", usbPort);
            return 1;
        }
        link = usb.get();
    }

    // A command without an answer within 5 seconds does not stop the ones after it; it only makes
    // the final exit code 1.
    int result = 0;
    for (const auto& command : commands) {
        const auto answer = link->request(command, std::chrono::seconds(5));
        std::printf("%s -> %s\n", command.c_str(), answer ? shown(*answer).c_str() : "(no answer)");
        if (!answer) result = 1;
    }
    // The capture comes after the commands, so it can show what they changed on the screen. A
    // failure here returns at once and skips the stream.
    if (!capture.empty()) {
        std::string error;
        const auto picture = lpmtest::fetchCapture(*link, &error);
        if (!picture) {
            std::fprintf(stderr, "lpm-pc: capture failed: %s\n", error.c_str());
            return 1;
        }
        if (!platform::writePng(capture, picture->pixels, 320, 240, &error)) {
            std::fprintf(stderr, "lpm-pc: cannot write '%s': %s\n", capture.c_str(), error.c_str());
            return 1;
        }
        std::printf("screen: %u bytes compressed in %u slices, written to %s\n", picture->encodedSize,
                    picture->slices, capture.c_str());
    }
    if (streamSeconds > 0) {
        // Converted to whole milliseconds, the rest cut off: 2.5 seconds become 2500.
        const auto time = std::chrono::milliseconds(static_cast<long long>(streamSeconds * 1000));
        // SIZE_MAX sets no practical limit on the bytes, so the time ends the read. RS232 has no
        // separate stream port here and reads from the same client as the answers.
        const std::string bytes = usb ? usb->readStream(SIZE_MAX, time) : serial->readFor(time);
        // Written by length and unescaped, unlike the answers, so zero bytes reach stdout too and
        // the output can be piped.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    }
    return result;
}
