// The base library's state-machine classes as scripts see them (library
// flag 0x10): scripts compiled through the rig run against a native machine
// handed in by reference and print the order of what happens.
#include "ZslKeepRunning.h"
#include "ZslPrintCapture.h"
#include "ZslcCompileRig.h"
#include "zslBaseLibStates.h"
#include "testing/tlLogCapture.h"
#include "yem/yFSM.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptMethod.h"
#include "zsl/zslSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Brings the state classes into the script process. The test that passes 0 instead finds no CState
// there.
constexpr uint32_t kiStateBaseLibFlag = 0x10;

// Script states that print their handler calls and their end.
const char* const kpkStateClasses = R"(
class CLogState inherit CState
    export constructor()
    endconstructor
    export destructor()
        SPRINT("~" + GetName() + "\n");
    enddestructor
    export static proc string NameOf(^CState p_pxState)
        if (p_pxState == null) then
            return "-";
        endif
        return p_pxState^.GetName();
    endproc
    export proc void ZSLOnEnter(^CState p_pxFrom, ^CState p_pxTo)
        SPRINT("enter " + GetName() + " " + NameOf(p_pxFrom) + ">" + NameOf(p_pxTo) + "\n");
    endproc
    export proc void ZSLOnLeave(^CState p_pxFrom, ^CState p_pxTo)
        SPRINT("leave " + GetName() + " " + NameOf(p_pxFrom) + ">" + NameOf(p_pxTo) + "\n");
    endproc
    export proc void ZSLOnSubChange(^CState p_pxFrom, ^CState p_pxTo)
        SPRINT("sub-change " + GetName() + " " + NameOf(p_pxFrom) + ">" + NameOf(p_pxTo) + "\n");
    endproc
    export proc void ZSLOnTick(int p_iTime)
        SPRINT("tick " + GetName() + "\n");
    endproc
endclass

class CTickSink
    export var int m_iLast;
    export constructor()
        m_iLast = 0;
    endconstructor
    export destructor()
    enddestructor
    export proc void OnTick(int p_iTime)
        m_iLast = p_iTime;
        SPRINT("sink tick ");
        IPRINT(p_iTime);
    endproc
    export proc void OnEnter(^CState p_pxFrom, ^CState p_pxTo)
        SPRINT("sink enter\n");
    endproc
    export proc void Aim(^CState p_pxState)
        p_pxState^.m_xOnTick = OnTick;
        p_pxState^.m_xOnEnter = OnEnter;
    endproc
endclass
)";

// Compiles the classes and calls p_pkClass.p_pkMethod with reference
// wrappers of the machines as its pointer arguments; what the script printed,
// or what failed.
class CStateRig
{
public:
    // Compiles the shared script classes and the test's own source as one text, so p_krSource can
    // use CLogState and CTickSink without declaring them. A compile error is not reported here but
    // by Run.
    explicit CStateRig(const std::string& p_krSource) : m_xRig(true, kiStateBaseLibFlag)
    {
        m_bCompiled = m_xRig.Compile((std::string(kpkStateClasses) + p_krSource).c_str());
    }

