// Figures of the log screens, each from the Brain's side through the UI's
// properties to the repainted screen on one thread: opening the log files
// screen with 1,000 log files on the drive, moving its selection (a key, the
// selection written back, the new file's header read and shown), and a page
// of the viewer deep in a 1 GB log. Beside them their bare parts: listing
// the folder, reading one header, reading ten lines at a far offset.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../tests/support/RecordingUiManagerOut.h"
#include "ToTheUi.h"
#include "logging/LogFile.h"
#include "logging/LogFileReader.h"
#include "platform/FakeBoard.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Windowing.h"
#include "screens/UiManager.h"
#include "screens/UiManagerLogFileViewerScreenState.h"
#include "screens/UiManagerLogFilesScreenState.h"
#include "ui/UiModule.h"

namespace {

const std::wstring folder = L"\\Removable Disk\\Log Files";

// A data folder of its own with the drive in it, removed at the end.
struct Drive {
    Drive() {
        char name[] = "/tmp/lpm-bench-logs-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        root = name;
        platform::setDataFolder(root);
        std::filesystem::create_directories(logs());
    }
    ~Drive() { std::filesystem::remove_all(root); }
    std::filesystem::path logs() const { return root / "removable-disk" / "Log Files"; }
    std::filesystem::path root;
};

// A header as the writer makes it, then `lines` readings.
std::string logText(int lines) {
    LogFileInfo info;
    info.secondTitleFlag = true;
    LogHeaderFields fields;
    fields.sensorName = L"L30A";
    fields.sensorSerial = L"987654";
    fields.units = L"W";
    fields.measuringMode = 2;
    info.header = LogFile::composeLogHeader(fields, platform::SystemTime{});
    std::string text = LogFile::top(info, LogFile::statisticsBlock(LogFile::emptyStatistics(), {}, 0));
    text += ";First Pulse Arrived : 03/05/2024 at 12:30:15.750000\r\n    Timestamp    \t Channel A \t\r\n";
    char line[64];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof line, "%17.6f\t %d.%03de+00 \t\r\n", i * 0.1, i % 10, i % 1000);
        text += line;
    }
    return text;
}

// The Brain's listing of the log folder, over the recording stand-in.
class DriveOut : public lpmtest::RecordingUiManagerOut {
public:
    DriveOut() {
        answers.logFolder = true;
        answers.logFolderText = folder;
    }
    std::vector<std::wstring> logFiles() override {
        std::vector<std::wstring> names;
        for (const platform::FoundFile& f : platform::findFiles(folder, L"*.txt"))
            if (!f.directory) names.push_back(f.name);
        return names;
    }
};

// The UI module and the screen manager on the calling thread, each one's
// messages handed to the other.
class Screens {
public:
    Screens()
        : manager(out, [this](const ToUiModule::Message& m) { postCopy(ui, m); }) {
        platform::setAppFolder(LPM_SOURCE_DIR "/assets");
        ui.startUp();
        ui.serve(0);
    }
    ~Screens() { ui.tearDown(); }
    void serve() {
        ui.serve(0);
        while (std::unique_ptr<FromUiModule::Message> m = ui.readMessage()) manager.dispatch(std::move(m));
        ui.serve(0);
    }
    void press(platform::UINT key) {
        platform::injectKey(key, true, false);
        platform::injectKey(key, false, false);
        serve();
    }

    platform::FakeBoard board;
    UiModule ui{UiModule::OnCallingThread{}};
    DriveOut out;
    UiManager manager;
};

Drive& thousandFiles() {
    static Drive drive;
    static const bool written = [] {
        const std::string text = logText(20);
        for (int i = 1; i <= 1000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "987654_%02d.txt", i);
            std::ofstream(drive.logs() / name, std::ios::binary) << text;
        }
        return true;
    }();
    (void)written;
    return drive;
}

