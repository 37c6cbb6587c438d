// The binding self-test classes (library flag 0x20, with the base library
// for CArc): what scripts may and may not do with them, what their natives
// print, and VM error 4 for wrappers of objects freed by Destroy or
// ShutStatic.
#include "ZslKeepRunning.h"
#include "ZslcCompileRig.h"
#include "zslBindTestLib.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 0x10 and 0x20 together, as the test classes need the base library beside them.
constexpr uint32_t kiBindTestFlags = 0x30;

// Script prints and native output are gathered separately, so a test can check the order within
// each stream but not between the two.
struct SBindTestRun
{
    std::string m_sPrinted;  // through the script print path
    std::string m_sStdout;   // what the natives wrote
    int32_t m_iError = kiVMErrNone;
};

// Each pass removes one carriage return and searches again from the start, so the loop ends when
// none is left. Expected texts can then use plain "\n" on platforms whose text output writes
// "\r\n".
std::string BindTestNoCR(std::string p_sText)
{
    for (size_t iAt = p_sText.find('\r'); iAt != std::string::npos; iAt = p_sText.find('\r')) {
        p_sText.erase(iAt, 1);
    }
    return p_sText;
}

// p_krClasses: script classes compiled before CMain.
SBindTestRun RunBindTestScript(const std::string& p_krBody, const std::string& p_krClasses = std::string())
{
    // Declared before the rig so that it is destroyed after it. While it lives a script runs on
    // past a VM error, which the tests with dead pointers need to reach their closing deletes.
    const zsltest::CKeepRunning xKeep;
    SBindTestRun xRun;
    CCompileRig xRig(true, kiBindTestFlags);
    if (!xRig.Compile((p_krClasses + MainClassSource(p_krBody)).c_str())) {
        // After a failed compile m_iError is still kiVMErrNone and m_sStdout is empty, so the
        // "compile: " prefix is the one sign of it. Tests that expect an error search for that
        // word to tell the two cases apart.
        xRun.m_sPrinted = "compile: " + xRig.Error();
        return xRun;
    }
    // Capture starts after the early return above, because GoogleTest allows one stdout capture at
    // a time and one left open would break the next run.
    testing::internal::CaptureStdout();
    xRig.RunStatic("CMain", "Main", xRun.m_sPrinted);
    xRun.m_sStdout = BindTestNoCR(testing::internal::GetCapturedStdout());
    // This is the last error of the run, not the first. A body that raises two different errors
    // reports the later one, so the error under test has to be the final one.
    xRun.m_iError = xRig.Process().GetMonitor().m_iLastVMError;
    return xRun;
}

}  // namespace

TEST(BindTestLib, TestSingletonIsMadeOnceUntilShutStatic)
{
    // The constructor and destructor lines do the counting. Two Get calls in a row construct once,
    // the second of two ShutStatic calls writes nothing, and the Get after them builds a new
    // object, so two pairs are expected. The last ShutStatic also leaves no singleton behind for
    // the tests that follow.
    const SBindTestRun xRun = RunBindTestScript(R"(
        IPRINT(CTestSingleton.Get().Get42());
        IPRINT(CTestSingleton.Get().Get42());
        BPRINT(CTestSingleton.IsValid(null));
        CTestSingleton.ShutStatic();
        CTestSingleton.ShutStatic();
        IPRINT(CTestSingleton.Get().Get42());
        CTestSingleton.ShutStatic();
)");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "42 \n42 \nfalse \n42 \n");
    EXPECT_EQ(xRun.m_sStdout, "CTestSingleton::CTestSingleton()\nCTestSingleton::~CTestSingleton()\n"
                              "CTestSingleton::CTestSingleton()\nCTestSingleton::~CTestSingleton()\n");
}

