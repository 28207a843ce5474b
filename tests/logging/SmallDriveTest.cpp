// A log run onto a real small file system: a tmpfs of a few megabytes as the
// flash drive, mounted in a user and mount namespace of the test's own
// (the test runs itself again under "unshare"), where the machine allows it.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "logging/CChannelsLog.h"
#include "platform/FakeBoard.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/Tick.h"
#include "support/LpmProcess.h"
#include "tests/logging/LogFileLines.h"
#include "tests/logging/LogTestData.h"

namespace {

constexpr const char* insideVariable = "LPM_LOG_SMALL_DRIVE";

class NoTimers : public TimerInterface {
public:
    void startTimer(std::uint64_t, std::function<void()>, std::uint32_t, bool, bool) override {}
    void stopTimer(std::uint64_t) override {}
};

// The removable drive as a tmpfs of the given size, unmounted when done.
class SmallDrive {
public:
    SmallDrive(const std::filesystem::path& root, const std::string& size) : m_root(root) {
        std::filesystem::create_directories(root);
        m_mounted = ::mount("tmpfs", root.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    }
    ~SmallDrive() {
        if (m_mounted) ::umount2(m_root.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_root;
    bool m_mounted = false;
};

// Fills the drive to its last byte with a file of its own.
void fillUp(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), block.size())) {
    }
    out.clear();
    for (int i = 0; i < 4096 && out.put('x'); ++i) out.flush();
}

class Run {
public:
    explicit Run(const std::filesystem::path& data) {
        platform::setDataFolder(data);
        std::filesystem::create_directories(data / "removable-disk" / "Log Files");
    }
    bool open() {
        LogFileInfo info;
        info.secondTitleFlag = true;
        info.fileName = fileName;
        info.header = LogFile::composeLogHeader(logtest::thermopileHeader(), platform::localTime());
        LogSettings settings;
        settings.stopMode = LogSettings::stopManually;
        settings.storeAllReadings = 1;
        return log.open(info, settings, 0, L"W");
    }
    // A second of readings (10,000), then the writer's next second: it has
    // written them and looked at the drive once its status counts that second.
    void second(int n) {
        for (int i = 0; i < 10000; ++i) log.postReading(logtest::readingAt(m_clockStart + n * 1'000'000 + i * 100, 1));
        log.sendBatch();
        waitUntil([&] {
            const CChannelsLog::Status s = log.status();
            return s.done || s.statistics.count >= (n + 1) * 10000u;
        });
        tick.advance(1000);
        log.sendBatch();
        waitUntil([&] {
            const CChannelsLog::Status s = log.status();
            return s.done || s.elapsed >= (n + 1) * 1'000'000u;
        });
    }
    bool waitUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::string file() { return platform::readWholeFile(fileName).value_or(""); }

    const std::wstring fileName = L"\\Removable Disk\\Log Files\\123456_01.txt";
    platform::FakeTick tick{10'000};
    platform::FakeLocalTime localTime{logtest::localTimeAt(3, 5, 2024, 12, 0, 0)};
    platform::FakeBoard board;
    NoTimers timers;
    std::uint64_t m_clockStart = Clock().microseconds();
    CChannelsLog log{timers};
};

void expectWholeAndCounted(const std::string& text, const CChannelsLog::Status& s) {
    const logtest::LogFileLines lines(text);
    EXPECT_GT(lines.data.size(), 0u);
    EXPECT_TRUE(lines.wholeReadingLines());
    EXPECT_EQ(s.statistics.count, lines.data.size());
    EXPECT_NE(text.find(";Total:" + std::to_string(lines.data.size()) + " "), std::string::npos);
}

void runInside() {
    lpmtest::TempFolder data;
    SmallDrive drive(data.path() / "removable-disk", "20800k");
    ASSERT_TRUE(drive.mounted()) << "tmpfs not mounted";
    {
        // The drive runs short: the run ends as full before a write can fail.
        Run run(data.path());
        ASSERT_TRUE(run.open());
        for (int n = 0; n < 10 && !run.log.status().done; ++n) run.second(n);
        ASSERT_TRUE(run.waitUntil([&] { return run.log.status().done; }));
        CChannelsLog::Status s = run.log.status();
        EXPECT_TRUE(s.driveFull);
        EXPECT_EQ(s.writeFailed, 0u);
        run.log.stop(CChannelsLog::stopByUser);
        expectWholeAndCounted(run.file(), run.log.status());
        std::filesystem::remove(data.path() / "removable-disk" / "Log Files" / "123456_01.txt");
    }
    {
        // Something else fills the drive between two looks at it: the write
        // that does not fit fails midway and is cut back to its last whole line.
        Run run(data.path());
        ASSERT_TRUE(run.open());
        run.second(0);
        ASSERT_EQ(logtest::LogFileLines(run.file()).data.size(), 10000u);
        fillUp(data.path() / "removable-disk" / "filler");
        run.second(1);
        ASSERT_TRUE(run.waitUntil([&] { return run.log.status().done; }));
        CChannelsLog::Status s = run.log.status();
        EXPECT_EQ(s.writeFailed, 1u);
        EXPECT_TRUE(s.driveFull);
        run.log.stop(CChannelsLog::stopByUser);
        const std::string text = run.file();
        expectWholeAndCounted(text, run.log.status());
        EXPECT_EQ(logtest::LogFileLines(text).data.size(), 10000u);
    }
}

}  // namespace

TEST(LogOnASmallDrive, TheRunEndsAsFullAndTheFileHoldsOnlyWholeCountedLines) {
    if (std::getenv(insideVariable)) {
        runInside();
        return;
    }
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no user namespaces here";
    lpmtest::TempFolder scratch;
    const std::filesystem::path output = scratch.path() / "inside.txt";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string command = std::string("unshare -rm env ") + insideVariable + "=1 '" + self +
                                "' --gtest_filter=LogOnASmallDrive.* >'" + output.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::ifstream in(output);
        ADD_FAILURE() << "inside the namespace:\n" << std::string(std::istreambuf_iterator<char>(in), {});
    }
}