    // Failures come back as text in place of the output, so the caller's single EXPECT_EQ shows
    // the reason. p_pkMethod must be static and take one ^CFSM for each machine passed.
    std::string Run(const char* p_pkClass, const char* p_pkMethod, CFSM* p_pxFirst, CFSM* p_pxSecond = nullptr)
    {
        if (!m_bCompiled) {
            return "compile: " + m_xRig.Error();
        }
        int32_t iMachineType = -1;
        // The type id is needed twice below, for the wrappers and for the parameter types by which
        // the method is looked up.
        if (!m_xRig.System().FindClass("CFSM", iMachineType)) {
            return "no CFSM";
        }
        DynArray<CScriptValue> vxArgs;
        DynArray<CTypeRef> vxParams;
        // The argument values are built from raw pointers to these wrappers, so the wrappers have
        // to stay alive until the call has returned. The machines themselves belong to the test,
        // which inspects them afterwards.
        std::unique_ptr<CClassInstance> apxWrappers[2];
        CFSM* apxMachines[2] = {p_pxFirst, p_pxSecond};
        // Stops at the first null machine, so a test with one machine calls Run(^CFSM) and a test
        // with two calls Run(^CFSM, ^CFSM).
        for (int32_t i = 0; i < 2 && apxMachines[i] != nullptr; ++i) {
            apxWrappers[i].reset(ZslNewReferenceWrapper(&m_xRig.Process(), iMachineType, apxMachines[i]));
            vxArgs.AddEntry(CScriptValue(apxWrappers[i].get()));
            vxParams.AddEntry(CTypeRef(iMachineType, kiQualPointer));
        }
        CScriptMethod xMethod(m_xRig.System(), p_pkClass, p_pkMethod, vxParams);
        // Has to exist before the call, or the script's output would be missed. The text is copied
        // into the return value before this object is destroyed.
        const zsltest::CPrintCapture xPrint;
        CScriptValue xResult;
        // The method is resolved first and called only if that worked. It is static, hence the
        // null instance. On failure the text printed so far is kept, which shows how far the
        // script got.
        if (!xMethod.Resolve() || !m_xRig.System().CallScriptMethod(nullptr, xMethod, vxArgs, xResult)) {
            return "run failed: " + zsltest::CPrintCapture::Text();
        }
        return zsltest::CPrintCapture::Text();
    }

    // Lets a test change the process between compiling and Run, as the stack-limit test does with
    // its execution limits.
    CCompileRig& Rig() { return m_xRig; }

private:
    CCompileRig m_xRig;
    // While this is false, Run returns the compile error and calls nothing.
    bool m_bCompiled;
};

// Pins the order of handlers: entering goes from the parent down, leaving from the sub-state up. A
// parent shared by the old and the new state is neither left nor entered but gets a sub-change,
// between the leave and the enter.
TEST(BaseLibStates, MachineCallsOverriddenHandlersInChangeOrder)
{
    // B and C are sub-states of A, and P stands beside A. NameOf prints "-" for null, so "enter A
    // ->B" means from no state to B. The "--" lines separate the output of one change from the
    // next.
    CStateRig xRig(R"(
class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CLogState pxA = new CLogState();
        var ^CLogState pxB = new CLogState();
        var ^CLogState pxC = new CLogState();
        var ^CState pxPlain = new CState();
        pxA^.SetName("A");
        pxB^.SetName("B");
        pxC^.SetName("C");
        pxPlain^.SetName("P");
        p_pxFSM^.AddState(pxA);
        p_pxFSM^.AddState(pxPlain);
        pxA^.AddSubState(pxB);
        pxA^.AddSubState(pxC);
        p_pxFSM^.Enable(true);
        p_pxFSM^.ChangeState(pxB);
        SPRINT("--\n");
        p_pxFSM^.ChangeState(pxC);
        SPRINT("--\n");
        p_pxFSM^.ChangeState(pxPlain);
        p_pxFSM^.Tick(3);
        SPRINT("--\n");
        p_pxFSM^.ChangeState(null);
        SPRINT("--\n");
        delete pxPlain;
        delete pxC;
        delete pxB;
        delete pxA;
    endproc
endclass
)");
    CFSM xMachine;
    // The plain state does nothing when entered, ticked or left.
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine),
              "enter A ->B\nenter B ->B\n--\nleave B B>C\nsub-change A B>C\nenter C B>C\n--\n"
              "leave C C>P\nleave A C>P\n--\n--\n~C\n~B\n~A\n");
    // The script never removes a state by hand; deleting the states is what takes them out of the
    // machine.
    EXPECT_EQ(xMachine.GetStates().NumEntries(), 0);
    EXPECT_EQ(xMachine.GetCurState(), nullptr);
}