TEST(BindTestLib, HiddenSlotsAreRefusedByTheCompiler)
{
    // The CMaskTestD rows show that refusal depends on the static type: Blah(1) is accepted on the
    // derived class while its other argument lists are not, and a ^CMaskTest pointer to a
    // CMaskTestD still takes Blah(5). CWrapTestW1 and CWrapTestW2 differ in the same way over
    // construction from an int.
    const struct
    {
        const char* m_pkBody;
        bool m_bCompiles;
    } kaxCases[] = {
        {"var CWrapTest xA; var CWrapTest xB; xA = xB;", true},
        {"var CWrapTestDerived xA; var CWrapTestDerived xB; xA = xB;", false},
        {"var CMaskTestD xD; xD.Blah(1); xD.RC(null);", true},
        {"var CMaskTestD xD; xD.Blah();", false},
        {"var CMaskTestD xD; xD.Blah(true);", false},
        {"var CMaskTestD xD; xD.Blah(1, true);", false},
        {"var ^CMaskTest pxM = new CMaskTestD(); pxM^.Blah(5); delete pxM;", true},
        {"var ^CWrapTestW1 pxW = new CWrapTestW1(1); delete pxW;", true},
        {"var ^CWrapTestW2 pxW = new CWrapTestW2(1); delete pxW;", false},
    };
    for (const auto& rkCase : kaxCases) {
        const std::string sResult = RunBindTestScript(rkCase.m_pkBody).m_sPrinted;
        // rfind with position 0 can match only at the very start, so this is a prefix test. For
        // "compile: ..." it returns 0, the comparison gives false, and that must equal
        // m_bCompiles. The wording of the compiler's message is not checked.
        EXPECT_EQ(sResult.rfind("compile: ", 0) != 0, rkCase.m_bCompiles) << rkCase.m_pkBody << " -> " << sResult;
    }
}

TEST(BindTestLib, StaticsAnswerAndNullArgumentsAreChecked)
{
    // iLen starts at 5 so that the 0 for the empty string proves a write through the reference and
    // not a value left alone. PrintIntRef, Test and PrintBlah write from native code, so their
    // text is expected in m_sStdout and not among the script's prints.
    const SBindTestRun xRun = RunBindTestScript(R"(
        var int iLen = 5;
        CWrapTest.GetStringLength("", iLen);
        IPRINT(iLen);
        CWrapTest.GetStringLength("abc", iLen);
        IPRINT(iLen);
        BPRINT(CWrapTest.Get("", iLen));
        BPRINT(CWrapTest.Get("x", iLen));
        BPRINT(CWrapTest.IsNull(null));
        SPRINT(Tolm.GetTolm() + " " + Tolm.GetTolm2() + "\n");
        RPRINT(CWrapTest.TestReal1(1.5));
        CWrapTest.PrintIntRef(7);
        var CWrapTest xT;
        SPRINT(xT.GetString("any") + "\n");
        BPRINT(xT.GetNULL() == null);
        BPRINT(xT.GetCWrapTest() == null);
        xT.Test();
        var Tolm.Blah xB;
        xB.PrintBlah();
)");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "0 \n3 \nfalse \ntrue \ntrue \nTolm Tolm2\n1.500000 \nWrapTest\ntrue \ntrue \n");
    EXPECT_EQ(xRun.m_sStdout, "7\nCWrapTest::Test()\nBlah\n");
}

TEST(BindTestLib, PrecompTestCallsItsVirtualOperations)
{
    // DoTest returns 0 to the script and writes its 4 on stdout, so the two values turn up in
    // different streams. Op multiplies: 3 and 5 give 15.
    const SBindTestRun xRun = RunBindTestScript(R"(
        var PrecompTest xP;
        IPRINT(xP.DoTest());
        IPRINT(xP.Op(3, 5));
        IPRINT(PrecompTest.Get2());
)");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "0 \n15 \n2 \n");
    EXPECT_EQ(xRun.m_sStdout, "4\n");

    CCompileRig xRig(true, kiBindTestFlags);
    const CTypeMgr& rkTypes = xRig.Process().GetTypeMgr();
    const CClassDesc* pkPrecomp = rkTypes.GetClassDesc(rkTypes.FindTypeByName(YStr("PrecompTest")));
    ASSERT_NE(pkPrecomp, nullptr);
    EXPECT_TRUE(pkPrecomp->IsPrecompiled());
    EXPECT_TRUE(pkPrecomp->IsHandledByReference());
    const CClassDesc* pkTolm = rkTypes.GetClassDesc(rkTypes.FindTypeByName(YStr("Tolm")));
    ASSERT_NE(pkTolm, nullptr);
    // Tolm has a class description but makes no instances, so code that calls NewInstance must be
    // ready for null. The cast is there because the description is held by a const pointer here.
    EXPECT_EQ(const_cast<CClassDesc*>(pkTolm)->NewInstance(), nullptr);
}

