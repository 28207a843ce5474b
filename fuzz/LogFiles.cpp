// Log files come from the flash drive, where a PC may have put anything:
// the header reader and the viewer's pages must take any bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "logging/LogFileReader.h"
#include "platform/Debug.h"
#include "platform/Paths.h"

namespace {

// Must name the same file that is written below through drive().
const std::wstring path = L"\\Removable Disk\\fuzz.txt";

std::filesystem::path drive() {
    // Set up once per process; later inputs reuse the folder and overwrite the file.
    static const std::filesystem::path folder = [] {
        platform::setDebugToStderr(false);
        // mkdtemp replaces the X's in place, so this is a writable array and is used as a path
        // only afterwards.
        char name[] = "/tmp/lpm-fuzz-logs-XXXXXX";
        if (!::mkdtemp(name)) std::abort();
        platform::setDataFolder(name);
        std::filesystem::create_directories(std::filesystem::path(name) / "removable-disk");
        return std::filesystem::path(name) / "removable-disk";
    }();
    return folder;
}

void readPage(LogFileReader::Pages& pages) {
    const LogFileReader::Pages::Page page = pages.read();
    if (page.lines.size() > LogFileReader::Pages::linesPerPage) std::abort();
    // Both ends are inclusive: first 11 and last 20 must come with 10 lines. An empty page is
    // exempt.
    if (!page.lines.empty() && page.last - page.first + 1 != static_cast<int>(page.lines.size())) std::abort();
    for (const auto& fields : page.lines)
        for (const std::string& field : fields) LogFileReader::numberField(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner block closes the stream, so the bytes are flushed before the reader opens the
        // file.
        std::ofstream out(drive() / "fuzz.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    LogFileReader::readHeader(path);
    LogFileReader::Pages pages;
    // Refusing the file is an accepted outcome.
    if (!pages.open(path)) return 0;
    readPage(pages);
    pages.next();
    readPage(pages);
    pages.skipForward(10);
    readPage(pages);
    pages.last();
    readPage(pages);
    pages.previous();
    pages.skipBackward(10);
    readPage(pages);
    // The moves above may overshoot either end of a short file, yet the page must stay in range. A
    // count of 0 aborts too, so a file that opens needs at least one page.
    if (pages.page() < 0 || pages.page() >= pages.count()) std::abort();
    return 0;
}
