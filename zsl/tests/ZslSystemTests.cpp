/*
 * Tests CZSLSystem from the host's side: registering library modules, creating objects, calling
 * script methods by slot or by reference, compiling, saving and loading. The module tests and the
 * last test build a system of their own. The others share the ZslSystemTest fixture, whose script
 * classes are written in VM assembler and whose compiler is CFakeCompiler, so no script source is
 * parsed. Results are read back from strings: the module letters, the compiler's step log and the
 * captured print output. These strings keep growing, so a test clears them before a check that
 * must see new text alone.
 */
#include "zsltest/ZslAsm.h"

#include "testing/tlTempDir.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslInterp.h"
#include "zslLibModule.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using zsltest::CAsmClass;

// ---- library modules -------------------------------------------------

std::string g_sRegistered;

// Wrapper types get ids from 256 upwards in the order they are registered: with no slot taken the
// id is 256, with one taken 257. The ids therefore show the order in which the modules ran. A
// negative result from the type manager counts as failure.
bool RegisterType(CZSLProcess& p_rxProcess, const char* p_pkName)
{
    CTypeMgr& rxTypes = p_rxProcess.GetTypeMgr();
    return rxTypes.RegisterWrapperType(YStr(p_pkName), 256 + rxTypes.NumWrapperSlots()) >= 0;
}

bool RegisterMathModule(CZSLProcess& p_rxProcess)
{
    // The letter is noted before the type is registered, so the log shows that the module ran
    // whatever the registration returns.
    g_sRegistered += "M";
    return RegisterType(p_rxProcess, "CTestMath");
}

bool RegisterBaseModule(CZSLProcess& p_rxProcess)
{
    g_sRegistered += "B";
    return RegisterType(p_rxProcess, "CTestBase");
}

bool RegisterFailingModule(CZSLProcess&)
{
    // Leaves its letter but takes no wrapper slot, so a module that runs after it gets the id this
    // one would have had.
    g_sRegistered += "F";
    return false;
}

int32_t TypeIdOf(const CZSLSystem& p_krSystem, const char* p_pkName)
{
    // Starts at 0 so that the -1 expected for a missing class must come from FindClass itself and
    // cannot be a leftover.
    int32_t iTypeId = 0;
    p_krSystem.FindClass(p_pkName, iTypeId);
    return iTypeId;
}

TEST(ZslSystemModules, ProcessGetsExactlyTheSelectedModulesInFixedFlagOrder)
{
    CLibModuleList xModules;
    // Added in the opposite of the registration order on purpose.
    ASSERT_TRUE(xModules.Add(ZslLibFlags::kiMath, "Math", &RegisterMathModule));
    ASSERT_TRUE(xModules.Add(ZslLibFlags::kiBaseLibrary, "Base", &RegisterBaseModule));
    CZSLSystem xSystem(&xModules);

    // One letter of m_pkOrder stands for one module run, and each of these modules registers one
    // type, so the string's length is also the expected number of wrapper slots. An id of -1 means
    // the type must be absent.
    struct CCase
    {
        uint32_t m_iFlags;
        const char* m_pkOrder;
        int32_t m_iMathId;
        int32_t m_iBaseId;
    };
    // With both flags set Base runs first and takes 256, which moves Math from 256 to 257. Bits
    // without a module behind them are harmless: the all-ones mask gives the same result as the
    // two flags, and kiShellBase alone registers nothing.
    const CCase kaxCases[] = {
        {0, "", -1, -1},
        {ZslLibFlags::kiMath, "M", 256, -1},
        {ZslLibFlags::kiMath | ZslLibFlags::kiBaseLibrary, "BM", 257, 256},
        {0xFFFFFFFFu, "BM", 257, 256},
        {ZslLibFlags::kiShellBase, "", -1, -1},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_iFlags);
        g_sRegistered.clear();
        // Each pass makes a new process in the same system. Its type manager starts without
        // wrapper types, which is why the ids begin at 256 again in every row.
        ASSERT_TRUE(xSystem.CreateProcess(rkCase.m_iFlags));
        EXPECT_EQ(g_sRegistered, rkCase.m_pkOrder);
        EXPECT_EQ(TypeIdOf(xSystem, "CTestMath"), rkCase.m_iMathId);
        EXPECT_EQ(TypeIdOf(xSystem, "CTestBase"), rkCase.m_iBaseId);
        EXPECT_EQ(xSystem.GetProcess()->GetTypeMgr().NumWrapperSlots(),
                  static_cast<int32_t>(std::strlen(rkCase.m_pkOrder)));
        // The built-in types are always there, script classes never.
        EXPECT_EQ(TypeIdOf(xSystem, "string"), kiTypeString);
        EXPECT_EQ(TypeIdOf(xSystem, "procref"), kiTypeProcRef);
        EXPECT_EQ(xSystem.GetProcess()->GetTypeMgr().NumScriptSlots(), 0);
    }
}

