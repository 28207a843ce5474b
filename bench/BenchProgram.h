#pragma once
// The whole lpm program of this build for a benchmark: in a data folder of
// its own, its output read as it comes, each line with the time it arrived,
// its links found from its start lines.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PcClient.h"

// A number drawn on the screen ("Drawn text: 1.234", with --trace-text): a
// reading, or a value of one.
inline bool drawsReading(const std::string& line) {
    const std::string start = "Drawn text: ";
    if (line.rfind(start, 0) != 0) return false;
    std::size_t i = start.size();
    if (i < line.size() && line[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (i == digits || i == line.size() || line[i] != '.') return false;
    const std::size_t decimals = ++i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    return i > decimals && i == line.size();
}

class BenchProgram {
public:
    using Clock = std::chrono::steady_clock;
    struct Line {
        Clock::time_point at;
        std::string text;  // without its line end
    };
    struct Options {
        // Without the debug output (LPM_QUIET=1).
        bool quiet = true;
        // Files put into the data folder before the start (name, bytes).
        std::vector<std::pair<std::string, std::string>> files;
    };

    explicit BenchProgram(std::vector<std::string> args, bool quiet = true)
        : BenchProgram(std::move(args), Options{quiet, {}}) {}
    BenchProgram(std::vector<std::string> args, Options options) {
        using namespace std::chrono_literals;
        m_folder = std::filesystem::temp_directory_path() /
                   ("lpm-bench-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        for (const auto& [name, bytes] : options.files)
            std::ofstream(m_folder / name, std::ios::binary) << bytes;
        const std::string program = LPM_BINARY_DIR "/lpm";
        std::vector<std::string> all = {program, "--headless", "--data", m_folder.string(), "--usb-port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        m_started = Clock::now();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], 1);
            ::dup2(fds[1], 2);
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            if (options.quiet)
                ::setenv("LPM_QUIET", "1", 1);
            else
                ::unsetenv("LPM_QUIET");
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        m_reader = std::thread([this] { readLoop(); });
        std::size_t from = 0;
        if (waitForLine([](const std::string& l) { return l.rfind("RS232 on", 0) == 0; }, from, 20s)) {
            std::string all;
            for (std::size_t i = 0; i < from; ++i) all += text(i) + "\n";
            m_links = lpmtest::findPcLinkEndpoints(all);
        }
    }
    ~BenchProgram() {
        stop(SIGTERM);
        if (m_reader.joinable()) m_reader.join();
        if (m_out >= 0) ::close(m_out);
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    const std::optional<lpmtest::PcLinkEndpoints>& links() const { return m_links; }
    const std::filesystem::path& folder() const { return m_folder; }
    pid_t pid() const { return m_pid; }
    // Just before the fork that became the program.
    Clock::time_point started() const { return m_started; }

    // The first line from index `from` on that the test accepts; `from` is
    // left just past it (or past every line looked at, when none came in time).
    std::optional<Line> waitForLine(const std::function<bool(const std::string&)>& accept, std::size_t& from,
                                    std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            for (; from < m_lines.size(); ++from)
                if (accept(m_lines[from].text)) return m_lines[from++];
            if (m_ended || m_arrived.wait_until(lock, deadline) == std::cv_status::timeout) {
                for (; from < m_lines.size(); ++from)
                    if (accept(m_lines[from].text)) return m_lines[from++];
                return std::nullopt;
            }
        }
    }
    std::size_t lineCount() const {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    std::string text(std::size_t index) const {
        std::lock_guard lock(m_mutex);
        return index < m_lines.size() ? m_lines[index].text : std::string();
    }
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
    // The resident size now ("VmRSS") or its peak so far ("VmHWM"), in MB.
    double residentMb(const char* field = "VmRSS:") const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        const std::string name = field;
        for (std::string line; std::getline(status, line);)
            if (line.rfind(name, 0) == 0) return std::stod(line.substr(name.size())) / 1024;
        return 0;
    }
    double peakResidentMb() const { return residentMb("VmHWM:"); }
    // Sends the signal and waits for the end; the time it took, in ms.
    double stop(int signal) {
        if (m_pid <= 0) return 0;
        const auto start = Clock::now();
        ::kill(m_pid, signal);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

private:
    void readLoop() {
        char buf[65536];
        std::string partial;
        for (;;) {
            const ssize_t n = ::read(m_out, buf, sizeof buf);
            const auto at = Clock::now();
            if (n <= 0) break;
            partial.append(buf, static_cast<std::size_t>(n));
            std::lock_guard lock(m_mutex);
            std::size_t begin = 0;
            for (std::size_t end; (end = partial.find('\n', begin)) != std::string::npos; begin = end + 1) {
                std::size_t stop = end;
                while (stop > begin && partial[stop - 1] == '\r') --stop;
                m_lines.push_back({at, partial.substr(begin, stop - begin)});
            }
            partial.erase(0, begin);
            m_arrived.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_arrived.notify_all();
    }

    static inline int s_count = 0;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_out = -1;
    Clock::time_point m_started;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Line> m_lines;
    bool m_ended = false;
    std::optional<lpmtest::PcLinkEndpoints> m_links;
};
