#pragma once
// Where the two links to a PC are: the RS232 port "COM2:" (a new raw
// pseudo-terminal unless a tty path is given) and the USB function "PCU0:"
// (a TCP listener on 127.0.0.1 for the control pipe, the next port for the
// stream pipe). The command line sets them before the PC thread starts.

#include <cstdint>
#include <string>

namespace platform {

// The control port of the USB function when none is given; its stream port
// is the next one.
constexpr std::uint16_t defaultUsbPort = 4380;

struct PcLinkOptions {
    std::string rs232Path;                // empty: a new pseudo-terminal
    std::uint32_t usbPort = defaultUsbPort;  // 0: any free port (the stream port too)
};

void setPcLinkOptions(const PcLinkOptions& options);
PcLinkOptions pcLinkOptions();

// Where a link listens ("RS232 on /dev/pts/3"): on the debug output, and on
// standard output once the program asked for it (a user needs the path even
// with the debug output silenced).
void announcePcLink(const std::string& line);
void setPcLinkAnnouncedOnStdout(bool on);

}  // namespace platform