TEST(BindTestLib, TypeIdsFollowTheOffsets)
{
    CCompileRig xRig(true, kiBindTestFlags);
    const CTypeMgr& rkTypes = xRig.Process().GetTypeMgr();
    // Ids are compared as distances from this class, so types registered before it may change in
    // number without breaking the test. A class added or moved between the listed ones shifts
    // every id after it and does break it.
    const int32_t iFirst = rkTypes.FindTypeByName(YStr("CWrapTestSingleton"));
    const struct
    {
        // A nested class comes before the one around it: CWrapTest.CWrapEmb has offset 2 and
        // CWrapTest 3, Tolm.Blah 8 and Tolm 11.
        const char* m_pkName;
        int32_t m_iOffset;
    } kaxCases[] = {{"CWrapBase", 1}, {"CWrapTest.CWrapEmb", 2}, {"CWrapTest", 3},      {"Tolm.Blah", 8},
                    {"Tolm", 11},     {"CMaskTestD", 13},        {"CWrapDataTest", 14}, {"PrecompTest", 19}};
    for (const auto& rkCase : kaxCases) {
        EXPECT_EQ(rkTypes.FindTypeByName(YStr(rkCase.m_pkName)), iFirst + rkCase.m_iOffset) << rkCase.m_pkName;
    }
}

TEST(BindTestLib, GetThisGivesTheScriptObjectOrABorrowedWrapper)
{
    CCompileRig xRig(true, kiBindTestFlags);
    CZSLSystem& rxSystem = xRig.System();
    int32_t iTypeId = -1;
    ASSERT_TRUE(rxSystem.FindClass("CWrapTest", iTypeId));
    CClassInstance* pxOwn = rxSystem.CreateInstanceByID(iTypeId, DynArray<CScriptValue>());
    ASSERT_NE(pxOwn, nullptr);
    CScriptValue xResult;
    // The method is chosen by number and not by name, so renumbering the methods of CWrapTest
    // would make this call a different one. For an object created by the system the result must be
    // the same instance, not a second wrapper around it.
    ASSERT_TRUE(rxSystem.CallMethod(pxOwn, 4, DynArray<CScriptValue>(), xResult));
    EXPECT_EQ(xResult.GetInstance(), pxOwn);
    rxSystem.DeleteInstance(pxOwn);

    // Destroy acts differently on the two kinds of object. It frees the one from CreateWrapTest,
    // but the script's own variable xOwn stays usable: Test still writes its line afterwards and
    // no error is raised.
    const SBindTestRun xRun = RunBindTestScript(R"(
        var ^CWrapTest pxFree = CWrapTest.CreateWrapTest();
        var ^CWrapBase pxThis = pxFree^.GetThis();
        BPRINT(pxThis != null);
        pxFree^.Destroy();
        var CWrapTest xOwn;
        xOwn.Destroy();
        xOwn.Test();
)");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "true \n");
    EXPECT_EQ(xRun.m_sStdout, "CWrapTest::Test()\n");
}

// Each body ends in the use the error comes from.
TEST(BindTestLib, WrappersOfFreedObjectsReportErrorFour)
{
    // The error follows the native object and not the variable used to free it, so a pointer
    // copied before Destroy is dead as well. The ShutStatic case ends Main inside its own text and
    // opens a second procedure, Use, whose closing lines come from what MainClassSource appends;
    // its parameter holds the reference while the singleton is shut down.
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
    } kaxCases[] = {
        {"after Destroy", "var ^CWrapTest pxW = CWrapTest.CreateWrapTest(); pxW^.Destroy(); pxW^.Test();"},
        {"stored after Destroy",
         "var ^CWrapTest pxW = CWrapTest.CreateWrapTest(); var ^CWrapTest pxO = pxW; pxW^.Destroy(); "
         "SPRINT(pxO^.GetString(\"\"));"},
        {"after ShutStatic", "Use(CTestSingleton.Get());\n    endproc\n"
                             "    export static proc void Use(ref CTestSingleton p_rxS)\n"
                             "CTestSingleton.ShutStatic(); IPRINT(p_rxS.Get42());\n"},
        {"int pointer after ShutStatic", "var ^int piV = CTestSingleton.Get().Get42Ptr(); IPRINT(piV^); "
                                         "CTestSingleton.ShutStatic(); IPRINT(piV^);"},
    };
    for (const auto& rkCase : kaxCases) {
        const SBindTestRun xRun = RunBindTestScript(rkCase.m_pkBody);
        EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer) << rkCase.m_pkName << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted.find("compile"), std::string::npos) << rkCase.m_pkName;
    }
}

