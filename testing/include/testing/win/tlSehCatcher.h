#pragma once
#include <windows.h>

#include <functional>

namespace tltest {

// Runs p_xBody and reports the code of the first structured exception it
// raises, or 0 when it raises none. A vectored handler sees the exception
// first; the body is then left through a saved context, so no C++ unwinding
// crosses the raise.
DWORD CatchStructuredException(const std::function<void()>& p_xBody);

}  // namespace tltest
