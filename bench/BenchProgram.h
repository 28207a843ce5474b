#pragma once
// The whole lpm program of this build for a benchmark: in a data folder of
// its own, its output in a file there, its links found from its start lines.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PcClient.h"

class BenchProgram {
public:
    // Quiet: without the debug output (LPM_QUIET=1).
    explicit BenchProgram(std::vector<std::string> args, bool quiet = true) {
        using namespace std::chrono_literals;
        m_folder = std::filesystem::temp_directory_path() / ("lpm-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::string program = LPM_BINARY_DIR "/lpm";
        std::vector<std::string> all = {program, "--headless", "--data", m_folder.string(), "--usb-port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        const std::string log = (m_folder / "output.txt").string();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (quiet)
                ::setenv("LPM_QUIET", "1", 1);
            else
                ::unsetenv("LPM_QUIET");
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline && !m_links) {
            std::this_thread::sleep_for(20ms);
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("RS232 on") != std::string::npos) m_links = lpmtest::findPcLinkEndpoints(text.str());
        }
    }
    ~BenchProgram() {
        stop(SIGTERM);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    const std::optional<lpmtest::PcLinkEndpoints>& links() const { return m_links; }
    // Processor time of the whole process so far, in seconds.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string f;
        unsigned long long user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) user = std::stoull(f);
            if (i == 15) system = std::stoull(f);
        }
        return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // The peak resident size so far, in MB.
    double peakResidentMb() const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
        return 0;
    }
    // Sends the signal and waits for the end; the time it took, in ms.
    double stop(int signal) {
        if (m_pid <= 0) return 0;
        const auto start = std::chrono::steady_clock::now();
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    std::optional<lpmtest::PcLinkEndpoints> m_links;
};
