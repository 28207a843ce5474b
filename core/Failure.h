#pragma once
// Checks of platform calls and invariants. A failed check prints one line
// naming what failed and where, then traps (platform/Trap.h): the thread
// halts in its exception banner while the others run on. reportMessage only
// reports. Use the macros; they supply the expression text, file and line.

#include <cstdint>
#include <type_traits>

#include "platform/LastError.h"
#include "platform/Trap.h"

namespace core {

void reportFailedNonZero(const char* expression, const char* file, int line);
void reportFailedHandle(const char* expression, const char* file, int line);
void reportFailedWait(const char* expression, const char* file, int line);

// Fails when value is 0 (or a null pointer); returns the value.
template <typename T>
T verifyNonZero(T value, const char* expression, const char* file, int line) {
    if (!value) reportFailedNonZero(expression, file, line);
    return value;
}

// Fails when the handle is the invalid handle value (all bits set, or a
// null pointer for pointer handles); returns the handle.
template <typename T>
T verifyValidHandle(T value, const char* expression, const char* file, int line) {
    bool invalid;
    if constexpr (std::is_pointer_v<T>)
        invalid = value == nullptr;
    else
        invalid = value == static_cast<T>(-1);
    if (invalid) reportFailedHandle(expression, file, line);
    return value;
}

// Fails when a wait returned WAIT_FAILED; returns the result.
inline std::uint32_t verifyWaitResult(std::uint32_t result, const char* expression, const char* file, int line) {
    if (result == 0xFFFFFFFFu) reportFailedWait(expression, file, line);
    return result;
}

void checkCondition(bool condition, const char* conditionText, const char* file, int line);
void failWithMessage(const char* message, const char* file, int line);
void failWithLastError(const char* expressionText, const char* file, int line);
void reportMessage(const char* message, const char* file, int line);

}  // namespace core

#define VERIFY_NON_ZERO(expr) ::core::verifyNonZero((expr), #expr, __FILE__, __LINE__)
#define VERIFY_VALID_HANDLE(expr) ::core::verifyValidHandle((expr), #expr, __FILE__, __LINE__)
#define VERIFY_WAIT_RESULT(expr) ::core::verifyWaitResult((expr), #expr, __FILE__, __LINE__)
#define CHECK_CONDITION(cond) ::core::checkCondition(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
#define FAIL_WITH_MESSAGE(msg) ::core::failWithMessage((msg), __FILE__, __LINE__)
#define FAIL_WITH_LAST_ERROR(text) ::core::failWithLastError((text), __FILE__, __LINE__)
#define REPORT_MESSAGE(msg) ::core::reportMessage((msg), __FILE__, __LINE__)
