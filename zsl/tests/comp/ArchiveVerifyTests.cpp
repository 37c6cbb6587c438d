// The loader's verifier: every script the compiler writes loads back, and
// one- or two-word changes of a compiled script that would let a cell be
// misused are refused with the procedure named, before anything runs.
#include "ZslcCompileRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "yem/yLog.h"
#include "zsl/zslOpcodes.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kxFixtureDir = ZSL_E2E_DIR;
const fs::path kxCorpusDir = fs::path(ZSL_E2E_DIR).parent_path() / "data" / "verifier";

// The error lines, as the program's log shows them by default.
std::string LoadLog()
{
    return tltest::CLogCapture::Joined(kiLogError);
}

// A fresh script system whose lines are captured.
struct CLoadHost
{
    CLoadHost() { m_bReady = m_xSystem.CreateProcess(0); }

    bool Load(const fs::path& p_krFile)
    {
        tltest::CLogCapture::Clear();
        return m_bReady && m_xSystem.LoadBinary(p_krFile.string().c_str(), CArchiveComponentList());
    }

    bool CanResolveMain()
    {
        CScriptMethod xMethod(m_xSystem, "CMain", "Main");
        return xMethod.Resolve();
    }

    tltest::CLogCapture m_xLog;
    CZSLSystem m_xSystem;
    bool m_bReady = false;
};

std::string ReadFile(const fs::path& p_krPath)
{
    std::ifstream xIn(p_krPath, std::ios::binary);
    std::ostringstream xText;
    xText << xIn.rdbuf();
    return xText.str();
}

TEST(ArchiveVerify, EveryE2EScriptLoadsBackOptimisedAndUnoptimised)
{
    tltest::CTempDir xDir("zsl_verify_");
    int32_t iFixtures = 0;
    for (const fs::directory_entry& rkEntry : fs::directory_iterator(kxFixtureDir)) {
        if (rkEntry.path().extension() != ".zsl") {
            continue;
        }
        ++iFixtures;
        for (bool bOptimise : {true, false}) {
            CCompileRig xRig(bOptimise);
            ASSERT_TRUE(xRig.Compile(ReadFile(rkEntry.path()).c_str())) << rkEntry.path() << ": " << xRig.Error();
            const fs::path xArchive = xDir / "program.zbc";
            ASSERT_TRUE(xRig.System().SaveBinary(xArchive.string().c_str(), CArchiveComponentList()));
            CLoadHost xHost;
            EXPECT_TRUE(xHost.Load(xArchive))
                << rkEntry.path() << (bOptimise ? " optimised\n" : " unoptimised\n") << LoadLog();
        }
    }
    EXPECT_GT(iFixtures, 0);
}

// The script the crafted archives are made from: an object parameter that
// is called, a loop, pointer compare, reference assignment and delete.
constexpr const char* kpkSource = R"(
class CItem
    export var int m_iValue;
    export proc int Get()
        return m_iValue;
    endproc
endclass

class CMain
    export static proc int Sum(^CItem p_pxItem, int p_iCount)
        var int iTotal;
        var int i;
        iTotal = 0;
        i = 0;
        while (i < p_iCount) do
            iTotal = iTotal + p_pxItem^.Get();
            i = i + 1;
        endwhile
        return iTotal;
    endproc
    export static proc void Keep(^CItem p_pxItem)
        var ^CItem pxHeld;
        pxHeld = p_pxItem;
        IPRINT(pxHeld^.Get());
    endproc
    export static proc void Main()
        var ^CItem pxA;
        var ^CItem pxB;
        pxA = new CItem();
        pxB = pxA;
        if (pxA == pxB) then
            IPRINT(Sum(pxA, 3));
        endif
        Keep(pxA);
        delete pxA;
    endproc
endclass
)";

