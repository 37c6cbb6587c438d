/*
 * Builds small script classes from assembled methods and checks how their instances find members
 * and run method slots. A test describes its classes first, then creates objects in the process's
 * default context and calls slots on them, either step by step or through CallMethodByIndex.
 * Effects are read back in three ways: the captured print text, the integer cells of members, and
 * the last VM error kept by the process monitor. Objects made in a test are deleted through the
 * same context before the fixture goes.
 */
#include "zsltest/ZslAsm.h"

#include "zsl/zslInstNativPtr.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zslScriptInst.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "ZslPrintCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using zsltest::CAsmClass;

// Script classes made of assembled methods; constructors and destructors
// are empty bodies unless a test gives them code.
class ScriptInstTest : public ::testing::Test
{
protected:
    // With exceptions disabled, the tests read a failure from the return value and from
    // m_iLastVMError.
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    // Only a root class gets the empty slots 0 and 1; a derived class has none of its own here and
    // relies on those of its base. The returned reference stays valid when more classes are added,
    // because the vector moves the unique_ptrs and not the classes.
    CAsmClass& AddClass(const char* p_pkName, const CAsmClass* p_pkBase = nullptr)
    {
        m_vpxClasses.push_back(std::make_unique<CAsmClass>(m_xProcess, p_pkName, p_pkBase));
        CAsmClass& rxClass = *m_vpxClasses.back();
        if (p_pkBase == nullptr) {
            rxClass.AddEmptyMethod(0);
            rxClass.AddEmptyMethod(1);
        }
        return rxClass;
    }
    // The result is null when no instance was made or when it is not a CScriptInstance, so tests
    // check it before use.
    CScriptInstance* New(const CAsmClass& p_krClass)
    {
        return dynamic_cast<CScriptInstance*>(m_rxCtx.NewInstanceAndEnd(p_krClass.GetDesc(), 0));
    }
    // The cast is unchecked: the caller must pass the cell of an int member, not a class-typed
    // one.
    static void SetInt(CClassInstance* p_pxCell, int32_t p_iValue)
    {
        *static_cast<CInstNativPtr*>(p_pxCell)->GetCell() = CellFromInt(p_iValue);
    }
    static int32_t GetInt(CClassInstance* p_pxCell)
    {
        return IntFromCell(*static_cast<CInstNativPtr*>(p_pxCell)->GetCell());
    }
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }

    // Declaration order matters: the context reference is taken from the process, and the classes,
    // declared later, are destroyed before the process they were made with.
    CZSLProcess m_xProcess;
    CVMContext& m_rxCtx = m_xProcess.GetDefCtx();
    std::vector<std::unique_ptr<CAsmClass>> m_vpxClasses;
    zsltest::CPrintCapture m_xPrint;
};

