// The engine logic batch as registered (order, type offsets, the slots
// compiled scripts call) and as scripts use it: script programs compiled by
// the client's compiler and run with the program's batches, and direct
// dispatcher calls on references to native objects.
#include "BndScriptRig.h"
#include "bindings/bndEngineLogic.h"
#include "bndEngineLogic.zslbind.h"
#include "clnApp/clnClientScripts.h"
#include "testing/tlTempDir.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslIntrospectionHost.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the engine logic classes on two levels. The first fixture registers the batch in a bare
// process, compares type ids and method slots with a table, and calls slots by number on wrappers
// around native objects, laying the arguments on the VM stack by hand. The second fixture loads
// one filter file into the tech tree manager, runs short compiled script bodies and compares the
// printed text and the last VM error. The manager is shared by the whole test program, so the
// tests that use it destroy it when they end.
struct SBndLogicClass
{
    const char* m_pkName;
    // Counted from the type id of the batch's first class. It need not match the row number:
    // CTechTree.CNode has 5 but stands after CTechTree, which has 6.
    int32_t m_iOffset;
    // Slot names from 0 on; "" for an empty slot, "*" marks a static one.
    std::vector<std::string> m_vsSlots;
};

// The registration order and every slot.
// clang-format off
const SBndLogicClass kaxBndLogicClasses[] = {
    {"CVeskConfig", 0, {"constructor", "destructor", "", "GetModuleConfigB", "GetModuleConfigF", "GetModuleConfigI",
        "GetModuleConfigS", "SetModuleConfigB", "SetModuleConfigF", "SetModuleConfigI", "SetModuleConfigS",
        "UpdateModuleConfig"}},
    {"CDragBox", 1, {"", "destructor", "", "DragBegin", "DragEnd", "DragUpdate", "IsActive"}},
    {"CFormPreview", 2, {"", "destructor", "", "GetDirection", "GetOrigin", "GetSpacing", "GetSubjectCount",
        "GetSubjectPos", "GetTarget", "IsActive", "SetActive", "SetOrigin", "SetSubjectCount", "SetSubjectPos",
        "SetTarget"}},
    {"CGameTimeSpan", 3, {"constructor", "destructor", "op_Assign", "DoYArc", "GetSecondsF", "GetSecondsI",
        "*OneMilliSecond", "*OneSecond", "ToString", "op_NotEqual", "op_Mul", "op_MulAssign", "op_Add",
        "op_AddAssign", "op_Sub", "op_SubAssign", "op_Div", "op_DivAssign", "op_Less", "op_LessEqual", "op_Assign",
        "op_Equal", "op_Greater", "op_GreaterEqual"}},
    {"CGameTime", 4, {"constructor", "destructor", "op_Assign", "DoYArc", "FromString", "*GetInvalidTime",
        "*GetNullTime", "GetSecondsF", "GetSecondsI", "ToString", "op_NotEqual", "op_Add", "op_AddAssign", "op_Sub",
        "op_Sub", "op_SubAssign", "op_Less", "op_LessEqual", "op_Equal", "op_Greater", "op_GreaterEqual"}},
    {"CTechTree", 6, {"constructor", "destructor", "op_Assign", "constructor", "Dump", "FindNode",
        "*GetPathHashPath", "*GetPathHashVal", "GetRootNode", "GetSubAbsPath", "GetSubRelPath", "GetValueB",
        "GetValueI", "GetValueR", "GetValueS", "NumSubs"}},
    {"CTechTree.CNode", 5, {"", "", "", "Dump", "FindNodeRecursiveByName", "FindNodeRecursiveByValue", "GetAbsPath",
        "GetHashValue", "GetName", "GetSub", "GetSub", "GetSubValue", "GetSubValue", "GetSubValue", "GetSubValueB",
        "GetSubValueB", "GetSubValueF", "GetSubValueF", "GetSubValueI", "GetSubValueI", "GetValue", "GetValueB",
        "GetValueF", "GetValueI", "IsVisible", "NumSubs"}},
    {"CTechTreeDef", 9, {"constructor", "destructor", "", "AddFilter", "constructor", "ClearFilters",
        "DisableFilter", "EnableFilter", "GetFilter", "GetFilterChangeDesc", "GetParent", "HasFilter", "NumEntries",
        "SetParent"}},
    {"CTechTreeDef.TFilterChangeDesc", 8, {"constructor", "destructor", "", "Dump", "GetFilter", "GetNumFilters"}},
    {"CTechTreeDef.TFilterChangeDesc.TFilter", 7, {"", "destructor", "", "GetAdd", "GetFilters", "GetName"}},
    {"CTechTreeMgr", 10, {"", "", "", "*Get", "GetFilterIdx", "GetFilterPath", "GetTechTree", "GetTechTree",
        "NumEntries"}},
};
// clang-format on