// A state can pass its events on through members such as m_xOnTick, which here point at methods of
// an unrelated object. The machine uses them, but a direct call of the state's own ZSLOnEnter or
// ZSLOnTick does not.
TEST(BaseLibStates, HandlerMembersAimElsewhereAndTheClassHandlersDoNotCallThem)
{
    // The first Tick(40) comes before Enable and prints nothing, while ChangeState already reaches
    // the sink on the disabled machine. After Clear, Tick(41) no longer arrives, so m_iLast still
    // prints 40.
    CStateRig xRig(R"(
class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CState pxS = new CState();
        var ^CTickSink pxSink = new CTickSink();
        pxSink^.Aim(pxS);
        p_pxFSM^.AddState(pxS);
        p_pxFSM^.ChangeState(pxS);
        p_pxFSM^.Tick(40);
        p_pxFSM^.Enable(true);
        p_pxFSM^.Tick(40);
        SPRINT("--\n");
        pxS^.ZSLOnEnter(null, pxS);
        pxS^.ZSLOnTick(7);
        SPRINT("--\n");
        pxS^.m_xOnTick.Clear();
        p_pxFSM^.Tick(41);
        IPRINT(pxSink^.m_iLast);
        delete pxS;
        delete pxSink;
    endproc
endclass
)");
    CFSM xMachine;
    // Disabled: no tick; the class's own handlers leave the members alone;
    // a member without target does nothing.
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine), "sink enter\nsink tick 40 \n--\n--\n40 \n");
}

// Two states share the name "x" at different depths, which tells the two searches apart: the
// recursive one finds the one below mid, the top-level one finds the direct sub-state of top.
TEST(BaseLibStates, SearchesAndStateResults)
{
    // The order of the AddSubState calls matters. mid comes before pxLate, and the recursive
    // search goes down into mid before it looks at the next sibling, so it meets the deeper "x"
    // first. Indexes -1 and NumSubs() lie just outside the range on either side and give null.
    CStateRig xRig(R"(
class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CLogState pxTop = new CLogState();
        var ^CLogState pxMid = new CLogState();
        var ^CLogState pxDeep = new CLogState();
        var ^CLogState pxLate = new CLogState();
        var ^CLogState pxEmpty = new CLogState();
        pxTop^.SetName("top");
        pxMid^.SetName("mid");
        pxDeep^.SetName("x");
        pxLate^.SetName("x");
        BPRINT(pxTop^.GetFSM() == null);
        p_pxFSM^.AddState(pxTop);
        pxTop^.AddSubState(pxEmpty);
        pxTop^.AddSubState(pxMid);
        pxMid^.AddSubState(pxDeep);
        pxTop^.AddSubState(pxLate);
        BPRINT(pxTop^.FindSubStateRecursive("x")^.GetParent() == pxMid);
        BPRINT(pxTop^.FindTopSubState("x")^.GetParent() == pxTop);
        BPRINT(pxTop^.FindTopSubState("") == null);
        BPRINT(pxTop^.FindSubStateRecursive("nothing") == null);
        BPRINT(pxTop^.GetSubState(-1) == null);
        BPRINT(pxTop^.GetSubState(pxTop^.NumSubs()) == null);
        IPRINT(pxTop^.NumSubs());
        BPRINT(pxTop^.IsParentOf(pxDeep));
        BPRINT(pxDeep^.IsSubOf(pxTop));
        BPRINT(pxDeep^.GetFSM() != null);
        BPRINT(p_pxFSM^.FindSubStateRecursive("x")^.GetParent() == pxMid);
        BPRINT(p_pxFSM^.IsParentOf(pxDeep));
        p_pxFSM^.Enable(true);
        p_pxFSM^.ChangeState(pxDeep);
        p_pxFSM^.GetCurState()^.ZSLOnTick(1);
        pxTop^.RemSubState(pxLate);
        IPRINT(pxTop^.NumSubs());
        delete pxTop;
        delete pxMid;
        delete pxDeep;
        delete pxLate;
        delete pxEmpty;
    endproc
endclass
)");
    // Changing to the deep state enters top, mid and x in turn. The deletes at the end print no
    // leave line, although x is still the current state when its ancestor top goes.
    CFSM xMachine;
    // GetCurState hands back the derived object: its own ZSLOnTick runs.
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine),
              "true \ntrue \ntrue \ntrue \ntrue \ntrue \ntrue \n3 \ntrue \ntrue \ntrue \ntrue \ntrue \n"
              "enter top ->x\nenter mid ->x\nenter x ->x\ntick x\n2 \n~top\n~mid\n~x\n~x\n~\n");
}