TEST(ZslSystemModules, ListRefusesBadEntriesAndAFailingModuleDoesNotStopTheOthers)
{
    CLibModuleList xModules;
    // A module needs exactly one known flag bit and a function: no bit, two bits, the bit 0x100
    // and a null function are all refused.
    EXPECT_FALSE(xModules.Add(0, "None", &RegisterMathModule));
    EXPECT_FALSE(xModules.Add(0x03, "TwoBits", &RegisterMathModule));
    EXPECT_FALSE(xModules.Add(0x100, "Unknown", &RegisterMathModule));
    EXPECT_FALSE(xModules.Add(ZslLibFlags::kiMath, "Null", nullptr));
    ASSERT_TRUE(xModules.Add(ZslLibFlags::kiMath, "Math", &RegisterMathModule));
    // The same function under the same flag is refused even with another name, while the next line
    // shows that one flag may carry several different functions.
    EXPECT_FALSE(xModules.Add(ZslLibFlags::kiMath, "Again", &RegisterMathModule));
    ASSERT_TRUE(xModules.Add(ZslLibFlags::kiMath, "Failing", &RegisterFailingModule));
    ASSERT_TRUE(xModules.Add(ZslLibFlags::kiFilesystem, "Base", &RegisterBaseModule));
    CZSLSystem xSystem(&xModules);

    g_sRegistered.clear();
    // kiClient selects both the Math and the Filesystem flag. The failing module makes the result
    // false, but Base still runs after it and gets 257, the id right after Math's 256.
    EXPECT_FALSE(xSystem.CreateProcess(ZslLibFlags::kiClient));
    EXPECT_EQ(g_sRegistered, "MFB");
    EXPECT_EQ(TypeIdOf(xSystem, "CTestBase"), 257);

    // An entry is found by flag and function together, so Math's own entry under the same flag
    // stays. The second removal finds nothing and says so.
    ASSERT_TRUE(xModules.Remove(ZslLibFlags::kiMath, &RegisterFailingModule));
    EXPECT_FALSE(xModules.Remove(ZslLibFlags::kiMath, &RegisterFailingModule));
    g_sRegistered.clear();
    EXPECT_TRUE(xSystem.CreateProcess(ZslLibFlags::kiClient));
    EXPECT_EQ(g_sRegistered, "MB");
}

// ---- compiler test double --------------------------------------------

// Stands in for the compiler: records what the system hands it and runs
// the test's build step.
class CFakeCompiler : public CScriptCompilerSeam
{
public:
    // The builder keeps no records itself. It writes into its owner, so the log can still be read
    // after the system has dropped the builder, and the owner must outlive it.
    class CBuilder : public CScriptBuilder
    {
    public:
        explicit CBuilder(CFakeCompiler& p_rxOwner) : m_rxOwner(p_rxOwner) {}
        void PrepareRebuild(DynArray<YStr>&) override { m_rxOwner.m_sSteps += "prepare;"; }
        void MarkChangedClasses(DynArray<YStr>&) override { m_rxOwner.m_sSteps += "mark;"; }
        void SetSourceFiles(const CBuildInputList&) override {}
        bool Build(DynArray<YStr>& p_rvsFiles, bool, bool) override
        {
            m_rxOwner.m_sSteps += "build;";
            for (const YStr& rkFile : p_rvsFiles) {
                m_rxOwner.m_vsBuilt.push_back(rkFile.c_str());
            }
            // The test's step runs before the outcome is decided, so it takes effect even when
            // m_sError makes this build fail.
            if (m_rxOwner.m_fnBuild) {
                m_rxOwner.m_fnBuild();
            }
            // The error is filled in on success too, then with an empty message. The return value
            // is what tells the system that the build failed.
            m_xError.SetMessage(YStr(m_rxOwner.m_sError.c_str()));
            m_xError.SetFileName(YStr("broken.zsl"));
            return m_rxOwner.m_sError.empty();
        }
        const CCompileError& GetError() const override { return m_xError; }
        // Messages do not depend on the result of Build: a build that succeeded can still report
        // some, which is the case the failure test relies on.
        bool GetCompilerMessages(YStr& po_rsText) const override
        {
            po_rsText = m_rxOwner.m_sMessages.c_str();
            return !m_rxOwner.m_sMessages.empty();
        }

    private:
        CFakeCompiler& m_rxOwner;
        CCompileError m_xError;
    };

    std::unique_ptr<CScriptBuilder> CreateBuilder(CZSLSystem&) override
    {
        m_sSteps += "create;";
        return std::make_unique<CBuilder>(*this);
    }

    // Grows over all compiles of a test and is not cleared here. An empty string means that no
    // builder was even created.
    std::string m_sSteps;
    std::vector<std::string> m_vsBuilt;
    std::function<void()> m_fnBuild;
    // Any text makes Build fail with this message; empty lets it succeed.
    std::string m_sError;
    std::string m_sMessages;
};

// ---- the system with one script program ------------------------------

