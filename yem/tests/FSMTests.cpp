/*
 * Tests the state machine, its nested states and the factories that create and free them. Probe
 * states and probe factories append each call they get to one shared list, so a test compares
 * whole sequences and sees order, missing calls and extra ones alike. Hooks let a probe ask for
 * changes or free states from inside a handler, where the machine has to put work off or drop it.
 * The machine does not own its states: they go back through their factory, which the fixture does
 * for those left over.
 */
#include "yem/yFSM.h"
#include "testing/tlLogCapture.h"
#include "yem/yStateFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Records its notifications as "Name.Call(from,to)" and its deletion as
// "~Name"; a hook may act from inside OnEnter or OnTick.
class CProbeState : public CState
{
public:
    CProbeState(const std::string& p_krName, Calls& p_rvsCalls) : m_sName(p_krName), m_rvsCalls(p_rvsCalls) {}
    ~CProbeState() override { m_rvsCalls.push_back("~" + m_sName); }

    void OnTick(int32_t p_iArg) override
    {
        // Recorded before the hook runs, so whatever the hook causes appears after the call that
        // led to it.
        m_rvsCalls.push_back(m_sName + ".Tick(" + std::to_string(p_iArg) + ")");
        if (m_fnOnTick) {
            m_fnOnTick();
        }
    }
    void OnEnter(CState* p_pxFrom, CState* p_pxTo) override
    {
        Record("Enter", p_pxFrom, p_pxTo);
        // Nothing may follow the hook here: it may free this very state, after which its members
        // are gone.
        if (m_fnOnEnter) {
            m_fnOnEnter();
        }
    }
    void OnLeave(CState* p_pxFrom, CState* p_pxTo) override { Record("Leave", p_pxFrom, p_pxTo); }
    void OnSubChange(CState* p_pxFrom, CState* p_pxTo) override { Record("SubChange", p_pxFrom, p_pxTo); }

    static std::string NameOf(const CState* p_pkState)
    {
        // The cast holds only because each state in these tests is a probe made by
        // CProbeFactory::Make.
        return p_pkState != nullptr ? static_cast<const CProbeState*>(p_pkState)->m_sName : "-";
    }

    std::function<void()> m_fnOnEnter;
    std::function<void()> m_fnOnTick;

private:
    void Record(const char* p_pkCall, const CState* p_pkFrom, const CState* p_pkTo)
    {
        m_rvsCalls.push_back(m_sName + "." + p_pkCall + "(" + NameOf(p_pkFrom) + "," + NameOf(p_pkTo) + ")");
    }

    std::string m_sName;
    Calls& m_rvsCalls;
};

class CProbeFactory : public CStateFactory
{
public:
    CProbeFactory(const char* p_pkName, Calls& p_rvsCalls) : CStateFactory(p_pkName), m_rvsCalls(p_rvsCalls) {}

    CState* CreateState(CFSM* p_pxFSM) override { return Make("state", p_pxFSM); }
    void FreeState(CState* p_pxState) override
    {
        // The name must be read before the base class call, which deletes the state. The record
        // therefore shows Free(X) ahead of ~X.
        m_rvsCalls.push_back("Free(" + CProbeState::NameOf(p_pxState) + ")");
        // Runs while the state still exists and, during a flush, while the machine is still
        // working through its queue.
        if (m_fnOnFree) {
            m_fnOnFree();
        }
        CStateFactory::FreeState(p_pxState);
    }

    // Builds a state the way the tests need it: the factory link lets it be freed later, and the
    // class id made from the factory's name goes with FindSubState. Machine and parent may each be
    // null, which leaves that link out.
    CProbeState* Make(const std::string& p_krName, CFSM* p_pxFSM, CState* p_pxParent = nullptr)
    {
        CProbeState* pxState = new CProbeState(p_krName, m_rvsCalls);
        pxState->SetFactory(this);
        pxState->SetClassID(TStateClassID(GetName().c_str()));
        if (p_pxFSM != nullptr) {
            p_pxFSM->AddState(pxState);
        }
        if (p_pxParent != nullptr) {
            p_pxParent->AddSubState(pxState);
        }
        return pxState;
    }

    std::function<void()> m_fnOnFree;

private:
    Calls& m_rvsCalls;
};

