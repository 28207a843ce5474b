#include <gtest/gtest.h>

#include <boost/assert.hpp>
#include <functional>

#include "core/Failure.h"
#include "platform/Debug.h"
#include "platform/LastError.h"

namespace {

// A platform call that fails with an error code, then a later call that
// leaves another one: the check must print the first.
int failingCall() {
    platform::setLastError(87);
    return 0;
}

}  // namespace

TEST(Failure, VerifyFormsPassValuesThroughWhenTheyHold) {
    platform::DebugCapture capture;
    EXPECT_EQ(VERIFY_NON_ZERO(5), 5);
    EXPECT_EQ(VERIFY_VALID_HANDLE(3), 3);
    EXPECT_EQ(VERIFY_WAIT_RESULT(258u), 258u);
    CHECK_CONDITION(1 + 1 == 2);
    EXPECT_EQ(capture.text(), L"");
}

// Every form names the source file as the device's lines do, by its name
// alone ('FailureTest'), never by the path the build compiled it from.
TEST(Failure, EachFormPrintsItsLineNamingTheSourceFile) {
    struct Case {
        int line;  // where the check stands
        std::function<void()> fail;
        std::wstring prefix;
        bool traps;
    };
    // clang-format off
    const Case cases[] = {
        {__LINE__, [] { VERIFY_NON_ZERO(failingCall()); }, L"FAILED: 'failingCall()' == 0 with GetLastError() == 87", true},
        {__LINE__, [] { platform::setLastError(6); VERIFY_VALID_HANDLE(-1); }, L"FAILED: '-1' == INVALID_HANDLE_VALUE with GetLastError() == 6", true},
        {__LINE__, [] { platform::setLastError(5); VERIFY_WAIT_RESULT(0xFFFFFFFFu); }, L"FAILED: '0xFFFFFFFFu' == WAIT_FAILED with GetLastError() == 5", true},
        {__LINE__, [] { CHECK_CONDITION(2 < 1); }, L"FAILED: '2 < 1' == false", true},
        {__LINE__, [] { FAIL_WITH_MESSAGE("Unknown case"); }, L"FAILED: Unknown case", true},
        {__LINE__, [] { platform::setLastError(1460); FAIL_WITH_LAST_ERROR("'RegisterClass(&info)' == 0"); }, L"FAILED: 'RegisterClass(&info)' == 0 with GetLastError() == 1460", true},
        {__LINE__, [] { REPORT_MESSAGE("Invalid measurement screen in config"); }, L"MESSAGE: Invalid measurement screen in config", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        platform::DebugCapture capture;
        if (c.traps)
            EXPECT_THROW(c.fail(), platform::ThreadHalt);
        else
            EXPECT_NO_THROW(c.fail());
        EXPECT_EQ(capture.text(), c.prefix + L" in 'FailureTest' at line " + std::to_wstring(c.line) + L"\r\n");
    }
}

TEST(Failure, BoostAssertionsReportThroughOurHandler) {
    platform::DebugCapture capture;
    EXPECT_THROW(BOOST_ASSERT(1 == 2), platform::ThreadHalt);
    const int line = __LINE__ - 1;
    EXPECT_EQ(capture.text().rfind(L"ASSERT: '1 == 2' is false in '", 0), 0u) << capture.text();
    EXPECT_TRUE(capture.text().ends_with(L" in 'FailureTest' at line " + std::to_wstring(line) + L"\r\n"))
        << capture.text();
}