// GetW1 and GetW2 show W3's own object: their wrappers die with W3 and are
// never the W3 instance itself (deleting one after W3 reached freed memory).
TEST(BindTestLib, W3WrappersDieWithTheirW3)
{
    // Here the order of the deletes is the point: W3 goes first, and deleting the wrapper got from
    // it must then raise an error instead of touching the freed object.
    for (const char* pkGetter : {"GetW1", "GetW2"}) {
        const SBindTestRun xRun = RunBindTestScript(std::string("var ^CWrapTestW3 pxW3 = new CWrapTestW3(); "
                                                                "var ^CWrapTestW1 pxW = pxW3^.") +
                                                    pkGetter + "(); delete pxW3; delete pxW;");
        EXPECT_EQ(xRun.m_sPrinted.find("compile"), std::string::npos) << pkGetter << ": " << xRun.m_sPrinted;
        EXPECT_NE(xRun.m_iError, kiVMErrNone) << pkGetter;
    }
    auto* pxW3 = new CZslWrapW3();
    // The life records are fetched while W3 exists and kept in local pointers, because the
    // object's own address may not be used once it is deleted. Both are looked up from the same
    // m_xObject, once as a W1 and once as a W2, and each must be marked dead.
    const CClassInstance::CLifePtr pxW1Life = CZslNativeLife<CZslWrapW1>::Of(&pxW3->m_xObject);
    const CClassInstance::CLifePtr pxW2Life = CZslNativeLife<CZslWrapW2>::Of(&pxW3->m_xObject);
    ASSERT_NE(pxW1Life, nullptr);
    ASSERT_NE(pxW2Life, nullptr);
    EXPECT_TRUE(pxW1Life->m_bAlive && pxW2Life->m_bAlive);
    delete pxW3;
    EXPECT_FALSE(pxW1Life->m_bAlive || pxW2Life->m_bAlive);
}

// The static members hold the values the class gives them; a script's write
// stays for the next read.
TEST(BindTestLib, WrapBaseStaticMembersHoldTheirValues)
{
    // The write goes through CWrapBase and is read back as 7 through CWrapTest, so the derived
    // class shares the member and has no copy. The body puts 123 back at the end because
    // InstanceMembersLiveInTheNativeObject reads the same member through CWrapTestDerived and
    // expects 123.
    const SBindTestRun xRun =
        RunBindTestScript("IPRINT(CWrapBase.ms_i123Val); SPRINT(CWrapBase.ms_sStaticString + \"\\n\"); "
                          "CWrapBase.ms_i123Val = 7; IPRINT(CWrapTest.ms_i123Val); CWrapBase.ms_i123Val = 123;");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
    EXPECT_EQ(xRun.m_sPrinted, "123 \nStaticString\n7 \n");
}

TEST(BindTestLib, WrapTestShowsDumpOnlyWithAnObject)
{
    CCompileRig xRig(true, kiBindTestFlags);
    CTypeMgr& rxTypes = xRig.Process().GetTypeMgr();
    for (const char* pkClass : {"CWrapTest", "CWrapTestDerived"}) {
        CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(pkClass)));
        ASSERT_NE(pxClass, nullptr) << pkClass;
        // NewInstance gives a wrapper with no native object behind it. Such a wrapper still
        // answers HasValue with true, so a caller has to expect an empty text and no children from
        // it.
        CClassInstance* pxEmpty = pxClass->NewInstance();
        ASSERT_NE(pxEmpty, nullptr) << pkClass;
        EXPECT_TRUE(pxEmpty->HasValue()) << pkClass;
        EXPECT_STREQ(pxEmpty->GetValueText().c_str(), "") << pkClass;
        EXPECT_EQ(pxEmpty->NumChildren(), 0) << pkClass;
        pxEmpty->Delete(nullptr);
    }
    CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("CWrapTest")));
    CClassInstance* pxFull = pxClass->NewInstance();
    // Adopting hands the native object to the wrapper, so the test never deletes it itself; the
    // Delete at the end covers both.
    ASSERT_TRUE(ZslAdoptNative<CZslWrapTest>(pxFull, new CZslWrapTest()));
    EXPECT_STREQ(pxFull->GetValueText().c_str(), "Dump");
    ASSERT_GE(pxFull->NumChildren(), 1);
    CIntrospectionNode* pxBase = pxFull->GetChild(0);
    ASSERT_NE(pxBase, nullptr);
    EXPECT_STREQ(pxBase->GetName().c_str(), "KStr");
    EXPECT_STREQ(pxBase->GetValueText().c_str(), "BlahFasel");
    pxFull->Delete(nullptr);
}