class FSMTest : public ::testing::Test
{
protected:
    ~FSMTest() override
    {
        // The hook may refer to local variables of a test that has already returned, so it has to
        // go before any state is freed.
        m_xFactory.m_fnOnFree = nullptr;
        FreeAll(m_xFSM);
    }

    static void FreeAll(CFSM& p_rxFSM)
    {
        // Ends because each freed state leaves the machine's list; the first entry is read anew
        // each time, as one call may remove several.
        while (p_rxFSM.GetStates().NumEntries() > 0) {
            CState* pxState = p_rxFSM.GetStates()[0];
            // Freeing a state through its factory takes its sub-states along, so the climb to the
            // top lets one call clear a whole tree.
            while (pxState->GetParent() != nullptr) {
                pxState = pxState->GetParent();
            }
            pxState->GetFactory()->FreeState(pxState);
        }
    }

    CProbeState* Make(const char* p_pkName, CState* p_pxParent = nullptr)
    {
        return m_xFactory.Make(p_pkName, &m_xFSM, p_pxParent);
    }

    // Moves to p_pxFrom, then records only the change to p_pxTo.
    Calls Change(CState* p_pxFrom, CState* p_pxTo)
    {
        m_xFSM.ChangeState(p_pxFrom);
        m_vsCalls.clear();
        m_xFSM.ChangeState(p_pxTo);
        return m_vsCalls;
    }

    tltest::CLogCapture m_xLog;
    Calls m_vsCalls;
    CProbeFactory m_xFactory{"Probe", m_vsCalls};
    // Declared last and so destroyed first: states still waiting in its free queue are then freed
    // while the factory and the call list exist.
    CFSM m_xFSM;
};

}  // namespace

// A is a top state with the sub-states B and C.
TEST_F(FSMTest, NotifiesLeaveSubChangeAndEnterInOrderBetweenSiblingsAndToTheParent)
{
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C", pxA);

    // The parent stays active between siblings, so it is neither left nor entered and only hears
    // of the change, after the old state is left and before the new one is entered.
    EXPECT_EQ(Change(pxB, pxC), (Calls{"B.Leave(B,C)", "A.SubChange(B,C)", "C.Enter(B,C)"}));
    // A state that is itself the target does not count as shared: A is left and entered again and
    // gets no SubChange.
    EXPECT_EQ(Change(pxB, pxA), (Calls{"B.Leave(B,A)", "A.Leave(B,A)", "A.Enter(B,A)"}));
    EXPECT_EQ(m_xFSM.GetCurState(), pxA);
}

// R > A > {B, C > D}; E is a second top state.
TEST_F(FSMTest, WalksSharedAndEnteredAncestorsFromTheTopDown)
{
    CProbeState* pxR = Make("R");
    CProbeState* pxA = Make("A", pxR);
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C", pxA);
    CProbeState* pxD = Make("D", pxC);
    CProbeState* pxE = Make("E");
    struct CCase
    {
        CState* m_pxFrom;
        CState* m_pxTo;
        Calls m_vsCalls;
    };
    // States are left from the old one upwards, shared ancestors are told from the top down, and
    // the new branch is entered from the top down. From D to B that gives D and C left, R and A
    // told, B entered. An old state that is an ancestor of the new one, as from A to B, is left
    // and entered again. Each handler gets the two ends of the whole change, not its own
    // neighbours.
    const CCase kaxCases[] = {
        {pxB, pxC, {"B.Leave(B,C)", "R.SubChange(B,C)", "A.SubChange(B,C)", "C.Enter(B,C)"}},
        {pxB, pxB, {"B.Leave(B,B)", "R.SubChange(B,B)", "A.SubChange(B,B)", "B.Enter(B,B)"}},
        {pxB, pxD, {"B.Leave(B,D)", "R.SubChange(B,D)", "A.SubChange(B,D)", "C.Enter(B,D)", "D.Enter(B,D)"}},
        {pxD, pxB, {"D.Leave(D,B)", "C.Leave(D,B)", "R.SubChange(D,B)", "A.SubChange(D,B)", "B.Enter(D,B)"}},
        {pxA, pxB, {"A.Leave(A,B)", "R.SubChange(A,B)", "A.Enter(A,B)", "B.Enter(A,B)"}},
        {pxD, pxE, {"D.Leave(D,E)", "C.Leave(D,E)", "A.Leave(D,E)", "R.Leave(D,E)", "E.Enter(D,E)"}},
        {pxB, nullptr, {"B.Leave(B,-)", "A.Leave(B,-)", "R.Leave(B,-)"}},
        {nullptr, pxD, {"R.Enter(-,D)", "A.Enter(-,D)", "C.Enter(-,D)", "D.Enter(-,D)"}},
    };
    for (const CCase& krCase : kaxCases) {
        EXPECT_EQ(Change(krCase.m_pxFrom, krCase.m_pxTo), krCase.m_vsCalls)
            << CProbeState::NameOf(krCase.m_pxFrom) << "->" << CProbeState::NameOf(krCase.m_pxTo);
        // Also covers the change to null, which leaves the machine without a current state.
        EXPECT_EQ(m_xFSM.GetCurState(), krCase.m_pxTo);
    }
}