int g_iTerminated = 0;

CTypeRef IntType()
{
    return CTypeRef(kiTypeInt, kiQualValue);
}

// Names a slot the way the compiler does: signature and return type.
void NameSlot(CClassDesc* p_pxClass, int32_t p_iSlot, const char* p_pkName, int32_t p_iIntParams, bool p_bReturnsInt)
{
    // The slot must already have an entry of its own. The assertion leaves just this helper, so
    // the caller carries on after a failure.
    CMethodEntry* pxEntry = p_pxClass->m_xMethods.GetOwnEntry(p_iSlot);
    ASSERT_NE(pxEntry, nullptr);
    // Assigning a new signature drops the old parameter list, so the loop below starts from none
    // and naming a slot twice does not add up its parameters.
    pxEntry->m_xSignature = CMethodSignature(YStr(p_pkName));
    for (int32_t i = 0; i < p_iIntParams; ++i) {
        pxEntry->m_xSignature.m_vxParams.AddEntry(IntType());
    }
    pxEntry->m_xReturnType = p_bReturnsInt ? IntType() : CTypeRef(kiTypeVoid, kiQualValue);
}

// CMain: 3 "Sub"(a, b) = a - b, 4 static "Twice"(a), 5 "Spin" loops for
// ever, 6 static "Deep" recurses for ever. CDerived derives from CMain,
// COther is unrelated. Constructors and destructors print 1/2 and 3/4.
class ZslSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_iTerminated = 0;
        // The compiler belongs to the system, not to the process, so it is set once here and stays
        // in place when NewProcess is called again.
        m_xSystem.SetCompiler(&m_xCompiler);
        NewProcess();
    }

    void NewProcess()
    {
        // The helper classes were built on the previous process, so they are dropped before
        // CreateProcess replaces it, the derived class ahead of its base.
        m_pxOther.reset();
        m_pxDerived.reset();
        m_pxMain.reset();
        ASSERT_TRUE(m_xSystem.CreateProcess(0));
        // The monitor is part of the process, so these settings have to be made again for each new
        // one. The crash log goes to the temporary folder, and the terminate hook counts instead
        // of ending the test program.
        CVMMonitor& rxMonitor = Process().GetMonitor();
        rxMonitor.m_bExceptionsDisabled = true;
        rxMonitor.m_sCrashLogPath = (m_xDir / "zslcrashlog.txt").string().c_str();
        rxMonitor.m_xHooks.m_pfnTerminate = [](int32_t) { ++g_iTerminated; };
        m_pxMain = std::make_unique<CAsmClass>(Process(), "CMain");
        // Slot 0 runs on construction and slot 1 on destruction. CMain prints 1 and 4, CDerived 2
        // and 3, so a derived object's whole life prints 1 2 3 4 when the order is right.
        ASSERT_TRUE(m_pxMain->AddMethod(0, "PUSH 1; IPRINT; RET", false));
        ASSERT_TRUE(m_pxMain->AddMethod(1, "PUSH 4; IPRINT; RET", false));
        // The result is stored at the parameter index after the last argument: index 2 for the two
        // arguments here, index 1 for Twice with its one.
        ASSERT_TRUE(m_pxMain->AddMethod(3, "LDPARAM 1; LDPARAM 0; ISUB; STPARAM 2; RET", false));
        ASSERT_TRUE(m_pxMain->AddMethod(4, "LDPARAM 0; LDPARAM 0; IADD; STPARAM 1; RET", true));
        ASSERT_TRUE(m_pxMain->AddMethod(5, "loop: JMP loop", false));
        ASSERT_TRUE(m_pxMain->AddMethod(
            6, "PUSH 7; CALLSTATIC " + std::to_string(m_pxMain->GetTypeId()) + ", 6; POP; RET", true));
        // Method references look a method up by name and parameter types, so the slots called that
        // way need a signature. The constructor and destructor slots are left without one.
        CClassDesc* pxMain = m_pxMain->GetDesc();
        NameSlot(pxMain, 3, "Sub", 2, true);
        NameSlot(pxMain, 4, "Twice", 1, true);
        NameSlot(pxMain, 5, "Spin", 0, false);
        NameSlot(pxMain, 6, "Deep", 0, false);
        m_pxDerived = std::make_unique<CAsmClass>(Process(), "CDerived", m_pxMain.get());
        ASSERT_TRUE(m_pxDerived->AddMethod(0, "PUSH 2; IPRINT; RET", false));
        ASSERT_TRUE(m_pxDerived->AddMethod(1, "PUSH 3; IPRINT; RET", false));
        m_pxOther = std::make_unique<CAsmClass>(Process(), "COther");
        m_pxOther->AddEmptyMethod(0);
        m_pxOther->AddEmptyMethod(1);
    }

    // What a rebuild of CMain does: same id, next generation, "Twice" now
    // in slot 3 and tripling, slot 4 another method.
    void RecompileMain()
    {
        const int32_t iTypeId = m_pxMain->GetTypeId();
        CClassDesc* pxOld = Process().GetTypeMgr().GetClassDesc(iTypeId);
        auto* pxNew = new CScriptClassDesc(&Process());
        pxNew->m_sName = "CMain";
        pxNew->m_iTypeId = iTypeId;
        // Taken from the descriptor still in place, so it must be read before SetClassDesc below
        // swaps it. The higher generation marks the class as rebuilt.
        pxNew->m_iGeneration = pxOld->m_iGeneration + 1;
        // The slot count comes first because the entries below are created by index, up to slot 4.
        pxNew->m_xMethods.SetSlotCount(5);
        pxNew->m_xMethods.NewEntry(0)->m_iProcId = kiProcEmptyBody;
        pxNew->m_xMethods.NewEntry(1)->m_iProcId = kiProcEmptyBody;
        CProcCode* pxProc = new CProcCode(pxNew, YStr("Twice"));
        // Loads the argument three times and adds twice, so 5 gives 15 where the first version
        // gives 10. The result alone shows which version ran.
        for (uint32_t iWord : zsltest::Asm("LDPARAM 0; LDPARAM 0; LDPARAM 0; IADD; IADD; STPARAM 1; RET")) {
            pxProc->m_viCode.AddEntry(iWord);
        }
        CMethodEntry* pxTwice = pxNew->m_xMethods.NewEntry(3);
        pxTwice->m_iFlags = kiMethodStatic;
        // The entry refers to its code by the id that the procedure table hands out, not by
        // pointer.
        pxTwice->m_iProcId = Process().GetProcTable().Add(pxProc);
        NameSlot(pxNew, 3, "Twice", 1, true);
        // The old slot of Twice is filled with a different method, so a reference that kept using
        // slot 4 would reach this empty body and not give 15.
        pxNew->m_xMethods.NewEntry(4)->m_iProcId = kiProcEmptyBody;
        NameSlot(pxNew, 4, "Other", 0, false);
        ASSERT_TRUE(Process().GetTypeMgr().SetClassDesc(iTypeId, pxNew));
    }

    // Fetched anew on each use because CreateProcess replaces the process. A reference kept across
    // that call would point to the old one.
    CZSLProcess& Process() { return *m_xSystem.GetProcess(); }
    CVMStack& Stack() { return Process().GetDefCtx().m_xStack; }
    int32_t LastVMError() { return Process().GetMonitor().m_iLastVMError; }
    // CreateInstance leaves the constructors pending and EndCall runs them, so the object returned
    // here is fully constructed. For an unknown class the result is null.
    CClassInstance* NewObject(const char* p_pkClass)
    {
        CClassInstance* pxInstance = m_xSystem.CreateInstance(p_pkClass);
        m_xSystem.EndCall();
        return pxInstance;
    }
    static DynArray<CScriptValue> Ints(std::initializer_list<int32_t> p_kValues)
    {
        DynArray<CScriptValue> vxArgs;
        for (int32_t iValue : p_kValues) {
            vxArgs.AddEntry(CScriptValue(iValue));
        }
        return vxArgs;
    }
    static DynArray<CTypeRef> IntParams(int32_t p_iCount)
    {
        DynArray<CTypeRef> vxParams;
        for (int32_t i = 0; i < p_iCount; ++i) {
            vxParams.AddEntry(IntType());
        }
        return vxParams;
    }

    // Members are destroyed in reverse order: the print capture first, then the helper classes,
    // then the system, and the compiler it points to after it. The folder goes last, when nothing
    // is left that could write to it.
    tltest::CTempDir m_xDir{"zsl_system_"};
    CFakeCompiler m_xCompiler;
    CZSLSystem m_xSystem;
    std::unique_ptr<CAsmClass> m_pxMain;
    std::unique_ptr<CAsmClass> m_pxDerived;
    std::unique_ptr<CAsmClass> m_pxOther;
    zsltest::CPrintCapture m_xPrint;
};