// A process with the base library (CArc, CStringArray) and the batch.
class BndEngineLogicTest : public ::testing::Test
{
protected:
    // The comma expression creates the process first and then yields it, because a reference
    // member must be bound in the initialiser list. It works only while m_xSystem is declared
    // before m_rxProcess.
    BndEngineLogicTest() : m_rxProcess((m_xSystem.CreateProcess(cln::kiClientLibFlags), *m_xSystem.GetProcess())) {}

    void SetUp() override
    {
        // Read before the batch is registered, since the batch takes slots itself. If the base
        // library held 10 slots, the base would be 266 and CTechTree, with offset 6, would get
        // type id 272.
        m_iBase = 256 + m_rxProcess.GetTypeMgr().NumWrapperSlots();
        ASSERT_TRUE(bnd::RegisterEngineLogicClasses(m_rxProcess));
    }

    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypes = m_rxProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    int32_t TypeOf(const char* p_pkName) { return m_rxProcess.GetTypeMgr().FindTypeByName(YStr(p_pkName)); }
    // A wrapper showing the native object; it never frees it.
    std::unique_ptr<CClassInstance> RefTo(const char* p_pkClass, void* p_pNative)
    {
        // The returned pointer frees the wrapper alone. The native object must outlive it, which
        // is why the tests declare the object first.
        return std::unique_ptr<CClassInstance>(ZslNewReferenceWrapper(&m_rxProcess, TypeOf(p_pkClass), p_pNative));
    }
    // Calls the slot (the static dispatcher for a null instance) with a
    // result cell and the arguments (first on top); the result cell.
    VMCell Call(const char* p_pkClass, CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs)
    {
        CVMContext& rxCtx = m_rxProcess.GetDefCtx();
        // The height before the call is also the index at which the result cell will stand. With 5
        // cells on the stack, the result is cell 5.
        const int32_t iTop = rxCtx.m_xStack.GetTop();
        // The result cell goes below the arguments, so it has to be pushed before them.
        rxCtx.m_xStack.PushDW(0);
        // Pushes from last to first. For an index and a position the position goes down first and
        // the index ends on top, where the method expects its first argument.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxCtx.m_xStack.PushDW(*it);
        }
        const bool bOk =
            p_pxSelf != nullptr ? p_pxSelf->CallMethod(p_iSlot, &rxCtx) : Desc(p_pkClass)->CallStatic(p_iSlot, &rxCtx);
        EXPECT_TRUE(bOk) << p_pkClass << " " << p_iSlot;
        // Read by index and not from the top, so the result is found whether or not the arguments
        // are still lying above it.
        const VMCell iResult = rxCtx.m_xStack.GetAt(iTop);
        // Puts the height back to where it was. With a start at 5 and two arguments left, the top
        // is 8 and 3 cells are dropped, so calls in a row do not build on each other's leftovers.
        rxCtx.m_xStack.Drop(rxCtx.m_xStack.GetTop() - iTop);
        return iResult;
    }
    int32_t LastError() const { return m_rxProcess.GetMonitor().m_iLastVMError; }
    // The monitor keeps the last error, so a check after several calls means something only if
    // this ran before them.
    void ClearError() { m_rxProcess.GetMonitor().m_iLastVMError = kiVMErrNone; }

    CBndKeepRunning m_xKeep;
    CZSLSystem m_xSystem;
    // Refers into m_xSystem and must stay declared after it.
    CZSLProcess& m_rxProcess;
    int32_t m_iBase = 0;
};