// The manager asks its factories in the order of registration and stops at the first that returns
// a state. Registering a factory twice, or removing it twice, returns false the second time.
TEST(BaseLibStates, FactoriesAndTheRegistryDispatch)
{
    // For "Any" the null factory is asked first and declines, then the log factory makes the
    // state, and the plain one is not reached. Once the log factory is gone, "ZSLState" gets
    // through to the plain factory, while "Other" finds no taker and gives null. The states are
    // freed before the factories that made them are deleted.
    CStateRig xRig(R"(
class CNullFactory inherit CStateFactory
    export constructor()
        SetName("null");
    endconstructor
    export destructor()
    enddestructor
    export proc ^CState CreateState(^CFSM p_pxFSM, TStateClassID p_kxrStateClassID)
        SPRINT("null asked\n");
        return null;
    endproc
endclass

class CLogFactory inherit CStateFactory
    export constructor()
        SetName("log");
    endconstructor
    export destructor()
    enddestructor
    export proc ^CState CreateState(^CFSM p_pxFSM, TStateClassID p_kxrStateClassID)
        SPRINT("log asked for " + p_kxrStateClassID.ToString() + "\n");
        var ^CLogState pxNew = new CLogState();
        pxNew^.SetName("made");
        pxNew^.SetFactory(this);
        p_pxFSM^.AddState(pxNew);
        return pxNew;
    endproc
endclass

class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CStateFactory pxPlain = new CStateFactory();
        SPRINT(pxPlain^.GetName() + "\n");
        var TStateClassID xZsl;
        xZsl = "ZSLState";
        var TStateClassID xOther;
        xOther = "Other";
        var ^CState pxMade = pxPlain^.CreateState(p_pxFSM, xZsl);
        BPRINT(pxMade^.GetFactory() == pxPlain);
        BPRINT(pxMade^.GetFSM() != null);
        BPRINT(pxPlain^.CreateState(p_pxFSM, xOther) == null);
        var CStateFactoryMgr xMgr;
        var ^CNullFactory pxNull = new CNullFactory();
        var ^CLogFactory pxLog = new CLogFactory();
        BPRINT(xMgr.RegisterStateFactory(pxNull));
        BPRINT(xMgr.RegisterStateFactory(pxLog));
        BPRINT(xMgr.RegisterStateFactory(pxPlain));
        BPRINT(xMgr.RegisterStateFactory(pxLog));
        BPRINT(xMgr.FindStateFactory("log") == pxLog);
        var ^CState pxFirst = xMgr.CreateState(p_pxFSM, "Any");
        SPRINT(pxFirst^.GetName() + "\n");
        BPRINT(xMgr.UnRegisterStateFactory(pxLog));
        BPRINT(xMgr.UnRegisterStateFactory(pxLog));
        var ^CState pxSecond = xMgr.CreateState(p_pxFSM, xZsl);
        BPRINT(pxSecond^.GetFactory() == pxPlain);
        BPRINT(xMgr.CreateState(p_pxFSM, xOther) == null);
        pxPlain^.FreeState(pxSecond);
        pxLog^.FreeState(pxFirst);
        pxPlain^.FreeState(pxMade);
        delete pxNull;
        delete pxLog;
        delete pxPlain;
    endproc
endclass
)");
    CFSM xMachine;
    // Declared before the run so that it sees whatever the script's calls log.
    const tltest::CLogCapture xLog;
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine),
              "ZSLStateFactory\ntrue \ntrue \ntrue \ntrue \ntrue \ntrue \nfalse \ntrue \n"
              "null asked\nlog asked for Any\nmade\ntrue \nfalse \nnull asked\ntrue \nnull asked\ntrue \n"
              "~made\n");
    // Another id gives null without a log line.
    EXPECT_TRUE(xLog.Records().empty()) << xLog.Lines().size();
    // FreeState also takes a state out of its machine: three were added and none is left.
    EXPECT_EQ(xMachine.GetStates().NumEntries(), 0);
}