TEST_F(ZslSystemTest, InstancesAreConstructedBaseFirstAndDestroyedDerivedFirst)
{
    CClassInstance* pxOpen = m_xSystem.CreateInstance("CDerived");
    ASSERT_NE(pxOpen, nullptr);
    // The host binds its state before the constructors run.
    EXPECT_EQ(m_xPrint.Text(), "");
    m_xSystem.EndCall();
    EXPECT_EQ(m_xPrint.Text(), "1 \n2 \n");

    m_xPrint.Text().clear();
    // Creation by id takes the constructor arguments and runs the constructors at once, so no
    // EndCall follows.
    CClassInstance* pxDone = m_xSystem.CreateInstanceByID(m_pxDerived->GetTypeId(), Ints({5}));
    ASSERT_NE(pxDone, nullptr);
    EXPECT_EQ(m_xPrint.Text(), "1 \n2 \n");

    m_xPrint.Text().clear();
    // Each deletion prints 3 and then 4, which gives the pair twice for the two objects.
    EXPECT_TRUE(m_xSystem.DeleteInstance(pxOpen));
    EXPECT_TRUE(m_xSystem.DeleteInstance(pxDone));
    EXPECT_EQ(m_xPrint.Text(), "3 \n4 \n3 \n4 \n");
    EXPECT_FALSE(m_xSystem.DeleteInstance(nullptr));

    int32_t iTypeId = 0;
    EXPECT_FALSE(m_xSystem.FindClass("CMissing", iTypeId));
    // A failed search overwrites the 0 set above with -1.
    EXPECT_EQ(iTypeId, -1);
    EXPECT_EQ(m_xSystem.CreateInstance("CMissing"), nullptr);
    EXPECT_EQ(m_xSystem.CreateInstanceByID(8500, DynArray<CScriptValue>()), nullptr);
    EXPECT_EQ(m_xSystem.CreateInstanceByID(-2, DynArray<CScriptValue>()), nullptr);
    // The refused creations above must leave neither an open call nor a VM error behind.
    EXPECT_EQ(Process().GetDefCtx().GetCallDepth(), 0);
    EXPECT_EQ(LastVMError(), kiVMErrNone);
}