// Scripts read and write the instance members in the native object: a
// derived class reaches its own and every inherited member (the indices run
// past the base's static members), and the native op_Assign sees the writes.
TEST(BindTestLib, InstanceMembersLiveInTheNativeObject)
{
    // pxC receives its 5 and "abc" through the native assignment alone, which shows that the
    // script's writes reached pxW's native object. In the derived part m_sVal2 is "d" and m_sVal
    // was never set, so the joined text is just "d". m_iIntVal starts at 123 in a new object of
    // either class.
    const SBindTestRun xRun = RunBindTestScript(
        "var ^CWrapTest pxW = new CWrapTest(); IPRINT(pxW^.m_iIntVal); "
        "pxW^.m_iVal = 5; pxW^.m_sVal = \"abc\"; pxW^.m_bBoolValue = true; pxW^.m_iIntVal = 6; "
        "var ^CWrapTest pxC = new CWrapTest(); pxC^ = pxW^; IPRINT(pxC^.m_iVal); SPRINT(pxC^.m_sVal + \"\\n\"); "
        "IPRINT(pxW^.m_iIntVal); if (pxW^.m_bBoolValue) then IPRINT(1); endif "
        "var ^CWrapTestDerived pxD = new CWrapTestDerived(); IPRINT(pxD^.m_iIntVal); "
        "pxD^.m_iVal2 = 9; pxD^.m_sVal2 = \"d\"; pxD^.m_iVal = 4; pxD^.m_iIntVal = 8; "
        "IPRINT(pxD^.m_iVal2); SPRINT(pxD^.m_sVal2 + pxD^.m_sVal + \"\\n\"); IPRINT(pxD^.m_iVal); "
        "IPRINT(pxD^.m_iIntVal); IPRINT(CWrapTestDerived.ms_i123Val); "
        "delete pxD; delete pxC; delete pxW;");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone) << xRun.m_sPrinted;
    EXPECT_EQ(xRun.m_sPrinted, "123 \n5 \nabc\n6 \n1 \n123 \n9 \nd\n4 \n8 \n123 \n");
}

// Deleting a wrapper whose native object has died is a use of a dead
// pointer (error 4), not an illegal delete of a borrowed wrapper (error 5);
// a live borrowed wrapper still refuses the delete with error 5.
TEST(BindTestLib, DeletingAWrapperOfADeadObjectReportsErrorFour)
{
    // These cases fix the order of two checks in delete: whether the target is alive comes before
    // whether the wrapper owns it. If ownership were tested first, the dead borrowed wrappers
    // would report error 5 in place of 4. The singleton row is the counterpart, alive but
    // borrowed.
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
        int32_t m_iError;
    } kaxCases[] = {
        {"after Destroy", "var ^CWrapTest pxW = CWrapTest.CreateWrapTest(); pxW^.Destroy(); delete pxW;",
         kiVMErrInvalidPointer},
        {"copied pointer after Destroy",
         "var ^CWrapTest pxW = CWrapTest.CreateWrapTest(); var ^CWrapTest pxO = pxW; pxW^.Destroy(); delete pxO;",
         kiVMErrInvalidPointer},
        {"W1 after its W3",
         "var ^CWrapTestW3 pxW3 = new CWrapTestW3(); var ^CWrapTestW1 pxW = pxW3^.GetW1(); delete pxW3; delete pxW;",
         kiVMErrInvalidPointer},
        {"live borrowed singleton", "var ^CWrapTestSingleton pxS = CWrapTestSingleton.Get().GetThis(); delete pxS;",
         kiVMErrIllegalDelete},
    };
    for (const auto& rkCase : kaxCases) {
        const SBindTestRun xRun = RunBindTestScript(rkCase.m_pkBody);
        EXPECT_EQ(xRun.m_sPrinted.find("compile"), std::string::npos) << rkCase.m_pkName << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_iError, rkCase.m_iError) << rkCase.m_pkName;
    }
}

