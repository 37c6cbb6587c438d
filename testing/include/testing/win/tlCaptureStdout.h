#pragma once
#include <functional>
#include <string>

namespace tltest {

// Runs p_fnBody with standard output (descriptor 1) sent to a temporary file
// and returns what was written there, line ends as "\n". The file goes away
// afterwards.
std::string CaptureStdout(const std::function<void()>& p_fnBody);

}  // namespace tltest