TEST_F(BndEngineLogicTest, ClassesAreRegisteredInOrderAtTheirOffsetsWithEverySlot)
{
    // Starts below the first id, so the first row passes the same comparison as the later ones.
    int32_t iLastGlobal = -1;
    for (const SBndLogicClass& krRow : kaxBndLogicClasses) {
        SCOPED_TRACE(krRow.m_pkName);
        CClassDesc* pxClass = Desc(krRow.m_pkName);
        ASSERT_NE(pxClass, nullptr);
        EXPECT_EQ(pxClass->m_iTypeId, m_iBase + krRow.m_iOffset);
        // Global ids follow the registration order.
        EXPECT_GT(pxClass->GetGlobalWrapperID(), iLastGlobal);
        iLastGlobal = pxClass->GetGlobalWrapperID();
        // Empty slots count as well, because scripts reach methods by slot number and a dropped
        // gap would shift those behind it. It is an assertion since the loop uses the same index
        // on the table's list.
        ASSERT_EQ(pxClass->m_xMethods.GetSlotCount(), static_cast<int32_t>(krRow.m_vsSlots.size()));
        for (int32_t iSlot = 0; iSlot < pxClass->m_xMethods.GetSlotCount(); ++iSlot) {
            const std::string& krSlot = krRow.m_vsSlots[static_cast<size_t>(iSlot)];
            // "*OneSecond" therefore means a static method with the name "OneSecond"; the star is
            // cut off before the names are compared.
            const bool bStatic = !krSlot.empty() && krSlot[0] == '*';
            const CMethodEntry* pkEntry = pxClass->m_xMethods.GetEntry(iSlot);
            // An empty slot has no entry. It then gives an empty name, which matches "" in the
            // table, and counts as not static.
            const YStr sName = pkEntry != nullptr ? pkEntry->m_xSignature.m_sName : YStr();
            EXPECT_EQ(std::string(sName.c_str()), bStatic ? krSlot.substr(1) : krSlot) << iSlot;
            EXPECT_EQ(pkEntry != nullptr && pkEntry->IsStatic(), bStatic) << iSlot;
        }
    }
    // The node class has offset 5 and is registered seventh, after the tree.
    EXPECT_EQ(Desc("CTechTree.CNode")->m_iTypeId, m_iBase + 5);
    EXPECT_EQ(Desc("CTechTree.CNode")->GetGlobalWrapperID(), Desc("CTechTree")->GetGlobalWrapperID() + 1);
    // CTechTree is the sixth row, five registrations after CVeskConfig, although its type offset
    // is 6: offset 5 belongs to the node class.
    EXPECT_EQ(Desc("CTechTree")->GetGlobalWrapperID(), Desc("CVeskConfig")->GetGlobalWrapperID() + 5);
}

TEST_F(BndEngineLogicTest, TheManagerIsOneAndTheDragBoxShowsItsCorners)
{
    // Slot 3 is the static Get, so there is no instance to pass. The test compares the native
    // pointers, not the wrappers, as the two calls may return different wrappers for the one
    // manager.
    const VMCell iFirst = Call("CTechTreeMgr", nullptr, 3, {});
    const VMCell iSecond = Call("CTechTreeMgr", nullptr, 3, {});
    ASSERT_NE(PointerFromCell<CClassInstance>(iFirst), nullptr);
    EXPECT_EQ(PointerFromCell<CClassInstance>(iFirst)->GetNativePtr(), &Vesk::CTechTreeMgr::Get());
    EXPECT_EQ(PointerFromCell<CClassInstance>(iSecond)->GetNativePtr(), &Vesk::CTechTreeMgr::Get());

    Vesk::CDragBox xBox;
    const auto pxBox = RefTo("CDragBox", &xBox);
    CInstPoint xBegin(&m_rxProcess, YPnt(10, 20));
    CInstPoint xEnd(&m_rxProcess, YPnt(30, 40));
    // Slot 3 is DragBegin, 4 is DragEnd and 6 is IsActive, by the table above. Point arguments are
    // passed as pointers to their wrapper instances.
    Call("CDragBox", pxBox.get(), 3, {CellFromPointer(&xBegin)});
    // Only the low byte is compared, since a bool result need not define the rest of the cell.
    EXPECT_EQ(Call("CDragBox", pxBox.get(), 6, {}) & 0xFF, 1u);
    Call("CDragBox", pxBox.get(), 4, {CellFromPointer(&xEnd)});
    EXPECT_EQ(Call("CDragBox", pxBox.get(), 6, {}) & 0xFF, 0u);
    // The begin point (10, 20) shows as x0 and y0, the end point (30, 40) as x1 and y1, and the
    // ended drag as active 0.
    EXPECT_EQ(pxBox->GetValueText(), YStr("x0:10 y0:20 x1:30 y1:40 active:0"));
    // The reference leaves the native box alone.
    EXPECT_EQ(xBox.GetEnd().y, 40);
    // The two Get calls brought the manager to life, and it would otherwise stay for the tests
    // that follow.
    Vesk::CTechTreeMgr::Destroy();
}

