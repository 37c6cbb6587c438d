// Compile speed of the script compiler against Lua 5.4 on about 200k lines
// of generated source of the same shape in both languages: many classes
// with members, procedures with loops, branches, jumps, switches,
// arithmetic and calls. Afterwards both run two of the generated
// procedures and must agree on the values.
// The reference on every platform is Lua's own load of the file (parse and
// code generation, what "luac -p" does) in this process, Lua linked in as
// in zsl_bench; natively also "luac5.4 -p" as a process of its own, its
// processor time as the child's user + system time (wait4). Both sides
// read their files inside their time. On Windows the time is the
// process's user + kernel time (GetProcessTimes).
// Last, the exporter against the compiler on the same sources plus a file
// of 20,000 distinct string literals (each becomes a constant of its file:
// a look-up that is not hashed shows here as a quadratic time).
#include "benchHarness.h"
#include "yem/yStartUp.h"
#include "zsl/zslCompileError.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslValue.h"
#include "zslc/zslcBuildDriver.h"
#include "zslc/zslcParseDecl.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
// The A/W macros would rename the script system's methods of these names.
#undef CreateProcess
#undef GetMessage
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

constexpr int kiRounds = 5;
// "--profile": one parse and one full compile, nothing else, for a profiler
// (callgrind) to count.
int s_iRounds = kiRounds;
constexpr int kiFiles = 47;
constexpr int kiClassesPerFile = 20;
constexpr int kiStepProcs = 6;
constexpr int kiLiteralClasses = 100;
constexpr int kiLiteralsPerClass = 200;

// ---- source generators: one class k of the script and its Lua twin ----

void WriteScriptStep(std::string& p_rsOut, int p_iClass, int p_iProc)
{
    const std::string sJ = std::to_string(p_iProc);
    p_rsOut += "    // step " + sJ + ": a loop with branches and jumps, a halving loop, a call of the step before\n";
    p_rsOut += "    export proc int Step" + sJ + "(int p_iA, int p_iB)\n";
    p_rsOut += "        var int iSum = p_iA;\n";
    p_rsOut += "        var int iI;\n";
    p_rsOut += "        for (iI = 0) cond (iI < p_iB) iter (iI++) do\n";
    p_rsOut += "            if (iSum > 50000) then\n";
    p_rsOut += "                break;\n";
    p_rsOut += "            endif\n";
    p_rsOut += "            if (iI == p_iA) then\n";
    p_rsOut += "                continue;\n";
    p_rsOut += "            endif\n";
    p_rsOut += "            if (iI % 3 == " + std::to_string(p_iProc % 3) + ") then\n";
    p_rsOut += "                iSum = iSum + iI * " + std::to_string(p_iProc + 2) + " - p_iA / " +
               std::to_string(p_iProc + 1) + ";\n";
    p_rsOut += "            elseif (iSum > " + std::to_string(1000 + p_iClass) + ") then\n";
    p_rsOut += "                iSum = iSum - m_iTotal;\n";
    p_rsOut += "            else\n";
    p_rsOut += "                iSum += 2;\n";
    p_rsOut += "            endif\n";
    p_rsOut += "        endfor\n";
    p_rsOut += "        while (iSum > " + std::to_string(5000 + p_iProc) + ") do\n";
    p_rsOut += "            iSum = iSum / 2 + " + sJ + ";\n";
    p_rsOut += "        endwhile\n";
    p_rsOut += "        m_iCount++;\n";
    p_rsOut += "        if (p_iA > 0 && p_iB > 1) then\n";
    if (p_iProc > 0) {
        p_rsOut += "            iSum = iSum + Step" + std::to_string(p_iProc - 1) + "(p_iA - 1, p_iB - 1);\n";
    } else {
        p_rsOut += "            iSum = iSum + Twice(p_iA - 1);\n";
    }
    p_rsOut += "        endif\n";
    p_rsOut += "        return iSum;\n";
    p_rsOut += "    endproc\n";
}

