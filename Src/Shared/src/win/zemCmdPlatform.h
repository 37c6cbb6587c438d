#pragma once
// The Windows start-up's wiring of the command messages to the process timer.

namespace ZEM {

// New command blocks are stamped by the process timer from now on.
void UseCmdPlatformClock();

}  // namespace ZEM
