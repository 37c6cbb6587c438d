#pragma once
// Runs a script the way a client mode does: a process with the client's
// library flags, the batches registered (the program's and the shapes
// fixture), the source compiled by the build driver, then CMain.Main. A VM
// error ends the run, not the test program.
#include "zsl/zslVMError.h"

#include <cstdint>
#include <string>

// While it lives a fatal VM error only ends the run; processes made
// meanwhile take the quiet default.
class CBndKeepRunning
{
public:
    CBndKeepRunning() : m_xSaved(VMFatalDefaults())
    {
        VMFatalDefaults().m_pfnTerminate = [](int32_t) {};
    }
    ~CBndKeepRunning() { VMFatalDefaults() = m_xSaved; }
    CBndKeepRunning(const CBndKeepRunning&) = delete;
    CBndKeepRunning& operator=(const CBndKeepRunning&) = delete;

private:
    CVMFatalHooks m_xSaved;
};

struct SBndRun
{
    // What the script handed BndByte.Out, or "compile: <error>".
    std::string m_sPrinted;
    int32_t m_iError = kiVMErrNone;
};

SBndRun BndRunScript(const std::string& p_krSource);
// A class CMain whose static Main has this body.
std::string BndMainSource(const std::string& p_krBody);
