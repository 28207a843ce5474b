#pragma once
// The analog-module stream driver "ANM0:". The instrument's code opens the
// driver and uses its four control codes; what answers behind it is an
// AnalogModuleLink: the simulated module (sim/) unless something else was
// plugged in (a test's scripted module, or a transport to a real module).
//
// The driver answers every transaction and stream read with a tag byte and
// the text, in a buffer of at most 1024 bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Wait.h"

namespace platform {

// The far side of the driver: one analog module and the line to it. The
// driver calls it from one thread at a time; the power switch may come from
// another thread.
class AnalogModuleLink {
public:
    virtual ~AnalogModuleLink() = default;

    // The module's power supply, switched by the board.
    virtual void setPower(bool on) = 0;
    // While streaming is off the module's stream text is dropped and the
    // ready event stays quiet.
    virtual bool setStreaming(bool on) = 0;
    // Signalled when stream text or raised event flags wait; one object for
    // the life of the link (auto-reset).
    virtual Waitable& streamingReadyEvent() = 0;
    // Writes one command (any bytes) and returns the answer, tag byte first,
    // at most `capacity` bytes. False, last error set, when no answer came.
    virtual bool transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) = 0;
    // The stream text waiting, tag byte first, in whole lines, at most
    // `capacity` bytes; 0 bytes when nothing waits.
    virtual bool readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) = 0;
};

// Plugs a link in behind "ANM0:" (drivers opened later reach it); null goes
// back to the default. Returns the link that was plugged in before.
std::shared_ptr<AnalogModuleLink> plugAnalogModuleLink(std::shared_ptr<AnalogModuleLink> link);

// Keeps a link plugged in for the life of the object.
class AnalogModuleLinkScope {
public:
    explicit AnalogModuleLinkScope(std::shared_ptr<AnalogModuleLink> link)
        : m_previous(plugAnalogModuleLink(std::move(link))) {}
    ~AnalogModuleLinkScope() { plugAnalogModuleLink(std::move(m_previous)); }
    AnalogModuleLinkScope(const AnalogModuleLinkScope&) = delete;
    AnalogModuleLinkScope& operator=(const AnalogModuleLinkScope&) = delete;

private:
    std::shared_ptr<AnalogModuleLink> m_previous;
};

// The module's power comes from the board (platform::board()): opening the
// driver makes the link the listener of the board's module power switch. A
// link starts off; one opened while the board powers the module is switched
// on at once.

// The module behind "ANM0:" when nothing is plugged in: defined by the
// simulator (sim/). It lives while drivers hold it.
std::shared_ptr<AnalogModuleLink> makeDefaultAnalogModuleLink();

}  // namespace platform

namespace anm {

// Control codes: functions 3000 to 3003 of device type 0x9C40, buffered, any access.
constexpr std::uint32_t IOCTL_SET_STREAMING = 0x9C402EE0;
constexpr std::uint32_t IOCTL_GET_STREAMING_READY_EVENT = 0x9C402EE4;
constexpr std::uint32_t IOCTL_TRANSACT = 0x9C402EE8;
constexpr std::uint32_t IOCTL_READ_STREAM_DATA = 0x9C402EEC;

// Every answer buffer of the driver.
constexpr std::size_t bufferSize = 1024;

// An opened driver. Closing it (destroying the owner) lets go of the link.
class Driver {
public:
    explicit Driver(std::shared_ptr<platform::AnalogModuleLink> link) : m_link(std::move(link)) {}
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // DeviceIoControl: one control code with its input and output buffers.
    // False, last error set, on an unknown code, a bad buffer or a failure
    // of the link.
    bool ioControl(std::uint32_t code, const void* in, std::size_t inSize, void* out, std::size_t outSize,
                   std::uint32_t* bytesReturned);

private:
    std::shared_ptr<platform::AnalogModuleLink> m_link;
};

using Handle = Driver*;
using DriverHandle = std::unique_ptr<Driver>;

// Opens "ANM0:"; empty, last error set, when no module can be reached.
DriverHandle openAnalogModule();
// The streaming-ready event, or null when the call fails.
platform::Handle getStreamingReadyEvent(Handle driver);
// One command text (length without terminator) and its answer into a buffer of bufferSize bytes.
bool transact(Handle driver, const char* bytes, std::uint32_t length, char* buffer, std::uint32_t& bytesReturned);
// The waiting stream text into a buffer of bufferSize bytes.
bool readStreamData(Handle driver, char* buffer, std::uint32_t& bytesReturned);

}  // namespace anm

// Driver streaming on (1) or off (0).
bool setDriverMode(anm::Handle driver, std::uint32_t value);
