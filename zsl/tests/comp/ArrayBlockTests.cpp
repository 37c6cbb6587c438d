// Script arrays of plain values as scripts see them: elements read and
// written through the index and through pointers kept across growth,
// insertion, removal and sorting, copies and comparisons, and the archive
// form, whether or not an element was ever taken by a pointer.
#include "ZslcCompileRig.h"
#include "testing/tlTempDir.h"
#include "zsl/zslVMError.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string>

namespace {

// The library modules the scripts use. A VM error ends a run, not the test
// program; the failed step leaves 0 behind.
constexpr uint32_t kiArrayBlockModules = 0x10;

// Five ints 10..14 in aiV, and a loop printing them on one line.
const std::string kArrayBlockFill = "var array int aiV; var int i; "
                                    "for (i = 0) cond (i < 5) iter (i++) do aiV.AddEntry(10 + i); endfor ";
const std::string kArrayBlockPrint = "for (i = 0) cond (i < aiV.NumEntries()) iter (i++) do IPRINT(aiV[i]); endfor ";

// Five vectors (i, 2i, 1) in aV.
const std::string kArrayBlockVecFill = "var array vec3 aV; var int i; var vec3 vT; var real r = 0.0; "
                                       "for (i = 0) cond (i < 5) iter (i++) do vT.SetXYZ(r, r * 2.0, 1.0); "
                                       "aV.AddEntry(vT); r += 1.0; endfor ";

// A fill, run and expected output, for arrays of one element type.
struct SArrayBlockCase
{
    const char* m_pkName;
    const char* m_pkElem;
    std::string m_sFill;
    std::string m_sRun;
    const char* m_pkPrinted;
};

// Each case runs with no element taken, one taken and all taken (each then
// has a holder of its own), and must print the same without a VM error.
void ExpectSameWithAndWithoutHolders(const SArrayBlockCase* p_pkCases, size_t p_iCount)
{
    for (size_t c = 0; c < p_iCount; ++c) {
        const SArrayBlockCase& rkCase = p_pkCases[c];
        const std::string sElem = rkCase.m_pkElem;
        const std::string asTake[] = {
            "",
            "var ^" + sElem + " pK = ^aV[1]; ",
            "var ^" + sElem + " pK; for (i = 0) cond (i < aV.NumEntries()) iter (i++) do pK = ^aV[i]; endfor ",
        };
        for (const std::string& rsTake : asTake) {
            const SScriptRun xRun =
                RunScriptKeepingOn(MainClassSource(rkCase.m_sFill + rsTake + rkCase.m_sRun), kiArrayBlockModules);
            EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName << " / " << rsTake;
            EXPECT_EQ(xRun.m_iError, kiVMErrNone) << rkCase.m_pkName << " / " << rsTake;
        }
    }
}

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
        {"vec3 pointer written after growth",
         kArrayBlockVecFill + "var ^vec3 p = ^aV[1]; for (i = 0) cond (i < 300) iter (i++) do aV.AddEntry(vT); endfor "
                              "p^.SetY(42.0); vT = p^; SPRINT(aV[1].ToString()); SPRINT(aV[300].ToString()); "
                              "SPRINT(vT.ToString()); IPRINT(aV.NumEntries());",
         "[1 42 1][4 8 1][1 42 1]305 \n", kiVMErrNone},
        {"vec3 pointer follows its element on insert and sort",
         kArrayBlockVecFill + "var ^vec3 p = ^aV[3]; aV.InsertEntry(0); aV.QSort(); p^.SetZ(7.0); "
                              "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do SPRINT(aV[i].ToString()); endfor",
         "[0 0 0][0 0 1][1 2 1][2 4 1][3 6 7][4 8 1]", kiVMErrNone},
        {"vec3 pointer to a removed element is refused",
         kArrayBlockVecFill + "var ^vec3 p = ^aV[2]; aV.DeleteEntry(2); SPRINT(aV[2].ToString()); RPRINT(p^.GetX());",
         "[3 6 1]0.000000 \n", kiVMErrInvalidPointer},
    };
    for (const SCase& rkCase : axCases) {
        const SScriptRun xRun = RunScriptKeepingOn(MainClassSource(rkCase.m_sBody), kiArrayBlockModules);
        EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
        EXPECT_EQ(xRun.m_iError, rkCase.m_iError) << rkCase.m_pkName;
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
    const SScriptRun xRun = RunScriptKeepingOn(
        MainClassSource(kArrayBlockFill + "var ^int p = ^aiV[1]; p^ = -1; var CArc xA; BPRINT(xA.OpenWrite(" + sName +
                        ", 12)); aiV.DoYArc(xA); xA.Close(); var array int aiB; aiB.AddEntry(5); BPRINT(xA.OpenRead(" +
                        sName +
                        ")); aiB.DoYArc(xA); xA.Close(); IPRINT(aiB.NumEntries()); IPRINT(aiB[1]); "
                        "IPRINT(aiB[4]);"),
        kiArrayBlockModules);
    EXPECT_EQ(xRun.m_sPrinted, "true \ntrue \n5 \n-1 \n14 \n");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}

