// The tests' main: quiet debug output unless LPM_VERBOSE is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Debug.h"
#include "platform/Paths.h"
#include "platform/PcLinkOptions.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* verbose = std::getenv("LPM_VERBOSE");
    platform::setDebugToStderr(verbose && *verbose && *verbose != '0');
    // A UI thread started by a test reads the project's gui.json unless the test gives its own.
    platform::setAppFolder(LPM_SOURCE_DIR "/assets");
    // A PC link a test builds listens on free ports, so that tests run side by side.
    platform::setPcLinkOptions({"", 0});
    return RUN_ALL_TESTS();
}
