/*
 * Checks who owns the instance behind a CScriptValue and what a context's stack holds after values
 * are pushed as arguments. Copies of a value made from text or numbers share one instance, which
 * ends with its last owner; a value made from an instance pointer leaves that instance to its
 * creator. The tests see an instance's end through a reference that outlives it, or through a
 * deletion counter. The last test needs a process, since binding is seen in the instance's process
 * pointer.
 */
#include "ZslTestInstance.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslValue.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zsltest::CTestInstance;

// A reference to the instance a value owns: it turns dangling once the
// instance has been deleted.
std::unique_ptr<CClassInstance> Watch(const CScriptValue& p_krValue)
{
    // The unique_ptr owns the reference alone, so holding a watch does not keep the instance
    // alive. Take it before the release to be observed.
    return std::unique_ptr<CClassInstance>(CClassInstance::CreateReference(p_krValue.GetInstance()));
}

TEST(ScriptValue, OwnedInstanceIsDeletedOnceOnTheLastRelease)
{
    // The values live on the heap so that the test can choose the order of their ends: the last
    // copy, then the original, then the middle one, which must keep the text alive until then.
    auto* pxFirst = new CScriptValue(YStr("abc"));
    auto* pxSecond = new CScriptValue(*pxFirst);
    auto* pxThird = new CScriptValue(*pxSecond);
    const auto pxWatch = Watch(*pxFirst);
    EXPECT_EQ(pxSecond->GetInstance(), pxFirst->GetInstance());

    delete pxThird;
    EXPECT_FALSE(pxWatch->IsDangling());
    delete pxFirst;
    EXPECT_FALSE(pxWatch->IsDangling());
    EXPECT_EQ(pxWatch->GetValueText(), YStr("\"abc\""));
    delete pxSecond;
    EXPECT_TRUE(pxWatch->IsDangling());
}

TEST(ScriptValue, AssignmentReleasesTheOldInstanceAndSelfAssignmentChangesNothing)
{
    CScriptValue xA(3, 4);
    CScriptValue xB(1.0f, 2.0f, 3.0f);
    // Taken before the assignments, because afterwards xA no longer leads to the point.
    const auto pxOldA = Watch(xA);

    // Through a reference: the test is the self-assignment the compiler warns of.
    const CScriptValue& krSelf = xA;
    xA = krSelf;
    EXPECT_FALSE(pxOldA->IsDangling());
    EXPECT_EQ(xA.GetType().m_iTypeId, kiTypePoint);

    xA = xB;
    EXPECT_TRUE(pxOldA->IsDangling()) << "A was the last owner of the point";
    EXPECT_EQ(xA.GetInstance(), xB.GetInstance());
    EXPECT_EQ(xA.GetType().m_iTypeId, kiTypeVec3);

    // Both share one cell now: assigning a copy of the same value keeps it.
    CScriptValue xC(xA);
    xA = xC;
    const auto pxVec = Watch(xA);
    EXPECT_FALSE(pxVec->IsDangling());
}

TEST(ScriptValue, ValueFromAnInstancePointerOnlyBorrowsIt)
{
    CZSLProcess xProcess;
    int iDeleted = 0;
    // The counter tells whether the values deleted the instance. The inner scope ends both of them
    // before it is read, and the test then deletes the instance itself.
    auto* pxInstance = new CTestInstance(&xProcess, 8200, 0, &iDeleted);
    {
        CScriptValue xValue(pxInstance);
        CScriptValue xCopy(xValue);
        EXPECT_EQ(xCopy.GetType().m_iTypeId, 8200);
        EXPECT_FALSE(xCopy.IsOwner());
    }
    EXPECT_EQ(iDeleted, 0);
    delete pxInstance;

    // The cast selects the constructor for instance pointers. A null pointer gives kiTypeNone,
    // unlike the default constructor, which gives kiTypeVoid.
    const CScriptValue xNull(static_cast<CClassInstance*>(nullptr));
    EXPECT_EQ(xNull.GetType().m_iTypeId, kiTypeNone);
    EXPECT_EQ(xNull.GetPayload(), 0u);
}

