#pragma once
// Every thread of the instrument runs its body through runGuarded: it names
// the thread, prints "Thread '%s' (0x%x)" and catches what escapes the body.
// With a debugger attached an escaping exception goes on to the debugger;
// otherwise the thread shows the exception banner and goes no further.

#include <functional>
#include <string>

#include "platform/Thread.h"

namespace core {

// Runs body on the calling thread under the guard.
void runGuarded(const std::wstring& name, const std::function<void()>& body);

// Starts a new thread that runs body under the guard.
platform::Thread startThread(std::wstring name, std::function<void()> body);

}  // namespace core