TEST_F(FSMTest, ChangesAskedForInsideEnterRunAfterTheRunningOneInRequestOrder)
{
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C", pxA);
    CProbeState* pxX = Make("X");
    CProbeState* pxY = Make("Y");
    pxB->m_fnOnEnter = [&] {
        // The machine already names the state being entered as current.
        EXPECT_EQ(m_xFSM.GetCurState(), pxB);
        m_xFSM.ChangeState(pxX);
        m_xFSM.ChangeState(pxY);
        // This mark lands ahead of B.Leave in the list, which proves that both requests only
        // queued. Running them at once would leave B in the middle of its own OnEnter.
        m_vsCalls.push_back("asked");
    };

    // Both requests are done before the outer call returns, and Y is reached through X, not
    // directly from B.
    EXPECT_EQ(Change(pxC, pxB), (Calls{"C.Leave(C,B)", "A.SubChange(C,B)", "B.Enter(C,B)", "asked", "B.Leave(B,X)",
                                       "A.Leave(B,X)", "X.Enter(B,X)", "X.Leave(X,Y)", "Y.Enter(X,Y)"}));
    EXPECT_EQ(m_xFSM.GetCurState(), pxY);
}

TEST_F(FSMTest, RefusesStatesOfAnotherMachineWithAnErrorLine)
{
    CFSM xOther;
    CProbeState* pxMine = Make("Mine");
    CProbeState* pxTheirs = m_xFactory.Make("Theirs", &xOther);
    m_xFSM.ChangeState(pxMine);
    m_vsCalls.clear();

    m_xFSM.AddState(pxTheirs);
    m_xFSM.ChangeState(pxTheirs);
    EXPECT_EQ(m_xLog.Lines(),
              (std::vector<std::string>{"Qor.FSM ERROR:AddState failed",
                                        "Qor.FSM ERROR:ChangeState failed (state is not a member of current FSM)"}));
    // A refused call must change nothing: both state lists, the link to the other machine and the
    // current state stay as they were, and no handler is called.
    EXPECT_EQ(m_xFSM.GetStates().NumEntries(), 1);
    ASSERT_EQ(xOther.GetStates().NumEntries(), 1);
    EXPECT_EQ(pxTheirs->GetFSM(), &xOther);
    EXPECT_EQ(m_xFSM.GetCurState(), pxMine);
    EXPECT_TRUE(m_vsCalls.empty());
    // The fixture clears only its own machine, so the state of this local one has to be freed
    // here.
    FreeAll(xOther);
}

TEST_F(FSMTest, TicksTheCurrentStateOnlyWhileRunning)
{
    CProbeState* pxA = Make("A");
    // Neither a current state nor a running machine yet; the second tick has the state but still
    // does not run. Only the third is passed on.
    m_xFSM.Tick(1);
    m_xFSM.ChangeState(pxA);
    m_vsCalls.clear();
    m_xFSM.Tick(2);
    m_xFSM.SetRunning(true);
    m_xFSM.Tick(3);
    EXPECT_EQ(m_vsCalls, Calls{"A.Tick(3)"});
}