void WriteLuaStep(std::string& p_rsOut, int p_iClass, int p_iProc)
{
    const std::string sJ = std::to_string(p_iProc);
    const std::string sName = "CGen" + std::to_string(p_iClass);
    p_rsOut += "-- step " + sJ + ": a loop with branches and jumps, a halving loop, a call of the step before\n";
    p_rsOut += "function " + sName + ":Step" + sJ + "(p_iA, p_iB)\n";
    p_rsOut += "    local iSum = p_iA\n";
    p_rsOut += "    local iI\n";
    p_rsOut += "    iI = 0 while iI < p_iB do\n";
    p_rsOut += "        if iSum > 50000 then\n";
    p_rsOut += "            break\n";
    p_rsOut += "        end\n";
    p_rsOut += "        if iI == p_iA then\n";
    p_rsOut += "            goto continue\n";
    p_rsOut += "        end\n";
    p_rsOut += "        if iI % 3 == " + std::to_string(p_iProc % 3) + " then\n";
    p_rsOut += "            iSum = iSum + iI * " + std::to_string(p_iProc + 2) + " - p_iA // " +
               std::to_string(p_iProc + 1) + "\n";
    p_rsOut += "        elseif iSum > " + std::to_string(1000 + p_iClass) + " then\n";
    p_rsOut += "            iSum = iSum - self.m_iTotal\n";
    p_rsOut += "        else\n";
    p_rsOut += "            iSum = iSum + 2\n";
    p_rsOut += "        end\n";
    p_rsOut += "        ::continue::\n";
    p_rsOut += "    iI = iI + 1 end\n";
    p_rsOut += "    while iSum > " + std::to_string(5000 + p_iProc) + " do\n";
    p_rsOut += "        iSum = iSum // 2 + " + sJ + "\n";
    p_rsOut += "    end\n";
    p_rsOut += "    self.m_iCount = self.m_iCount + 1\n";
    p_rsOut += "    if p_iA > 0 and p_iB > 1 then\n";
    if (p_iProc > 0) {
        p_rsOut += "        iSum = iSum + self:Step" + std::to_string(p_iProc - 1) + "(p_iA - 1, p_iB - 1)\n";
    } else {
        p_rsOut += "        iSum = iSum + " + sName + ".Twice(p_iA - 1)\n";
    }
    p_rsOut += "    end\n";
    p_rsOut += "    return iSum\n";
    p_rsOut += "end\n";
}

// Class k holds an object of class k - 1 (none for the first) and calls
// its steps and its static procedure.
void WriteScriptClass(std::string& p_rsOut, int p_iClass)
{
    const std::string sName = "CGen" + std::to_string(p_iClass);
    const std::string sPrev = "CGen" + std::to_string(p_iClass - 1);
    const bool bPrev = p_iClass > 0;
    p_rsOut += "class " + sName + "\n";
    p_rsOut += "    export const int LIMIT = " + std::to_string(p_iClass % 97 + 3) + ";\n";
    p_rsOut += "    var int m_iCount;\n";
    p_rsOut += "    var int m_iTotal;\n";
    p_rsOut += "    static var int ms_iCalls;\n";
    if (bPrev) {
        p_rsOut += "    var " + sPrev + " m_xPrev;\n";
    }
    p_rsOut += "    export constructor()\n";
    p_rsOut += "        m_iCount = 0;\n";
    p_rsOut += "        m_iTotal = " + std::to_string(p_iClass) + ";\n";
    p_rsOut += "    endconstructor\n";
    p_rsOut += "    export destructor()\n";
    p_rsOut += "        ms_iCalls = 0;\n";
    p_rsOut += "    enddestructor\n";
    p_rsOut += "    export static proc int Twice(int p_iX)\n";
    p_rsOut += "        ms_iCalls++;\n";
    p_rsOut += "        if (p_iX <= 0) then\n";
    p_rsOut += "            return LIMIT;\n";
    p_rsOut += "        endif\n";
    p_rsOut += std::string("        return p_iX * 2 + ") + (bPrev ? sPrev + ".Twice(p_iX - 1)" : "p_iX") + ";\n";
    p_rsOut += "    endproc\n";
    for (int iProc = 0; iProc < kiStepProcs; ++iProc) {
        WriteScriptStep(p_rsOut, p_iClass, iProc);
    }
    p_rsOut += "    export proc int Run(int p_iN)\n";
    p_rsOut += "        var int iTotal = 0;\n";
    p_rsOut += "        repeat\n";
    p_rsOut += "            iTotal += Step" + std::to_string(kiStepProcs - 1) + "(p_iN, LIMIT);\n";
    p_rsOut += "            p_iN--;\n";
    p_rsOut += "        until (p_iN <= 0) endrepeat\n";
    if (bPrev) {
        p_rsOut += "        iTotal += m_xPrev.Run(2);\n";
    }
    p_rsOut += "        switch (m_iCount % 3)\n";
    p_rsOut += "            case (0) do\n";
    p_rsOut += "                iTotal += 1;\n";
    p_rsOut += "            endcase\n";
    p_rsOut += "            case (1) do\n";
    p_rsOut += "                iTotal -= 1;\n";
    p_rsOut += "            endcase\n";
    p_rsOut += "            case default do\n";
    p_rsOut += "                iTotal *= 2;\n";
    p_rsOut += "            endcase\n";
    p_rsOut += "        endswitch\n";
    p_rsOut += "        return iTotal;\n";
    p_rsOut += "    endproc\n";
    p_rsOut += "    export static proc int Check(int p_iN)\n";
    p_rsOut += "        var " + sName + " xGen;\n";
    p_rsOut += "        return xGen.Run(p_iN) + Twice(p_iN);\n";
    p_rsOut += "    endproc\n";
    p_rsOut += "endclass\n\n";
}

