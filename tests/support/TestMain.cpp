// The tests' main: quiet debug output unless LPM_VERBOSE is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Debug.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* verbose = std::getenv("LPM_VERBOSE");
    platform::setDebugToStderr(verbose && *verbose && *verbose != '0');
    return RUN_ALL_TESTS();
}
