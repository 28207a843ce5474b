// The USB function's listener, on its own: what the kernel does for PCs
// before the PC thread gets to them.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "platform/UsbFunction.h"

// PCs that connect while the PC thread is busy elsewhere (a PC reconnecting
// at once, several knocking together) finish their handshake at once
// instead of trying again a second later.
TEST(UsbFunction, PcsKnockingTogetherAllFinishTheirHandshakeBeforeAnyIsTaken) {
    std::string error;
    const auto usb = platform::UsbFunction::open(0, error);
    ASSERT_TRUE(usb) << error;
    constexpr int pcs = 32;
    std::vector<int> sockets;
    for (int i = 0; i < pcs; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(usb->controlPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sockets.push_back(fd);
    }
    int connected = 0;
    for (int fd : sockets) {
        pollfd out{fd, POLLOUT, 0};
        int err = -1;
        socklen_t size = sizeof err;
        if (::poll(&out, 1, 500) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) == 0 && err == 0)
            ++connected;
        ::close(fd);
    }
    EXPECT_EQ(connected, pcs);
}