// Covers two things: a delayed free that detaches a whole subtree at once but deletes it later,
// and a state of one machine that is offered to another.
TEST(BaseLibStates, FreeingAndForeignStates)
{
    // Enable is not called here, so the delayed deletion in Tick does not depend on the machine
    // running. C has no factory and is deleted with the rest. A goes first, then its sub-states
    // from the last, C before B. The foreign state is refused by AddState and ChangeState, and
    // pxMine stays current.
    CStateRig xRig(R"(
class CMain
    export static proc void Run(^CFSM p_pxFSM, ^CFSM p_pxOther)
        var ^CStateFactory pxF = new CStateFactory();
        var TStateClassID xZsl;
        xZsl = "ZSLState";
        var ^CLogState pxA = new CLogState();
        var ^CLogState pxB = new CLogState();
        var ^CLogState pxC = new CLogState();
        pxA^.SetName("A");
        pxB^.SetName("B");
        pxC^.SetName("C");
        pxA^.SetFactory(pxF);
        pxB^.SetFactory(pxF);
        p_pxFSM^.AddState(pxA);
        pxA^.AddSubState(pxB);
        pxA^.AddSubState(pxC);
        p_pxFSM^.FreeStateDelayed(pxA);
        BPRINT(p_pxFSM^.FindSubStateRecursive("A") == null);
        BPRINT(pxB^.GetFSM() == null);
        BPRINT(pxB^.GetParent() == null);
        SPRINT("tick\n");
        p_pxFSM^.Tick(1);
        SPRINT("ticked\n");
        var ^CState pxForeign = pxF^.CreateState(p_pxOther, xZsl);
        var ^CState pxMine = pxF^.CreateState(p_pxFSM, xZsl);
        p_pxFSM^.ChangeState(pxMine);
        p_pxFSM^.AddState(pxForeign);
        p_pxFSM^.ChangeState(pxForeign);
        BPRINT(p_pxFSM^.GetCurState() == pxMine);
        BPRINT(pxForeign^.GetFSM() != null);
        pxForeign^.SetFSM(null);
        p_pxFSM^.AddState(pxForeign);
        BPRINT(p_pxFSM^.IsParentOf(pxForeign));
        pxF^.FreeState(pxForeign);
        pxF^.FreeState(pxMine);
        BPRINT(p_pxFSM^.GetCurState() == null);
        delete pxF;
    endproc
endclass
)");
    CFSM xMachine;
    CFSM xOther;
    // The refused calls do not stop the script, so the log is where their failure can be checked.
    const tltest::CLogCapture xLog;
    // All three leave at once and go at the end of the next Tick, each
    // subtree from its last sub-state on.
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine, &xOther),
              "true \ntrue \ntrue \ntick\n~A\n~C\n~B\nticked\ntrue \ntrue \nfalse \ntrue \n");
    EXPECT_TRUE(xLog.Has("AddState failed"));
    EXPECT_TRUE(xLog.Has("ChangeState failed (state is not a member of current FSM)"));
    EXPECT_EQ(xMachine.GetStates().NumEntries(), 0);
    // FreeState empties the other machine too, although the script had set the foreign state's
    // machine to null before.
    EXPECT_EQ(xOther.GetStates().NumEntries(), 0);
}

