/*
 * Routes the driver's control codes to an analog module link and decides which link a newly opened
 * driver gets. A shared registry holds the plugged-in link and a weak reference to the default
 * one; opening picks from it, and the driver then keeps its link alive itself. The free functions
 * wrap ioControl, check for a null driver and supply the buffer sizes.
 */
#include "platform/AnmDriver.h"

#include <algorithm>
#include <mutex>

#include "platform/Board.h"
#include "platform/LastError.h"

namespace platform {

namespace {

// The mutex guards both pointers. The weak fallback lets open drivers share one default link
// without the registry keeping it alive after the last of them closes.
struct Registry {
    std::mutex mutex;
    std::shared_ptr<AnalogModuleLink> plugged;
    std::weak_ptr<AnalogModuleLink> fallback;
};

Registry& registry() {
    static Registry r;
    return r;
}

// Call with the registry's mutex held. A plugged link wins over a living default.
std::shared_ptr<AnalogModuleLink> currentLink(Registry& r) { return r.plugged ? r.plugged : r.fallback.lock(); }

// The board's module power switch reaches whatever module is behind the driver.
void forwardPower(bool on) {
    Registry& r = registry();
    // The copy keeps the link alive while setPower runs outside the lock, so a link that calls
    // back into the registry cannot deadlock here.
    std::shared_ptr<AnalogModuleLink> link;
    {
        std::lock_guard lock(r.mutex);
        link = currentLink(r);
    }
    if (link) link->setPower(on);
}

}  // namespace

std::shared_ptr<AnalogModuleLink> plugAnalogModuleLink(std::shared_ptr<AnalogModuleLink> link) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // After the swap the parameter holds the old link, so its last reference is never dropped
    // under the lock. Drivers already open keep the link they have.
    std::swap(r.plugged, link);
    return link;
}

}  // namespace platform

namespace anm {

bool Driver::ioControl(std::uint32_t code, const void* in, std::size_t inSize, void* out, std::size_t outSize,
                       std::uint32_t* bytesReturned) {
    // Cleared first so that the check after the switch can tell whether the link set an error of
    // its own; a refused buffer or a silent failure becomes ERROR_INVALID_PARAMETER.
    platform::setLastError(platform::ERROR_SUCCESS);
    std::size_t returned = 0;
    bool ok = false;
    switch (code) {
    case IOCTL_SET_STREAMING:
        if (!in || inSize < sizeof(std::uint32_t)) break;
        ok = m_link->setStreaming(*static_cast<const std::uint32_t*>(in) != 0);
        break;
    // The caller gets a pointer to the link's own event: it must not outlive the link and is not
    // the caller's to delete.
    case IOCTL_GET_STREAMING_READY_EVENT:
        if (!out || outSize < sizeof(platform::Handle)) break;
        *static_cast<platform::Handle*>(out) = &m_link->streamingReadyEvent();
        returned = sizeof(platform::Handle);
        ok = true;
        break;
    case IOCTL_TRANSACT:
        // A null input is accepted for an empty command, while an output buffer is required.
        if ((!in && inSize) || !out) break;
        ok = m_link->transact(std::string_view(static_cast<const char*>(in), inSize), static_cast<char*>(out),
                              outSize, returned);
        break;
    case IOCTL_READ_STREAM_DATA:
        if (!out) break;
        ok = m_link->readStreamData(static_cast<char*>(out), outSize, returned);
        break;
    default:
        platform::setLastError(platform::ERROR_NOT_SUPPORTED);
        return false;
    }
    if (!ok && platform::lastError() == platform::ERROR_SUCCESS)
        platform::setLastError(platform::ERROR_INVALID_PARAMETER);
    // Capped so that a caller never reads past its buffer: a link reporting 1500 for 1024 bytes
    // yields 1024.
    if (bytesReturned) *bytesReturned = static_cast<std::uint32_t>(std::min(returned, outSize));
    return ok;
}

DriverHandle openAnalogModule() {
    platform::Registry& r = platform::registry();
    std::shared_ptr<platform::AnalogModuleLink> link;
    {
        // Lookup and creation share one lock, so two threads opening at once get the same default
        // link. makeDefaultAnalogModuleLink must therefore not plug or open a link itself, as the
        // mutex is not recursive.
        std::lock_guard lock(r.mutex);
        link = platform::currentLink(r);
        if (!link) {
            link = platform::makeDefaultAnalogModuleLink();
            r.fallback = link;
        }
    }
    if (!link) {
        platform::setLastError(platform::ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    platform::Board& board = platform::board();
    // The listener is set before the power state is read, so a switch-on between the two steps
    // still reaches the link.
    board.setAnalogModulePowerListener(&platform::forwardPower);
    if (board.analogModulePowered()) link->setPower(true);  // a link starts off
    return std::make_unique<Driver>(std::move(link));
}

platform::Handle getStreamingReadyEvent(Handle driver) {
    platform::Handle event = nullptr;
    if (!driver || !driver->ioControl(IOCTL_GET_STREAMING_READY_EVENT, nullptr, 0, &event, sizeof event, nullptr))
        return nullptr;
    return event;
}

bool transact(Handle driver, const char* bytes, std::uint32_t length, char* buffer, std::uint32_t& bytesReturned) {
    bytesReturned = 0;
    if (!driver) {
        platform::setLastError(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    // The capacity passed is the fixed bufferSize, so the caller's buffer must have 1024 bytes
    // even for a short answer.
    return driver->ioControl(IOCTL_TRANSACT, bytes, length, buffer, bufferSize, &bytesReturned);
}

bool readStreamData(Handle driver, char* buffer, std::uint32_t& bytesReturned) {
    bytesReturned = 0;
    if (!driver) {
        platform::setLastError(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    return driver->ioControl(IOCTL_READ_STREAM_DATA, nullptr, 0, buffer, bufferSize, &bytesReturned);
}

}  // namespace anm

bool setDriverMode(anm::Handle driver, std::uint32_t value) {
    if (!driver) {
        platform::setLastError(platform::ERROR_INVALID_HANDLE);
        return false;
    }
    return driver->ioControl(anm::IOCTL_SET_STREAMING, &value, sizeof value, nullptr, 0, nullptr);
}
