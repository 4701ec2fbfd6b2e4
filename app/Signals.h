#pragma once
// SIGINT and SIGTERM end the program cleanly: the first one only asks the frame loop (and the
// designers' tools) to stop, so pending saves are written and the log is flushed before the
// exit with code 0. A second one ends the program at once, as if nothing were installed.
namespace app {

/// Installs the handlers (call once, early in main).
void InstallStopSignals();
/// True once SIGINT or SIGTERM has arrived.
bool StopRequested();
/// The signal that asked to stop (0: none yet).
int StopSignal();

}  // namespace app
