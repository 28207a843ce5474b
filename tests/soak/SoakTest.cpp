// A few minutes of the whole program used at random, as careless hands and
// PC programs would: keys pressed, PC commands of every kind (malformed ones
// too), screen captures, USB clients connecting and leaving, the drive
// pulled and put back, and the head changed (the simulated module's head
// steps). Throughout, "$HP" is answered at once, readings keep being
// processed, a capture of the screen comes back, and no log line that
// reached the drive is lost; at the end the stop request ends it cleanly.
//
// Not part of the default test run: `cmake --build build --target soak`
// (LPM_SOAK_SECONDS sets the length; 180 s without it).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/LpmProcess.h"
#include "support/PcClient.h"
#include "tests/logging/LogFileLines.h"

using lpmtest::LpmProcess;
using lpmtest::PcUsbClient;
using lpmtest::TempFolder;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

int soakSeconds() {
    const char* text = std::getenv("LPM_SOAK_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 180;
}

// Commands a PC program might send: read-only words, the module's words,
// mode choices, zeroing, and malformed text. Nothing that ends the program
// or rewrites the EEPROM. Each is answered with one line.
const std::vector<std::string> pcCommands = {
    "$VE", "$VF", "$VB", "$II", "$HP", "$QD", "$QT", "$BV", "$BS", "$RC", "$KP", "$MM", "$MM 2", "$MM 5",
    "$MM 4", "$ZQ", "$ZE", "$ZA", "$GE", "$AE", "$DE", "$AD 1", "$CV 2", "$AR", "$HI", "$AZ$HI", "$RK 0 4",
    "$KF 0", "$VE 12", "$", "$ZZ", "$MM 99", "$RK", "$SK 42",
};
// What only the USB link gets: a stream started and stopped, and frames
// that no line framer cuts as the sender meant.
const std::vector<std::string> usbOnly = {"$CS 2", "$CS 1", "$HP$HP", "$\x01\xff", "", "VE"};

// The heads a person plugs in, one after the other, and a while without one.
const std::vector<std::string> heads = {"photodiode", "none", "thermopile-position", "pyroelectric", "thermopile"};

// Lines of each log file on the drive (and its second): a file may grow, or
// go with its drive, but a line once there stays.
std::map<std::string, std::size_t> logLines(const std::filesystem::path& data) {
    std::map<std::string, std::size_t> lines;
    for (const char* drive : {"removable-disk", "removable-disk2"}) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(data / drive, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".txt") continue;
            std::ifstream in(it->path());
            std::size_t count = 0;
            for (std::string line; std::getline(in, line);) ++count;
            lines[std::filesystem::relative(it->path(), data).string()] = count;
        }
    }
    return lines;
}

class Soak : public ::testing::Test {
protected:
    void note(const std::string& what) {
        std::lock_guard lock(m_mutex);
        if (m_faults.size() < 20) m_faults.push_back(what);
    }
    std::vector<std::string> faults() {
        std::lock_guard lock(m_mutex);
        return m_faults;
    }
    std::atomic<bool> stop{false};

private:
    std::mutex m_mutex;
    std::vector<std::string> m_faults;
};

}  // namespace

