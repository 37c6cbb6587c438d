#pragma once
// While it lives, a fatal VM error fails the run instead of ending the test
// program; the processes made meanwhile take the quiet default.
#include "zsl/zslVMError.h"

namespace zsltest {

class CKeepRunning
{
public:
    CKeepRunning() : m_xSaved(VMFatalDefaults())
    {
        VMFatalDefaults().m_pfnTerminate = [](int32_t) {};
    }
    ~CKeepRunning() { VMFatalDefaults() = m_xSaved; }
    CKeepRunning(const CKeepRunning&) = delete;
    CKeepRunning& operator=(const CKeepRunning&) = delete;

private:
    CVMFatalHooks m_xSaved;
};

}  // namespace zsltest
