#pragma once
#include <cstdint>

namespace tltest {

// A loopback TCP port that nothing listens on at the moment of the call.
int32_t FreeLoopbackPort();

}  // namespace tltest