TEST_F(ZslSystemTest, CallsPassArgumentsInOrderTypeTheResultAndLeaveTheStackAsFound)
{
    CClassInstance* pxMain = NewObject("CMain");
    ASSERT_NE(pxMain, nullptr);
    // A marker that lies below everything the calls push. If a call left a value behind or took
    // one too many, the marker would no longer be the single entry at the end.
    Stack().PushDW(0xABC);

    CScriptValue xResult;
    // Called by slot number: 10 - 3 = 7. Swapped arguments would give -7, so the value also proves
    // the order.
    ASSERT_TRUE(m_xSystem.CallMethod(pxMain, 3, Ints({10, 3}), xResult));
    EXPECT_EQ(xResult.GetInt(), 7);
    EXPECT_EQ(xResult.GetType().m_iTypeId, kiTypeInt);

    CScriptMethod xSub(m_xSystem, "CMain", "Sub", IntParams(2));
    ASSERT_TRUE(xSub.IsValid());
    EXPECT_EQ(xSub.GetSignatureText(), "Sub@int@int");
    // A derived object is served by the base's method.
    CClassInstance* pxDerived = NewObject("CDerived");
    ASSERT_TRUE(m_xSystem.CallScriptMethod(pxDerived, xSub, Ints({1, 5}), xResult));
    EXPECT_EQ(xResult.GetInt(), -4);

    CScriptMethod xTwice(m_xSystem, "CMain", "Twice", IntParams(1));
    // A static method needs no object, so null is passed: 21 + 21 = 42.
    ASSERT_TRUE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({21}), xResult));
    EXPECT_EQ(xResult.GetInt(), 42);

    EXPECT_EQ(Stack().GetTop(), 1);
    EXPECT_EQ(Stack().Peek(0), 0xABCu);
    EXPECT_EQ(LastVMError(), kiVMErrNone);
    m_xSystem.DeleteInstance(pxMain);
    m_xSystem.DeleteInstance(pxDerived);
}

TEST_F(ZslSystemTest, RefusedReferenceCallsRecordTheirMessageAndPushNothing)
{
    CClassInstance* pxOther = NewObject("COther");
    CScriptMethod xSub(m_xSystem, "CMain", "Sub", IntParams(2));
    Stack().PushDW(0xABC);

    CScriptValue xResult;
    // COther does not derive from CMain, so the object is turned down before the arguments reach
    // the stack, and the marker stays on top.
    EXPECT_FALSE(m_xSystem.CallScriptMethod(pxOther, xSub, Ints({1, 2}), xResult));
    EXPECT_STREQ(m_xSystem.GetLastError().c_str(),
                 "(System) Incompatible object for call; the method reference you provided is for class CMain but "
                 "the object you provided if of type COther");
    EXPECT_EQ(Stack().GetTop(), 1);
    EXPECT_EQ(Stack().Peek(0), 0xABCu);

    EXPECT_FALSE(m_xSystem.CallScriptMethod(nullptr, xSub, Ints({1, 2}), xResult));
    EXPECT_NE(m_xSystem.GetLastError().Find(
                  "Attempt to do a static call of a non-static method (method Sub@int@int in class CMain)"),
              -1);
    EXPECT_EQ(Stack().GetTop(), 1);

    // Wrong parameter types or an unknown class never resolve.
    CScriptMethod xWrongParams(m_xSystem, "CMain", "Sub", IntParams(1));
    CScriptMethod xNoClass(m_xSystem, "CMissing", "Sub", IntParams(2));
    EXPECT_FALSE(xWrongParams.IsValid());
    EXPECT_FALSE(xNoClass.IsValid());
    EXPECT_FALSE(m_xSystem.CallScriptMethod(nullptr, xNoClass, Ints({1, 2}), xResult));
    EXPECT_EQ(Stack().GetTop(), 1);
    // A refusal is reported through the system's last error and does not count as a VM error.
    EXPECT_EQ(LastVMError(), kiVMErrNone);
    m_xSystem.DeleteInstance(pxOther);
}