void WriteLuaClass(std::string& p_rsOut, int p_iClass)
{
    const std::string sName = "CGen" + std::to_string(p_iClass);
    const std::string sPrev = "CGen" + std::to_string(p_iClass - 1);
    const bool bPrev = p_iClass > 0;
    p_rsOut += sName + " = {}\n";
    p_rsOut += sName + ".__index = " + sName + "\n";
    p_rsOut += sName + ".LIMIT = " + std::to_string(p_iClass % 97 + 3) + "\n";
    p_rsOut += sName + ".ms_iCalls = 0\n";
    p_rsOut += "function " + sName + ".new()\n";
    p_rsOut += "    local self = setmetatable({}, " + sName + ")\n";
    p_rsOut += "    self.m_iCount = 0\n";
    p_rsOut += "    self.m_iTotal = " + std::to_string(p_iClass) + "\n";
    p_rsOut += std::string("    self.m_xPrev = ") + (bPrev ? sPrev + ".new()" : "nil") + "\n";
    p_rsOut += "    return self\n";
    p_rsOut += "end\n";
    p_rsOut += "function " + sName + ":destroy()\n";
    p_rsOut += "    " + sName + ".ms_iCalls = 0\n";
    p_rsOut += "end\n";
    p_rsOut += "function " + sName + ".Twice(p_iX)\n";
    p_rsOut += "    " + sName + ".ms_iCalls = " + sName + ".ms_iCalls + 1\n";
    p_rsOut += "    if p_iX <= 0 then\n";
    p_rsOut += "        return " + sName + ".LIMIT\n";
    p_rsOut += "    end\n";
    p_rsOut += std::string("    return p_iX * 2 + ") + (bPrev ? sPrev + ".Twice(p_iX - 1)" : "p_iX") + "\n";
    p_rsOut += "end\n";
    for (int iProc = 0; iProc < kiStepProcs; ++iProc) {
        WriteLuaStep(p_rsOut, p_iClass, iProc);
    }
    p_rsOut += "function " + sName + ":Run(p_iN)\n";
    p_rsOut += "    local iTotal = 0\n";
    p_rsOut += "    repeat\n";
    p_rsOut +=
        "        iTotal = iTotal + self:Step" + std::to_string(kiStepProcs - 1) + "(p_iN, " + sName + ".LIMIT)\n";
    p_rsOut += "        p_iN = p_iN - 1\n";
    p_rsOut += "    until p_iN <= 0\n";
    if (bPrev) {
        p_rsOut += "    iTotal = iTotal + self.m_xPrev:Run(2)\n";
    }
    p_rsOut += "    local iCase = self.m_iCount % 3\n";
    p_rsOut += "    if iCase == 0 then\n";
    p_rsOut += "        iTotal = iTotal + 1\n";
    p_rsOut += "    elseif iCase == 1 then\n";
    p_rsOut += "        iTotal = iTotal - 1\n";
    p_rsOut += "    else\n";
    p_rsOut += "        iTotal = iTotal * 2\n";
    p_rsOut += "    end\n";
    p_rsOut += "    return iTotal\n";
    p_rsOut += "end\n";
    p_rsOut += "function " + sName + ".Check(p_iN)\n";
    p_rsOut += "    local xGen = " + sName + ".new()\n";
    p_rsOut += "    return xGen:Run(p_iN) + " + sName + ".Twice(p_iN)\n";
    p_rsOut += "end\n\n";
}

