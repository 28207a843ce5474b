/*
 * Logs a script fault as it is constructed, before any handler runs.
 */
#include "ui/ScriptError.h"

#include "platform/Debug.h"

namespace Ui {

ScriptError::ScriptError(const std::string& message) : std::runtime_error(message) {
    platform::debugPrint(L"ScriptError: %hs\r\n", message);
}

}  // namespace Ui