TEST_F(ScriptInstTest, MembersAreFoundAlongTheChainAndStaticsStayWithTheClass)
{
    CAsmClass& rxA = AddClass("CA");
    rxA.AddMember("a", kiTypeInt);
    rxA.AddMember("b", kiTypeInt);
    CAsmClass& rxB = AddClass("CB", &rxA);
    rxB.AddMember("c", kiTypeInt);
    rxB.AddMember("s", kiTypeInt, kiQualValue, true);
    // The static member must exist before the test compares it with a child of the object further
    // down.
    rxB.GetDesc()->CreateStaticMembers();

    CScriptInstance* pxObject = New(rxB);
    ASSERT_NE(pxObject, nullptr);
    auto* pxBase = dynamic_cast<CScriptInstance*>(pxObject->GetBasePart());
    ASSERT_NE(pxBase, nullptr);
    EXPECT_EQ(pxObject->GetMemberValueCount(), 1) << "the static member is not in the object";
    EXPECT_EQ(pxBase->GetMemberValueCount(), 2);
    // GetMemberHolder counts along the chain from the root class: a is 0, b is 1, c is 2, s is 3.
    // GetMemberValue counts only the part's own non-static members, so c is 2 for the one and 0
    // for the other.
    EXPECT_EQ(pxObject->GetMemberHolder(2, &m_xProcess), pxObject->GetMemberValue(0));
    EXPECT_EQ(pxObject->GetMemberHolder(0, &m_xProcess), pxBase->GetMemberValue(0));
    // Index 3 is the static s, which has no holder in the object; index 4 is past the last member.
    EXPECT_EQ(pxObject->GetMemberHolder(3, &m_xProcess), nullptr);
    EXPECT_EQ(pxObject->GetMemberHolder(4, &m_xProcess), nullptr);

    ASSERT_EQ(pxObject->NumChildren(), 5) << "the base part, then four members";
    EXPECT_EQ(pxObject->GetChild(0), pxBase);
    EXPECT_EQ(std::string(pxObject->GetChildName(0).c_str()), "Base");
    EXPECT_EQ(std::string(pxObject->GetChildName(3).c_str()), "c");
    // The base part takes child 0, so a member's child index is its chain index plus one: s is
    // member 3 and child 4.
    EXPECT_EQ(pxObject->GetChild(4), rxB.GetDesc()->GetStaticMember(3));
    // Needed besides the comparison above, which would also hold if both sides were null.
    EXPECT_NE(pxObject->GetChild(4), nullptr);
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxObject));
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(ScriptInstTest, DefaultAssignmentCopiesOwnMembersOnlyAndAnswersAReference)
{
    CAsmClass& rxPart = AddClass("CPart");
    // Slot 2 of the part's class prints 7, which makes a call to it visible when the outer object
    // is copied.
    rxPart.AddMethod(2, "PUSH 7; IPRINT; RET", false);
    CAsmClass& rxBase = AddClass("CBase");
    rxBase.AddMember("x", kiTypeInt);
    CAsmClass& rxItem = AddClass("CItem", &rxBase);
    rxItem.AddMember("i", kiTypeInt);
    rxItem.AddMember("part", rxPart.GetTypeId());
    rxItem.AddMember("ref", rxPart.GetTypeId(), kiQualPointer);

    CScriptInstance* pxSource = New(rxItem);
    CScriptInstance* pxTarget = New(rxItem);
    ASSERT_NE(pxSource, nullptr);
    ASSERT_NE(pxTarget, nullptr);
    SetInt(pxSource->GetMemberValue(0), 5);
    // Holder index 0 is the inherited x, while value index 0 above is the item's own i. Source and
    // target get different x values, 9 and 1, so a copied base member would show.
    SetInt(pxSource->GetMemberHolder(0, &m_xProcess), 9);
    SetInt(pxTarget->GetMemberHolder(0, &m_xProcess), 1);
    // The source's pointer member refers to the source's own part. After the copy the target's
    // pointer must refer to that same part, not to the target's.
    CClassInstance::RebindReference(pxSource->GetMemberValue(1), pxSource->GetMemberValue(2));

    // The zero cell is kept for the result and lies below the argument. After the run the argument
    // is dropped, and the result is then on top.
    m_rxCtx.m_xStack.PushDW(0);
    m_rxCtx.m_xStack.PushDW(CellFromPointer(pxSource));
    ASSERT_TRUE(m_rxCtx.PushMarkerFrame());
    ASSERT_TRUE(pxTarget->CallMethod(2, &m_rxCtx)) << "slot 2 without procedure is the member-wise copy";
    m_rxCtx.Run();
    m_rxCtx.PopFrame(false);
    m_rxCtx.m_xStack.Drop(1);
    CClassInstance* pxResult = m_rxCtx.m_xStack.PopValue();

    EXPECT_EQ(GetInt(pxTarget->GetMemberValue(0)), 5) << "the int cell is copied";
    EXPECT_EQ(GetInt(pxTarget->GetMemberHolder(0, &m_xProcess)), 1) << "the base's member is not";
    EXPECT_EQ(m_xPrint.Text(), "7 \n") << "the class-typed member went through its op_Assign";
    EXPECT_EQ(pxTarget->GetMemberValue(2)->GetReferenced(), pxSource->GetMemberValue(1)) << "the pointer is re-pointed";
    ASSERT_NE(pxResult, nullptr);
    EXPECT_NE(pxResult->m_iFlags & kiInstReference, 0u);
    EXPECT_EQ(pxResult->GetReferenced(), pxTarget);
    // Only the reference ends here; the target it refers to is deleted separately below.
    pxResult->Delete(&m_rxCtx);
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxSource));
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxTarget));
    EXPECT_EQ(LastError(), kiVMErrNone);
}

