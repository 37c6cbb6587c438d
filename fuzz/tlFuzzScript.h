#pragma once
// A script system for the script fuzz targets: with the compiler, bounded
// execution, fatal VM errors that end the call instead of the program, and
// the interpreter's printing and reading cut off.
#include "zsl/zslSystem.h"
#include "zslc/zslcBuildDriver.h"

namespace tlfuzz {

class CScriptHost
{
public:
    static constexpr int32_t kiMaxCallDepth = 64;
    static constexpr int32_t kiMaxInstructions = 200000;

    // Classes a host registers after the process's library classes.
    using RegisterFunc = bool (*)(CZSLProcess& p_rxProcess);

    // p_iLibFlags: the libraries of the process; p_pfRegister: more classes
    // (null: none).
    explicit CScriptHost(uint32_t p_iLibFlags = 0, RegisterFunc p_pfRegister = nullptr);
    CScriptHost(const CScriptHost&) = delete;
    CScriptHost& operator=(const CScriptHost&) = delete;

    CZSLSystem& System() { return m_xSystem; }
    bool IsReady() const { return m_bReady; }
    // Calls CMain.Main if there is one; a fatal report ends the call.
    void RunMain();

private:
    CScriptCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    bool m_bReady = false;
};

}  // namespace tlfuzz
