// Eight hours of a log in the whole program: the readings of 8 h at 10 a
// second (288,000) streamed by the simulated thermopile at 10,000 lines a
// second, every one of them stored, the log started from the keypad (its
// settings stored on the instrument before). Reported: the time it took,
// the file's size and reading lines, the readings lost (gaps in the
// module's time stamps, and lines short of the count: must be 0), and the
// resident size at the log's start, 5 s into it, at its end and its most in
// between (no growth after the logging screen's first seconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "BenchProgram.h"
#include "support/PcClient.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t readings = 8 * 3600 * 10;
constexpr int linesPerSecond = 10000;

// A new instrument of the full feature set that stops its logs after
// `readings` readings and stores every one.
std::string eeprom() {
    std::string bytes(2048, '\xFF');
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(8, 2, 2);
    put(54, 3, 2);    // the numeric screen
    put(122, 2, 2);   // stop after a count of readings
    put(124, 1, 2);   // store every reading
    put(126, 1, 2);   // the reading itself, not an average
    put(128, 1, 2);   // the count's factor
    put(130, readings, 4);
    return bytes;
}

struct FileFigures {
    std::uintmax_t bytes = 0;
    std::uint64_t lines = 0;  // reading lines
    std::uint64_t gaps = 0;   // readings missing between two lines
};

// The reading lines follow the column title; each starts with its time
// stamp in seconds, to the module's millisecond, which holds 10 lines at
// this rate. Readings went missing where a millisecond is skipped or one
// between the first and the last holds fewer than 10.
FileFigures readLog(const std::filesystem::path& file) {
    FileFigures f;
    f.bytes = std::filesystem::file_size(file);
    std::ifstream in(file, std::ios::binary);
    bool data = false;
    constexpr std::uint64_t perMs = linesPerSecond / 1000;
    long long ms = -1;
    std::uint64_t inMs = 0;
    bool first = true;
    for (std::string line; std::getline(in, line);) {
        if (!data) {
            data = line.find("Timestamp") != std::string::npos && line[0] != ';';
            continue;
        }
        if (line.empty() || line[0] == ';' || line[0] == '\r') continue;
        ++f.lines;
        const long long t = std::llround(std::strtod(line.c_str(), nullptr) * 1000);
        if (t == ms) {
            ++inMs;
            continue;
        }
        if (ms >= 0) {
            if (!first && inMs < perMs) f.gaps += perMs - inMs;
            if (t > ms + 1) f.gaps += static_cast<std::uint64_t>(t - ms - 1) * perMs;
            first = false;
        }
        ms = t;
        inMs = 1;
    }
    return f;
}

bool drawn(const std::string& line, const std::string& text) { return line == "Drawn text: " + text; }

void BM_EightHourLog(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchProgram lpm({"--head", "thermopile", "--stream-rate", std::to_string(linesPerSecond), "--trace-text"},
                         BenchProgram::Options{false, {{"eeprom.bin", eeprom()}}});
        std::filesystem::create_directories(lpm.folder() / "removable-disk");
        if (!lpm.links()) return state.SkipWithError("the program did not start");
        lpmtest::PcUsbClient pc(lpm.links()->usbPort);
        std::size_t from = 0;
        if (!lpm.waitForLine(drawsReading, from, 20s)) return state.SkipWithError("no reading on the screen");
        // The soft keys' pages until "Log" is on the third key; then the log
        // settings, whose first soft key starts the log.
        bool log = false;
        for (int page = 0; page < 8 && !log; ++page) {
            std::size_t mark = lpm.lineCount();
            pc.request("$SK 3");
            log = lpm.waitForLine([](const std::string& l) { return drawn(l, "Log"); }, mark, 2s).has_value();
        }
        if (!log) return state.SkipWithError("no Log soft key");
        from = lpm.lineCount();
        pc.request("$SK 2");
        if (!lpm.waitForLine([](const std::string& l) { return drawn(l, "Log Settings"); }, from, 10s))
            return state.SkipWithError("the log settings did not open");
        std::this_thread::sleep_for(1s);
        from = lpm.lineCount();
        const double rssAtStart = lpm.residentMb();
        state.ResumeTiming();
        const auto start = BenchProgram::Clock::now();
        pc.request("$SK 0");
        double rssMost = rssAtStart, rssAfter5s = 0;
        bool ended = false;
        const auto deadline = start + 10min;
        while (!ended && BenchProgram::Clock::now() < deadline) {
            ended = lpm.waitForLine([](const std::string& l) { return l.rfind("Drawn text: Total readings: ", 0) == 0; },
                                    from, 1s)
                        .has_value();
            rssMost = std::max(rssMost, lpm.residentMb());
            if (rssAfter5s == 0 && BenchProgram::Clock::now() - start >= 5s) rssAfter5s = lpm.residentMb();
        }
        const double seconds = std::chrono::duration<double>(BenchProgram::Clock::now() - start).count();
        state.PauseTiming();
        if (!ended) return state.SkipWithError("the log did not end");
        const double rssAtEnd = lpm.residentMb();
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(lpm.folder() / "removable-disk"))
            if (entry.path().extension() == ".txt") file = entry.path();
        if (file.empty()) return state.SkipWithError("no log file on the drive");
        const FileFigures f = readLog(file);
        state.counters["log_s"] = seconds;
        state.counters["file_mb"] = static_cast<double>(f.bytes) / 1e6;
        state.counters["lines"] = static_cast<double>(f.lines);
        state.counters["lost"] = static_cast<double>(f.gaps + (f.lines < readings ? readings - f.lines : 0));
        state.counters["rss_start_mb"] = rssAtStart;
        state.counters["rss_end_mb"] = rssAtEnd;
        state.counters["rss_most_mb"] = rssMost;
        state.counters["rss_5s_mb"] = rssAfter5s;
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_EightHourLog)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
