// Trigger descriptions, their manager, folders and folder handles through
// their dispatchers.
#include "BndSharedRig.h"
#include "testing/tlLogCapture.h"
#include "testing/tlTempDir.h"
#include "zem/zemTriggerDescMgr.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Trigger slots.
constexpr int32_t kiTrDelAction = 9;
constexpr int32_t kiTrDelCondition = 10;
constexpr int32_t kiTrGetAction = 12;
constexpr int32_t kiTrGetCondition = 13;
constexpr int32_t kiTrGetEdgeType = 15;
constexpr int32_t kiTrMoveAction = 22;
constexpr int32_t kiTrNumActions = 24;
constexpr int32_t kiTrSetEdgeType = 28;
constexpr int32_t kiTrSetRandomAction = 32;
// Manager slots.
constexpr int32_t kiTmDeleteTrigger = 12;
constexpr int32_t kiTmGetTriggerByIndex = 24;
constexpr int32_t kiTmLoadKeyMgr = 25;
constexpr int32_t kiTmValidate = 34;
// Folder and handle slots.
constexpr int32_t kiHdAddTrigger = 2;
constexpr int32_t kiHdGetTrigger = 6;
constexpr int32_t kiHdNumTriggers = 7;
constexpr int32_t kiHdRemTrigger = 8;
// The kiNd slots belong to CTriggerDescMgr.CNode and the kiHd slots to
// CTriggerDescMgr.CHierarchyDesc. The numbers overlap: 7 is the trigger count in one and the data
// in the other, so a slot must go with its own class.
constexpr int32_t kiNdGetChild = 5;
constexpr int32_t kiNdGetData = 7;
constexpr int32_t kiNdIsActive = 10;
constexpr int32_t kiNdIsValid = 11;
constexpr int32_t kiNdNumChildren = 12;

// Not reset between tests, so ids keep rising for the life of the process.
int32_t g_iBndTrigGuids = 0;

bool BndTrigGuid(CGuid& po_rxGuid)
{
    // The counter is raised first and written as 32 hex digits with leading zeros, so the tenth id
    // ends in 00a. This gives each new trigger a distinct, repeatable id.
    po_rxGuid = CGuid(YStr::Create("%032x", ++g_iBndTrigGuids).c_str());
    return true;
}

// Replaces the manager's GUID source for the length of one test. SetGuidSource hands back the
// previous source, which the destructor reinstates, because the setting is static and would
// otherwise carry over to other tests.
class BndSharedTriggers : public BndSharedTest
{
protected:
    BndSharedTriggers() : m_pfOldGuid(ZEM::CTriggerDescMgr::SetGuidSource(&BndTrigGuid)) {}
    ~BndSharedTriggers() override { ZEM::CTriggerDescMgr::SetGuidSource(m_pfOldGuid); }

    // A new trigger with one action and one condition, and its wrapper as
    // the manager's GetTrigger hands it out.
    CClassInstance* NewTrigger(ZEM::CTriggerDesc** po_ppxTrigger)
    {
        // The manager owns the trigger; the raw pointer is good only until the trigger is deleted
        // there.
        ZEM::CTriggerDesc* pxTrigger = m_xMgr.FindTrigger(m_xMgr.CreateTrigger(YStr("T")));
        pxTrigger->AddAction(std::make_unique<ZEM::CTriggerRecord>());
        pxTrigger->AddCondition(std::make_unique<ZEM::CTriggerRecord>());
        *po_ppxTrigger = pxTrigger;
        // A new trigger is expected at the end of the manager's list, hence the count minus one.
        // The result cell carries the wrapper's address, which is turned back into a pointer here.
        return PointerFromCell<CClassInstance>(
            Call("CTriggerDescMgr", m_pxMgr.get(), kiTmGetTriggerByIndex, {VMCell(m_xMgr.NumTrigger() - 1)}));
    }
    // A cell holds just an address, so the string object is kept in m_apxTexts until the fixture
    // ends. Later additions may move the vector's pointers, but not the strings they point to.
    VMCell Text(const std::string& p_krText)
    {
        m_apxTexts.push_back(std::make_unique<CInstString>(&m_rxProcess, YStr(p_krText.c_str())));
        return CellFromPointer(m_apxTexts.back().get());
    }

    ZEM::CTriggerDescMgr::GuidSource m_pfOldGuid;
    void SetUp() override
    {
        // The base must run first: it registers the classes, and RefTo looks up the type by name.
        BndSharedTest::SetUp();
        m_pxMgr = RefTo("CTriggerDescMgr", &m_xMgr);
    }

    // Declared before m_pxMgr, so the wrapper is destroyed before the manager it refers to.
    ZEM::CTriggerDescMgr m_xMgr;
    std::unique_ptr<CClassInstance> m_pxMgr;
    std::vector<std::unique_ptr<CInstString>> m_apxTexts;
};

}  // namespace

