#pragma once
// A module thread that takes its inbound messages and drops them: the
// stand-in for a module whose real thread is not built yet. It owns the two
// queues a manager expects of its module.

#include <string>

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

private:
    void run() {
        while (platform::waitAny({m_toModule.readHandle(), &m_stop}, platform::INFINITE) == platform::WAIT_OBJECT_0) {
            m_toModule.read();
        }
    }

    MessageQueue<ToModule> m_toModule;
    MessageQueue<FromModule> m_fromModule;
    platform::Event m_stop{platform::Event::Reset::Manual};
    platform::Thread m_thread;
};