// The other classes' members live in their native objects too: a script's
// write is seen by the next read through another path, the singleton's
// member starts at zero and survives between Get calls, and the static
// members of Tolm and its nested class hold 123 each.
TEST(BindTestLib, MembersOfTheOtherClassesAreReachable)
{
    // The singleton row prints 0, 5, 42 and, after ShutStatic, 0 again, since the next Get makes a
    // new object; its final ShutStatic removes that one too. The dword of CWrapTestW4 is checked
    // by comparison, with the printed 1 and 2 as markers that each branch was taken. In the Tolm
    // row, writing 1 to the outer ms_i123 leaves the nested one at 123, so they are separate
    // variables, and the outer value is restored at the end.
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"singleton m_iInt",
         "IPRINT(CTestSingleton.Get().m_iInt); CTestSingleton.Get().m_iInt = 5; IPRINT(CTestSingleton.Get().m_iInt); "
         "IPRINT(CTestSingleton.Get().Get42()); CTestSingleton.ShutStatic(); IPRINT(CTestSingleton.Get().m_iInt); "
         "CTestSingleton.ShutStatic();",
         "0 \n5 \n42 \n0 \n"},
        {"CWrapEmb m_iVal",
         "var ^CWrapTest.CWrapEmb pxE = new CWrapTest.CWrapEmb(); IPRINT(pxE^.m_iVal); pxE^.m_iVal = 3; "
         "var ^CWrapTest.CWrapEmb pxO = pxE; IPRINT(pxO^.m_iVal); delete pxE;",
         "0 \n3 \n"},
        {"CTestCPPIntWrapper m_iInt",
         "var ^CTestCPPIntWrapper pxI = new CTestCPPIntWrapper(); IPRINT(pxI^.m_iInt); pxI^.m_iInt = -4; "
         "IPRINT(pxI^.m_iInt); delete pxI;",
         "0 \n-4 \n"},
        {"CMaskTestD m_i",
         "var ^CMaskTestD pxM = new CMaskTestD(); IPRINT(pxM^.m_i); pxM^.m_i = 11; pxM^.Blah(1); IPRINT(pxM^.m_i); "
         "delete pxM;",
         "0 \n11 \n"},
        {"CWrapTestW4 members",
         "var ^CWrapTestW4 pxW = new CWrapTestW4(); IPRINT(pxW^.m_iInt); SPRINT(pxW^.m_sString + \"|\\n\"); "
         "if (pxW^.m_dwDword == 0h) then IPRINT(1); endif "
         "pxW^.m_dwDword = 0ffh; pxW^.m_iInt = 8; pxW^.m_sString = \"w4\"; "
         "if (pxW^.m_dwDword == 0ffh) then IPRINT(2); endif IPRINT(pxW^.m_iInt); SPRINT(pxW^.m_sString + \"\\n\"); "
         "delete pxW;",
         "0 \n|\n1 \n2 \n8 \nw4\n"},
        {"Tolm statics",
         "IPRINT(Tolm.ms_i123); IPRINT(Tolm.TolmEmb.TolmEmbEmb.ms_i123); Tolm.ms_i123 = 1; "
         "IPRINT(Tolm.ms_i123); IPRINT(Tolm.TolmEmb.TolmEmbEmb.ms_i123); Tolm.ms_i123 = 123;",
         "123 \n123 \n1 \n123 \n"},
    };
    for (const auto& rkCase : kaxCases) {
        const SBindTestRun xRun = RunBindTestScript(rkCase.m_pkBody);
        EXPECT_EQ(xRun.m_iError, kiVMErrNone) << rkCase.m_pkName;
        EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
    }
}

// Scripts assign pointer members by name inside a class, so the tests reach
// CMaskTestD's through a script class derived from it.
constexpr const char* kpkMaskUserClass = "class CMaskUser inherit CMaskTestD\n"
                                         "    export proc void PointTo(^CMaskTestD p_pxT)\n"
                                         "        m_px = p_pxT;\n"
                                         "    endproc\n"
                                         "    export proc void PointAt(^int p_piT)\n"
                                         "        m_pi = p_piT;\n"
                                         "    endproc\n"
                                         "endclass\n";

