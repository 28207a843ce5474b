#pragma once
// A scripted far side of the analog-module driver: it records every driver
// call in order and answers transactions and stream reads from a script.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AnmDriver.h"
#include "platform/LastError.h"

class FakeModuleLink : public platform::AnalogModuleLink {
public:
    struct Answer {
        bool ok = true;
        std::string bytes;  // tag and reply as the driver returns them
        std::uint32_t error = platform::ERROR_TIMEOUT;
    };
    static Answer noAnswer(std::uint32_t error = platform::ERROR_TIMEOUT) { return {false, "", error}; }

    // Answers by command text, used when no scripted answer waits.
    std::map<std::string, std::string> answers = {{"$GE\n", "@*0\n"}, {"$VE\n", "@*SA1.05\n"}};

    void setPower(bool on) override { record(on ? "power 1" : "power 0"); }
    bool setStreaming(bool on) override {
        record(on ? "stream 1" : "stream 0");
        return true;
    }
    platform::Waitable& streamingReadyEvent() override { return m_ready; }

    bool transact(std::string_view command, char* answer, std::size_t capacity, std::size_t& returned) override {
        Answer a;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back("transact " + std::string(command));
            if (!m_transactions.empty()) {
                a = m_transactions.front();
                m_transactions.pop_front();
            } else {
                auto it = answers.find(std::string(command));
                a.bytes = it != answers.end() ? it->second : "@*\n";
            }
        }
        return deliver(a, answer, capacity, returned);
    }

    bool readStreamData(char* buffer, std::size_t capacity, std::size_t& returned) override {
        Answer a;
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back("read");
            if (stuckRead) {
                // Signalled again at once: a module that always has this to say.
                a = *stuckRead;
                m_ready.set();
            } else if (m_reads.empty()) {
                a.bytes.clear();
            } else {
                a = m_reads.front();
                m_reads.pop_front();
            }
        }
        return deliver(a, buffer, capacity, returned);
    }

    // From now on every stream read returns this, and the ready event never rests.
    void stickStreamRead(Answer a) {
        {
            std::lock_guard lock(m_mutex);
            stuckRead = std::move(a);
        }
        m_ready.set();
    }

    // The next transactions answer these, in order.
    void scriptTransaction(Answer a) {
        std::lock_guard lock(m_mutex);
        m_transactions.push_back(std::move(a));
    }
    // The next stream read returns this; the ready event is signalled.
    void scriptStreamRead(Answer a) {
        {
            std::lock_guard lock(m_mutex);
            m_reads.push_back(std::move(a));
        }
        m_ready.set();
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // The calls that were transactions, as the command texts sent.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& c : calls())
            if (c.rfind("transact ", 0) == 0) out.push_back(c.substr(9));
        return out;
    }
    void clearCalls() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    void record(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    static bool deliver(const Answer& a, char* out, std::size_t capacity, std::size_t& returned) {
        returned = 0;
        if (!a.ok) {
            platform::setLastError(a.error);
            return false;
        }
        returned = std::min(capacity, a.bytes.size());
        a.bytes.copy(out, returned);
        return true;
    }

    mutable std::mutex m_mutex;
    platform::Event m_ready{platform::Event::Reset::Auto};
    std::deque<Answer> m_transactions;
    std::deque<Answer> m_reads;
    std::vector<std::string> m_calls;
    std::optional<Answer> stuckRead;
};