// Classes whose procedures print distinct literals, some differing only
// in characters that map to the same constant name.
std::string LiteralSource()
{
    std::string sOut;
    for (int iClass = 0; iClass < kiLiteralClasses; ++iClass) {
        sOut += "class CLit" + std::to_string(iClass) + "\n    export static proc void Show()\n";
        for (int i = 0; i < kiLiteralsPerClass; ++i) {
            const std::string sNumber = std::to_string(iClass * kiLiteralsPerClass + i);
            sOut += "        SPRINT(\"text " + sNumber + (i % 2 == 0 ? "!" : "?") + "\");\n";
        }
        sOut += "    endproc\nendclass\n\n";
    }
    return sOut;
}

// ---- the generated file set ----

struct SSourceSet
{
    std::string m_sFolder;
    std::vector<std::string> m_vsScriptFiles;
    // One file: luac5.4 -p given several files frees twice and aborts.
    std::string m_sLuaFile;
    // Compiled and exported against each other, with the script files.
    std::string m_sLiteralFile;
    long long m_iScriptLines = 0;
    long long m_iLuaLines = 0;
};

long long CountLines(const std::string& p_krText)
{
    long long iLines = 0;
    for (const char cChar : p_krText) {
        iLines += cChar == '\n' ? 1 : 0;
    }
    return iLines;
}

bool WriteFile(const std::string& p_krPath, const std::string& p_krText)
{
    std::ofstream xFile(p_krPath, std::ios::binary);
    xFile << p_krText;
    return static_cast<bool>(xFile);
}

bool GenerateSources(SSourceSet& po_rxSet)
{
    // Lower case only: the script system lower-cases the paths it is given.
    std::error_code xError;
    const std::filesystem::path xTemp = std::filesystem::temp_directory_path(xError);
    po_rxSet.m_sFolder = (xTemp / ("zslcompbench_" + std::to_string(std::random_device()() % 1000000u))).string();
    if (xError || !std::filesystem::create_directory(po_rxSet.m_sFolder, xError)) {
        return false;
    }
    std::string sLua;
    for (int iFile = 0; iFile < kiFiles; ++iFile) {
        std::string sScript;
        for (int i = 0; i < kiClassesPerFile; ++i) {
            WriteScriptClass(sScript, iFile * kiClassesPerFile + i);
            WriteLuaClass(sLua, iFile * kiClassesPerFile + i);
        }
        po_rxSet.m_vsScriptFiles.push_back(po_rxSet.m_sFolder + "/gen" + std::to_string(iFile) + ".zsl");
        if (!WriteFile(po_rxSet.m_vsScriptFiles.back(), sScript)) {
            return false;
        }
        po_rxSet.m_iScriptLines += CountLines(sScript);
    }
    po_rxSet.m_sLiteralFile = po_rxSet.m_sFolder + "/literals.zsl";
    if (!WriteFile(po_rxSet.m_sLiteralFile, LiteralSource())) {
        return false;
    }
    po_rxSet.m_sLuaFile = po_rxSet.m_sFolder + "/gen.lua";
    po_rxSet.m_iLuaLines = CountLines(sLua);
    return WriteFile(po_rxSet.m_sLuaFile, sLua);
}

// The export's header and source beside a script file.
void RemoveExported(const std::string& p_krScript)
{
    const std::string sBase = p_krScript.substr(0, p_krScript.rfind('.'));
    std::remove((sBase + ".h").c_str());
    std::remove((sBase + ".cpp").c_str());
}

void RemoveSources(const SSourceSet& p_krSet)
{
    std::error_code xError;
    if (!p_krSet.m_sFolder.empty()) {
        std::filesystem::remove_all(p_krSet.m_sFolder, xError);
    }
}

std::string ReadFile(const std::string& p_krPath)
{
    std::ifstream xFile(p_krPath, std::ios::binary);
    std::stringstream xText;
    xText << xFile.rdbuf();
    return xText.str();
}

#ifdef _WIN32
constexpr const char* kpkClockNote = " (the process's user + kernel time)";
#else
constexpr const char* kpkClockNote = ", luac's as its user + system time";
#endif