TEST_F(FSMTest, DelayedFreeingDetachesAtOnceAndFreesAtTheFlush)
{
    CProbeState* pxP = Make("P");
    CProbeState* pxS1 = Make("S1", pxP);
    CProbeState* pxS2 = Make("S2", pxP);
    CProbeState* pxLate = Make("Late");
    m_xFSM.ChangeState(pxS1);
    m_vsCalls.clear();

    m_xFSM.FreeStateDelayed(pxP);
    // P took its sub-states into the queue with it. Had this call added S1 again, the flush would
    // free it twice.
    m_xFSM.FreeStateDelayed(pxS1);  // queued already
    EXPECT_TRUE(m_vsCalls.empty());
    // Only Late is left; P, S1 and S2 left the list at the request, before any of them was freed.
    EXPECT_EQ(m_xFSM.GetStates().NumEntries(), 1);
    for (CState* pxState : {static_cast<CState*>(pxP), static_cast<CState*>(pxS1), static_cast<CState*>(pxS2)}) {
        // The links between the three are cut as well, so the flush can free them one by one and
        // none takes another along.
        EXPECT_EQ(pxState->GetFSM(), nullptr);
        EXPECT_EQ(pxState->GetParent(), nullptr);
        EXPECT_EQ(pxState->NumSubStates(), 0);
    }

    // Queued while flushing: waits for the next flush.
    bool bLateQueued = false;
    // Acts on the first freed state only. The flag keeps the second flush, which runs this hook
    // again, from asking anew.
    m_xFactory.m_fnOnFree = [&] {
        if (!bLateQueued) {
            bLateQueued = true;
            m_xFSM.FreeStateDelayed(pxLate);
        }
    };
    m_xFSM.FlushFreeQueue();
    // Late was queued during this flush but is not freed by it, so a handler that keeps queuing
    // states cannot keep the flush going.
    EXPECT_EQ(m_vsCalls, (Calls{"Free(P)", "~P", "Free(S2)", "~S2", "Free(S1)", "~S1"}));
    EXPECT_EQ(m_xFSM.GetCurState(), nullptr);  // S1 was current

    m_vsCalls.clear();
    m_xFSM.FlushFreeQueue();
    EXPECT_EQ(m_vsCalls, (Calls{"Free(Late)", "~Late"}));
}

TEST_F(FSMTest, AStateMayAskToBeFreedFromInsideItsOwnTick)
{
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B");
    m_xFSM.SetRunning(true);
    m_xFSM.ChangeState(pxA);
    pxA->m_fnOnTick = [&] {
        // The request takes A out of the machine's list but leaves it current and alive, so its
        // tick can finish and the change to B still calls A's OnLeave. The deletion waits for the
        // flush.
        m_xFSM.FreeStateDelayed(pxA);
        m_xFSM.ChangeState(pxB);
    };
    m_vsCalls.clear();
    m_xFSM.Tick(0);
    m_xFSM.FlushFreeQueue();
    EXPECT_EQ(m_vsCalls, (Calls{"A.Tick(0)", "A.Leave(A,B)", "B.Enter(A,B)", "Free(A)", "~A"}));
    EXPECT_EQ(m_xFSM.GetCurState(), pxB);
}

TEST_F(FSMTest, FreeingAStateLeavesNoPointerToItBehind)
{
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C", pxA);
    m_xFSM.ChangeState(pxB);

    // A state deleted on its own lets go of its sub-states and its machine.
    pxA->Delete();
    // Delete on the state itself cuts its sub-states loose, unlike freeing through the factory,
    // which takes them along. B therefore lives on and stays current.
    EXPECT_EQ(pxB->GetParent(), nullptr);
    EXPECT_EQ(m_xFSM.GetStates().NumEntries(), 2);
    EXPECT_EQ(m_xFSM.GetCurState(), pxB);

    // The current state freed by its factory is no longer current.
    m_xFactory.FreeState(pxB);
    EXPECT_EQ(m_xFSM.GetCurState(), nullptr);

    // A change queued to a state that is then freed is dropped.
    CProbeState* pxD = Make("D");
    // The change to C waits because D is still being entered, and C is gone before its turn comes.
    // Running it anyway would enter a deleted state, so D has to remain current.
    pxD->m_fnOnEnter = [&] {
        m_xFSM.ChangeState(pxC);
        m_xFactory.FreeState(pxC);
    };
    m_xFSM.ChangeState(pxD);
    EXPECT_EQ(m_xFSM.GetCurState(), pxD);
    // Only D is left; A was deleted above, and B and C were freed.
    EXPECT_EQ(m_xFSM.GetStates().NumEntries(), 1);
}

