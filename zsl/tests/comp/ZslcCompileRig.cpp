/*
 * Turns script text into a runnable program in one in-memory process and hands back what its
 * methods print. CompileEdited does the work: it parses, lets the caller alter the tree, builds
 * the class table, compiles the classes and then commits them; Compile is the same path with an
 * empty edit. Proc and Words read the process's procedure table, and RunStatic calls into the same
 * system, so both come after a successful compile. The free Run functions each build their own
 * rig, so no compiled class carries over from one call to the next.
 */
#include "ZslcCompileRig.h"

#include "ZslKeepRunning.h"
#include "ZslPrintCapture.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslTypeMgr.h"
#include "zslc/zslcParseDecl.h"
#include "zslcClassTable.h"
#include "zslcCompileClass.h"

#include <cstring>

// The process has to be created first, since Process() dereferences the system's pointer to it to
// build the compiler.
CCompileRig::CCompileRig(bool p_bOptimize, uint32_t p_iModuleFlags) : m_bOptimize(p_bOptimize)
{
    m_xSystem.CreateProcess(p_iModuleFlags);
    m_pxCompiler = std::make_unique<CCompiler>(Process());
    m_pxCompiler->SetOptimize(p_bOptimize);
}

// Members go in reverse order of declaration, so the compiler is destroyed before the system whose
// process it was built on.
CCompileRig::~CCompileRig() = default;

bool CCompileRig::Compile(const char* p_pkSource)
{
    return CompileEdited(p_pkSource, [](CClassList&) {});
}

// Compiles the class's own procedures, then goes depth first through its nested classes. The first
// failure unwinds the whole recursion with false, so the error it left is not followed by another.
bool CCompileRig::CompileNested(CClassDecl& p_rxClass)
{
    if (!CompileClassProcedures(*m_pxCompiler, p_rxClass, m_xError)) {
        return false;
    }
    for (CClassDecl* pxNested : p_rxClass.m_xClasses) {
        if (!CompileNested(*pxNested)) {
            return false;
        }
    }
    return true;
}

const CProcCode* CCompileRig::Proc(const char* p_pkClass, const char* p_pkProc) const
{
    const CProcTable& rkTable = m_xSystem.GetProcess()->GetProcTable();
    for (int32_t i = 0; i < rkTable.GetSlotCount(); ++i) {
        const CProcCode* pkProc = rkTable.Get(i);
        // A slot can be empty and a procedure can belong to no class; both are ruled out before
        // the names are compared.
        if (pkProc != nullptr && pkProc->m_pkClass != nullptr &&
            std::strcmp(pkProc->m_pkClass->m_sName.c_str(), p_pkClass) == 0 &&
            std::strcmp(pkProc->m_sName.c_str(), p_pkProc) == 0) {
            return pkProc;
        }
    }
    return nullptr;
}

std::vector<uint32_t> CCompileRig::Words(const char* p_pkClass, const char* p_pkProc) const
{
    const CProcCode* pkProc = Proc(p_pkClass, p_pkProc);
    // An unknown procedure gives an empty list, which a caller cannot tell from a procedure
    // without code; Proc tells them apart.
    return pkProc != nullptr ? std::vector<uint32_t>(pkProc->m_viCode.begin(), pkProc->m_viCode.end())
                             : std::vector<uint32_t>();
}

bool CCompileRig::RunStatic(const char* p_pkClass, const char* p_pkMethod, std::string& po_rsPrinted)
{
    return CallStaticCaptured(m_xSystem, p_pkClass, p_pkMethod, po_rsPrinted);
}

bool CallStaticCaptured(CZSLSystem& p_rxSystem, const char* p_pkClass, const char* p_pkMethod,
                        std::string& po_rsPrinted, bool* po_pbResolved)
{
    // Capturing starts before the method is resolved and lasts to the return, so the text is taken
    // on failure too.
    const zsltest::CPrintCapture xPrint;
    CScriptMethod xMethod(p_rxSystem, p_pkClass, p_pkMethod);
    CScriptValue xResult;
    const bool bResolved = xMethod.Resolve();
    // An unresolved method is not called; po_pbResolved lets the caller tell that case from a call
    // that failed.
    const bool bDone = bResolved && p_rxSystem.CallScriptMethod(nullptr, xMethod, {}, xResult);
    po_rsPrinted = xPrint.Text();
    if (po_pbResolved != nullptr) {
        *po_pbResolved = bResolved;
    }
    return bDone;
}

