// Generated dispatchers with typed natives: argument and result rules,
// references acting on their target, null objects, static dispatch and
// the release of owned native objects.
#include "BindTyped.zslbind.h"
#include "BindTypedNatives.h"
#include "ZslTestInstance.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslWrapper.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BindTypedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZslRegister_BindTyped(&m_xProcess));
        m_pxClass = m_xProcess.GetTypeMgr().GetClassDesc(m_xProcess.GetTypeMgr().FindTypeByName(YStr("CTyped")));
        ASSERT_NE(m_pxClass, nullptr);
    }

    // A constructed instance.
    CClassInstance* NewObject(int32_t p_iValue, const char* p_pkName)
    {
        CClassInstance* pxNew = m_pxClass->NewInstance();
        EXPECT_TRUE(pxNew->CallMethod(0, &Ctx()));
        CTypedObj* pxObj = static_cast<CTypedObj*>(pxNew->GetNativePtr());
        pxObj->m_iValue = p_iValue;
        pxObj->m_sName = p_pkName;
        return pxNew;
    }

    // Calls the slot with a result cell and the arguments (first one on
    // top); returns the result cell and leaves the stack as it was.
    VMCell Call(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs,
                bool* po_pbOk = nullptr)
    {
        CVMStack& rxStack = Ctx().m_xStack;
        const int32_t iTop = rxStack.GetTop();
        rxStack.PushDW(0);
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxStack.PushDW(*it);
        }
        const bool bOk = p_pxSelf->CallMethod(p_iSlot, &Ctx());
        if (po_pbOk != nullptr) {
            *po_pbOk = bOk;
        }
        const VMCell iResult = rxStack.GetAt(iTop);
        rxStack.Drop(rxStack.GetTop() - iTop);
        return iResult;
    }

    CVMContext& Ctx() { return m_xProcess.GetDefCtx(); }

    CZSLProcess m_xProcess;
    CClassDesc* m_pxClass = nullptr;
};

TEST_F(BindTypedTest, ValueResultsAreCopiesAndReferenceResultsWriteThrough)
{
    std::unique_ptr<CClassInstance> pxA(NewObject(7, "alpha"));
    CTypedObj* pxNative = static_cast<CTypedObj*>(pxA->GetNativePtr());

    std::unique_ptr<CClassInstance> pxCopy(PointerFromCell<CClassInstance>(Call(pxA.get(), 4, {})));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(pxCopy->m_iTypeId, pxA->m_iTypeId);
    static_cast<CTypedObj*>(pxCopy->GetNativePtr())->m_iValue = 99;
    EXPECT_EQ(pxNative->m_iValue, 7);

    // The reference string result is the native string itself (a temporary
    // of the frame, released below).
    CInstString* pxName = PointerFromCell<CInstString>(Call(pxA.get(), 6, {}));
    ASSERT_NE(pxName, nullptr);
    *pxName->GetValue() = "beta";
    EXPECT_STREQ(pxNative->m_sName.c_str(), "beta");

    // A by-reference string argument is written through.
    CInstString xOut(&m_xProcess, YStr("old"));
    Call(pxA.get(), 7, {CellFromPointer(&xOut)});
    EXPECT_STREQ(xOut.GetValue()->c_str(), "beta");

    // A pointer result borrows the native object; null gives null.
    EXPECT_EQ(Call(pxA.get(), 5, {}), 0u);
    std::unique_ptr<CClassInstance> pxChild(NewObject(3, "child"));
    pxNative->m_pxChild = static_cast<CTypedObj*>(pxChild->GetNativePtr());
    CClassInstance* pxBorrow = PointerFromCell<CClassInstance>(Call(pxA.get(), 5, {}));
    ASSERT_NE(pxBorrow, nullptr);
    EXPECT_EQ(pxBorrow->GetNativePtr(), pxNative->m_pxChild);
    EXPECT_EQ(pxBorrow->m_iFlags & kiInstOwnsStorage, 0u);
    Ctx().ReleaseTemporaries();
    EXPECT_EQ(pxChild->GetNativePtr(), pxNative->m_pxChild);
    pxNative->m_pxChild = nullptr;

    // Script text reaches the result as it is.
    pxNative->m_sName = "%s%n";
    std::unique_ptr<CInstString> pxTitle(PointerFromCell<CInstString>(Call(pxA.get(), 10, {})));
    ASSERT_NE(pxTitle, nullptr);
    EXPECT_STREQ(pxTitle->GetValue()->c_str(), "%s%n");
}

