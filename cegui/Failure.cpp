/*
 * Hands a failed drawing call on to the core's failure handling.
 */
#include "cegui/Failure.h"

#include "core/Failure.h"

namespace cegui {

void reportFailure(const char* expression, const char* file, int line) { core::failWithLastError(expression, file, line); }

}  // namespace cegui