// Deletes factories and states at awkward moments: a factory still registered and still named by
// two states, a state inside its own enter handler, and a current state by plain delete.
TEST(BaseLibStates, HostileFreesLeaveNothingDangling)
{
    // After delete pxF the manager no longer finds it and both states report a null factory, yet
    // FreeStateDelayed still gets rid of them. pxKept is a plain CState, so only "~orphan" shows.
    // In the second part "~self" appears before ChangeState returns. In the third, Tick(2) prints
    // no "tick cur", because the deleted state is no longer current.
    CStateRig xRig(R"(
class CSelfFreeing inherit CState
    var ^CStateFactory m_pxMine;
    export constructor()
    endconstructor
    export proc void Keep(^CStateFactory p_pxF)
        m_pxMine = p_pxF;
    endproc
    export destructor()
        SPRINT("~self\n");
    enddestructor
    export proc void ZSLOnEnter(^CState p_pxFrom, ^CState p_pxTo)
        SPRINT("entered, freeing\n");
        m_pxMine^.FreeState(this);
    endproc
endclass

class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CStateFactory pxF = new CStateFactory();
        var ^CStateFactoryMgr pxMgr = new CStateFactoryMgr();
        var ^CLogState pxOrphan = new CLogState();
        pxOrphan^.SetName("orphan");
        pxOrphan^.SetFactory(pxF);
        pxMgr^.RegisterStateFactory(pxF);
        var ^CState pxKept = pxMgr^.CreateState(p_pxFSM, "ZSLState");
        delete pxF;
        BPRINT(pxMgr^.CreateState(p_pxFSM, "ZSLState") == null);
        BPRINT(pxMgr^.FindStateFactory("ZSLStateFactory") == null);
        BPRINT(pxKept^.GetFactory() == null);
        BPRINT(pxOrphan^.GetFactory() == null);
        p_pxFSM^.AddState(pxOrphan);
        p_pxFSM^.FreeStateDelayed(pxOrphan);
        p_pxFSM^.FreeStateDelayed(pxKept);
        p_pxFSM^.Tick(1);
        delete pxMgr;
        SPRINT("--\n");
        var ^CStateFactory pxG = new CStateFactory();
        var ^CSelfFreeing pxSelf = new CSelfFreeing();
        pxSelf^.SetFactory(pxG);
        pxSelf^.Keep(pxG);
        p_pxFSM^.AddState(pxSelf);
        p_pxFSM^.Enable(true);
        p_pxFSM^.ChangeState(pxSelf);
        BPRINT(p_pxFSM^.GetCurState() == null);
        SPRINT("--\n");
        var ^CLogState pxCur = new CLogState();
        pxCur^.SetName("cur");
        p_pxFSM^.AddState(pxCur);
        p_pxFSM^.ChangeState(pxCur);
        delete pxCur;
        p_pxFSM^.Tick(2);
        BPRINT(p_pxFSM^.GetCurState() == null);
        delete pxG;
    endproc
endclass
)");
    CFSM xMachine;
    EXPECT_EQ(xRig.Run("CMain", "Run", &xMachine),
              "true \ntrue \ntrue \ntrue \n~orphan\n--\nentered, freeing\n~self\ntrue \n--\n"
              "enter cur ->cur\n~cur\ntrue \n");
    // Four states were in the machine during the run, and each way of freeing them has to take its
    // state off the list.
    EXPECT_EQ(xMachine.GetStates().NumEntries(), 0);
}

TEST(BaseLibStates, ScriptFactoryWithoutTheStateClassLogsAndMakesNothing)
{
    // A process without the base library's classes has no "CState".
    CCompileRig xRig(true, 0);
    // A class of the test's own is needed because the factory below wants a script instance, and
    // this process has no library class to make one from.
    ASSERT_TRUE(xRig.Compile("class CHolder\n    export constructor()\n    endconstructor\nendclass\n"))
        << xRig.Error();
    int32_t iHolderType = -1;
    ASSERT_TRUE(xRig.System().FindClass("CHolder", iHolderType));
    CClassInstance* pxHolder = xRig.System().CreateInstanceByID(iHolderType, DynArray<CScriptValue>());
    ASSERT_NE(pxHolder, nullptr);
    {
        // The inner block ends the factory's life before the instance it was built on is deleted.
        CScriptStateFactory xFactory(pxHolder);
        const tltest::CLogCapture xLog;
        // An id other than the factory's own is an ordinary "not mine": null and no log record.
        // Neither call in this block makes a state, so a null machine is enough.
        EXPECT_EQ(xFactory.CreateOwnState(nullptr, ZslStateClassID(YStr("Other"))), nullptr);
        EXPECT_TRUE(xLog.Records().empty());
        EXPECT_EQ(xFactory.CreateState(nullptr), nullptr);
        // Compares the whole list for this log channel, so a second message would fail the test as
        // well as a missing one.
        EXPECT_EQ(xLog.Texts("Zsl.SystemLib"), std::vector<std::string>{"Create failed: class CState not found"});
    }
    EXPECT_TRUE(xRig.System().DeleteInstance(pxHolder));
}