// Methods that compare elements read plain values where they live. Each
// script runs with no element taken, with one taken and with all taken (the
// holders' path): the results must not tell them apart.
TEST(ArrayBlock, SortFindIncludeAndCompareGiveTheSameResultsWithAndWithoutHolders)
{
    const std::string sInts = "var array int aV; var int i; "
                              "for (i = 0) cond (i < 40) iter (i++) do aV.AddEntry((i * 37) % 23 - 11); endfor ";
    const std::string sPrintInts = "var int iSum = 0; for (i = 0) cond (i < aV.NumEntries()) iter (i++) do "
                                   "iSum = iSum * 3 + aV[i]; endfor IPRINT(aV.NumEntries()); IPRINT(iSum); ";
    const std::string sReals = "var array real aV; var int i; var real rZero = 0.0; "
                               "aV.AddEntry(1.5); aV.AddEntry(-rZero); aV.AddEntry(-2.5); aV.AddEntry(rZero); "
                               "aV.AddEntry(1.5); aV.AddEntry(-rZero); aV.AddEntry(0.25); ";
    const std::string sPrintAll = "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do RPRINT(aV[i]); endfor ";
    const SArrayBlockCase axCases[] = {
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
    ExpectSameWithAndWithoutHolders(axCases, std::size(axCases));
}

// Arrays of the fixed-size value types keep their values in a block of
// fixed-stride values until an element is taken; each script runs with no
// element taken, one taken and all taken, and must print the same.
TEST(ArrayBlock, ValueTypeArraysGiveTheSameResultsWithAndWithoutHolders)
{
    // Ten vectors (r, 5 - r, 1): r and 5 - r have equal lengths, so the sort
    // meets distinct vectors that compare equal.
    const std::string sVecs = "var array vec3 aV; var int i; var vec3 vT; var real r = 0.0; "
                              "for (i = 0) cond (i < 10) iter (i++) do vT.SetXYZ(r, 5.0 - r, 1.0); "
                              "aV.AddEntry(vT); r += 1.0; endfor ";
    const std::string sPrintVecs =
        "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do SPRINT(aV[i].ToString()); endfor ";
    const std::string sRects = "var array rect aV; var int i; var rect xT; "
                               "for (i = 0) cond (i < 6) iter (i++) do xT.SetLeft(i); xT.SetTop(i % 3); "
                               "xT.SetRight(10 + i); xT.SetBottom(20); aV.AddEntry(xT); endfor ";
    const std::string sColors = "var array color aV; var int i; aV.SetArraySize(4); "
                                "for (i = 1) cond (i < 4) iter (i++) do aV[i].SetRed(i * 50); "
                                "aV[i].SetAlpha(i); endfor ";
    const std::string sPrintAll =
        "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do SPRINT(aV[i].ToString()); endfor ";
    const SArrayBlockCase axCases[] = {
        {"vec3 sort keeps the order of equal lengths", "vec3", sVecs, "aV.QSort(); " + sPrintVecs,
         "[3 2 1][2 3 1][1 4 1][4 1 1][0 5 1][5 0 1][6 -1 1][7 -2 1][8 -3 1][9 -4 1]"},
        {"vec3 find, include, exclude, remove", "vec3", sVecs,
         "vT.SetXYZ(3.0, 2.0, 1.0); IPRINT(aV.FindEntry(vT)); IPRINT(aV.Include(vT)); vT.SetXYZ(0.5, 0.5, 0.5); "
         "IPRINT(aV.FindEntry(vT)); IPRINT(aV.Include(vT)); vT.SetXYZ(0.0, 5.0, 1.0); BPRINT(aV.Exclude(vT)); "
         "BPRINT(aV.Exclude(vT)); vT.SetXYZ(4.0, 1.0, 1.0); BPRINT(aV.RemEntry(vT)); BPRINT(aV.RemEntry(vT)); " +
             sPrintVecs,
         "3 \n3 \n-1 \n10 \ntrue \nfalse \ntrue \nfalse \n[0.5 0.5 0.5][1 4 1][2 3 1][3 2 1][5 0 1][6 -1 1][7 -2 1][8 -3 1][9 -4 1]"},
        {"vec3 compare with a copy", "vec3", sVecs,
         "var array vec3 aB; aB = aV; BPRINT(aB == aV); BPRINT(aV != aB); aV[5].SetZ(2.0); BPRINT(aB == aV); "
         "BPRINT(aV != aB); aB[5].SetZ(2.0); BPRINT(aV == aB); SPRINT(aB[9].ToString());",
         "true \nfalse \nfalse \ntrue \ntrue \n[9 -4 1]"},
        {"vec3 insert, delete and binary search", "vec3", sVecs,
         "aV.InsertEntry(2); aV.DeleteEntry(5); aV.DeleteEntryUS(0); aV.DeleteEntries(3, 2); aV.SetArraySize(9); "
         "aV[8].SetXYZ(9.0, 9.0, 9.0); aV.QSort(); vT.SetXYZ(2.0, 3.0, 1.0); IPRINT(aV.BinarySearch(vT)); "
         "vT.SetXYZ(1.0, 1.0, 0.0); IPRINT(aV.BinaryInsert(vT)); " +
             sPrintVecs,
         "-1 \n2 \n[0 0 0][0 0 0][1 1 0][1 4 1][5 0 1][6 -1 1][7 -2 1][8 -3 1][9 -4 1][9 9 9]"},
        {"vec3 written through the index and grown", "vec3", sVecs,
         "aV[3] = vT; aV[4] += vT; aV[5].SetY(-1.0); aV += 2; aV[11].SetX(6.0); vT = aV[1]; "
         "IPRINT(aV.NumEntries()); SPRINT(vT.ToString()); " +
             sPrintVecs,
         "12 \n[1 4 1][0 5 1][1 4 1][2 3 1][9 -4 1][13 -3 2][5 -1 1][6 -1 1][7 -2 1][8 -3 1][9 -4 1][0 0 0][6 0 0]"},
        {"rect fill, find, remove and copy", "rect", sRects,
         "xT = aV[2]; IPRINT(aV.FindEntry(xT)); aV.DeleteEntry(1); var array rect aB; aB = aV; "
         "aB[0].SetBottom(-5); BPRINT(aB == aV); aV.InsertEntry(1); " +
             sPrintAll + "SPRINT(aB[0].ToString());",
         "2 \nfalse \n0 0 10 200 0 0 02 2 12 203 0 13 204 1 14 205 2 15 200 0 10 -5"},
        {"color defaults and writes", "color", sColors,
         "aV.AddEntry(aV[2]); aV.DeleteEntryUS(1); aV += 1; " + sPrintAll,
         "0 0 0 255100 0 0 2100 0 0 2150 0 0 30 0 0 255"},
    };
    ExpectSameWithAndWithoutHolders(axCases, std::size(axCases));
}

// Matrix, rect, point and colour elements are equal as the type's op_Equal
// says: every field. The values differ from their neighbours in one field
// each, and v1 comes twice. Each script runs with no element taken and with
// all taken, and must print the same.
TEST(ArrayBlock, MatrixRectPointAndColourArraysFindAndCompareEveryField)
{
    struct SCase
    {
        const char* m_pkElem;
        // A value is set by m_pkSet + value + m_pkSetEnd.
        const char* m_pkSet;
        const char* m_pkSetEnd;
        const char* m_apkValues[5];
        const char* m_pkAbsent;
        const char* m_pkChanged;
        const char* m_pkLeft;
    };
    const SCase axCases[] = {
        {"rect",
         "xT.FromString(\"",
         "\"); ",
         {"0 0 10 20", "1 2 3 4", "1 2 3 5", "1 2 3 4", "0 2 3 4"},
         "1 2 4 4",
         "0 3 3 4",
         "0 0 10 20|1 2 4 4|1 2 3 4|0 2 3 4|"},
        {"point",
         "xT.FromString(\"",
         "\"); ",
         {"0 0", "3 -4", "3 -5", "3 -4", "4 -4"},
         "-3 -4",
         "4 4",
         "0 0|-3 -4|3 -4|4 -4|"},
        {"color",
         "xT.FromString(\"",
         "\"); ",
         {"0 0 0 255", "10 20 30 40", "10 20 30 41", "10 20 30 40", "10 20 31 40"},
         "11 20 30 40",
         "10 21 31 40",
         "0 0 0 255|11 20 30 40|10 20 30 40|10 20 31 40|"},
        {"mat2",
         "xT.SetIdentity(); xT.Set(",
         "); ",
         {"0, 0, 1.0", "0, 1, 2.0", "0, 1, 3.0", "0, 1, 2.0", "1, 0, 2.0"},
         "1, 1, 2.0",
         "1, 0, 5.0",
         "     1      0\n     0      1\n|     1      0\n     0      2\n|     1      2\n     0      1\n|"
         "     1      0\n     2      1\n|"},
        {"mat3",
         "xT.SetIdentity(); xT.Set(",
         "); ",
         {"0, 0, 1.0", "0, 1, 2.0", "0, 1, 3.0", "0, 1, 2.0", "2, 1, 2.0"},
         "2, 2, 2.0",
         "2, 0, 2.0",
         "     1      0      0\n     0      1      0\n     0      0      1\n|"
         "     1      0      0\n     0      1      0\n     0      0      2\n|"
         "     1      2      0\n     0      1      0\n     0      0      1\n|"
         "     1      0      0\n     0      1      0\n     0      2      1\n|"},
        {"mat4",
         "xT.SetIdentity(); xT.Set(",
         "); ",
         {"0, 0, 1.0", "0, 1, 2.0", "0, 1, 3.0", "0, 1, 2.0", "3, 0, 2.0"},
         "3, 3, 2.0",
         "3, 1, 2.0",
         "     1      0      0      0\n     0      1      0      0\n     0      0      1      0\n     0      0      0      1\n|"
         "     1      0      0      0\n     0      1      0      0\n     0      0      1      0\n     0      0      0      2\n|"
         "     1      2      0      0\n     0      1      0      0\n     0      0      1      0\n     0      0      0      1\n|"
         "     1      0      0      0\n     0      1      0      0\n     0      0      1      0\n     2      0      0      1\n|"},
    };
    for (const SCase& rkCase : axCases) {
        const std::string sElem = rkCase.m_pkElem;
        const auto fnSet = [&rkCase](const char* p_pkValue) {
            return std::string(rkCase.m_pkSet) + p_pkValue + rkCase.m_pkSetEnd;
        };
        std::string sFill = "var array " + sElem + " aV; var int i; var " + sElem + " xT; ";
        for (const char* pkValue : rkCase.m_apkValues) {
            sFill += fnSet(pkValue) + "aV.AddEntry(xT); ";
        }
        const std::string sRun =
            fnSet(rkCase.m_apkValues[1]) + "IPRINT(aV.FindEntry(xT)); " + fnSet(rkCase.m_pkAbsent) +
            "IPRINT(aV.FindEntry(xT)); IPRINT(aV.Include(xT)); IPRINT(aV.Include(xT)); " +
            fnSet(rkCase.m_apkValues[2]) + "BPRINT(aV.Exclude(xT)); BPRINT(aV.Exclude(xT)); " +
            fnSet(rkCase.m_apkValues[1]) + "BPRINT(aV.RemEntry(xT)); IPRINT(aV.FindEntry(xT)); var array " + sElem +
            " aB; aB = aV; BPRINT(aB == aV); BPRINT(aB != aV); " + fnSet(rkCase.m_pkChanged) +
            "aB[3] = xT; BPRINT(aB == aV); BPRINT(aB != aV); "
            "for (i = 0) cond (i < aV.NumEntries()) iter (i++) do SPRINT(aV[i].ToString()); SPRINT(\"|\"); endfor";
        const std::string sPrinted =
            std::string("1 \n-1 \n5 \n5 \ntrue \nfalse \ntrue \n2 \ntrue \nfalse \nfalse \ntrue \n") + rkCase.m_pkLeft;
        const std::string asTake[] = {
            "",
            "var ^" + sElem + " pK; for (i = 0) cond (i < aV.NumEntries()) iter (i++) do pK = ^aV[i]; endfor ",
        };
        for (const std::string& rsTake : asTake) {
            const SScriptRun xRun = RunScriptKeepingOn(MainClassSource(sFill + rsTake + sRun), kiArrayBlockModules);
            EXPECT_EQ(xRun.m_sPrinted, sPrinted) << sElem << " / " << rsTake;
            EXPECT_EQ(xRun.m_iError, kiVMErrNone) << sElem << " / " << rsTake;
        }
    }
}

// They have no order: sorting and binary search are refused when compiling.
TEST(ArrayBlock, MatrixRectPointAndColourArraysHaveNoOrder)
{
    for (const char* pkElem : {"mat2", "mat3", "mat4", "rect", "point", "color"}) {
        for (const char* pkCall : {"aV.QSort();", "IPRINT(aV.BinarySearch(xT));", "IPRINT(aV.BinaryInsert(xT));"}) {
            const std::string sBody =
                std::string("var array ") + pkElem + " aV; var " + pkElem + " xT; aV.AddEntry(xT); " + pkCall;
            const std::string sPrinted = RunScriptKeepingOn(MainClassSource(sBody), kiArrayBlockModules).m_sPrinted;
            EXPECT_EQ(sPrinted.rfind("compile: ", 0), 0u) << pkElem << " " << pkCall << ": " << sPrinted;
            EXPECT_NE(sPrinted.find("op_Greater"), std::string::npos) << pkElem << " " << pkCall << ": " << sPrinted;
        }
    }
}

namespace {

// Lets every instruction run: the interpreter then steps one instruction at
// a time and never runs a fused form.
class CEveryStepHook : public CVMDebugHook
{
public:
    bool OnStep(CVMContext&) override { return true; }
    void Release() override {}
};

SScriptRun RunElementCalls(const std::string& p_krBody, CEveryStepHook* p_pxHook)
{
    return RunScriptKeepingOn(MainClassSource(p_krBody), kiArrayBlockModules,
                              [&](CCompileRig& p_rxRig) { p_rxRig.Process().GetMonitor().SetDebugHook(p_pxHook); });
}

}  // namespace

// A built-in method called on an element of a vector array runs on the
// element where the array keeps it, without making its holder. Stepped one
// instruction at a time (the holder's path) each script prints the same,
// ends with the same error and counts the same instructions; a pointer to
// the element sees what the call wrote. (Limits that cut the calls are
// tested on assembled code: a cut run leaves its locals behind.)
TEST(ArrayBlock, ElementMethodCallsMatchTheHolderPath)
{
    struct SCase
    {
        const char* m_pkName;
        std::string m_sBody;
        const char* m_pkPrinted;
        int32_t m_iError;
    };
    const SCase axCases[] = {
        {"read and write after growth, pointer taken afterwards",
         kArrayBlockVecFill + "for (i = 0) cond (i < 300) iter (i++) do aV.AddEntry(vT); endfor "
                              "RPRINT(aV[1].GetY()); RPRINT(aV[1].SetY(42.0)); var ^vec3 p = ^aV[1]; "
                              "SPRINT(p^.ToString()); RPRINT(aV[300].GetX()); RPRINT(aV[299].AbsSquare());",
         "2.000000 \n42.000000 \n[1 42 1]4.000000 \n81.000000 \n", kiVMErrNone},
        {"after a sort",
         kArrayBlockVecFill + "aV[4].Clear(); aV.QSort(); RPRINT(aV[0].GetX()); RPRINT(aV[1].GetZ()); "
                              "RPRINT(aV[4].GetY()); aV[2].SetXYZ(1.0, 2.0, 2.0); RPRINT(aV[2].Abs());",
         "0.000000 \n1.000000 \n6.000000 \n3.000000 \n", kiVMErrNone},
        {"pointer taken before sees the writes",
         kArrayBlockVecFill + "var ^vec3 p = ^aV[3]; aV[3].SetZ(7.0); "
                              "SPRINT(p^.ToString()); aV[3].Normalize(); "
                              "RPRINT(p^.GetZ() * 10.0);",
         "[3 6 7]7.219949 \n", kiVMErrNone},
        // Error 6 for the index, then the call finds no element: error 4.
        {"after a removal and past the end",
         kArrayBlockVecFill + "aV.DeleteEntry(2); RPRINT(aV[2].GetX()); RPRINT(aV[3].GetY()); RPRINT(aV[4].GetX());",
         "3.000000 \n8.000000 \n0.000000 \n", kiVMErrInvalidPointer},
        // Text, number and vector arguments read as on the holder; the
        // vector argument makes its element's holder, so the next calls find
        // the element through the holder list. A negative index is error 6.
        {"arguments of each kind, then a negative index",
         kArrayBlockVecFill + "aV[2].FromString(\"[4 5 6]\"); RPRINT(aV[2].GetZ()); RPRINT(aV[1].SetX(0.0)); "
                              "RPRINT(aV[1].AngBetween(aV[2])); RPRINT(aV[2].GetY()); RPRINT(aV[-1].GetX());",
         "6.000000 \n0.000000 \n0.617315 \n5.000000 \n0.000000 \n", kiVMErrInvalidPointer},
        {"vec2 and vec4 elements",
         "var array vec2 a2; var array vec4 a4; a2.SetArraySize(3); a4.SetArraySize(2); a2[1].SetY(3.0); "
         "a4[1].SetW(-2.0); RPRINT(a2[1].GetY() + a4[1].GetW()); a4[1].Clear(); RPRINT(a4[1].AbsSquare()); "
         "RPRINT(a2[2].GetX());",
         "1.000000 \n0.000000 \n0.000000 \n", kiVMErrNone},
    };
    CEveryStepHook xHook;
    for (const SCase& rkCase : axCases) {
        const SScriptRun xBorrowed = RunElementCalls(rkCase.m_sBody, nullptr);
        EXPECT_EQ(xBorrowed.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
        EXPECT_EQ(xBorrowed.m_iError, rkCase.m_iError) << rkCase.m_pkName;
        const SScriptRun xStepped = RunElementCalls(rkCase.m_sBody, &xHook);
        EXPECT_EQ(xStepped.m_sPrinted, xBorrowed.m_sPrinted) << rkCase.m_pkName;
        EXPECT_EQ(xStepped.m_iError, xBorrowed.m_iError) << rkCase.m_pkName;
        EXPECT_EQ(xStepped.m_iMostCounted, xBorrowed.m_iMostCounted) << rkCase.m_pkName;
    }
}