double CpuSeconds()
{
#ifdef _WIN32
    // The C runtime's clock counts wall time there, which a busy machine
    // inflates; the process times do not.
    FILETIME xCreation{};
    FILETIME xExit{};
    FILETIME xKernel{};
    FILETIME xUser{};
    if (!GetProcessTimes(GetCurrentProcess(), &xCreation, &xExit, &xKernel, &xUser)) {
        return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    }
    auto fnSeconds = [](const FILETIME& p_krTime) {
        const uint64_t iTicks = (static_cast<uint64_t>(p_krTime.dwHighDateTime) << 32) | p_krTime.dwLowDateTime;
        return static_cast<double>(iTicks) * 1e-7;
    };
    return fnSeconds(xKernel) + fnSeconds(xUser);
#else
    timespec xNow{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &xNow);
    return static_cast<double>(xNow.tv_sec) + static_cast<double>(xNow.tv_nsec) * 1e-9;
#endif
}

// ---- our side ----

// Reads and parses every file into one class list. False with po_rsError.
bool ParseAll(const SSourceSet& p_krSet, CClassList& po_rxClasses, std::string& po_rsError)
{
    CScriptParser xParser;
    for (const std::string& sPath : p_krSet.m_vsScriptFiles) {
        const std::string sText = ReadFile(sPath);
        xParser.SetFileName(sPath.c_str());
        CClassList* pxClasses = &po_rxClasses;
        if (!xParser.ParseSource(pxClasses, sText.c_str())) {
            po_rsError = xParser.GetError().GetMessage().c_str();
            return false;
        }
    }
    return true;
}

// The classes whose Check(n) both sides run once after the timing: the
// first (no inner object) and one holding a chain of inner objects.
constexpr int kaiCheckedClasses[] = {0, 7};
constexpr int kiCheckArgument = 4;

// "value value" of the checked classes in our VM; the error text when a
// call failed.
std::string RunChecks(CZSLSystem& p_rxSystem)
{
    std::string sValues;
    for (const int iClass : kaiCheckedClasses) {
        const std::string sClass = "CGen" + std::to_string(iClass);
        DynArray<CTypeRef> vxParams;
        vxParams.AddEntry(CTypeRef(kiTypeInt, kiQualValue));
        CScriptMethod xMethod(p_rxSystem, sClass.c_str(), "Check", vxParams);
        DynArray<CScriptValue> vxArgs;
        vxArgs.AddEntry(CScriptValue(static_cast<int32_t>(kiCheckArgument)));
        CScriptValue xResult;
        if (!xMethod.Resolve()) {
            return sClass + ".Check(int) not found";
        }
        if (!p_rxSystem.CallScriptMethod(nullptr, xMethod, vxArgs, xResult)) {
            return sClass + ".Check failed: " + p_rxSystem.GetLastError().c_str();
        }
        if (!sValues.empty()) {
            sValues += ' ';
        }
        sValues += std::to_string(xResult.GetInt());
    }
    return sValues;
}

// The same values from the Lua twin, run in a Lua state of this process;
// empty when Lua failed.
std::string RunLuaChecks(const SSourceSet& p_krSet)
{
    lua_State* pxLua = luaL_newstate();
    luaL_openlibs(pxLua);
    std::string sValues;
    bool bRight = luaL_dofile(pxLua, p_krSet.m_sLuaFile.c_str()) == LUA_OK;
    for (const int iClass : kaiCheckedClasses) {
        const std::string sClass = "CGen" + std::to_string(iClass);
        bRight = bRight && lua_getglobal(pxLua, sClass.c_str()) == LUA_TTABLE &&
                 lua_getfield(pxLua, -1, "Check") == LUA_TFUNCTION;
        if (bRight) {
            lua_pushinteger(pxLua, kiCheckArgument);
            bRight = lua_pcall(pxLua, 1, 1, 0) == LUA_OK;
        }
        if (bRight) {
            sValues += (sValues.empty() ? "" : " ") + std::to_string(lua_tointeger(pxLua, -1));
        }
        lua_settop(pxLua, 0);
    }
    lua_close(pxLua);
    return bRight ? sValues : std::string();
}

