#pragma once
// Failures of drawing calls. A guarded wrapper that sees its call fail
// reports the call as written, with the wrapper's file and line and the
// last error, and halts the thread (core/Failure.h).

#include "core/Failure.h"

namespace cegui {

// "FAILED: <expression> with GetLastError() == <code> in '<file>' at line <line>", then the trap.
void reportFailure(const char* expression, const char* file, int line);

}  // namespace cegui

// Checks a drawing call's result against 0 and reports the given call text.
#define CEGUI_VERIFY(call, text) ::core::verifyNonZero((call), text, __FILE__, __LINE__)