TEST_F(ZslSystemTest, MethodReferenceFindsTheNewSlotAfterARecompileAndSurvivesANewProcess)
{
    CScriptMethod xTwice(m_xSystem, "CMain", "Twice", IntParams(1));
    CScriptValue xResult;
    // The first call finds Twice in slot 4. The same reference object is used through the whole
    // test, so it has to notice each later change by itself.
    ASSERT_TRUE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({5}), xResult));
    EXPECT_EQ(xResult.GetInt(), 10);
    EXPECT_EQ(xTwice.GetSlot(), 4);

    // The rebuild runs inside the fake builder's Build, so the class is swapped in the middle of
    // CompileFile, while the reference still remembers slot 4.
    m_xCompiler.m_fnBuild = [this] { RecompileMain(); };
    ASSERT_TRUE(m_xSystem.CompileFile("main.zsl", false));
    ASSERT_TRUE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({5}), xResult));
    EXPECT_EQ(xResult.GetInt(), 15);
    EXPECT_EQ(xTwice.GetSlot(), 3);

    // The old process and its descriptors are gone: nothing may be used.
    ASSERT_TRUE(m_xSystem.CreateProcess(0));
    EXPECT_FALSE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({5}), xResult));
    EXPECT_FALSE(xTwice.IsValid());
    // Sets up CMain again in a further process. The reference that was invalid a moment ago
    // resolves anew and doubles again, 6 to 12, since the fresh class has the first version of
    // Twice.
    NewProcess();
    ASSERT_TRUE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({6}), xResult));
    EXPECT_EQ(xResult.GetInt(), 12);
}

TEST_F(ZslSystemTest, ExecutionLimitsStopRunawayCallsAndTheSystemStaysUsable)
{
    CClassInstance* pxMain = NewObject("CMain");
    CScriptMethod xDeep(m_xSystem, "CMain", "Deep");
    struct CCase
    {
        const char* m_pkName;
        int32_t m_iSlot;
        bool m_bStatic;
        int32_t m_iCallDepth;
        int32_t m_iInstructions;
        int32_t m_iError;
    };
    // Each row sets the one limit it tests and passes -1 for the other. The loop gets 1000
    // instructions, the recursion 16 nested calls.
    const CCase kaxCases[] = {
        {"endless loop", 5, false, -1, 1000, kiVMErrInstructions},
        {"endless recursion", 6, true, 16, -1, kiVMErrCallDepth},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkName);
        // Cleared so that an error left by the row before cannot satisfy the check below.
        Process().GetMonitor().m_iLastVMError = kiVMErrNone;
        m_xSystem.SetExecutionLimits(rkCase.m_iCallDepth, rkCase.m_iInstructions, -1);
        CScriptValue xResult;
        const bool bDone = rkCase.m_bStatic ? m_xSystem.CallScriptMethod(nullptr, xDeep, {}, xResult)
                                            : m_xSystem.CallMethod(pxMain, rkCase.m_iSlot, {}, xResult);
        EXPECT_FALSE(bDone);
        EXPECT_EQ(LastVMError(), rkCase.m_iError);
        // Deep pushes a 7 before each nested call, so stopping it leaves values at several levels.
        // All of them and the open calls must be gone.
        EXPECT_EQ(Stack().GetTop(), 0);
        EXPECT_EQ(Process().GetDefCtx().GetCallDepth(), 0);

        Process().GetMonitor().m_iLastVMError = kiVMErrNone;
        // The limits are still in force here: an ordinary call, 9 - 4 = 5, stays within them and
        // must work right after the stop.
        ASSERT_TRUE(m_xSystem.CallMethod(pxMain, 3, Ints({9, 4}), xResult));
        EXPECT_EQ(xResult.GetInt(), 5);
        EXPECT_EQ(LastVMError(), kiVMErrNone);
    }
    // Running into a limit ends the call but must not reach the terminate hook.
    EXPECT_EQ(g_iTerminated, 0);
    m_xSystem.DeleteInstance(pxMain);
}

std::string Lower(std::string p_sText)
{
    // The character is taken as unsigned char because tolower is undefined for negative values,
    // which a plain char can hold in non-ASCII paths.
    std::transform(p_sText.begin(), p_sText.end(), p_sText.begin(),
                   [](unsigned char p_cChar) { return static_cast<char>(std::tolower(p_cChar)); });
    std::replace(p_sText.begin(), p_sText.end(), '\\', '/');
    return p_sText;
}