TEST_F(BndEngineLogicTest, BadSubjectIndicesAndCountsRaiseErrorSixAndChangeNothing)
{
    Vesk::CFormPreview xPreview;
    const auto pxPreview = RefTo("CFormPreview", &xPreview);
    const int32_t iCount = xPreview.GetSubjectCount();
    // Position 0 is read and written below, so the preview must have at least one position.
    ASSERT_GT(xPreview.NumPositions(), 0);
    const Vec3 vFirst = xPreview.GetSubjectPos(0);
    CInstVec3 xPos(&m_rxProcess, Vec3(1.0f, 2.0f, 3.0f));
    struct SCase
    {
        // 7 is GetSubjectPos, 12 is SetSubjectCount and 13 is SetSubjectPos. The argument is an
        // index for 7 and 13 and a count for 12.
        int32_t m_iSlot;
        int32_t m_iArg;
    };
    // Get and set outside the subject count, counts below 0 and above 65,536.
    for (const SCase& krCase : {SCase{7, -1}, SCase{7, iCount}, SCase{13, -1}, SCase{13, iCount}, SCase{12, -1},
                                SCase{12, 65537}, SCase{12, INT32_MIN}}) {
        ClearError();
        if (krCase.m_iSlot == 13) {
            // Setting takes a position besides the index, so it needs a call of its own with two
            // arguments.
            Call("CFormPreview", pxPreview.get(), 13, {static_cast<VMCell>(krCase.m_iArg), CellFromPointer(&xPos)});
        } else {
            const VMCell iResult =
                Call("CFormPreview", pxPreview.get(), krCase.m_iSlot, {static_cast<VMCell>(krCase.m_iArg)});
            // A vector result is the caller's.
            delete (krCase.m_iSlot == 7 ? PointerFromCell<CClassInstance>(iResult) : nullptr);
        }
        EXPECT_EQ(LastError(), kiVMErrArrayBounds) << krCase.m_iSlot << " " << krCase.m_iArg;
        EXPECT_EQ(xPreview.GetSubjectCount(), iCount);
    }
    // The refused sets carried the position (1, 2, 3); the first subject must still have the place
    // read before the loop.
    EXPECT_EQ(xPreview.GetSubjectPos(0).x, vFirst.x);
    // Inside the limits nothing is raised.
    ClearError();
    Call("CFormPreview", pxPreview.get(), 13, {0, CellFromPointer(&xPos)});
    // 65,536 is the highest accepted count. The position written just before must survive the
    // growth, as the check of y = 2 shows.
    Call("CFormPreview", pxPreview.get(), 12, {65536});
    EXPECT_EQ(LastError(), kiVMErrNone);
    EXPECT_EQ(xPreview.GetSubjectPos(0).y, 2.0f);
    EXPECT_EQ(xPreview.GetSubjectCount(), Vesk::CFormPreview::kiMaxSubjects);
}

TEST_F(BndEngineLogicTest, TheTreeViewListsANodesChildrenByName)
{
    Vesk::CTechTree xTree;
    // Nodes missing on the path are made on the way, in order of first use. Units therefore comes
    // before Rules, and Worker exists without a value because only its child Speed is given one.
    xTree.GetNodeForWrite("Units/Archer")->SetValue("a");
    xTree.GetNodeForWrite("Units/Worker/Speed")->SetValue("3");
    xTree.GetNodeForWrite("Rules");
    const auto pxTree = RefTo("CTechTree", &xTree);
    // Units was written through twice but is one node, so the tree has two children and not three.
    ASSERT_EQ(pxTree->NumChildren(), 2);
    EXPECT_EQ(pxTree->GetChildName(0), YStr("Units"));
    EXPECT_EQ(pxTree->GetChildName(1), YStr("Rules"));
    CIntrospectionNode* pxUnits = pxTree->GetChild(0);
    ASSERT_NE(pxUnits, nullptr);
    EXPECT_EQ(pxUnits->GetName(), YStr("CTechTree::CNode"));
    EXPECT_FALSE(pxUnits->HasValue());
    ASSERT_EQ(pxUnits->NumChildren(), 2);
    EXPECT_EQ(pxUnits->GetChildName(1), YStr("Worker"));
    CIntrospectionNode* pxArcher = pxUnits->GetChild(0);
    ASSERT_NE(pxArcher, nullptr);
    EXPECT_TRUE(pxArcher->HasValue());
    EXPECT_EQ(pxArcher->GetValueText(), YStr("a"));
    // An index equal to the number of children, or below 0, gives null and no error.
    EXPECT_EQ(pxUnits->GetChild(2), nullptr);
    EXPECT_EQ(pxTree->GetChild(-1), nullptr);
    // The same child gives the same view; a child written since gets a new one.
    EXPECT_EQ(pxTree->GetChild(0), pxUnits);
    // After this write the tree hands out a new view of Units, so the test does not use pxUnits or
    // pxArcher again.
    xTree.GetNodeForWrite("Units/Archer")->SetValue("b");
    CIntrospectionNode* pxNewUnits = pxTree->GetChild(0);
    ASSERT_NE(pxNewUnits, nullptr);
    EXPECT_EQ(pxNewUnits->GetChild(0)->GetValueText(), YStr("b"));
    // Speed lies two levels below Units, so finding it shows that the dump goes down the whole
    // branch and not just one level.
    const YStr sDump = CIntrospectionHost::Get().GetDumpText(*pxTree);
    EXPECT_NE(sDump.Find("Worker"), -1) << sDump.c_str();
    EXPECT_NE(sDump.Find("Speed"), -1) << sDump.c_str();
}