// The text shown for a wrapped machine is read from the native object each time: the same wrapper
// reports 0 for a new machine and 1 after SetRunning(true).
TEST(BaseLibStates, MachineShowsItsEnabledFlag)
{
    CCompileRig xRig(true, kiStateBaseLibFlag);
    int32_t iMachineType = -1;
    ASSERT_TRUE(xRig.System().FindClass("CFSM", iMachineType));
    CFSM xMachine;
    // Declared after xMachine and therefore destroyed before it, so the wrapper does not outlive
    // the object it refers to.
    std::unique_ptr<CClassInstance> pxWrapper(ZslNewReferenceWrapper(&xRig.Process(), iMachineType, &xMachine));
    ASSERT_NE(pxWrapper, nullptr);
    EXPECT_STREQ(pxWrapper->GetValueText().c_str(), "enabled: 0");
    xMachine.SetRunning(true);
    EXPECT_STREQ(pxWrapper->GetValueText().c_str(), "enabled: 1");
}

}  // namespace

// A factory that asks the manager again from its own CreateState runs into
// the stack limit: the call ends with the stack-size error at every level,
// each level gets null back, and nothing the calls copied stays behind.
TEST(BaseLibStates, AFactoryThatReentersTheManagerEndsAtTheStackLimit)
{
    // Declared first, so it is destroyed last and covers the whole life of the rig.
    const zsltest::CKeepRunning xKeep;
    // Each CreateState counts itself in the static ms_iDepth and then asks the manager, which
    // comes back to the same factory. The int, real, string and id locals give each level values
    // of different kinds to clean up when the error unwinds it. "not null" would be printed only
    // by a level that got a state back.
    CStateRig xRig(R"(
class CLoopFactory inherit CStateFactory
    export static var ^CStateFactoryMgr ms_pxMgr;
    export static var int ms_iDepth;
    export static proc void Use(^CStateFactoryMgr p_pxMgr)
        ms_pxMgr = p_pxMgr;
        ms_iDepth = 0;
    endproc
    export static proc int Depth()
        return ms_iDepth;
    endproc
    export constructor()
        SetName("loop");
    endconstructor
    export destructor()
    enddestructor
    export proc ^CState CreateState(^CFSM p_pxFSM, TStateClassID p_kxrStateClassID)
        var int iA = 1;
        var real fB = 2.0;
        var string sC = "local";
        var TStateClassID xD;
        xD = "Again";
        ms_iDepth = ms_iDepth + iA;
        var ^CState pxGot = ms_pxMgr^.CreateState(p_pxFSM, xD);
        if (pxGot != null) then
            SPRINT("not null " + sC + "\n");
        endif
        return pxGot;
    endproc
endclass

class CMain
    export static proc void Run(^CFSM p_pxFSM)
        var ^CStateFactoryMgr pxMgr = new CStateFactoryMgr();
        CLoopFactory.Use(pxMgr);
        var ^CLoopFactory pxLoop = new CLoopFactory();
        pxMgr^.RegisterStateFactory(pxLoop);
        var TStateClassID xFirst;
        xFirst = "First";
        BPRINT(pxMgr^.CreateState(p_pxFSM, xFirst) == null);
        BPRINT(CLoopFactory.Depth() > 10);
        pxMgr^.UnRegisterStateFactory(pxLoop);
        delete pxLoop;
        delete pxMgr;
    endproc
endclass
)");
    // Has to be set before Run, since the script is meant to reach the stack limit during that
    // call.
    xRig.Rig().Process().SetExecutionLimits(1024, 268435456, 4096);
    CFSM xMachine;
    const tltest::CLogCapture xLog;
    const std::string sPrinted = xRig.Run("CMain", "Run", &xMachine);
    // The error is read from the process monitor because Run returns text only. That text is added
    // to the message to show how far the script came.
    EXPECT_EQ(xRig.Rig().Process().GetMonitor().m_iLastVMError, kiVMErrStackSize) << sPrinted;
    EXPECT_EQ(sPrinted.find("not null"), std::string::npos) << sPrinted;
    // No level gets as far as making a state, so the machine must still be empty.
    EXPECT_EQ(xMachine.GetStates().NumEntries(), 0);
}