// Each body starts with pxA, a CMaskUser whose pointer members can be assigned through PointTo and
// PointAt, and pxB, a plain CMaskTestD. The body or its caller has to free both.
SBindTestRun RunMaskUserScript(const char* p_pkBody)
{
    return RunBindTestScript(
        std::string("var ^CMaskUser pxA = new CMaskUser(); var ^CMaskTestD pxB = new CMaskTestD(); ") + p_pkBody,
        kpkMaskUserClass);
}

// CMaskTestD's pointer members hold what scripts assign: m_pi starts at the
// object's own m_i, both can point into other objects (or the object
// itself), writes go through them, and null clears them.
TEST(BindTestLib, PointerMembersTakeScriptPointers)
{
    // In "into another object", PointAt receives the value of pxB's m_pi, which is the address of
    // pxB's m_i; writing 3 through pxA therefore changes pxB and leaves pxA's own m_i at 0. In
    // "delete through it", deleting pxA^.m_px frees the object pxB names, so the body sets pxB to
    // null; otherwise the delete appended below would hit a dead pointer and raise error 4.
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"own m_i", "IPRINT(pxA^.m_pi^); pxA^.m_pi^ = 7; IPRINT(pxA^.m_i); BPRINT(pxA^.m_px == null);",
         "0 \n7 \ntrue \n"},
        {"into another object",
         "pxB^.m_i = 4; pxA^.PointTo(pxB); IPRINT(pxA^.m_px^.m_i); pxA^.m_px^.m_i = 9; IPRINT(pxB^.m_i); "
         "pxA^.PointAt(pxB^.m_pi); pxA^.m_pi^ = 3; IPRINT(pxB^.m_i); IPRINT(pxA^.m_i);",
         "4 \n9 \n3 \n0 \n"},
        {"null clears",
         "pxA^.PointTo(pxB); pxA^.PointTo(null); BPRINT(pxA^.m_px == null); pxA^.PointAt(null); "
         "BPRINT(pxA^.m_pi == null); IPRINT(pxA^.m_i);",
         "true \ntrue \n0 \n"},
        {"chain through itself",
         "pxA^.m_i = 5; pxA^.PointTo(pxA); IPRINT(pxA^.m_px^.m_px^.m_i); var ^CMaskUser pxC = new CMaskUser(); "
         "pxC^.PointTo(pxA^.m_px^.m_px); IPRINT(pxC^.m_px^.m_i); delete pxC;",
         "5 \n5 \n"},
        {"copied out",
         "pxA^.PointTo(pxB); var ^CMaskTestD pxC = pxA^.m_px; pxC^.m_i = 6; IPRINT(pxB^.m_i); "
         "var ^int piV = pxA^.m_pi; piV^ = 8; IPRINT(pxA^.m_i);",
         "6 \n8 \n"},
        {"delete through it", "pxA^.PointTo(pxB); delete pxA^.m_px; BPRINT(pxA^.m_px == null); pxB = null;", "true \n"},
    };
    for (const auto& rkCase : kaxCases) {
        const SBindTestRun xRun =
            RunMaskUserScript((std::string(rkCase.m_pkBody) + " delete pxA; delete pxB;").c_str());
        EXPECT_EQ(xRun.m_iError, kiVMErrNone) << rkCase.m_pkName << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
    }
}