// Scripts over a manager whose one filter file holds a start tree and one
// filter "/Filters/Age" adding 3 to the archer's speed.
class BndEngineLogicScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string sFile = (m_xDir.Path() / "age.ttree").string();
        // The stream is a temporary that closes at the end of the statement, so the text is on the
        // disk before Load reads the folder.
        std::ofstream(sFile) << "Root {\n StartTT { Units { Archer { Speed = 12 } Worker { Speed = 2 } } }\n"
                                " Filters {\n  Age { priority = 0 Modificators { m0 { op = add"
                                " path = Units/Archer/Speed value = 3 } } }\n }\n}\n";
        // Expects 1 for the one file in the folder. Without it the script tests would run against
        // a manager that has no trees or filters.
        ASSERT_EQ(Vesk::CTechTreeMgr::Get().Load(YStr(m_xDir.Path().generic_string().c_str())), 1);
    }
    // Removes the loaded manager so that the next test's Load starts from nothing.
    void TearDown() override { Vesk::CTechTreeMgr::Destroy(); }

    // The body becomes part of a full program that is compiled and run anew for each call, so
    // variables of one run are not seen by the next.
    static SBndRun Run(const std::string& p_krBody) { return BndRunScript(BndMainSource(p_krBody)); }

    const tltest::CTempDir m_xDir{"bndlogic"};
};