TEST_F(ScriptInstTest, InheritedSlotRunsTheBaseProcedureOnTheBasePart)
{
    CAsmClass& rxBase = AddClass("CBase");
    rxBase.AddMember("x", kiTypeInt);
    ASSERT_TRUE(rxBase.AddMethod(3, "LDMEMBER 0; P2VAL 0; IPRINT; RET", false));
    CAsmClass& rxDerived = AddClass("CDerived", &rxBase);
    rxDerived.AddMember("y", kiTypeInt);
    CScriptInstance* pxObject = New(rxDerived);
    ASSERT_NE(pxObject, nullptr);
    // x and y get different numbers, so the printed one tells which part the procedure ran on: 42
    // for the base, 13 for the derived part.
    SetInt(pxObject->GetMemberHolder(0, &m_xProcess), 42);
    SetInt(pxObject->GetMemberValue(0), 13);

    EXPECT_TRUE(m_rxCtx.CallMethodByIndex(pxObject, 3));
    EXPECT_EQ(m_xPrint.Text(), "42 \n") << "CI was the base part, whose member 0 is x";
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxObject));
}

TEST_F(ScriptInstTest, SlotWithoutProcedureIsRefusedWithError3)
{
    CAsmClass& rxClass = AddClass("CEmpty");
    // Filling slot 6 makes slot 5 a gap below a used slot. The loop also tries 7, just past it, a
    // far index and a negative one.
    rxClass.AddMethod(6, "RET", false);
    CScriptInstance* pxObject = New(rxClass);
    ASSERT_NE(pxObject, nullptr);
    for (const int32_t iSlot : {5, 7, 4000, -1}) {
        // Reset for each slot, or the error of the previous round would satisfy the check.
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_FALSE(m_rxCtx.CallMethodByIndex(pxObject, iSlot)) << iSlot;
        EXPECT_EQ(LastError(), kiVMErrPureVirtual) << iSlot;
        EXPECT_EQ(m_rxCtx.GetCallDepth(), 0) << iSlot;
    }
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxObject));
}

TEST_F(ScriptInstTest, ClassesThatContainThemselvesEndWithoutRunningAway)
{
    CAsmClass& rxSelf = AddClass("CSelf");
    rxSelf.AddMember("inner", rxSelf.GetTypeId());
    CScriptInstance* pxObject = New(rxSelf);
    ASSERT_NE(pxObject, nullptr);
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxObject));

    CAsmClass& rxLoop = AddClass("CLoop");
    // AddClass can only name a base that already exists, so the loop is made afterwards by writing
    // the class's own type id into its descriptor.
    rxLoop.GetDesc()->m_iBaseTypeId = rxLoop.GetTypeId();
    EXPECT_EQ(rxLoop.GetDesc()->NewInstance(), nullptr);
}

TEST_F(ScriptInstTest, ReferenceForwardsCallsAndMembersToItsTarget)
{
    CAsmClass& rxClass = AddClass("CThing");
    rxClass.AddMember("v", kiTypeInt);
    ASSERT_TRUE(rxClass.AddMethod(3, "LDMEMBER 0; P2VAL 0; IPRINT; RET", false));
    CScriptInstance* pxObject = New(rxClass);
    SetInt(pxObject->GetMemberValue(0), 8);
    // The reference is an instance of its own beside the object, so both are deleted, the
    // reference first.
    CClassInstance* pxRef = CClassInstance::CreateReference(pxObject);
    ASSERT_NE(pxRef, nullptr);

    EXPECT_EQ(pxRef->GetMemberHolder(0, &m_xProcess), pxObject->GetMemberValue(0));
    EXPECT_TRUE(m_rxCtx.CallMethodByIndex(pxRef, 3));
    EXPECT_EQ(m_xPrint.Text(), "8 \n");
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxRef)) << "deleting the reference leaves the object";
    EXPECT_EQ(GetInt(pxObject->GetMemberValue(0)), 8);
    EXPECT_TRUE(m_rxCtx.DeleteInstance(pxObject));
}

}  // namespace