TEST_F(ZslSystemTest, CompileHandsTheBuilderFullLowerCasePathsAndTracksProgramChanged)
{
    const std::string sCwd = Lower(std::filesystem::current_path().string());
    DynArray<YStr> vsSources;
    // A relative path is completed with the current folder and its ".." is resolved, giving
    // "/scripts/main.zsl" below it. The second source is already absolute and just changes case.
    vsSources.AddEntry(YStr("Scripts/Sub/../Main.ZSL"));
    vsSources.AddEntry(YStr((sCwd + "/UI/Menu.zsl").c_str()));
    ASSERT_TRUE(m_xSystem.Compile(vsSources, false, true));
    // A build without time stamps goes through the mark step; the one with time stamps further
    // down goes through prepare instead.
    EXPECT_EQ(m_xCompiler.m_sSteps, "create;mark;build;");
    ASSERT_EQ(m_xCompiler.m_vsBuilt.size(), 2u);
    EXPECT_EQ(m_xCompiler.m_vsBuilt[0], sCwd + "/scripts/main.zsl");
    EXPECT_EQ(m_xCompiler.m_vsBuilt[1], sCwd + "/ui/menu.zsl");
    EXPECT_TRUE(m_xSystem.IsProgramChanged());
    EXPECT_TRUE(m_xSystem.IsRunning());
    // An empty path stays empty and does not turn into the current folder.
    EXPECT_EQ(NormalizeScriptPath(""), "");
}

// Recorded script paths are lower case. Where the file system tells
// capitals apart the file is still found, also for its time stamp; Windows
// opens the path itself.
TEST_F(ZslSystemTest, RecordedLowerCasePathsFindMixedCaseFiles)
{
    const std::filesystem::path xFolder = m_xDir / "Game" / "Sub";
    std::filesystem::create_directories(xFolder);
    const std::string sReal = (xFolder / "Main.zsl").string();
    std::ofstream(sReal) << "class CMain {}";
    const YStr sRecorded = NormalizeScriptPath(sReal.c_str());
    const std::string sMissing = std::string(sRecorded.c_str()) + ".none";
#if defined(_WIN32)
    const std::string sFound = sRecorded.c_str();
#else
    const std::string sFound = std::filesystem::path(sReal).lexically_normal().string();
#endif
    // A path that leads to no file comes back unchanged, so the caller can still name it in a
    // message.
    const struct
    {
        const char* m_pkName;
        std::string m_sGiven;
        std::string m_sExpected;
    } kaxCases[] = {
        {"as written", sReal, sReal},
        {"as recorded", sRecorded.c_str(), sFound},
        {"missing", sMissing, sMissing},
        {"empty", "", ""},
    };
    for (const auto& rkCase : kaxCases) {
        EXPECT_EQ(std::string(FindScriptFile(YStr(rkCase.m_sGiven.c_str())).c_str()), rkCase.m_sExpected)
            << rkCase.m_pkName;
    }

    DynArray<YStr> vsRecorded;
    vsRecorded.AddEntry(sRecorded);
    CTypeMgr& rxTypes = Process().GetTypeMgr();
    // Called for the record it creates, not for the index. The file needs that record before its
    // time can be stored below.
    rxTypes.GetClassRecordIndex(sRecorded);
    rxTypes.UpdateSourceTimes(vsRecorded);
    EXPECT_TRUE(rxTypes.IsSourceFileUnchanged(sRecorded));
    // The real spelling has to lead to the lower-case record. Its time stamp matches, so the
    // compile succeeds without creating a builder.
    ASSERT_TRUE(m_xSystem.CompileFile(sReal.c_str(), true));
    EXPECT_EQ(m_xCompiler.m_sSteps, "");
}

TEST_F(ZslSystemTest, CompileWithTimeStampsBuildsOnlyWhatChanged)
{
    // Two sources as the type manager records them after a build.
    const std::string sMain = (m_xDir / "main.zsl").string();
    const std::string sOther = (m_xDir / "other.zsl").string();
    std::ofstream(sMain) << "class CMain {}";
    std::ofstream(sOther) << "class COther {}";
    DynArray<YStr> vsRecorded;
    vsRecorded.AddEntry(NormalizeScriptPath(sMain.c_str()));
    vsRecorded.AddEntry(NormalizeScriptPath(sOther.c_str()));
    CTypeMgr& rxTypes = Process().GetTypeMgr();
    for (const YStr& rkFile : vsRecorded) {
        rxTypes.GetClassRecordIndex(rkFile);
    }
    rxTypes.UpdateSourceTimes(vsRecorded);

    // Nothing changed since the times were stored, so this counts as success although no builder
    // runs, and the program is not marked as changed.
    ASSERT_TRUE(m_xSystem.CompileFile(sMain.c_str(), true));
    EXPECT_EQ(m_xCompiler.m_sSteps, "");
    EXPECT_FALSE(m_xSystem.IsProgramChanged());

    // A recorded file changed on disk is built although not asked for.
    std::filesystem::last_write_time(sOther, std::filesystem::last_write_time(sOther) + std::chrono::hours(1));
    ASSERT_TRUE(m_xSystem.CompileFile(sMain.c_str(), true));
    // The log was still empty before this compile, so these steps are all from it.
    EXPECT_EQ(m_xCompiler.m_sSteps, "create;prepare;build;");
    // main.zsl was asked for but is unchanged, so other.zsl is the single file handed over, under
    // its recorded path.
    ASSERT_EQ(m_xCompiler.m_vsBuilt.size(), 1u);
    EXPECT_EQ(m_xCompiler.m_vsBuilt[0], vsRecorded[1].c_str());
    EXPECT_TRUE(m_xSystem.IsProgramChanged());
}