// The whole build through the script system front into a fresh process,
// its processor seconds in po_rfSeconds (the new system not included);
// with po_psChecks the checked classes run afterwards.
bool CompileAll(const SSourceSet& p_krSet, double& po_rfSeconds, std::string& po_rsError,
                std::string* po_psChecks = nullptr, bool p_bExport = false, bool p_bLiterals = false)
{
    CZSLSystem xSystem;
    CScriptCompiler xCompiler;
    xSystem.CreateProcess(0);
    xSystem.SetCompiler(&xCompiler);
    DynArray<YStr> vsFiles;
    for (const std::string& sPath : p_krSet.m_vsScriptFiles) {
        vsFiles.AddEntry(YStr(sPath.c_str()));
    }
    if (p_bLiterals) {
        vsFiles.AddEntry(YStr(p_krSet.m_sLiteralFile.c_str()));
    }
    const double fStart = CpuSeconds();
    // An export writes every file; the next round writes them again.
    const bool bCompiled = p_bExport ? xSystem.ExportSources(vsFiles) : xSystem.Compile(vsFiles, false, true);
    if (p_bExport) {
        for (const std::string& sPath : p_krSet.m_vsScriptFiles) {
            RemoveExported(sPath);
        }
        RemoveExported(p_krSet.m_sLiteralFile);
    }
    po_rfSeconds = CpuSeconds() - fStart;
    if (!bCompiled) {
        po_rsError = xSystem.GetLastError().c_str();
        return false;
    }
    if (po_psChecks != nullptr) {
        *po_psChecks = RunChecks(xSystem);
    }
    return true;
}

// Best processor seconds of p_fnRun (which reports its own seconds) over
// the rounds; negative when a run failed (the message in po_rsError).
template <typename F>
double BestOurs(F&& p_fnRun, std::string& po_rsError)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < s_iRounds; ++iRound) {
        double fSeconds = 0.0;
        if (!p_fnRun(fSeconds, po_rsError)) {
            return -1.0;
        }
        fBest = std::min(fBest, fSeconds);
    }
    return fBest;
}

// ---- Lua's side ----

// Processor seconds of reading the file and Lua's load of it (parse and
// code, not run), best of the rounds; negative when Lua rejected it.
double BestLuaLoad(const SSourceSet& p_krSet)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < kiRounds; ++iRound) {
        lua_State* pxLua = luaL_newstate();
        const double fStart = CpuSeconds();
        const std::string sText = ReadFile(p_krSet.m_sLuaFile);
        const bool bLoaded = luaL_loadbuffer(pxLua, sText.data(), sText.size(), "gen.lua") == LUA_OK;
        const double fSeconds = CpuSeconds() - fStart;
        lua_close(pxLua);
        if (!bLoaded) {
            return -1.0;
        }
        fBest = std::min(fBest, fSeconds);
    }
    return fBest;
}

#ifndef _WIN32

// Processor seconds (user + system) of one "luac5.4 -p" over the file;
// negative when it could not run or rejected the source.
double RunLuac(const SSourceSet& p_krSet)
{
    std::string sProgram = "luac5.4";
    std::string sOption = "-p";
    std::string sFile = p_krSet.m_sLuaFile;
    char* apcArgv[] = {sProgram.data(), sOption.data(), sFile.data(), nullptr};
    const pid_t iChild = fork();
    if (iChild < 0) {
        return -1.0;
    }
    if (iChild == 0) {
        execvp(apcArgv[0], apcArgv);
        _exit(127);
    }
    int iStatus = 0;
    rusage xUsage{};
    if (wait4(iChild, &iStatus, 0, &xUsage) != iChild || !WIFEXITED(iStatus) || WEXITSTATUS(iStatus) != 0) {
        return -1.0;
    }
    auto fnSeconds = [](const timeval& p_krTime) {
        return static_cast<double>(p_krTime.tv_sec) + static_cast<double>(p_krTime.tv_usec) * 1e-6;
    };
    return fnSeconds(xUsage.ru_utime) + fnSeconds(xUsage.ru_stime);
}

double BestLuac(const SSourceSet& p_krSet)
{
    double fBest = 1e30;
    for (int iRound = 0; iRound < kiRounds; ++iRound) {
        const double fSeconds = RunLuac(p_krSet);
        if (fSeconds < 0.0) {
            return -1.0;
        }
        fBest = std::min(fBest, fSeconds);
    }
    return fBest;
}