std::string MainClassSource(const std::string& p_krBody)
{
    // The body goes in unchanged, so one without a final newline shares its last line with
    // endproc.
    return "class CMain\n    export static proc void Main()\n" + p_krBody + "    endproc\nendclass\n";
}

std::string RunScriptMain(const std::string& p_krSource, uint32_t p_iModuleFlags, const char* p_pkClass)
{
    CCompileRig xRig(true, p_iModuleFlags);
    if (!xRig.Compile(p_krSource.c_str())) {
        return "compile: " + xRig.Error();
    }
    std::string sPrinted;
    if (!xRig.RunStatic(p_pkClass, "Main", sPrinted)) {
        return "run failed: " + sPrinted;
    }
    return sPrinted;
}

SScriptRun RunScriptKeepingOn(const std::string& p_krSource, uint32_t p_iModuleFlags,
                              const std::function<void(CCompileRig&)>& p_fnPrepare)
{
    // Made before the rig and so destroyed after it: it covers compiling, preparing and running.
    const zsltest::CKeepRunning xKeep;
    CCompileRig xRig(true, p_iModuleFlags);
    SScriptRun xRun;
    if (!xRig.Compile(p_krSource.c_str())) {
        xRun.m_sPrinted = "compile: " + xRig.Error();
        return xRun;
    }
    // Calling an empty std::function throws, hence the test.
    if (p_fnPrepare) {
        p_fnPrepare(xRig);
    }
    // The result is dropped on purpose: after a failed call the printed text and the monitor's
    // error are what the caller wants.
    xRig.RunStatic("CMain", "Main", xRun.m_sPrinted);
    xRun.m_iError = xRig.Process().GetMonitor().m_iLastVMError;
    xRun.m_iMostCounted = xRig.Process().m_iMaxInstructionsReached;
    return xRun;
}

std::string RunMainBody(const std::string& p_krBody, uint32_t p_iModuleFlags)
{
    return RunScriptMain(MainClassSource(p_krBody), p_iModuleFlags);
}

std::string DumpWords(const std::vector<uint32_t>& p_krWords)
{
    std::string sText;
    for (size_t i = 0; i < p_krWords.size(); ++i) {
        const uint32_t iWord = p_krWords[i];
        sText += std::to_string(i) + ": ";
        // The upper 16 bits select the opcode and the lower 16 are the operand: 0x00050003 looks
        // up opcode 5 and prints operand 3.
        const SOpcodeInfo* pkInfo = GetOpcodeInfo(iWord >> 16);
        if (pkInfo != nullptr) {
            sText += std::string(pkInfo->m_pkMnemonic) + " " + std::to_string(iWord & 0xFFFF);
            // Extra words are consumed here so that they are not decoded as instructions. An
            // instruction at 4 with two of them is followed by the line for 7; the size test stops
            // at a list cut short.
            for (int32_t j = 0; j < pkInfo->m_iExtraWords && i + 1 < p_krWords.size(); ++j) {
                sText += " [" + std::to_string(p_krWords[++i]) + "]";
            }
        } else {
            sText += std::to_string(iWord);
        }
        sText += "\n";
    }
    return sText;
}

bool CCompileRig::CompileEdited(const char* p_pkSource, const std::function<void(CClassList&)>& p_fnEdit)
{
    CScriptParser xParser;
    xParser.SetFileName("rig.zsl");
    auto pxClasses = std::make_unique<CClassList>();
    CClassList* pxList = pxClasses.get();
    if (!xParser.ParseSource(pxList, p_pkSource)) {
        m_xError = xParser.GetError();
        return false;
    }
    p_fnEdit(*pxClasses);
    CClassTable xTable(Process(), m_xError);
    // Each step needs the one before it, and the chain stops at the first that fails.
    if (!xTable.ResolveClasses(*pxClasses) || !xTable.DeclareClasses() || !xTable.CheckMemberConstructors()) {
        return false;
    }
    for (CClassDecl* pxClass : *xTable.GetOrderedClasses()) {
        if (!CompileNested(*pxClass)) {
            return false;
        }
    }
    // Reached when every class has compiled; after a failure the pending classes stay uncommitted
    // and no static members are created.
    Process().GetTypeMgr().CommitPendingClasses();
    m_xSystem.CreateStaticMembers();
    return true;
}