TEST_F(BindTypedTest, AssignmentAndCallsThroughAReferenceActOnTheTarget)
{
    std::unique_ptr<CClassInstance> pxA(NewObject(1, "a"));
    std::unique_ptr<CClassInstance> pxB(NewObject(2, "b"));
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxA.get()));
    ASSERT_NE(pxRef, nullptr);
    // op_Assign through the reference: the target changes and the result is
    // the target itself.
    EXPECT_EQ(Call(pxRef.get(), 2, {CellFromPointer(pxB.get())}), CellFromPointer(pxA.get()));
    EXPECT_EQ(static_cast<CTypedObj*>(pxA->GetNativePtr())->m_iValue, 2);
    EXPECT_EQ(IntFromCell(Call(pxRef.get(), 3, {})), 2);
    // A pointer argument: null is passed as null.
    EXPECT_EQ(IntFromCell(Call(pxA.get(), 8, {CellFromPointer(pxB.get())})), 2);
    EXPECT_EQ(IntFromCell(Call(pxA.get(), 8, {0})), -1);
}

TEST_F(BindTypedTest, NullObjectsGiveZeroAndStaticsNeedNoObject)
{
    // An instance whose constructor never ran holds no object.
    std::unique_ptr<CClassInstance> pxEmpty(m_pxClass->NewInstance());
    bool bOk = false;
    EXPECT_EQ(Call(pxEmpty.get(), 3, {}, &bOk), 0u);
    EXPECT_TRUE(bOk);
    std::unique_ptr<CClassInstance> pxA(NewObject(5, "a"));
    // A null plain argument: an invalid pointer, nothing is written, the
    // result is null.
    m_xProcess.GetMonitor().m_bExceptionsDisabled = true;
    EXPECT_EQ(Call(pxA.get(), 2, {0}, &bOk), 0u);
    EXPECT_TRUE(bOk);
    EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrInvalidPointer);
    EXPECT_EQ(static_cast<CTypedObj*>(pxA->GetNativePtr())->m_iValue, 5);

    CVMStack& rxStack = Ctx().m_xStack;
    rxStack.PushDW(0);
    rxStack.PushDW(CellFromInt(21));
    EXPECT_TRUE(m_pxClass->CallStatic(9, &Ctx()));
    EXPECT_EQ(IntFromCell(rxStack.Peek(1)), 42);
    // Instance slots are not reached without an object.
    EXPECT_FALSE(m_pxClass->CallStatic(3, &Ctx()));
    EXPECT_FALSE(m_pxClass->CallStatic(6, &Ctx()));
    rxStack.Drop(2);
}

TEST_F(BindTypedTest, IntrospectionShowsTheValueAndClonesShareTheObject)
{
    std::unique_ptr<CClassInstance> pxA(NewObject(12, "a"));
    EXPECT_TRUE(pxA->HasValue());
    EXPECT_STREQ(pxA->GetValueText().c_str(), "value 12");
    std::unique_ptr<CClassInstance> pxEmpty(m_pxClass->NewInstance());
    EXPECT_STREQ(pxEmpty->GetValueText().c_str(), "");

    const int32_t iBefore = CTypedObj::ms_iDeleted;
    std::unique_ptr<CClassInstance> pxClone(pxA->Clone());
    EXPECT_EQ(pxClone->GetNativePtr(), pxA->GetNativePtr());
    EXPECT_EQ(pxClone->GetReferenced(), nullptr);
    EXPECT_EQ(pxClone->m_iFlags & kiInstOwnsStorage, 0u);
    pxClone.reset();
    EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore);
}

