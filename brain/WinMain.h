#pragma once
// Process start: the "Timing" thread, the string tables and the Brain,
// whose main loop runs on this (the "Brain") thread.

namespace core {

// Starts the instrument and runs it until the process is asked to end.
// Returns the process exit code.
int WinMain();

// The guarded body of WinMain: everything from the Timing thread to the
// Brain's destruction.
void startApplication();

}  // namespace core
