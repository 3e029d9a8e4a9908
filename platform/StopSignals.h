#pragma once

namespace platform {

// The signals that stop the service: SIGINT and SIGTERM. They are taken by a thread that waits
// for them, never by a handler, so stopping runs as ordinary code.

// Blocks the stop signals in the calling thread and in every thread it starts afterwards. Call it
// first in main, before any thread exists.
void BlockStopSignals();

// Waits until a stop signal arrives and returns its number (-1 when waiting is impossible). The
// signals must be blocked.
int WaitForStopSignal();

}  // namespace platform
