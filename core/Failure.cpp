#include "core/Failure.h"

#include <boost/assert.hpp>

#include "platform/Debug.h"

namespace core {

void reportFailedNonZero(const char* expression, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: '%hs' == 0 with GetLastError() == %u in '%hs' at line %d\r\n", expression, error,
                         file, line);
    platform::trap();
}

void reportFailedHandle(const char* expression, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: '%hs' == INVALID_HANDLE_VALUE with GetLastError() == %u in '%hs' at line %d\r\n",
                         expression, error, file, line);
    platform::trap();
}

void reportFailedWait(const char* expression, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: '%hs' == WAIT_FAILED with GetLastError() == %u in '%hs' at line %d\r\n",
                         expression, error, file, line);
    platform::trap();
}

void checkCondition(bool condition, const char* conditionText, const char* file, int line) {
    if (condition) return;
    platform::debugPrint(L"FAILED: '%hs' == false in '%hs' at line %d\r\n", conditionText, file, line);
    platform::trap();
}

void failWithMessage(const char* message, const char* file, int line) {
    platform::debugPrint(L"FAILED: %hs in '%hs' at line %d\r\n", message, file, line);
    platform::trap();
}

void failWithLastError(const char* expressionText, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: %hs with GetLastError() == %u in '%hs' at line %d\r\n", expressionText, error,
                         file, line);
    platform::trap();
}

void reportMessage(const char* message, const char* file, int line) {
    platform::debugPrint(L"MESSAGE: %hs in '%hs' at line %d\r\n", message, file, line);
}

}  // namespace core

namespace boost {

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
    platform::debugPrint(L"ASSERT: '%hs' is false in '%hs' in '%hs' at line %ld\r\n", expr, function, file, line);
    platform::trap();
}

void assertion_failed_msg(char const* expr, char const* /*msg*/, char const* function, char const* file, long line) {
    assertion_failed(expr, function, file, line);
}

}  // namespace boost