TEST(ScriptValue, ConstructorsSetTypeAndPayload)
{
    EXPECT_EQ(CScriptValue().GetType().m_iTypeId, kiTypeVoid);
    EXPECT_EQ(CScriptValue(-7).GetInt(), -7);
    EXPECT_EQ(CScriptValue(-7).GetType().m_iTypeId, kiTypeInt);
    EXPECT_EQ(CScriptValue(1.5f).GetFloat(), 1.5f);
    EXPECT_EQ(CScriptValue(1.5f).GetType().m_iTypeId, kiTypeReal);
    EXPECT_EQ(CScriptValue(true).GetPayload(), 1u);
    EXPECT_EQ(CScriptValue(true).GetType().m_iTypeId, kiTypeBool);
    // The highest and lowest bits are both set, so a detour through a float, which cannot hold 32
    // significant bits, would change the payload.
    EXPECT_EQ(CScriptValue(0x80000001u).GetPayload(), 0x80000001u);
    EXPECT_EQ(CScriptValue(0x80000001u).GetType().m_iTypeId, kiTypeBitset);

    const CScriptValue xPoint(3, 4);
    EXPECT_TRUE(xPoint.IsOwner());
    EXPECT_EQ(xPoint.GetInstance()->GetValueText(), YStr("[3 4]"));
    EXPECT_EQ(xPoint.GetInstance()->m_pxProcess, nullptr);
    EXPECT_EQ(CScriptValue(1.0f, 2.0f, 3.0f).GetInstance()->GetValueText(), YStr("[1 2 3]"));
}

TEST(ScriptValue, StringValueSharesTheTextBuffer)
{
    const YStr sText("shared");
    const CScriptValue xValue(sText);
    const auto* pkString = static_cast<const CInstString*>(xValue.GetInstance());
    // Buffer addresses are compared, not characters, so a value that copied the text would fail.
    EXPECT_EQ(pkString->GetValue()->GetStrBuffer(), sText.GetStrBuffer());
}

TEST(ScriptValue, PushBoundArgumentsLeavesTheFirstOnTopAndBindsNonValueQualifiers)
{
    CZSLProcess xProcess;
    CVMContext& rxContext = xProcess.GetDefCtx();
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(1));
    vxArgs.AddEntry(CScriptValue(2));
    vxArgs.AddEntry(CScriptValue(3));
    EXPECT_TRUE(PushBoundArguments(vxArgs, rxContext));
    // The arguments 1, 2, 3 are pushed from the last to the first. Peek counts from the top and
    // finds 1, then 2; GetAt counts from the bottom and finds 3.
    EXPECT_EQ(rxContext.m_xStack.GetTop(), 3);
    EXPECT_EQ(IntFromCell(rxContext.m_xStack.Peek(0)), 1);
    EXPECT_EQ(IntFromCell(rxContext.m_xStack.Peek(1)), 2);
    EXPECT_EQ(IntFromCell(rxContext.m_xStack.GetAt(0)), 3);
    rxContext.m_xStack.Clear();

    CScriptValue xByValue(YStr("a"));
    CScriptValue xByRef(YStr("b"));
    xByRef.GetType().m_iQualifier = kiQualReference;
    DynArray<CScriptValue> vxInstances;
    vxInstances.AddEntry(xByValue);
    vxInstances.AddEntry(xByRef);
    PushBoundArguments(vxInstances, rxContext);
    // The list's entries share their instances with these two values, so the binding shows here.
    // Only the one qualified as a reference receives the context's process; the by-value one keeps
    // none.
    EXPECT_EQ(xByValue.GetInstance()->m_pxProcess, nullptr);
    EXPECT_EQ(xByRef.GetInstance()->m_pxProcess, &xProcess);
    rxContext.m_xStack.Clear();
}

}  // namespace
