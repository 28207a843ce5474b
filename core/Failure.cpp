/*
 * Turns a failed check into one line of debug output followed by a trap. Reporters that quote the
 * platform's last error fetch it first, then print, then trap; the others print only the text they
 * were given and the place. reportMessage prints and returns. Boost's assertion hooks end in the
 * same trap.
 */
#include "core/Failure.h"

#include <boost/assert.hpp>

#include <string>
#include <string_view>

#include "platform/Debug.h"

namespace core {

namespace {

// The source name a line gives: the file's name without its folders and
// extension ("UiManager"), never the path the build compiled it from.
std::string sourceName(const char* file) {
    // A null file becomes an empty name, because a string_view cannot be built from a null
    // pointer.
    std::string_view name(file ? file : "");
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // Only the last extension goes, so a.b.cpp gives a.b; a name whose only dot comes first stays
    // whole.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace

void reportFailedNonZero(const char* expression, const char* file, int line) {
    // Taken before the string work and printing below, which could overwrite it.
    const std::uint32_t error = platform::lastError();
    // The temporary from sourceName lives until the whole call ends, so its c_str() stays valid
    // while printing.
    platform::debugPrint(L"FAILED: '%hs' == 0 with GetLastError() == %u in '%hs' at line %d\r\n", expression, error,
                         sourceName(file).c_str(), line);
    platform::trap();
}

void reportFailedHandle(const char* expression, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: '%hs' == INVALID_HANDLE_VALUE with GetLastError() == %u in '%hs' at line %d\r\n",
                         expression, error, sourceName(file).c_str(), line);
    platform::trap();
}

void reportFailedWait(const char* expression, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: '%hs' == WAIT_FAILED with GetLastError() == %u in '%hs' at line %d\r\n", expression,
                         error, sourceName(file).c_str(), line);
    platform::trap();
}

void checkCondition(bool condition, const char* conditionText, const char* file, int line) {
    if (condition) return;
    platform::debugPrint(L"FAILED: '%hs' == false in '%hs' at line %d\r\n", conditionText, sourceName(file).c_str(),
                         line);
    platform::trap();
}

void failWithMessage(const char* message, const char* file, int line) {
    platform::debugPrint(L"FAILED: %hs in '%hs' at line %d\r\n", message, sourceName(file).c_str(), line);
    platform::trap();
}

// Tests nothing itself: the caller has already found the failure, and the last error must still be
// the one it left.
void failWithLastError(const char* expressionText, const char* file, int line) {
    const std::uint32_t error = platform::lastError();
    platform::debugPrint(L"FAILED: %hs with GetLastError() == %u in '%hs' at line %d\r\n", expressionText, error,
                         sourceName(file).c_str(), line);
    platform::trap();
}

void reportMessage(const char* message, const char* file, int line) {
    platform::debugPrint(L"MESSAGE: %hs in '%hs' at line %d\r\n", message, sourceName(file).c_str(), line);
}

}  // namespace core

namespace boost {

// Boost calls this for a failed BOOST_ASSERT when BOOST_ENABLE_ASSERT_HANDLER is defined, so the
// name, namespace and signature must stay as Boost declares them.
void assertion_failed(char const* expr, char const* function, char const* file, long line) {
    platform::debugPrint(L"ASSERT: '%hs' is false in '%hs' in '%hs' at line %ld\r\n", expr, function,
                         core::sourceName(file).c_str(), line);
    platform::trap();
}

// The BOOST_ASSERT_MSG counterpart; the output shows the expression without the message.
void assertion_failed_msg(char const* expr, char const* /*msg*/, char const* function, char const* file, long line) {
    assertion_failed(expr, function, file, line);
}

}  // namespace boost