TEST_F(FSMTest, SubStateLinksStayATreeInsideOneMachine)
{
    CFSM xOther;
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C", pxB);
    CProbeState* pxLoose = m_xFactory.Make("Loose", &xOther);

    EXPECT_FALSE(pxA->AddSubState(pxA));
    // C lies below A by way of B, so this link would close a loop and a climb through the parents
    // would never end.
    EXPECT_FALSE(pxC->AddSubState(pxA));
    EXPECT_FALSE(pxA->AddSubState(nullptr));
    // Adding a child to the parent it already has succeeds and makes no second entry.
    EXPECT_TRUE(pxA->AddSubState(pxB));
    EXPECT_EQ(pxA->NumSubStates(), 1);

    // C moves from B to A; the loose state joins A's machine.
    EXPECT_TRUE(pxA->AddSubState(pxC));
    EXPECT_EQ(pxB->NumSubStates(), 0);
    EXPECT_EQ(pxC->GetParent(), pxA);
    EXPECT_TRUE(pxA->AddSubState(pxLoose));
    EXPECT_EQ(pxLoose->GetFSM(), &m_xFSM);
    EXPECT_EQ(xOther.GetStates().NumEntries(), 0);

    EXPECT_TRUE(pxC->IsSubOf(pxA));
    // The relation is strict: a state is neither its own sub-state nor its own parent.
    EXPECT_FALSE(pxC->IsSubOf(pxC));
    EXPECT_FALSE(pxC->IsSubOf(nullptr));
    EXPECT_TRUE(pxA->IsParentOf(pxC));
    EXPECT_FALSE(pxA->IsParentOf(pxA));
    m_xFSM.RemState(pxA);
    EXPECT_EQ(pxA->GetFSM(), nullptr);
    // Leaving the machine does not cut A's link to C. The answer depends on whether an ancestor is
    // in the machine's list, so it changes back once A is added again.
    EXPECT_FALSE(m_xFSM.IsSubOfAny(pxC));
    m_xFSM.AddState(pxA);
    EXPECT_TRUE(m_xFSM.IsSubOfAny(pxC));

    pxA->RemSubState(pxC);
    EXPECT_EQ(pxC->GetParent(), nullptr);
    m_xFactory.FreeState(pxC);
}

TEST_F(FSMTest, FindsSubStatesByTheirFactorysName)
{
    Calls vsOther;
    CProbeFactory xNamed("Guard", vsOther);
    CProbeFactory xUnnamed("", vsOther);
    CProbeState* pxTop = Make("Top");
    CProbeState* pxUnnamed = xUnnamed.Make("U", &m_xFSM, pxTop);
    CProbeState* pxGuard = xNamed.Make("G", &m_xFSM, pxTop);
    EXPECT_EQ(pxTop->FindSubState("Guard"), pxGuard);
    EXPECT_EQ(pxTop->FindSubState(""), nullptr);
    EXPECT_EQ(pxTop->FindSubState(nullptr), nullptr);
    // Probe is the name behind pxTop itself; the search looks at the sub-states and not at the
    // state it starts from.
    EXPECT_EQ(pxTop->FindSubState("Probe"), nullptr);
    EXPECT_EQ(pxGuard->GetClassID(), TStateClassID("Guard"));
    // The two factories and their call list are local to this test, so their states must be freed
    // before it returns. The fixture's cleanup runs later and would find the factories gone.
    xUnnamed.FreeState(pxUnnamed);
    xNamed.FreeState(pxGuard);
}

TEST(StateFactoryMgr, RegistersOneFactoryPerName)
{
    Calls vsCalls;
    CProbeFactory xFirst("Walk", vsCalls);
    CProbeFactory xSameName("Walk", vsCalls);
    CProbeFactory xRun("Run", vsCalls);
    CStateFactoryMgr xMgr;
    EXPECT_TRUE(xMgr.RegisterStateFactory(&xFirst));
    EXPECT_FALSE(xMgr.RegisterStateFactory(&xSameName));
    EXPECT_FALSE(xMgr.RegisterStateFactory(nullptr));
    EXPECT_TRUE(xMgr.RegisterStateFactory(&xRun));
    EXPECT_EQ(xMgr.FindStateFactory("Walk"), &xFirst);
    EXPECT_EQ(xMgr.FindStateFactory("Fly"), nullptr);
    // Removal goes by object, not by name: a second factory called Walk must not push out the
    // registered one.
    EXPECT_FALSE(xMgr.UnRegisterStateFactory(&xSameName));
    EXPECT_TRUE(xMgr.UnRegisterStateFactory(&xFirst));
    EXPECT_EQ(xMgr.FindStateFactory("Walk"), nullptr);
    EXPECT_EQ(xMgr.FindStateFactory("Run"), &xRun);
}