TEST_F(Soak, RandomUseForMinutesNeverStopsTheProgram) {
    const int seconds = soakSeconds();
    TempFolder data;
    std::filesystem::create_directories(data.path() / "removable-disk");
    std::vector<std::string> args = {"--usb-port", "0", "--head", "thermopile", "--trace-readings", "--trace-text",
                                     "--laser", "0.5"};
    // A head change every 20 s (the module's clock starts with the program).
    for (int at = 20, i = 0; at < seconds; at += 20, ++i)
        args.insert(args.end(), {"--head", heads[static_cast<std::size_t>(i) % heads.size()] + "@" + std::to_string(at)});
    LpmProcess lpm(data.path(), args);
    ASSERT_TRUE(lpm.waitFor("RS232 on ", 20s)) << lpm.output();
    const auto links = lpmtest::findPcLinkEndpoints(lpm.output());
    ASSERT_TRUE(links) << lpm.output();
    ASSERT_TRUE(lpm.waitFor("Processed reading: ", 20s)) << lpm.output();
    const std::uint16_t port = links->usbPort;
    // A log runs from the start (it ends when its drive is pulled, and the
    // random keys may start others): the soft keys' pages until "Log" is on
    // the third key, its settings, and their first key starts it.
    {
        PcUsbClient pc(port);
        bool started = false;
        for (int page = 0; page < 8 && !started; ++page) {
            const std::size_t mark = lpm.output().size();
            pc.request("$SK 3");
            const auto deadline = Clock::now() + 2s;
            while (!started && Clock::now() < deadline) {
                std::this_thread::sleep_for(20ms);
                started = lpm.output().find("Drawn text: Log\r\n", mark) != std::string::npos;
            }
        }
        ASSERT_TRUE(started) << "no Log soft key";
        const std::size_t mark = lpm.output().size();
        pc.request("$SK 2");
        ASSERT_TRUE(lpm.waitFor("Drawn text: Log Settings")) << lpm.output().substr(mark);
        pc.request("$SK 0");
        const auto deadline = Clock::now() + 10s;
        while (logLines(data.path()).empty() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
        ASSERT_FALSE(logLines(data.path()).empty()) << "the log did not start";
        // Its first readings reach the drive before the random hands begin.
        while (logLines(data.path()).begin()->second < 40 && Clock::now() < deadline + 10s)
            std::this_thread::sleep_for(50ms);
    }
    std::map<std::string, std::size_t> lines = logLines(data.path());
    std::printf("soak: the log started with %zu lines\n", lines.begin()->second);

    std::vector<std::thread> users;
    // The PC on RS232: keys (not Power) and commands at random, a capture
    // now and then, and after each a "$HP" that must be answered at once.
    std::atomic<std::size_t> hpAnswered{0};
    std::atomic<int> slowestHpMs{0};
    users.emplace_back([&, seed = 1u] {
        std::mt19937 random(seed);
        lpmtest::PcRs232Client pc(links->rs232Path);
        if (!pc.opened()) return note("RS232 did not open");
        for (int n = 0; !stop; ++n) {
            if (n % 100 == 99) {
                std::string error;
                if (!lpmtest::fetchCapture(pc, &error)) note("no capture on RS232: " + error);
            } else if (random() % 2) {
                const std::string key = "$SK " + std::to_string(std::uniform_int_distribution<>(0, 8)(random));
                if (!pc.request(key, 10s)) note(key + " was not answered on RS232");
            } else {
                const std::string& command = pcCommands[random() % pcCommands.size()];
                if (!pc.request(command, 10s)) note(command + " was not answered on RS232");
            }
            // Answers that came late are passed over; the ping's is "*".
            const auto asked = Clock::now();
            pc.write("$HP\r");
            bool answered = false;
            while (!answered) {
                const auto line = pc.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
                    asked + 5s - Clock::now()));
                if (!line) break;
                answered = line->find_first_not_of("\r\n") != std::string::npos &&
                           line->substr(0, line->find_first_of("\r\n")) == "*";
            }
            if (!answered) {
                note("$HP was not answered on RS232 within 5 s");
                continue;
            }
            ++hpAnswered;
            const int ms = static_cast<int>(std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
            if (ms > slowestHpMs) slowestHpMs = ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(10, 150)(random)));
        }
    });
    // USB clients that come and go: each does a few of the same (and a
    // stream), and one in three leaves without waiting for its last answer.
    users.emplace_back([&, seed = 2u] {
        std::mt19937 random(seed);
        while (!stop) {
            // The last client's leaving may not have been seen yet: until
            // then a new one is turned away, and tries again.
            std::optional<PcUsbClient> client;
            for (int attempt = 0; attempt < 20 && !stop && !client; ++attempt) {
                client.emplace(port, links->streamPort);
                if (!client->request("$HP", 2s)) {
                    client.reset();
                    std::this_thread::sleep_for(100ms);
                }
            }
            if (stop) break;
            if (!client) {
                note("no new USB client was answered for 4 s");
            } else {
                PcUsbClient& pc = *client;
                const int actions = std::uniform_int_distribution<>(1, 20)(random);
                for (int i = 0; i < actions && !stop; ++i) {
                    std::string command;
                    switch (random() % 4) {
                    case 0: command = "$SK " + std::to_string(std::uniform_int_distribution<>(0, 8)(random)); break;
                    case 1: command = usbOnly[random() % usbOnly.size()]; break;
                    default: command = pcCommands[random() % pcCommands.size()];
                    }
                    if (i == actions - 1 && random() % 3 == 0) {
                        pc.send(command + "\r");
                    } else if (i % 10 == 9) {
                        std::string error;
                        if (!lpmtest::fetchCapture(pc, &error)) note("no capture on USB: " + error);
                    } else if (!pc.request(command, 10s)) {
                        note("'" + command + "' was not answered on USB");
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(5, 100)(random)));
                }
            }
            client.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<>(50, 500)(random)));
        }
    });
    // The drive is pulled for 3 s every 10 s.
    users.emplace_back([&] {
        const auto drive = data.path() / "removable-disk", away = data.path() / "removable-disk-away";
        for (int tick = 0; !stop; ++tick) {
            std::this_thread::sleep_for(1s);
            std::error_code ec;
            if (tick % 10 == 6) std::filesystem::rename(drive, away, ec);
            if (tick % 10 == 9) std::filesystem::rename(away, drive, ec);
        }
        std::error_code ec;
        if (std::filesystem::exists(away)) std::filesystem::rename(away, drive, ec);
    });

    // The readings go on (the longest a head is away is 20 s); no log line goes.
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    auto lastReadings = Clock::now();
    std::size_t readingsSeen = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(500ms);
        const std::string output = lpm.output();
        std::size_t readings = 0;
        for (std::size_t at = 0; (at = output.find("Processed reading: ", at)) != std::string::npos; ++at) ++readings;
        if (readings > readingsSeen) {
            readingsSeen = readings;
            lastReadings = Clock::now();
        } else if (Clock::now() - lastReadings > 30s) {
            note("no reading processed for 30 s");
            lastReadings = Clock::now();
        }
        for (const auto& [file, count] : logLines(data.path())) {
            std::size_t& before = lines[file];
            if (count < before) note(file + " lost lines: " + std::to_string(before) + " -> " + std::to_string(count));
            before = std::max(before, count);
        }
        if (output.find("EXCEPTION") != std::string::npos) {
            note("an exception was reported");
            break;
        }
    }
    stop = true;
    for (auto& user : users) user.join();

    const auto stopping = Clock::now();
    const int status = lpm.stop(SIGTERM, 5s);
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopping).count();
    std::printf("soak: %d s, $HP answered %zu times (slowest %d ms), %zu reading traces, %zu log files, "
                "stopped in %.0f ms\n",
                seconds, hpAnswered.load(), slowestHpMs.load(), readingsSeen, lines.size(), stopMs);
    std::fflush(stdout);
    EXPECT_EQ(status, 0) << lpm.output().substr(lpm.output().size() > 20000 ? lpm.output().size() - 20000 : 0);
    EXPECT_LT(stopMs, 1000);
    // Every file that reached the drive is there, whole, unless its run was
    // discarded (the logging screen was left during it); no reading was
    // dropped on its way to the drive.
    const auto atEnd = logLines(data.path());
    const std::string output = lpm.output();
    EXPECT_EQ(output.find("readings dropped"), std::string::npos);
    if (seconds > 25) {
        EXPECT_NE(output.find("Head type : Photodiode"), std::string::npos) << "the head was not changed";
    }
    std::size_t discarded = 0;
    for (const auto& [file, count] : lines) {
        const std::string name = std::filesystem::path(file).filename().string();
        if (!atEnd.count(file) && output.find(name + " discarded\r\n") != std::string::npos) {
            ++discarded;
            continue;
        }
        EXPECT_TRUE(atEnd.count(file)) << file << " is gone; the data folder holds:" << [&] {
            std::string all;
            for (const auto& e : std::filesystem::recursive_directory_iterator(data.path()))
                all += "\n  " + e.path().string();
            return all;
        }();
        std::ifstream in(data.path() / file, std::ios::binary);
        const logtest::LogFileLines log(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_TRUE(log.wholeReadingLines()) << file;
    }
    std::printf("soak: %zu of them discarded by leaving the logging screen\n", discarded);
    for (const std::string& fault : faults()) ADD_FAILURE() << fault;
}
