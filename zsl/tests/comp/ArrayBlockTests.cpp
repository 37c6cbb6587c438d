// Script arrays of plain values as scripts see them: elements read and
// written through the index and through pointers kept across growth,
// insertion, removal and sorting, copies and comparisons, and the archive
// form, whether or not an element was ever taken by a pointer.
#include "ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zsl/zslProcess.h"
#include "zsl/zslVMError.h"
#include "zslScriptPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A VM error ends the run instead of the test program; the failed step
// leaves 0 behind, which the run goes on with.
class CArrayBlockKeepRunning
{
public:
    CArrayBlockKeepRunning() : m_xSaved(VMFatalDefaults())
    {
        VMFatalDefaults().m_pfnTerminate = [](int32_t) {};
    }
    ~CArrayBlockKeepRunning() { VMFatalDefaults() = m_xSaved; }
    CArrayBlockKeepRunning(const CArrayBlockKeepRunning&) = delete;
    CArrayBlockKeepRunning& operator=(const CArrayBlockKeepRunning&) = delete;

private:
    CVMFatalHooks m_xSaved;
};

// What Main printed and the last VM error.
std::string ArrayBlockRun(const std::string& p_krBody, int32_t& po_riError)
{
    const CArrayBlockKeepRunning xKeep;
    CCompileRig xRig(true, 0x10);
    if (!xRig.Compile(MainClassSource(p_krBody).c_str())) {
        return "compile: " + xRig.Error();
    }
    std::string sPrinted;
    xRig.RunStatic("CMain", "Main", sPrinted);
    po_riError = xRig.Process().GetMonitor().m_iLastVMError;
    return sPrinted;
}

// Five ints 10..14 in aiV, and a loop printing them on one line.
const std::string kArrayBlockFill = "var array int aiV; var int i; "
                                    "for (i = 0) cond (i < 5) iter (i++) do aiV.AddEntry(10 + i); endfor ";
const std::string kArrayBlockPrint = "for (i = 0) cond (i < aiV.NumEntries()) iter (i++) do IPRINT(aiV[i]); endfor ";

}  // namespace