TEST_F(ZslSystemTest, CompileFailuresBecomeTheLastError)
{
    m_xCompiler.m_sError = "(Parser) main.zsl: 3: syntax error";
    EXPECT_FALSE(m_xSystem.CompileFile("main.zsl", false));
    EXPECT_EQ(m_xSystem.GetLastError(), "(Parser) main.zsl: 3: syntax error");
    // The file name comes from the builder's error object, so the whole error reaches the process
    // and not just its text.
    EXPECT_EQ(Process().GetLastError().GetFileName(), "broken.zsl");
    EXPECT_FALSE(m_xSystem.IsProgramChanged());
    EXPECT_FALSE(m_xSystem.IsRunning());

    // Built, but the compiler had complaints: the program runs, yet the
    // host is told.
    m_xCompiler.m_sError.clear();
    // With m_sError empty the build itself succeeds. The messages alone make CompileFile return
    // false, which is why the host must check IsRunning to tell the two cases apart.
    m_xCompiler.m_sMessages = "main.zsl: 4: naming convention\n";
    EXPECT_FALSE(m_xSystem.CompileFile("main.zsl", false));
    EXPECT_EQ(m_xSystem.GetLastError(), "main.zsl: 4: naming convention\n");
    EXPECT_TRUE(m_xSystem.IsRunning());
    EXPECT_FALSE(m_xSystem.IsProgramChanged());

    m_xSystem.SetCompiler(nullptr);
    EXPECT_FALSE(m_xSystem.CompileFile("main.zsl", false));
    EXPECT_NE(m_xSystem.GetLastError().Find("compiler"), -1);
}

TEST_F(ZslSystemTest, CompiledProgramSurvivesSaveAndLoad)
{
    const std::string sPath = (m_xDir / "program.zbc").string();
    ASSERT_TRUE(m_xSystem.SaveBinary(sPath.c_str(), CArchiveComponentList())) << m_xSystem.GetLastError().c_str();
    // The new process has no script classes, so the CMain found after loading can only come from
    // the file. Doubling 4 to 8 shows that code, signature and static flag came back.
    ASSERT_TRUE(m_xSystem.CreateProcess(0));
    ASSERT_TRUE(m_xSystem.LoadBinary(sPath.c_str(), CArchiveComponentList()));
    CScriptMethod xTwice(m_xSystem, "CMain", "Twice", IntParams(1));
    CScriptValue xResult;
    ASSERT_TRUE(m_xSystem.CallScriptMethod(nullptr, xTwice, Ints({4}), xResult));
    EXPECT_EQ(xResult.GetInt(), 8);
    EXPECT_FALSE(m_xSystem.LoadBinary((m_xDir / "missing.zbc").string().c_str(), CArchiveComponentList()));
}

TEST(ZslSystemTexts, PerfStatsFileAndVersion)
{
    tltest::CTempDir xDir("zsl_system_texts_");
    // This system has no module list, and no process is ever created in it.
    CZSLSystem xSystem;
    const std::string sPath = (xDir / "perf.txt").string();
    ASSERT_TRUE(xSystem.ExportPerfStats(sPath.c_str()));
    // Text mode: the file has the platform's line end.
    std::ifstream xFile(sPath);
    const std::string sText((std::istreambuf_iterator<char>(xFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(sText, "No ZSL Perf Stats aviable within this build\n");
    // The folder "no" does not exist, so the file cannot be opened.
    EXPECT_FALSE(xSystem.ExportPerfStats((xDir / "no" / "perf.txt").string().c_str()));

    EXPECT_EQ(GetZslVersionText(false), "Zsl V 0.1.4400 Build 19945");
    const YStr sLong = GetZslVersionText(true);
    // The long form begins with the short one and adds a part in brackets. Only the brackets are
    // checked, not the text between them.
    EXPECT_EQ(sLong.Find("Zsl V 0.1.4400 Build 19945 ("), 0);
    EXPECT_EQ(sLong.c_str()[sLong.GetLength() - 1], ')');
    // Calls without a process fail instead of crashing.
    CScriptValue xResult;
    EXPECT_FALSE(xSystem.CallMethod(nullptr, 3, DynArray<CScriptValue>(), xResult));
    EXPECT_FALSE(xSystem.CompileFile("main.zsl", false));
    EXPECT_EQ(xSystem.GetLastError(), "");
}

}  // namespace
