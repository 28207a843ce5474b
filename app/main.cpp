// lpm: the laser power meter, on the simulated analog module.

#include <cstdio>
#include <cstring>
#include <string>

#include "core/WinMain.h"
#include "platform/Paths.h"
#include "platform/Thread.h"

namespace {

void usage(std::FILE* out) {
    std::fputs(
        "usage: lpm [--data DIR] [--headless] [--help]\n"
        "  --data DIR   data folder: EEPROM, removable disks, module state (default ./lpm-data)\n"
        "  --headless   no window, even when a display is there\n"
        "  --help       this text\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
            platform::setDataFolder(argv[++i]);
        } else if (!std::strcmp(argv[i], "--headless")) {
            // No display layer yet: always headless.
        } else {
            std::fprintf(stderr, "lpm: unknown argument '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
    }
    platform::installShutdownSignals();
    return core::WinMain();
}