TEST(ArrayBlock, OperationsThroughIndexAndPointersGiveTheSameResults)
{
    struct SCase
    {
        const char* m_pkName;
        std::string m_sBody;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    const SCase axCases[] = {
        {"index and assign", kArrayBlockFill + "aiV[1] = 7; aiV[4] += 3; " + kArrayBlockPrint,
         "10 \n7 \n12 \n13 \n17 \n", kiVMErrNone},
        {"pointer written after growth",
         kArrayBlockFill + "var ^int p = ^aiV[1]; for (i = 0) cond (i < 300) iter (i++) do aiV.AddEntry(i); endfor "
                           "p^ = 42; IPRINT(aiV[1]); IPRINT(aiV[300]); IPRINT(aiV.NumEntries());",
         "42 \n295 \n305 \n", kiVMErrNone},
        {"pointer follows its element on insert",
         kArrayBlockFill + "var ^int p = ^aiV[1]; aiV.InsertEntry(0); p^ = 42; " + kArrayBlockPrint,
         "0 \n10 \n42 \n12 \n13 \n14 \n", kiVMErrNone},
        {"pointer follows its element through a sort",
         "var array int aiV; var int i; aiV.AddEntry(9); aiV.AddEntry(3); aiV.AddEntry(5); "
         "var ^int p = ^aiV[0]; aiV.QSort(); p^ = 1; " +
             kArrayBlockPrint,
         "3 \n5 \n1 \n", kiVMErrNone},
        {"pointers to equal elements stay apart through a sort",
         "var array int aiV; var int i; for (i = 0) cond (i < 40) iter (i++) do aiV.AddEntry((i * 37) % 23); endfor "
         "var ^int p = ^aiV[0]; var ^int q = ^aiV[23]; aiV.QSort(); p^ = 100; q^ = 200; "
         "IPRINT(aiV.FindEntry(100)); IPRINT(aiV.FindEntry(200)); IPRINT(aiV[2]); IPRINT(aiV[39]);",
         "0 \n1 \n1 \n22 \n", kiVMErrNone},
        {"pointer kept past a removal of another element",
         kArrayBlockFill + "var ^int p = ^aiV[3]; aiV.DeleteEntry(0); aiV.DeleteEntryUS(0); p^ = 42; " +
             kArrayBlockPrint,
         "14 \n12 \n42 \n", kiVMErrNone},
        {"pointer to a removed element is refused",
         kArrayBlockFill + "var ^int p = ^aiV[2]; aiV.DeleteEntry(2); IPRINT(aiV[2]); IPRINT(p^);", "13 \n0 \n",
         kiVMErrInvalidPointer},
        {"pointer to an element of a shrunk array is refused",
         kArrayBlockFill + "var ^int p = ^aiV[4]; aiV.SetArraySize(2); IPRINT(aiV.NumEntries()); IPRINT(p^);",
         "2 \n0 \n", kiVMErrInvalidPointer},
        // Error 6, then the print finds no element: error 4 is the last.
        {"index outside the elements", kArrayBlockFill + "IPRINT(aiV[4]); IPRINT(aiV[5]);", "14 \n0 \n",
         kiVMErrInvalidPointer},
        {"copy is independent, compare sees the change",
         kArrayBlockFill + "var ^int p = ^aiV[0]; p^ = 1; var array int aiB; aiB = aiV; BPRINT(aiB == aiV); "
                           "aiB[0] = 99; BPRINT(aiB == aiV); IPRINT(aiV[0]); IPRINT(aiB[0]); "
                           "IPRINT(aiB.FindEntry(13)); IPRINT(aiV.FindEntry(1));",
         "true \nfalse \n1 \n99 \n3 \n0 \n", kiVMErrNone},
        {"bool and real elements",
         "var array bool abV; abV.AddEntry(true); abV.AddEntry(false); abV[1] = true; "
         "BPRINT(abV[0]); BPRINT(abV[1]); var array real arV; arV.AddEntry(1.5); "
         "var ^real pr = ^arV[0]; arV.AddEntry(2.5); pr^ += 1.0; RPRINT(arV[0] + arV[1]);",
         "true \ntrue \n5.000000 \n", kiVMErrNone},
    };
    for (const SCase& rkCase : axCases) {
        int32_t iError = kiVMErrNone;
        EXPECT_EQ(ArrayBlockRun(rkCase.m_sBody, iError), rkCase.m_pkPrinted) << rkCase.m_pkName;
        EXPECT_EQ(iError, rkCase.m_iError) << rkCase.m_pkName;
    }
}

// Saving writes each value whether the element lives in the value block or
// was taken by a pointer; loading replaces the old elements and makes the
// missing ones.
TEST(ArrayBlock, ArchiveRoundTripKeepsValuesTakenByPointers)
{
    tltest::CTempDir xDir("zslarrblock");
    const std::string sRoot = xDir.Path().generic_string();
    CZslScriptPaths::SetRoots(sRoot.c_str(), nullptr, nullptr, sRoot.c_str());
    const std::string sName = "\"" + sRoot + "/a.arc\"";
    int32_t iError = kiVMErrNone;
    const std::string sPrinted = ArrayBlockRun(
        kArrayBlockFill + "var ^int p = ^aiV[1]; p^ = -1; var CArc xA; BPRINT(xA.OpenWrite(" + sName +
            ", 12)); aiV.DoYArc(xA); xA.Close(); var array int aiB; aiB.AddEntry(5); BPRINT(xA.OpenRead(" + sName +
            ")); aiB.DoYArc(xA); xA.Close(); IPRINT(aiB.NumEntries()); IPRINT(aiB[1]); "
            "IPRINT(aiB[4]);",
        iError);
    EXPECT_EQ(sPrinted, "true \ntrue \n5 \n-1 \n14 \n");
    EXPECT_EQ(iError, kiVMErrNone);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

// Methods that compare elements read plain values where they live. Each
// script runs with no element taken, with one taken and with all taken (the
// holders' path): the results must not tell them apart.
TEST(ArrayBlock, SortFindIncludeAndCompareGiveTheSameResultsWithAndWithoutHolders)
{
    struct SCase
    {
        const char* m_pkName;
        const char* m_pkElem;
        std::string m_sFill;
        std::string m_sRun;
        const char* m_pkPrinted;
    };
    const std::string sInts = "var array int aV; var int i; "
                              "for (i = 0) cond (i < 40) iter (i++) do aV.AddEntry((i * 37) % 23 - 11); endfor ";
    const std::string sPrintInts = "var int iSum = 0; for (i = 0) cond (i < aV.NumEntries()) iter (i++) do "
                                   "iSum = iSum * 3 + aV[i]; endfor IPRINT(aV.NumEntries()); IPRINT(iSum); ";
    const std::string sReals = "var array real aV; var int i; var real rZero = 0.0; "
                               "aV.AddEntry(1.5); aV.AddEntry(-rZero); aV.AddEntry(-2.5); aV.AddEntry(rZero); "
                               "aV.AddEntry(1.5); aV.AddEntry(-rZero); aV.AddEntry(0.25); ";
    const std::string sPrintAll = "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do RPRINT(aV[i]); endfor ";
    const SCase axCases[] = {
        {"int sort", "int", sInts, "aV.QSort(); " + sPrintInts + "IPRINT(aV[0]); IPRINT(aV[39]);",
         "40 \n514521588 \n-11 \n11 \n"},
        {"int find, include, exclude, remove", "int", sInts,
         "IPRINT(aV.FindEntry(5)); IPRINT(aV.FindEntry(100)); IPRINT(aV.Include(7)); IPRINT(aV.Include(100)); "
         "BPRINT(aV.Exclude(-11)); BPRINT(aV.Exclude(1000)); BPRINT(aV.RemEntry(3)); BPRINT(aV.RemEntry(1000)); " +
             sPrintInts,
         "11 \n-1 \n21 \n40 \ntrue \nfalse \ntrue \nfalse \n39 \n-1491799490 \n"},
        {"int compare with a copy", "int", sInts,
         "var array int aB; aB = aV; BPRINT(aB == aV); BPRINT(aV != aB); aV[5] += 1; BPRINT(aB == aV); "
         "BPRINT(aV != aB); aB[5] += 1; BPRINT(aV == aB);",
         "true \nfalse \nfalse \ntrue \ntrue \n"},
        {"int binary search and insert", "int", sInts,
         "aV.QSort(); IPRINT(aV.BinarySearch(-11)); IPRINT(aV.BinarySearch(100)); IPRINT(aV.BinaryInsert(0)); "
         "IPRINT(aV.BinaryInsert(-50)); IPRINT(aV.BinaryInsert(50)); IPRINT(aV.BinaryInsert(4)); " +
             sPrintInts,
         "1 \n-1 \n19 \n0 \n42 \n29 \n44 \n-1897067968 \n"},
        {"real sort keeps the order of equal values", "real", sReals, "aV.QSort(); " + sPrintAll,
         "-2.500000 \n-0.000000 \n0.000000 \n-0.000000 \n0.250000 \n1.500000 \n1.500000 \n"},
        {"real find and compare", "real", sReals,
         "IPRINT(aV.FindEntry(0.0)); IPRINT(aV.FindEntry(0.25)); IPRINT(aV.Include(9.0)); "
         "var array real aB; aB = aV; aB[1] = 0.0; BPRINT(aB == aV);",
         "1 \n6 \n7 \ntrue \n"},
        {"bool find, include and compare", "bool",
         "var array bool aV; var int i; aV.AddEntry(true); aV.AddEntry(false); aV.AddEntry(true); ",
         "IPRINT(aV.FindEntry(false)); IPRINT(aV.Include(true)); BPRINT(aV.Exclude(true)); "
         "var array bool aB; aB = aV; BPRINT(aB == aV); aB[0] = true; BPRINT(aB != aV); IPRINT(aV.FindEntry(true));",
         "1 \n0 \ntrue \ntrue \nfalse \n0 \n"},
    };
    for (const SCase& rkCase : axCases) {
        const std::string sElem = rkCase.m_pkElem;
        const std::string asTake[] = {
            "",
            "var ^" + sElem + " pK = ^aV[1]; ",
            "var ^" + sElem + " pK; for (i = 0) cond (i < aV.NumEntries()) iter (i++) do pK = ^aV[i]; endfor ",
        };
        for (const std::string& rsTake : asTake) {
            int32_t iError = kiVMErrNone;
            EXPECT_EQ(ArrayBlockRun(rkCase.m_sFill + rsTake + rkCase.m_sRun, iError), rkCase.m_pkPrinted)
                << rkCase.m_pkName << " / " << rsTake;
            EXPECT_EQ(iError, kiVMErrNone) << rkCase.m_pkName << " / " << rsTake;
        }
    }
}