// The trees, definitions and change descriptions a script makes are its own
// and go with it (the sanitizer build finds leaks and double frees); nodes
// and records are borrowed.
TEST_F(BndEngineLogicScript, TreesDefinitionsAndChangeRecordsServeScripts)
{
    // The first tree is fetched before the filter is enabled and the second one after it, so both
    // states pass through the same definition xD. The object made with new is deleted by the
    // script itself.
    const SBndRun xRun =
        Run("        var CTechTreeDef xD;\n"
            "        var CTechTree xT;\n"
            "        xT = CTechTreeMgr.Get().GetTechTree(xD);\n"
            "        BndByte.OutInt(xT.GetValueI(\"Units/Archer/Speed\", 0));\n"
            "        if (xT.FindNode(\"Units/Nobody\") == null) then BndByte.Out(\"null \"); endif\n"
            "        BndByte.Out(xT.FindNode(\"Units/Archer\").GetName() + \" \");\n"
            "        BndByte.OutInt(xT.GetRootNode().GetSub(\"Units\").NumSubs());\n"
            "        BndByte.Out(xT.GetRootNode().GetSub(\"Units\").GetSub(1).GetName() + \" \");\n"
            "        BndByte.Out(xT.FindNode(\"Units/Worker\").GetSubValue(0) + \" \");\n"
            "        BndByte.Out(xT.FindNode(\"Units/Worker\").GetSubValue(\"Speed\") + \" \");\n"
            "        BndByte.Out(xT.FindNode(\"Units/Worker\").GetSubValue(\"Range\", \"none\") + \" \");\n"
            "        xD.EnableFilter(\"/Filters/Age\");\n"
            "        BndByte.Out(xD.GetFilter(0) + \" \");\n"
            "        var CTechTreeDef.TFilterChangeDesc xC;\n"
            "        xD.GetFilterChangeDesc(xC);\n"
            "        BndByte.OutInt(xC.GetNumFilters());\n"
            "        BndByte.Out(xC.GetFilter(0).GetName() + \" \");\n"
            "        BndByte.OutInt(xC.GetFilter(0).GetFilters().NumEntries());\n"
            "        var CTechTree xU;\n"
            "        xU = CTechTreeMgr.Get().GetTechTree(xD, xT);\n"
            "        BndByte.OutInt(xU.GetValueI(\"Units/Archer/Speed\", 0));\n"
            "        var ^CTechTree pxOwn;\n"
            "        pxOwn = new CTechTree(xU);\n"
            "        BndByte.OutInt(pxOwn.GetValueI(\"Units/Archer/Speed\", 0));\n"
            "        delete pxOwn;\n");
    // Before the filter the speed is 12. Then follow two units, Worker as the second, its speed 2
    // by index and by name, and "none" for the missing Range. Enabling the filter gives one change
    // entry with one filter in it, and the new tree answers 12 + 3 = 15, as does the copy made
    // from it.
    EXPECT_EQ(xRun.m_sPrinted, "12 null Archer 2 Worker 2 2 none /Filters/Age 1 /Filters/Age 1 15 15 ");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

TEST_F(BndEngineLogicScript, GameTimeAndItsOperators)
{
    // The starting values for the cases: xA is 2.5 seconds, xB is 1, xT is 12.5 and xU is 0.
    const std::string sSetUp =
        "        var CGameTimeSpan xA;\n        var CGameTimeSpan xB;\n"
        "        var CGameTime xT;\n        var CGameTime xU;\n"
        "        xA = CGameTimeSpan.OneSecond() * 2.5;\n        xB = CGameTimeSpan.OneSecond();\n"
        "        xT.FromString(\"12.5\");\n        xU = CGameTime.GetNullTime();\n";
    // One script body and the text it must print. Several bodies change xA or xT, which is
    // harmless because each runs as a program of its own.
    struct SCase
    {
        const char* m_pkBody;
        const char* m_pkPrinted;
    };
    // Reals are printed as hundredths.
    // clang-format off
    const SCase axCases[] = {
        {"BndByte.OutInt(xA.GetSecondsI()); BndByte.OutInt((xA.GetSecondsF() * 100.0).ToInt());", "2 250 "},
        {"BndByte.OutInt(CGameTime.GetInvalidTime().GetSecondsI());", "-1 "},
        {"BndByte.OutInt((xT.GetSecondsF() * 100.0).ToInt());", "1250 "},
        {"BndByte.OutInt(((xA + xB).GetSecondsF() * 100.0).ToInt());", "350 "},
        {"BndByte.OutInt(((xA - xB).GetSecondsF() * 100.0).ToInt());", "150 "},
        {"BndByte.OutInt(((xA / 2.0).GetSecondsF() * 100.0).ToInt());", "125 "},
        {"xA += xB; BndByte.OutInt((xA.GetSecondsF() * 100.0).ToInt());", "350 "},
        {"xA -= xB; BndByte.OutInt((xA.GetSecondsF() * 100.0).ToInt());", "150 "},
        {"xA *= 2.0; BndByte.OutInt((xA.GetSecondsF() * 100.0).ToInt());", "500 "},
        {"xA /= 4.0; BndByte.OutInt((xA.GetSecondsF() * 100.0).ToInt());", "62 "},
        {"xA = 4.0; BndByte.OutInt(xA.GetSecondsI());", "4 "},
        {"if (xA < xB) then BndByte.Out(\"<\"); endif if (xA <= xB) then BndByte.Out(\"<=\"); endif"
         " if (xA > xB) then BndByte.Out(\">\"); endif if (xA >= xB) then BndByte.Out(\">=\"); endif"
         " if (xA == xB) then BndByte.Out(\"==\"); endif if (xA != xB) then BndByte.Out(\"!=\"); endif", ">>=!="},
        {"BndByte.OutInt(((xT + xA).GetSecondsF() * 100.0).ToInt());", "1500 "},
        {"BndByte.OutInt(((xT - xA).GetSecondsF() * 100.0).ToInt());", "1000 "},
        {"BndByte.OutInt(((xT - xU).GetSecondsF() * 100.0).ToInt());", "1250 "},
        {"xT += xB; xT -= xA; BndByte.OutInt((xT.GetSecondsF() * 100.0).ToInt());", "1100 "},
        {"if (xU < xT) then BndByte.Out(\"<\"); endif if (xU == CGameTime.GetNullTime()) then BndByte.Out(\"0\"); endif",
         "<0"},
        {"BndByte.Out(xA.ToString());", "2.500000"},
    };
    // clang-format on
    for (const SCase& krCase : axCases) {
        const SBndRun xRun = Run(sSetUp + "        " + krCase.m_pkBody + "\n");
        // ToInt drops the fraction: 2.5 / 4 = 0.625 seconds is 62.5 hundredths and prints 62. The
        // case with two steps gives 12.5 + 1 - 2.5 = 11 seconds, printed as 1100. GetSecondsI cuts
        // in the same way, so 2.5 seconds print as 2.
        EXPECT_EQ(xRun.m_sPrinted, krCase.m_pkPrinted) << krCase.m_pkBody;
        EXPECT_EQ(xRun.m_iError, kiVMErrNone) << krCase.m_pkBody;
    }
}

// A script's own configuration object reaches modules by name; without such
// a module it answers the defaults (a wrapper without an object would give 0).
TEST_F(BndEngineLogicScript, AScriptsConfigurationObjectAnswersDefaultsWithoutTheModule)
{
    // The defaults 7 and "dflt" cannot be mistaken for a zero or empty answer. Setting a value in
    // the missing module must raise no error, and the update has to answer false, which prints the
    // "f".
    const SBndRun xRun =
        Run("        var CVeskConfig xC;\n"
            "        BndByte.OutInt(xC.GetModuleConfigI(\"NoSuchModule\", \"Key\", 7));\n"
            "        BndByte.Out(xC.GetModuleConfigS(\"NoSuchModule\", \"Key\", \"dflt\") + \" \");\n"
            "        xC.SetModuleConfigI(\"NoSuchModule\", \"Key\", 9);\n"
            "        if (!xC.UpdateModuleConfig(\"NoSuchModule\", true)) then BndByte.Out(\"f\"); endif\n");
    EXPECT_EQ(xRun.m_sPrinted, "7 dflt f");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

TEST_F(BndEngineLogicScript, BadIndicesRaiseErrorSix)
{
    // At this point xD has no filter and xC no entries, so index 0 is already too high for both.
    const std::string sSetUp = "        var CTechTreeDef xD;\n        var CTechTree xT;\n"
                               "        var CTechTreeDef.TFilterChangeDesc xC;\n"
                               "        xT = CTechTreeMgr.Get().GetTechTree(xD);\n";
    // The limits come from the loaded file: the root has the one child Units and the manager knows
    // one filter, so 1 is just past the end. Where a body enables the filter first, the definition
    // and the change record hold one entry each, and again 1 is the first bad index.
    for (const char* pkBody :
         {"xT.GetRootNode().GetSub(1);", "xT.GetRootNode().GetSub(-1);", "xT.GetRootNode().GetSubValue(7);",
          "xD.GetFilter(0);", "xC.GetFilter(0);", "CTechTreeMgr.Get().GetFilterPath(1);",
          "CTechTreeMgr.Get().GetFilterPath(-1);", "xD.EnableFilter(\"/Filters/Age\"); xD.GetFilter(1);",
          "xD.EnableFilter(\"/Filters/Age\"); xD.GetFilterChangeDesc(xC); xC.GetFilter(1);"}) {
        // The script outlives the error; the call changed nothing.
        const SBndRun xRun = Run(sSetUp + "        BndByte.Out(\"a\"); " + pkBody + " BndByte.Out(\"b\");\n");
        // "a" alone would mean that the script stopped at the bad call. The error is still on
        // record at the end, although "b" was printed after it.
        EXPECT_EQ(xRun.m_sPrinted, "ab") << pkBody;
        EXPECT_EQ(xRun.m_iError, kiVMErrArrayBounds) << pkBody;
    }
    // Inside the limits the same calls run on.
    const SBndRun xRun = Run(sSetUp + "        xT.GetRootNode().GetSub(0); CTechTreeMgr.Get().GetFilterPath(0);"
                                      " BndByte.Out(\"b\");\n");
    EXPECT_EQ(xRun.m_sPrinted, "b");
    EXPECT_EQ(xRun.m_iError, kiVMErrNone);
}

}  // namespace