TEST_F(BindTypedTest, AnOwnedObjectIsReleasedOnce)
{
    const int32_t iBefore = CTypedObj::ms_iDeleted;
    CClassInstance* pxA = NewObject(1, "a");
    EXPECT_TRUE(pxA->CallMethod(1, &Ctx()));
    EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore + 1);
    EXPECT_EQ(pxA->GetNativePtr(), nullptr);
    pxA->Delete(&Ctx());
    EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore + 1);

    CClassInstance* pxB = NewObject(2, "b");
    pxB->Delete(&Ctx());
    EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore + 2);
}

// A wrapper of another native type than the typed class's.
class CBindOtherWrapper : public CWrapperInst<Vec2>
{
public:
    using CWrapperInst::CWrapperInst;
    bool CallMethod(int32_t, CVMContext*) override { return false; }
    CClassInstance* Clone() const override { return new CBindOtherWrapper(*this); }
};

TEST_F(BindTypedTest, StringArgumentsAndSelvesOfAnotherClassAreNotUsed)
{
    std::unique_ptr<CClassInstance> pxA(NewObject(4, "alpha"));
    CInstString xText(&m_xProcess, YStr("old"));
    CInstVec2 xVec(&m_xProcess, Vec2(1.0f, 2.0f));
    zsltest::CTestInstance xForeign(&m_xProcess, kiTypeString, kiInstOwnsStorage);
    auto pxOwner = std::make_unique<CInstString>(&m_xProcess, YStr("gone"));
    std::unique_ptr<CClassInstance> pxDead(CClassInstance::CreateReference(pxOwner.get()));
    pxOwner.reset();
    // Rename writes the name through its string argument: only a live
    // string takes it; anything else reaches the native as null.
    for (CClassInstance* pxArg : std::initializer_list<CClassInstance*>{&xVec, &xForeign, pxDead.get()}) {
        bool bOk = false;
        Call(pxA.get(), 7, {CellFromPointer(pxArg)}, &bOk);
        EXPECT_TRUE(bOk);
        EXPECT_EQ(m_xProcess.GetMonitor().m_iLastVMError, kiVMErrNone);
    }
    EXPECT_EQ(xVec.GetValue()->x, 1.0f);
    EXPECT_EQ(xForeign.GetData(), nullptr);
    Call(pxA.get(), 7, {CellFromPointer(&xText)});
    EXPECT_STREQ(xText.GetValue()->c_str(), "alpha");

    // A constructor or destructor run on a holder of another class adopts
    // or frees nothing; the new object is not leaked.
    CBindOtherWrapper xOther(&m_xProcess);
    for (CClassInstance* pxSelf : std::initializer_list<CClassInstance*>{&xVec, &xForeign, &xOther}) {
        const int32_t iBefore = CTypedObj::ms_iDeleted;
        EXPECT_FALSE(ZslAdoptNative<CTypedObj>(pxSelf, new CTypedObj()));
        EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore + 1);
        EXPECT_TRUE(ZslReleaseNative<CTypedObj>(pxSelf));
        EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore + 1);
    }
    EXPECT_EQ(xOther.GetData(), nullptr);
    EXPECT_EQ(xVec.GetValue()->x, 1.0f);

    // An owning copy only for the class that really wraps the type.
    CTypedObj xValue;
    xValue.m_iValue = 9;
    std::unique_ptr<CClassInstance> pxCopy(
        ZslNewOwningWrapper(&m_xProcess, m_xProcess.GetTypeMgr().FindTypeByName(YStr("CTyped")), xValue));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(static_cast<CTypedObj*>(pxCopy->GetNativePtr())->m_iValue, 9);
    const int32_t iBefore = CTypedObj::ms_iDeleted;
    EXPECT_EQ(ZslNewOwningWrapper(&m_xProcess, kiTypeVec2, xValue), nullptr);
    EXPECT_EQ(CTypedObj::ms_iDeleted, iBefore);
    // A value result whose class wraps another type gives null and leaves
    // no instance behind.
    CVMStack& rxStack = Ctx().m_xStack;
    rxStack.PushDW(7);
    CBindCall xCall(&Ctx(), 0, true);
    xCall.SetValue(Vec2(1.0f, 2.0f), ZslGwid_CTyped);
    EXPECT_EQ(rxStack.PopDW(), 0u);
}

}  // namespace
