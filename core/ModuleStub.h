#pragma once
// A module thread that takes its inbound messages and drops them: the
// stand-in for a module whose real thread is not built yet. It owns the two
// queues a manager expects of its module.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MessageQueue.h"
#include "core/ThreadGuard.h"
#include "platform/Wait.h"

template <typename ToModule, typename FromModule>
class ModuleStub {
public:
    explicit ModuleStub(std::wstring threadName) {
        m_thread = core::startThread(std::move(threadName), [this] { run(); });
    }
    ~ModuleStub() {
        m_stop.set();
        m_thread.join();
    }
    ModuleStub(const ModuleStub&) = delete;
    ModuleStub& operator=(const ModuleStub&) = delete;

    MessageQueue<ToModule>& toModuleQueue() { return m_toModule; }
    MessageQueue<FromModule>& fromModuleQueue() { return m_fromModule; }

    // Tests keep what reaches the stub instead of dropping it.
    void keepMessages(bool on) {
        std::lock_guard lock(m_keptMutex);
        m_keep = on;
    }
    std::vector<std::unique_ptr<ToModule>> takeKeptMessages() {
        std::lock_guard lock(m_keptMutex);
        return std::move(m_kept);
    }

private:
    void run() {
        while (platform::waitAny({m_toModule.readHandle(), &m_stop}, platform::INFINITE) == platform::WAIT_OBJECT_0) {
            std::unique_ptr<ToModule> message = m_toModule.read();
            std::lock_guard lock(m_keptMutex);
            if (message && m_keep) m_kept.push_back(std::move(message));
        }
    }

    MessageQueue<ToModule> m_toModule;
    MessageQueue<FromModule> m_fromModule;
    platform::Event m_stop{platform::Event::Reset::Manual};
    std::mutex m_keptMutex;
    bool m_keep = false;
    std::vector<std::unique_ptr<ToModule>> m_kept;
    platform::Thread m_thread;
};