// Setters and getters are checked against the native object behind the wrapper, so a pair of
// dispatchers that agree with each other but miss the object would still fail.
TEST_F(BndSharedTriggers, FlagsFoldersAndHandles)
{
    ZEM::CTriggerDesc* pxTrigger = nullptr;
    CClassInstance* pxT = NewTrigger(&pxTrigger);
    ASSERT_NE(pxT, nullptr);
    // The edge setter replaces the whole word: the fire-once bit goes.
    ASSERT_NE(pxTrigger->m_dwFlags & ZEM::CTriggerDesc::TF_FireOnce, 0u);
    Call("CTriggerDesc", pxT, kiTrSetEdgeType, {ZEM::CTriggerDesc::TF_RisingEdge});
    EXPECT_EQ(pxTrigger->m_dwFlags, ZEM::CTriggerDesc::TF_RisingEdge);
    EXPECT_EQ(Call("CTriggerDesc", pxT, kiTrGetEdgeType, {}), ZEM::CTriggerDesc::TF_RisingEdge);
    Call("CTriggerDesc", pxT, kiTrSetRandomAction, {1});
    // Unlike the edge setter, this one adds its bit: the rising edge set before is still there.
    EXPECT_EQ(pxTrigger->m_dwFlags, ZEM::CTriggerDesc::TF_RisingEdge | ZEM::CTriggerDesc::TF_RandomAction);

    // A trigger filed twice under a folder: -1, the count stays.
    ZEM::CTriggerNode* pxFolder = m_xMgr.AddChildNode(m_xMgr.GetRoot(), YStr("F"));
    const auto pxF = RefTo("CTriggerDescMgr.CHierarchyDesc", pxFolder);
    EXPECT_EQ(Call("CTriggerDescMgr.CHierarchyDesc", pxF.get(), kiHdAddTrigger, {CellFromPointer(pxT)}), 0u);
    EXPECT_EQ(
        static_cast<int32_t>(Call("CTriggerDescMgr.CHierarchyDesc", pxF.get(), kiHdAddTrigger, {CellFromPointer(pxT)})),
        -1);
    EXPECT_EQ(Call("CTriggerDescMgr.CHierarchyDesc", pxF.get(), kiHdNumTriggers, {}), 1u);

    // A null handle, and a handle whose folder was deleted, answer as null.
    ZEM::CTriggerNodeHandle xNull;
    ZEM::CTriggerNodeHandle xGone(m_xMgr.AddChildNode(m_xMgr.GetRoot(), YStr("G")));
    ZEM::CTriggerNodeHandle xRoot(m_xMgr.GetRoot());
    // F was added first, so G is the root's child 1. The handle is not touched here; deleting the
    // folder must empty it.
    m_xMgr.DeleteNode(xGone.Get() != nullptr ? m_xMgr.GetRoot()->GetChild(1) : nullptr);
    EXPECT_EQ(xGone.Get(), nullptr);
    for (ZEM::CTriggerNodeHandle* pxHandle : {&xNull, &xGone}) {
        const auto pxH = RefTo("CTriggerDescMgr.CNode", pxHandle);
        // Boolean results are compared in their low byte only; counts and pointers use the whole
        // cell.
        EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxH.get(), kiNdIsValid, {}) & 0xFFu, 0u);
        EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxH.get(), kiNdIsActive, {}) & 0xFFu, 0u);
        EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxH.get(), kiNdNumChildren, {}), 0u);
        EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxH.get(), kiNdGetData, {}), 0u);
    }
    const auto pxRoot = RefTo("CTriggerDescMgr.CNode", &xRoot);
    // The counterpart to the loop above: a live handle answers with real values. The count is 1
    // because F is left and G is gone.
    EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxRoot.get(), kiNdNumChildren, {}), 1u);
    EXPECT_EQ(Call("CTriggerDescMgr.CNode", pxRoot.get(), kiNdIsValid, {}) & 0xFFu, 1u);

    // Expression text of any length is checked without harm.
    Call("CTriggerDescMgr", m_pxMgr.get(), kiTmValidate, {Text(std::string(100000, '('))});
    // The call before this one only has to be accepted and return; its result is not looked at.
    // For empty text the dispatcher must agree with the native check, whatever that says.
    EXPECT_EQ(Call("CTriggerDescMgr", m_pxMgr.get(), kiTmValidate, {Text("")}) & 0xFFu,
              ZEM::CTriggerDescMgr::ValidateExpression(YStr()) ? 1u : 0u);
}