#endif

// The ratio rows against Lua's load and luac5.4 (negative: none), then our
// speed in script lines per second.
void PrintRow(const char* p_pkName, double p_fOurs, double p_fLuaLoad, double p_fLuac, const std::string& p_krError,
              long long p_iLines)
{
    if (p_fOurs < 0.0) {
        std::printf("%-26s failed: %s\n", p_pkName, p_krError.c_str());
        return;
    }
    if (p_fLuaLoad < 0.0) {
        std::printf("%-26s ours %9.3f ms  (Lua rejected its source; no ratio)\n", p_pkName, p_fOurs * 1e3);
    } else {
        bench::PrintRatio(p_pkName, "lua load", p_fOurs, p_fLuaLoad);
    }
    if (p_fLuac >= 0.0) {
        bench::PrintRatio(p_pkName, "luac5.4 -p", p_fOurs, p_fLuac);
    }
    if (p_fOurs > 0.0) {
        std::printf("%-26s %.0f script lines/s\n", "", static_cast<double>(p_iLines) / p_fOurs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    YStartUp();
    const bool bProfile = argc > 1 && std::string(argv[1]) == "--profile";
    s_iRounds = bProfile ? 1 : kiRounds;
    SSourceSet xSet;
    if (!GenerateSources(xSet)) {
        RemoveSources(xSet);
        std::printf("cannot write the generated sources\n");
        return 1;
    }
    std::printf("%lld script lines in %d files, %lld Lua lines in one file; processor time%s\n", xSet.m_iScriptLines,
                kiFiles, xSet.m_iLuaLines, kpkClockNote);
    const double fLuaLoad = bProfile ? -1.0 : BestLuaLoad(xSet);
#ifdef _WIN32
    const double fLuac = -1.0;
#else
    const double fLuac = bProfile ? -1.0 : BestLuac(xSet);
#endif
    std::string sParseError;
    const double fParse = BestOurs(
        [&](double& po_rfSeconds, std::string& po_rsError) {
            CClassList xClasses;
            const double fStart = CpuSeconds();
            const bool bParsed = ParseAll(xSet, xClasses, po_rsError);
            po_rfSeconds = CpuSeconds() - fStart;
            return bParsed;
        },
        sParseError);
    PrintRow("read + parse only", fParse, fLuaLoad, fLuac, sParseError, xSet.m_iScriptLines);
    std::string sCompileError;
    const double fCompile = BestOurs(
        [&](double& po_rfSeconds, std::string& po_rsError) { return CompileAll(xSet, po_rfSeconds, po_rsError); },
        sCompileError);
    PrintRow("full compile", fCompile, fLuaLoad, fLuac, sCompileError, xSet.m_iScriptLines);
    if (bProfile) {
        RemoveSources(xSet);
        return fCompile >= 0.0 ? 0 : 1;
    }
    bool bChecked = false;
    std::string sOurChecks;
    double fSeconds = 0.0;
    if (fCompile >= 0.0 && CompileAll(xSet, fSeconds, sCompileError, &sOurChecks)) {
        const std::string sLuaChecks = RunLuaChecks(xSet);
        bChecked = !sLuaChecks.empty() && sOurChecks == sLuaChecks;
        std::printf("compiled code check: ours '%s', lua '%s'%s\n", sOurChecks.c_str(), sLuaChecks.c_str(),
                    bChecked ? "" : "  MISMATCH");
    }
    const double fWithLiterals = BestOurs(
        [&](double& po_rfSeconds, std::string& po_rsError) {
            return CompileAll(xSet, po_rfSeconds, po_rsError, nullptr, false, true);
        },
        sCompileError);
    std::string sExportError;
    const double fExport = BestOurs(
        [&](double& po_rfSeconds, std::string& po_rsError) {
            return CompileAll(xSet, po_rfSeconds, po_rsError, nullptr, true, true);
        },
        sExportError);
    if (fExport < 0.0 || fWithLiterals < 0.0) {
        std::printf("%-26s failed: %s\n", "export", (fExport < 0.0 ? sExportError : sCompileError).c_str());
        bChecked = false;
    } else {
        bench::PrintRatio("export (target <= 2)", "compile", fExport, fWithLiterals);
    }
    RemoveSources(xSet);
    return bChecked ? 0 : 1;
}