// One change of a compiled procedure: the m_iSkip-th instruction with
// opcode m_iFind (and operand m_iOperand unless it is -1) is found; the
// instruction m_iOffset words from it becomes m_viWith, padded with NOP to
// its length. With m_bShiftTarget the jump's target word instead moves
// past the instruction it names. m_pkReason is what the log line says.
struct SCraft
{
    const char* m_pkName;
    const char* m_pkProc;
    uint32_t m_iFind;
    int32_t m_iOperand;
    int32_t m_iSkip;
    int32_t m_iOffset;
    std::vector<uint32_t> m_viWith;
    const char* m_pkReason;
    bool m_bShiftTarget = false;
};

uint32_t Op(uint32_t p_iOpcode, uint32_t p_iOperand = 0)
{
    return MakeInstruction(p_iOpcode, p_iOperand);
}

// The position of the instruction the case changes; -1 when none.
int32_t FindSite(const CProcCode& p_krProc, const SCraft& p_krCase)
{
    int32_t iSeen = 0;
    for (int32_t iPos = 0; iPos < p_krProc.m_viCode.NumEntries();
         iPos += GetInstructionLength(GetOpcode(p_krProc.m_viCode[iPos]))) {
        const uint32_t iWord = p_krProc.m_viCode[iPos];
        const bool bOperand = p_krCase.m_iOperand < 0 || GetOperand(iWord) == uint32_t(p_krCase.m_iOperand);
        if (GetOpcode(iWord) == p_krCase.m_iFind && bOperand && iSeen++ == p_krCase.m_iSkip) {
            return iPos;
        }
    }
    return -1;
}

bool Apply(const SCraft& p_krCase, int32_t p_iSite, DynArray<uint32_t, 64>& p_rviCode)
{
    const int32_t iPos = p_iSite + p_krCase.m_iOffset;
    if (p_krCase.m_bShiftTarget) {
        const uint32_t iTarget = p_rviCode[p_iSite + 1];
        p_rviCode[p_iSite + 1] = iTarget + static_cast<uint32_t>(GetInstructionLength(GetOpcode(p_rviCode[iTarget])));
        return true;
    }
    if (iPos < 0) {
        return false;
    }
    const int32_t iLength = GetInstructionLength(GetOpcode(p_rviCode[iPos]));
    if (static_cast<int32_t>(p_krCase.m_viWith.size()) > iLength) {
        return false;
    }
    for (int32_t i = 0; i < iLength; ++i) {
        const auto iWith = static_cast<size_t>(i);
        p_rviCode[iPos + i] = iWith < p_krCase.m_viWith.size() ? p_krCase.m_viWith[iWith] : Op(OP_NOP);
    }
    return true;
}

const std::vector<SCraft>& Crafts()
{
    static const std::vector<SCraft> kvxCrafts = {
        // The issue's examples.
        {"push_to_popv", "Main", OP_PUSH, -1, 0, 0, {Op(OP_POPV), Op(OP_NOP)}, "local variable outside the frame"},
        {"popn_3_to_40", "Sum", OP_POPN, 3, 0, 0, {Op(OP_POPN, 40)}, "stack underflow"},
        {"icmp_to_pcmp", "Sum", OP_ICMP, -1, 0, 0, {Op(OP_PCMP)}, "no instance is used as one"},
        {"stvar_to_ptrrefcheck", "Sum", OP_STVAR, 2, 0, 0, {Op(OP_PTRREFCHECKENABLED, 2)}, "cells left on the stack"},
        // Underflow below the frame, and frame indices beyond it.
        {"underflow", "Sum", OP_POPN, 3, 0, 0, {Op(OP_POPN, 4)}, "stack underflow"},
        {"local_beyond_frame", "Sum", OP_LDVAR, -1, 0, 0, {Op(OP_LDVAR, 900)}, "local variable outside the frame"},
        {"param_beyond_frame", "Sum", OP_LDPARAM, -1, 0, 0, {Op(OP_LDPARAM, 7)}, "parameter outside the frame"},
        // An integer where an instance is expected: the instruction before
        // the call, delete, compare or reference assignment pushes the stack
        // size on top of the instance.
        {"int_called", "Sum", OP_CALL, -1, 0, -1, {Op(OP_STKSIZE)}, "no instance is used as one"},
        {"int_deleted", "Main", OP_DEL, -1, 0, -1, {Op(OP_STKSIZE)}, "no instance is used as one"},
        {"int_compared", "Main", OP_PCMP, -1, 0, -1, {Op(OP_STKSIZE)}, "no instance is used as one"},
        {"int_assigned_as_reference", "Keep", OP_ASSIGNREF, -1, 0, -1, {Op(OP_STKSIZE)}, "no instance is used as one"},
        // The loop body leaves one cell more where it meets the loop's
        // first entry; a jump lands past the load its target begins with.
        {"heights_disagree", "Sum", OP_STVAR, 1, 1, 0, {Op(OP_NOP)}, "stack heights disagree"},
        {"jump_past_a_load", "Sum", OP_JMP, -1, 0, 0, {}, "stack underflow", true},
    };
    return kvxCrafts;
}

