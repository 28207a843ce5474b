#include "platform/Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/Utf8.h"

namespace platform {

namespace {
thread_local std::shared_ptr<std::atomic<bool>> t_released;
thread_local int t_priority = 251;  // the device's default thread priority
std::atomic<bool> g_shutdown{false};
// The shutdown event's descriptor for the signal handler: a plain number that
// outlives every object, since a signal may come while statics are destroyed.
std::atomic<int> g_shutdownFd{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
}  // namespace

std::uint32_t currentThreadId() { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

void setCurrentThreadName(const std::wstring& name) {
    std::string narrow = toUtf8(name).substr(0, 15);
    ::pthread_setname_np(::pthread_self(), narrow.c_str());
}

void setCurrentThreadPriority(int level) { t_priority = level; }

int currentThreadPriority() { return t_priority; }

bool currentThreadReleased() { return g_shutdown || (t_released && t_released->load()); }

Thread::~Thread() { join(); }

Thread::Thread(Thread&& other) noexcept
    : m_thread(std::move(other.m_thread)), m_released(std::move(other.m_released)), m_id(std::move(other.m_id)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        join();
        m_thread = std::move(other.m_thread);
        m_released = std::move(other.m_released);
        m_id = std::move(other.m_id);
    }
    return *this;
}

void Thread::start(std::function<void()> body, std::function<void()> announce) {
    join();
    m_released = std::make_shared<std::atomic<bool>>(false);
    m_id = std::make_shared<std::atomic<std::uint32_t>>(0);
    auto started = std::make_shared<Event>(Event::Reset::Manual);
    m_thread = std::thread([released = m_released, id = m_id, started, body = std::move(body),
                            announce = std::move(announce)] {
        t_released = released;
        id->store(currentThreadId());
        if (announce) announce();
        started->set();
        body();
    });
    // The id is known before start returns, so owners can print or compare it.
    waitOne(started.get(), INFINITE);
}

void Thread::join() {
    if (!m_thread.joinable()) return;
    if (m_released) m_released->store(true);
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void Thread::detach() {
    if (m_thread.joinable()) m_thread.detach();
}

Event& shutdownEvent() {
    // Never destroyed: its descriptor must stay open for a late signal.
    static Event* e = new Event(Event::Reset::Manual);
    return *e;
}

void requestShutdown() {
    g_shutdown = true;
    shutdownEvent().set();
}

bool shutdownRequested() { return g_shutdown; }

namespace {
extern "C" void onShutdownSignal(int) {
    // Only async-signal-safe work: a flag and an eventfd write, with the
    // interrupted code's errno kept.
    const int savedErrno = errno;
    g_shutdown = true;
    const int fd = g_shutdownFd.load();
    if (fd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}
}  // namespace

void installShutdownSignals() {
    g_shutdownFd = shutdownEvent().waitFd();  // made before any signal can arrive
    struct sigaction sa{};
    sa.sa_handler = onShutdownSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