// Indices outside the lists raise error 6 and change nothing; a trigger or
// item a script keeps reports error 4 once deleted.
TEST_F(BndSharedTriggers, HostileIndicesAndKeptTriggers)
{
    ZEM::CTriggerDesc* pxTrigger = nullptr;
    CClassInstance* pxT = NewTrigger(&pxTrigger);
    ZEM::CTriggerNode* pxFolder = m_xMgr.AddChildNode(m_xMgr.GetRoot(), YStr("F"));
    pxFolder->AddTrigger(pxTrigger);
    const auto pxF = RefTo("CTriggerDescMgr.CHierarchyDesc", pxFolder);
    ZEM::CTriggerNodeHandle xRoot(m_xMgr.GetRoot());
    const auto pxRoot = RefTo("CTriggerDescMgr.CNode", &xRoot);
    struct SCase
    {
        const char* m_pkClass;
        CClassInstance* m_pxSelf;
        int32_t m_iSlot;
        // Number of entries in the list, and so the first index past its end. It is 1 in each row,
        // because NewTrigger adds one action and one condition and the folder holds the one
        // trigger.
        int32_t m_iCount;
    };
    const SCase axCases[] = {
        {"CTriggerDesc", pxT, kiTrGetAction, 1},
        {"CTriggerDesc", pxT, kiTrGetCondition, 1},
        {"CTriggerDesc", pxT, kiTrDelAction, 1},
        {"CTriggerDesc", pxT, kiTrDelCondition, 1},
        {"CTriggerDescMgr", m_pxMgr.get(), kiTmGetTriggerByIndex, 1},
        {"CTriggerDescMgr.CHierarchyDesc", pxF.get(), kiHdGetTrigger, 1},
        {"CTriggerDescMgr.CHierarchyDesc", pxF.get(), kiHdRemTrigger, 1},
    };
    for (const SCase& krCase : axCases) {
        for (int32_t iIdx : {-1, krCase.m_iCount, INT32_MAX}) {
            ClearError();
            // TryCall starts the result cell at 0, so a slot that writes nothing also gives 0. The
            // error check that follows is what proves the refusal.
            EXPECT_EQ(Call(krCase.m_pkClass, krCase.m_pxSelf, krCase.m_iSlot, {VMCell(iIdx)}), 0u)
                << krCase.m_iSlot << " " << iIdx;
            EXPECT_EQ(LastError(), kiVMErrArrayBounds) << krCase.m_iSlot << " " << iIdx;
        }
    }
    for (int32_t iIdx : {-1, 1, INT32_MAX}) {
        ClearError();
        // Takes a second argument and therefore does not fit the table.
        Call("CTriggerDesc", pxT, kiTrMoveAction, {VMCell(iIdx), 1});
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
        ClearError();
        const VMCell iHandle = Call("CTriggerDescMgr.CNode", pxRoot.get(), kiNdGetChild, {VMCell(iIdx)});
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << iIdx;
        // The result of GetChild is a wrapper that the caller has to free, even when the index was
        // refused. Deleting a null pointer would do nothing.
        delete PointerFromCell<CClassInstance>(iHandle);
    }
    // The refused deletions and removals must have left the single entries in place, which the
    // steps below still need.
    EXPECT_EQ(pxTrigger->NumActions(), 1);
    EXPECT_EQ(pxTrigger->NumConditions(), 1);
    EXPECT_EQ(pxFolder->NumTriggers(), 1);

    // An item kept while it is deleted, then the trigger kept while it is.
    ClearError();
    CClassInstance* pxAction = PointerFromCell<CClassInstance>(Call("CTriggerDesc", pxT, kiTrGetAction, {0}));
    Call("CTriggerDesc", pxT, kiTrDelAction, {0});
    // The wrapper outlives its action. Call also expects the dispatcher to accept the slot, so a
    // dead object is reported through the error code and not by a refused call.
    Call("CTriggerDesc.CAction", pxAction, 4, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    ClearError();
    // A copy, because the trigger's own GUID disappears with the trigger while the manager is
    // still working with the argument.
    CGuid xGuid = pxTrigger->m_xGuid;
    const auto pxGuid = RefTo("CGuid", &xGuid);
    Call("CTriggerDescMgr", m_pxMgr.get(), kiTmDeleteTrigger, {CellFromPointer(pxGuid.get())});
    EXPECT_EQ(m_xMgr.NumTrigger(), 0);
    // From here on pxTrigger dangles, and only the wrapper may be used. It must notice the
    // deletion by itself.
    Call("CTriggerDesc", pxT, kiTrNumActions, {});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
}

// Key files that would leave the script folders are refused with a line
// each.
TEST_F(BndSharedTriggers, KeyFilesOutsideTheScriptFoldersAreRefused)
{
    const tltest::CTempDir xDir("bndtrigkeys");
    CZslScriptPaths::SetRoots(xDir.Path().string().c_str(), nullptr, nullptr, nullptr);
    const tltest::CLogCapture xLog;
    // One name climbs to the parent folder and the other points to a network share. Each is tried
    // as the first and as the second file, so two names give the four lines counted below.
    for (const char* pkName : {"..\\x", "\\\\server\\share\\keys.txt"}) {
        Call("CTriggerDescMgr", m_pxMgr.get(), kiTmLoadKeyMgr, {Text(pkName), Text("actions.txt")});
        Call("CTriggerDescMgr", m_pxMgr.get(), kiTmLoadKeyMgr, {Text("conditions.txt"), Text(pkName)});
    }
    EXPECT_EQ(xLog.Texts("Zsl.SystemLib").size(), 4u);
    // A refused file is reported in the log only; the script's error code stays clear.
    EXPECT_EQ(LastError(), kiVMErrNone);
    // The roots are static and would otherwise still name the temporary folder after it is gone.
    CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
}