void BM_OpenLogFilesWith1000Files(benchmark::State& state) {
    thousandFiles();
    Screens screens;
    for (auto _ : state) {
        screens.manager.setState(std::make_unique<UiManagerLogFilesScreenState>(screens.manager));
        screens.serve();
    }
}
BENCHMARK(BM_OpenLogFilesWith1000Files)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ListLogFolderOf1000Files(benchmark::State& state) {
    thousandFiles();
    DriveOut out;
    for (auto _ : state) benchmark::DoNotOptimize(out.logFiles());
}
BENCHMARK(BM_ListLogFolderOf1000Files)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Each move reads a file's header for the first time: the screen opens
// again before the selection comes round.
void BM_LogFilesSelectionMove(benchmark::State& state) {
    thousandFiles();
    Screens screens;
    int moves = 0;
    for (auto _ : state) {
        if (moves++ % 900 == 0) {
            state.PauseTiming();
            screens.manager.setState(std::make_unique<UiManagerLogFilesScreenState>(screens.manager));
            screens.serve();
            state.ResumeTiming();
        }
        screens.press(platform::VK_DOWN);
    }
}
BENCHMARK(BM_LogFilesSelectionMove)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReadOneHeader(benchmark::State& state) {
    thousandFiles();
    int i = 0;
    for (auto _ : state) {
        char name[64];
        std::snprintf(name, sizeof name, "\\Removable Disk\\Log Files\\987654_%02d.txt", i++ % 1000 + 1);
        benchmark::DoNotOptimize(LogFileReader::readHeader(std::wstring(name, name + std::strlen(name))));
    }
}
BENCHMARK(BM_ReadOneHeader)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// A log of about 1 GB (some 34 million readings), written once.
const std::wstring& gigabyteLog() {
    static Drive drive;
    static const std::wstring path = [] {
        std::ofstream out(drive.logs() / "987654_01.txt", std::ios::binary);
        out << logText(0);
        std::string block;
        char line[64];
        std::uint64_t written = 0;
        for (std::uint64_t i = 0; written < (1ull << 30); ++i) {
            std::snprintf(line, sizeof line, "%17.6f\t %d.%03de+00 \t\r\n", i * 0.1, int(i % 10), int(i % 1000));
            block += line;
            if (block.size() > (1 << 20)) {
                out << block;
                written += block.size();
                block.clear();
            }
        }
        out << block;
        return folder + L"\\987654_01.txt";
    }();
    return path;
}

// Page Up and Page Down at the end of the log, the offsets known.
void BM_ViewerPageDeepIn1GbLog(benchmark::State& state) {
    const std::wstring& path = gigabyteLog();
    Screens screens;
    auto viewer = std::make_unique<UiManagerLogFileViewerScreenState>(screens.manager, path);
    UiManagerLogFileViewerScreenState& pages = *viewer;
    screens.manager.setState(std::move(viewer));
    screens.serve();
    pages.lastPage();
    screens.serve();
    bool up = true;
    for (auto _ : state) {
        if (up)
            pages.prevPage();
        else
            pages.nextPage();
        up = !up;
        screens.serve();
    }
}
BENCHMARK(BM_ViewerPageDeepIn1GbLog)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The whole file read once to find its last page.
void BM_ViewerLastPageOf1GbLog(benchmark::State& state) {
    const std::wstring& path = gigabyteLog();
    for (auto _ : state) {
        LogFileReader::Pages pages;
        pages.open(path);
        pages.last();
        benchmark::DoNotOptimize(pages.read());
    }
}
BENCHMARK(BM_ViewerLastPageOf1GbLog)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReadTenLinesAtTheEndOf1GbLog(benchmark::State& state) {
    const std::wstring& path = gigabyteLog();
    LogFileReader::Pages pages;
    pages.open(path);
    pages.last();
    for (auto _ : state) benchmark::DoNotOptimize(pages.read());
}
BENCHMARK(BM_ReadTenLinesAtTheEndOf1GbLog)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
