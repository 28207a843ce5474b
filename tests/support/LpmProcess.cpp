/*
 * Starts the program as a child process and gathers what it prints. The constructor forks and
 * leaves the read end of a pipe to a reader thread, which appends to a buffer that waitFor() and
 * output() look at under the same mutex. stop() reaps the child and joins the reader, so output()
 * is complete after it. The helpers set up the folder and the EEPROM file for a run.
 */
#include "support/LpmProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace lpmtest {

// Low byte first: {16, 0x1234} puts 0x34 at byte 16 and 0x12 at byte 17. An address past 2046
// makes at() throw before the file is written.
void storeEepromWords(const std::filesystem::path& dataFolder,
                      const std::vector<std::pair<std::size_t, std::uint16_t>>& words) {
    std::string eeprom(2048, '\xFF');
    for (const auto& [address, value] : words) {
        eeprom.at(address) = static_cast<char>(value & 0xFF);
        eeprom.at(address + 1) = static_cast<char>(value >> 8);
    }
    std::ofstream(dataFolder / "eeprom.bin", std::ios::binary) << eeprom;
}

TempFolder::TempFolder() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() /
             ("lpm-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal can't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

LpmProcess::LpmProcess(const std::filesystem::path& dataFolder, std::vector<std::string> args,
                       const std::filesystem::path& binary) {
    int fds[2];
    // Close-on-exec keeps the pipe out of other programs started side by side, whose copy of the
    // write end would hold off the end of output. The dup2() copies in the child don't carry the
    // flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string program = binary.empty() ? std::string(LPM_BINARY_DIR) + "/lpm" : binary.string();
    // Free USB ports, so that programs run side by side; a test may name its own.
    std::vector<std::string> all = {program, "--headless", "--data", dataFolder.string(), "--usb-port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::unsetenv("LPM_QUIET");
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    m_out = fds[0];
    m_reader = std::thread([this] { readLoop(); });
}

LpmProcess::~LpmProcess() {
    if (m_pid > 0) stop(SIGKILL, std::chrono::seconds(5));
    // Joined before the descriptor is closed, because readLoop() may still be reading from it.
    if (m_reader.joinable()) m_reader.join();
    if (m_out >= 0) ::close(m_out);
}

void LpmProcess::readLoop() {
    char buf[4096];
    for (;;) {
        // Reads without the lock, so that waitFor() can search while this blocks.
        ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(m_mutex);
        m_output.append(buf, static_cast<std::size_t>(n));
    }
}

bool LpmProcess::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(m_mutex);
            if (m_output.find(text) != std::string::npos) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string LpmProcess::output() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

int LpmProcess::stop(int signal, std::chrono::milliseconds timeout) {
    if (m_pid <= 0) return m_status;
    ::kill(m_pid, signal);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            m_pid = -1;
            if (m_reader.joinable()) m_reader.join();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_pid = -1;
    // A death by signal n becomes 128 + n: SIGKILL (9) gives 137. Later calls return this stored
    // value.
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The pipe may still hold the program's last words: read to its end.
    if (m_reader.joinable()) m_reader.join();
    return m_status;
}

}  // namespace lpmtest