void PrintTo(const SCraft& p_krCase, std::ostream* p_pxOut)
{
    *p_pxOut << p_krCase.m_pkName;
}

class ArchiveVerifyCraftTest : public ::testing::TestWithParam<SCraft>
{};

TEST_P(ArchiveVerifyCraftTest, IsRefusedWithTheProcedureNamedAndNothingRuns)
{
    const SCraft& krCase = GetParam();
    CCompileRig xRig;
    ASSERT_TRUE(xRig.Compile(kpkSource)) << xRig.Error();
    auto* pxProc = const_cast<CProcCode*>(xRig.Proc("CMain", krCase.m_pkProc));
    ASSERT_NE(pxProc, nullptr);
    const int32_t iSite = FindSite(*pxProc, krCase);
    ASSERT_GE(iSite, 0) << DumpWords(xRig.Words("CMain", krCase.m_pkProc));
    ASSERT_TRUE(Apply(krCase, iSite, pxProc->m_viCode)) << DumpWords(xRig.Words("CMain", krCase.m_pkProc));
    tltest::CTempDir xDir("zsl_verify_");
    const fs::path xArchive = xDir / "crafted.zbc";
    ASSERT_TRUE(xRig.System().SaveBinary(xArchive.string().c_str(), CArchiveComponentList()));
    if (std::getenv("ZSL_WRITE_VERIFIER_CORPUS") != nullptr) {
        fs::create_directories(kxCorpusDir);
        fs::copy_file(xArchive, kxCorpusDir / (std::string(krCase.m_pkName) + ".zbc"),
                      fs::copy_options::overwrite_existing);
    }
    CLoadHost xHost;
    EXPECT_FALSE(xHost.Load(xArchive)) << DumpWords(xRig.Words("CMain", krCase.m_pkProc));
    const std::string sNamed = "(" + std::string(krCase.m_pkProc) + ") word ";
    EXPECT_NE(LoadLog().find(sNamed), std::string::npos) << LoadLog();
    EXPECT_NE(LoadLog().find(krCase.m_pkReason), std::string::npos) << LoadLog();
    EXPECT_FALSE(xHost.CanResolveMain());
}

INSTANTIATE_TEST_SUITE_P(Zsl, ArchiveVerifyCraftTest, ::testing::ValuesIn(Crafts()),
                         [](const ::testing::TestParamInfo<SCraft>& p_krInfo) { return p_krInfo.param.m_pkName; });

// The refused archives kept for a fuzz corpus stay refused.
TEST(ArchiveVerify, CorpusArchivesAreRefused)
{
    int32_t iFiles = 0;
    std::error_code xError;
    for (const fs::directory_entry& rkEntry : fs::directory_iterator(kxCorpusDir, xError)) {
        ++iFiles;
        CLoadHost xHost;
        EXPECT_FALSE(xHost.Load(rkEntry.path())) << rkEntry.path();
        EXPECT_NE(LoadLog().find("archive: procedure"), std::string::npos) << rkEntry.path() << "\n" << LoadLog();
    }
    EXPECT_EQ(iFiles, static_cast<int32_t>(Crafts().size()));
}

}  // namespace
