#pragma once
// Runs the real lpm program for end-to-end tests: its own data folder, its
// output collected, and a clean stop.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lpmtest {

// A fresh, empty folder under the system's temp folder, removed when it goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A new instrument's EEPROM (every byte 0xFF) in the data folder, but for
// these 16-bit words: {byte address, value}, little-endian.
void storeEepromWords(const std::filesystem::path& dataFolder,
                      const std::vector<std::pair<std::size_t, std::uint16_t>>& words);

class LpmProcess {
public:
    // Starts build/lpm (or another program) with the arguments (plus
    // --headless --data <folder>).
    LpmProcess(const std::filesystem::path& dataFolder, std::vector<std::string> args = {},
               const std::filesystem::path& program = {});
    ~LpmProcess();

    // Waits until the output (stdout and stderr together) holds the text.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    std::string output() const;
    // Sends the signal and waits for the exit; returns the exit status, or -1
    // when the process had to be killed after the timeout.
    int stop(int signal, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    pid_t pid() const { return m_pid; }

private:
    void readLoop();

    pid_t m_pid = -1;
    int m_out = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::string m_output;
    int m_status = 0;
};

}  // namespace lpmtest
