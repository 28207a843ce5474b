#pragma once
// The USB function "PCU0:" as TCP on 127.0.0.1. The control pipe is a
// listener: a client connected is the PC attached, its leaving the detach.
// Each request and each answer on it is one frame, a u32 little-endian
// length of what follows and then that many bytes (the request id and the
// text), so that the device's message boundaries survive the byte stream.
// The stream pipe is a second listener that carries bare text. One client at
// a time on each; a second one is turned away.
//
// Writes never wait: answers and stream text are queued whole and go out as
// the PC takes them; a PC that takes nothing for two seconds while bytes
// wait for it counts as gone.
//
// Everything here runs on the one thread that waits on the handles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/OutputQueue.h"
#include "platform/Wait.h"

namespace platform {

class UsbFunction {
public:
    // The largest request or answer: a 4-byte request id and 1024 bytes of text.
    static constexpr std::size_t maxFrame = 1028;
    // What may wait for the PC to take it, beyond what the socket holds itself.
    static constexpr std::size_t maxWaiting = 256 * 1024;

    // Listens on the port (0: any free one) and on the next one for the
    // stream (any free one too when the port is 0). Null, last error and the
    // reason set, when a listener cannot be opened.
    static std::unique_ptr<UsbFunction> open(std::uint32_t port, std::string& error);
    ~UsbFunction();
    UsbFunction(const UsbFunction&) = delete;
    UsbFunction& operator=(const UsbFunction&) = delete;

    std::uint16_t controlPort() const { return m_controlPort; }
    std::uint16_t streamPort() const { return m_streamPort; }

    // Signalled while a PC waits to attach.
    Waitable& attachEvent() { return m_attach; }
    // Signalled once the attached PC left (seen by a read or a write).
    Waitable& detachEvent() { return m_detach; }
    // Signalled while the attached PC's bytes wait.
    Waitable& dataEvent() { return m_data; }
    // Takes the waiting PC; false when it left before it could be taken.
    bool attach();
    bool attached() const { return m_client >= 0; }

    enum class Read { Frame, Nothing, Dropped };
    // Takes what waits of the next request frame. Frame: a whole one is in
    // the buffer (`size` bytes, id first). Nothing: it is not whole yet.
    // Dropped: the PC left, or sent a frame longer than maxFrame and was let
    // go; the detach event is set.
    Read read(char* buffer, std::size_t capacity, std::size_t& size);
    using Write = PortWrite;
    // One answer frame (id and text), queued whole when no more than
    // maxWaiting bytes then wait (noRoom: none of it). noPc: no PC attached.
    // failed: the PC went (last error set, the detach event set).
    Write write(const char* frame, std::size_t size);
    // Bare text on the stream pipe, queued whole when no more than `bound`
    // bytes then wait; noPc without a stream client, failed when it went.
    Write writeStream(const char* data, std::size_t size, std::size_t bound);
    // Bytes waiting for the PC: the handles signalled when they can move
    // (none when nothing waits), the call that moves them (and lets go a PC
    // that took nothing for too long), and the time until that rule is due.
    std::vector<Handle> roomHandles();
    void sendWaiting();
    std::uint32_t msUntilStalled() const;

    // The handles of the listeners' housekeeping (a second client turned
    // away, a stream client come or gone), and the call that serves them.
    std::vector<Handle> serviceHandles();
    void service();

private:
    class Fd : public Waitable {
    public:
        int waitFd() const override { return fd >= 0 ? fd : idle.waitFd(); }
        int fd = -1;
        Event idle;  // never set: a wait on no socket
    };
    class Room : public Fd {
    public:
        bool waitsForRoom() const override { return true; }
    };

    UsbFunction() = default;
    void dropClient();
    void dropStreamClient();

    int m_controlListener = -1;
    int m_streamListener = -1;
    int m_client = -1;
    int m_streamClient = -1;
    std::uint16_t m_controlPort = 0;
    std::uint16_t m_streamPort = 0;
    Fd m_attach;
    Fd m_data;
    Fd m_refuse;
    Fd m_streamAccept;
    Fd m_streamWatch;
    Room m_clientRoom;
    Room m_streamRoom;
    OutputQueue m_output;
    OutputQueue m_streamOutput;
    Event m_detach{Event::Reset::Auto};
    // The frame being read: its length word, then its bytes.
    unsigned char m_header[4] = {};
    std::size_t m_headerRead = 0;
    std::size_t m_bodyRead = 0;
    std::uint32_t m_bodySize = 0;
    std::vector<char> m_discard;
};

}  // namespace platform
