#pragma once
// The simulated module spoken to as the driver speaks to it, and a powered
// module with a head whose stream lines a test reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sim/AnalogModule.h"

namespace simtest {

// The whole answer to one command: tag, reply and line end.
inline std::string ask(sim::AnalogModule& module, std::string_view command) {
    char buffer[1024];
    std::size_t n = 0;
    if (!module.transact(command, buffer, sizeof buffer, n)) return "<no answer>";
    return std::string(buffer, n);
}

inline std::string readStream(sim::AnalogModule& module, std::size_t capacity = 1024) {
    std::vector<char> buffer(capacity);
    std::size_t n = 0;
    EXPECT_TRUE(module.readStreamData(buffer.data(), capacity, n));
    return std::string(buffer.data(), n);
}

// A powered module with this head, its stream on and reading events on.
struct WithHead {
    explicit WithHead(const std::string& profile, sim::AnalogModule::Options options = {}) : module(options) {
        EXPECT_TRUE(module.plug(profile)) << profile;
        module.setPower(true);
        module.setStreaming(true);
        ask(module, "$__EV 1\n");
    }
    // The lines streamed over the next ms, without the tag and line ends.
    std::vector<std::string> lines(std::uint32_t ms) {
        module.advance(ms);
        std::vector<std::string> out;
        // A read of the tag alone (raised flags) holds the lines back.
        for (std::string text = readStream(module); text.size() > 1; text = readStream(module)) {
            std::istringstream in(text.substr(1));
            for (std::string line; std::getline(in, line);) out.push_back(line);
        }
        return out;
    }
    sim::AnalogModule module;
};

}  // namespace simtest