TEST(FSM, MachineGoingAwayFreesItsQueueAndReleasesItsStates)
{
    Calls vsCalls;
    CProbeFactory xFactory("Probe", vsCalls);
    CProbeState* pxKept = nullptr;
    {
        CFSM xFSM;
        pxKept = xFactory.Make("Kept", &xFSM);
        xFSM.FreeStateDelayed(xFactory.Make("Queued", &xFSM));
    }
    // The machine frees only what was handed to its queue. Kept is merely let go, with its machine
    // pointer cleared, and there is no ~Kept here because freeing it is left to the caller.
    EXPECT_EQ(vsCalls, (Calls{"Free(Queued)", "~Queued"}));
    EXPECT_EQ(pxKept->GetFSM(), nullptr);
    xFactory.FreeState(pxKept);
}

// Handlers that free states of the running change: the machine calls no
// handler of a freed state and keeps no pointer to one.
TEST_F(FSMTest, StatesFreedInsideAChangeGetNoFurtherCalls)
{
    CProbeState* pxA = Make("A");
    CProbeState* pxB = Make("B", pxA);
    CProbeState* pxC = Make("C");
    // The parent frees its whole subtree, the state being entered included.
    pxA->m_fnOnEnter = [&] { m_xFactory.FreeState(pxA); };
    // A is entered on the way down to B and frees itself there, which takes B along. No B.Enter
    // may follow, and with the target gone the machine ends up without a current state. C is the
    // only state left.
    EXPECT_EQ(Change(pxC, pxB), (Calls{"C.Leave(C,B)", "A.Enter(C,B)", "Free(A)", "Free(B)", "~B", "~A"}));
    EXPECT_EQ(m_xFSM.GetCurState(), nullptr);
    EXPECT_EQ(m_xFSM.GetStates().NumEntries(), 1);

    // A queued state destroyed before the flush drops out of the queue.
    CProbeState* pxQueued = Make("Q");
    m_xFSM.FreeStateDelayed(pxQueued);
    // Deleted directly, past the factory and the queue. The destructor has to take the state out
    // of the queue, or the flush would work on a deleted object.
    delete pxQueued;
    m_vsCalls.clear();
    m_xFSM.FlushFreeQueue();
    EXPECT_TRUE(m_vsCalls.empty());
}

TEST(StateFactoryMgr, AsksItsFactoriesInOrderAndForgetsOneThatGoes)
{
    Calls vsCalls;
    // Declared ahead of the machine and the registry, so it outlives both.
    CProbeFactory xKept("Kept", vsCalls);
    CFSM xFSM;
    CProbeState* pxOrphan = nullptr;
    CStateFactoryMgr xMgr;
    {
        CProbeFactory xFirst("First", vsCalls);
        EXPECT_TRUE(xMgr.RegisterStateFactory(&xFirst));
        EXPECT_TRUE(xMgr.RegisterStateFactory(&xKept));
        // Probe factories create a state whatever class is asked for, so the one registered first
        // answers. Once it is gone, the same request goes to xKept.
        CState* pxMade = xMgr.CreateState(&xFSM, TStateClassID("Any"));
        ASSERT_NE(pxMade, nullptr);
        EXPECT_EQ(pxMade->GetFactory(), &xFirst);
        pxOrphan = static_cast<CProbeState*>(pxMade);
    }
    // The destroyed factory left the registry and its state's link.
    EXPECT_EQ(xMgr.NumFactories(), 1);
    // The state outlives its factory, and a link left standing would send the later freeing to a
    // destroyed object.
    EXPECT_EQ(pxOrphan->GetFactory(), nullptr);
    CState* pxNext = xMgr.CreateState(&xFSM, TStateClassID("Any"));
    ASSERT_NE(pxNext, nullptr);
    EXPECT_EQ(pxNext->GetFactory(), &xKept);
    xFSM.FreeStateDelayed(pxOrphan);
    xFSM.FreeStateDelayed(pxNext);
    vsCalls.clear();
    xFSM.FlushFreeQueue();
    // The orphan has no factory to go through and is simply deleted, so only ~state is recorded
    // for it. The other one passes through xKept and shows both entries.
    EXPECT_EQ(vsCalls, (Calls{"~state", "Free(state)", "~state"}));
}