// A pointer member whose target has died is a dead pointer (error 4), also
// when the target was a singleton shut down by ShutStatic. The failed read
// gives 0 and the script goes on (the rig keeps running), so each body frees
// what is left after the use the error comes from.
TEST(BindTestLib, PointerMembersToDeadTargetsReportErrorFour)
{
    // No deletes are appended to these bodies, unlike in PointerMembersTakeScriptPointers, because
    // most of them free pxB themselves before the failing read. The copies show that a pointer
    // taken out of a member keeps following its target. In the singleton row the same read gives
    // 42 before ShutStatic and 0 after it.
    const struct
    {
        const char* m_pkName;
        const char* m_pkBody;
        const char* m_pkPrinted;
    } kaxCases[] = {
        {"object deleted", "pxA^.PointTo(pxB); delete pxB; IPRINT(pxA^.m_px^.m_i); delete pxA;", "0 \n"},
        {"int of a deleted object", "pxA^.PointAt(pxB^.m_pi); delete pxB; IPRINT(pxA^.m_pi^); delete pxA;", "0 \n"},
        {"copy of m_pi after its object", "var ^int piV = pxB^.m_pi; delete pxB; IPRINT(piV^); delete pxA;", "0 \n"},
        {"copy of m_px after its target",
         "pxA^.PointTo(pxB); var ^CMaskTestD pxC = pxA^.m_px; delete pxB; IPRINT(pxC^.m_i); delete pxA;", "0 \n"},
        {"singleton value after ShutStatic",
         "pxA^.PointAt(CTestSingleton.Get().Get42Ptr()); IPRINT(pxA^.m_pi^); CTestSingleton.ShutStatic(); "
         "IPRINT(pxA^.m_pi^); delete pxA; delete pxB;",
         "42 \n0 \n"},
    };
    for (const auto& rkCase : kaxCases) {
        const SBindTestRun xRun = RunMaskUserScript(rkCase.m_pkBody);
        // The recorded error is the last one, so this also shows that the closing deletes raise no
        // other error and do not reset it.
        EXPECT_EQ(xRun.m_iError, kiVMErrInvalidPointer) << rkCase.m_pkName << ": " << xRun.m_sPrinted;
        EXPECT_EQ(xRun.m_sPrinted, rkCase.m_pkPrinted) << rkCase.m_pkName;
    }
}

// The native object holds the pointer with its target's life: native code
// sees a script's assignment, reads null once the target has died, and a
// pointer it sets itself reaches scripts at the next use of the member.
TEST(BindTestLib, PointerMemberStorageFollowsItsTarget)
{
    CCompileRig xRig(true, kiBindTestFlags);
    CZSLProcess& rxProcess = xRig.Process();
    CTypeMgr& rxTypes = rxProcess.GetTypeMgr();
    CClassDesc* pxClass = rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr("CMaskTestD")));
    ASSERT_NE(pxClass, nullptr);
    auto* pxNativeA = new CZslMaskTestD();
    auto* pxNativeB = new CZslMaskTestD();
    CClassInstance* pxA = pxClass->NewInstance();
    CClassInstance* pxB = pxClass->NewInstance();
    ASSERT_TRUE(ZslAdoptNative<CZslMaskTestD>(pxA, pxNativeA) && ZslAdoptNative<CZslMaskTestD>(pxB, pxNativeB));
    // Member 2 is m_px, as the rebinding below shows by changing that field. The holder exists
    // even though the pointer is still unset, with null as its native pointer.
    CClassInstance* pxHolder = pxA->GetMemberHolder(2, &rxProcess);
    ASSERT_NE(pxHolder, nullptr);
    EXPECT_EQ(pxHolder->GetNativePtr(), nullptr);

    // What a script's "m_px = pxB;" does.
    CClassInstance::RebindReference(pxB, pxHolder);
    EXPECT_EQ(pxNativeA->m_px.Get(), pxNativeB);

    auto* pxNativeC = new CZslMaskTestD();
    // Set takes the target together with its life record, which is how m_px can later tell that
    // the target has died without the target knowing who points at it. pxNativeC has no wrapper,
    // so the test has to delete it itself.
    pxNativeA->m_px.Set(pxNativeC, pxNativeC->m_pxLife);
    // Asking for the holder again is what brings it up to date with a pointer set by native code.
    // It has to be the same holder object, so pxHolder can still be used below.
    ASSERT_EQ(pxA->GetMemberHolder(2, &rxProcess), pxHolder);
    EXPECT_EQ(pxHolder->GetNativePtr(), pxNativeC);
    delete pxNativeC;
    EXPECT_EQ(pxNativeA->m_px.Get(), nullptr);
    // Native code reads a dead target as null, but the holder keeps the two apart: it is dangling,
    // so a script's use can be reported as an error and not taken for a pointer that was never
    // set.
    EXPECT_TRUE(pxA->GetMemberHolder(2, &rxProcess)->IsDangling());

    // A dangling holder can be bound again. Deleting pxB then frees the native object it adopted,
    // and m_px reads null once more, while m_pi is unaffected because it points into pxNativeA
    // itself.
    CClassInstance::RebindReference(pxB, pxHolder);
    pxB->Delete(nullptr);
    EXPECT_EQ(pxNativeA->m_px.Get(), nullptr);
    EXPECT_EQ(pxNativeA->m_pi.Get(), &pxNativeA->m_i);
    pxA->Delete(nullptr);
}
