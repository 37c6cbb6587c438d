/*
 * Checks how instances hold, share and lose the data they point to. An instance may own its
 * storage, borrow a pointer or refer to another instance, and its flags record which. The tests
 * make references and clones, then compare flags, data, target and root holder, and also end a
 * target's life early to see that its references notice. The rest covers value texts, children
 * taken from the class descriptor and the stack layout of a script call. Errors are read from the
 * process monitor, so a test that expects a second error clears the first.
 */
#include "ZslTestInstance.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslInstNativPtr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using zsltest::CTestInstance;

class InstanceTest : public ::testing::Test
{
protected:
    // With exceptions off, an error leaves its code in the monitor and the test goes on to read
    // it.
    void SetUp() override { m_xProcess.GetMonitor().m_bExceptionsDisabled = true; }

    int32_t LastVMError() { return m_xProcess.GetMonitor().m_iLastVMError; }

    CZSLProcess m_xProcess;
    // Stands for a native object owned by somebody else. It is a plain member, so an instance that
    // wrongly freed it would corrupt memory.
    int m_iPayload = 42;
};

TEST_F(InstanceTest, ReferenceOfAReferencePointsAtTheFirstTargetAndItsRootHolder)
{
    CTestInstance xRoot(&m_xProcess, 8192, 0);
    CTestInstance xTarget(&m_xProcess, 8192, kiInstBorrowed);
    xTarget.SetData(&m_iPayload);
    xTarget.m_pxRootHolder = &xRoot;

    std::unique_ptr<CClassInstance> pxFirst(CClassInstance::CreateReference(&xTarget));
    // A reference to a reference does not form a chain: it points straight at xTarget, so deleting
    // pxFirst would not affect it.
    std::unique_ptr<CClassInstance> pxSecond(CClassInstance::CreateReference(pxFirst.get()));
    EXPECT_EQ(pxFirst->GetReferenced(), &xTarget);
    EXPECT_EQ(pxSecond->GetReferenced(), &xTarget);
    EXPECT_EQ(pxSecond->m_pxRootHolder, &xRoot);
    // The borrowed bit comes from the target and the reference bit is added to it.
    EXPECT_EQ(pxSecond->m_iFlags, kiInstReference | kiInstBorrowed);
    EXPECT_EQ(pxSecond->GetData(), &m_iPayload);
    EXPECT_TRUE(pxSecond->IsPointer());

    // Without a root holder the target itself is the root.
    xTarget.m_pxRootHolder = nullptr;
    std::unique_ptr<CClassInstance> pxThird(CClassInstance::CreateReference(&xTarget));
    // The root is what keeps the data alive, so a target without a holder above it takes that part
    // itself.
    EXPECT_EQ(pxThird->m_pxRootHolder, &xTarget);
}

TEST_F(InstanceTest, NotReferenceableSourceGivesAPlainCopy)
{
    std::unique_ptr<CInstNativPtr> pxSource(CInstNativPtr::NewReferenceMode(&m_xProcess));
    ASSERT_TRUE(pxSource->SetBorrowedPtr(&m_iPayload));
    std::unique_ptr<CClassInstance> pxCopy(CClassInstance::CreateReference(pxSource.get()));
    // The flags are copied unchanged and no reference bit is added. The copy has the same data
    // pointer but no target, so it cannot follow later changes of the source.
    EXPECT_EQ(pxCopy->m_iFlags, kiInstBorrowed | kiInstNotReferenceable);
    EXPECT_EQ(pxCopy->GetData(), &m_iPayload);
    EXPECT_EQ(pxCopy->GetReferenced(), nullptr);
}

TEST_F(InstanceTest, ReferenceOfAnOwningValueDropsTheOwnershipBit)
{
    std::unique_ptr<CInstVec2> pxOwner(new CInstVec2(&m_xProcess, Vec2(1.0f, 2.0f)));
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxOwner.get()));
    // The owning bit is left out of the copied flags. If both carried it, the storage would be
    // freed twice.
    EXPECT_EQ(pxRef->m_iFlags, kiInstReference);
    EXPECT_EQ(pxRef->GetReferenced(), pxOwner.get());
    // Deleted early, while the owner is alive, so the text below proves that the storage is still
    // there.
    pxRef.reset();
    EXPECT_EQ(pxOwner->GetValueText(), YStr("[1 2]")) << "deleting the reference left the target intact";
}

TEST_F(InstanceTest, RebindReferenceCopiesFlagsAndFollowsTheTarget)
{
    struct CCase
    {
        const char* m_pkWhat;
        uint32_t m_iSourceFlags;
        bool m_bWithData;
        uint32_t m_iHolderFlags;
        bool m_bReferencesSource;
    };
    // The holder gets the source's flags without the owning bit, plus the reference bit if the
    // source may be referenced. A target is recorded only if the source also has data and is not
    // invalidated; rows two and three therefore carry the reference bit without a target.
    const CCase kaxCases[] = {
        {"owning source", kiInstOwnsStorage, true, kiInstReference, true},
        {"invalidated source", kiInstBorrowed | kiInstInvalidated, true,
         kiInstBorrowed | kiInstInvalidated | kiInstReference, false},
        {"source without data", kiInstBorrowed, false, kiInstBorrowed | kiInstReference, false},
        {"not referenceable source", kiInstBorrowed | kiInstNotReferenceable, true,
         kiInstBorrowed | kiInstNotReferenceable, false},
    };
    for (const CCase& rkCase : kaxCases) {
        CTestInstance xSource(&m_xProcess, 8192, rkCase.m_iSourceFlags);
        xSource.SetData(rkCase.m_bWithData ? &m_iPayload : nullptr);
        // Starts with the owning bit set, so the flag check also proves that the holder's old
        // flags are replaced and not merged.
        CTestInstance xHolder(&m_xProcess, 8192, kiInstOwnsStorage);
        CClassInstance::RebindReference(&xSource, &xHolder);
        EXPECT_EQ(xHolder.m_iFlags, rkCase.m_iHolderFlags) << rkCase.m_pkWhat;
        EXPECT_EQ(xHolder.GetData(), xSource.GetData()) << rkCase.m_pkWhat;
        EXPECT_EQ(xHolder.GetReferenced(), rkCase.m_bReferencesSource ? &xSource : nullptr) << rkCase.m_pkWhat;
        EXPECT_EQ(xHolder.m_pxRootHolder, rkCase.m_bReferencesSource ? &xSource : nullptr) << rkCase.m_pkWhat;
        // Both are stack objects of a class that frees nothing.
        xSource.SetData(nullptr);
        xHolder.Reset();
    }
}

TEST_F(InstanceTest, ReferenceWhoseTargetDiedIsDetectedNotDereferenced)
{
    // A raw pointer, because the target has to die in the middle of the test while its references
    // live on.
    auto* pxTarget = new CInstString(&m_xProcess, YStr("gone"));
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxTarget));
    // The second way to obtain a reference: an empty holder in reference mode that is bound
    // afterwards. Both ways must notice the target's death.
    std::unique_ptr<CClassInstance> pxHolder(new CInstString(&m_xProcess, kxReferenceMode));
    CClassInstance::RebindReference(pxTarget, pxHolder.get());
    // Resolving works and raises no error while the target lives, so the failures below come from
    // its deletion alone.
    EXPECT_NE(CClassInstance::GetNative(pxRef.get(), &m_xProcess.GetDefCtx()), nullptr);
    EXPECT_EQ(LastVMError(), kiVMErrNone);
    delete pxTarget;

    for (CClassInstance* pxDead : {pxRef.get(), pxHolder.get()}) {
        EXPECT_TRUE(pxDead->IsDangling());
        EXPECT_EQ(pxDead->GetNativePtr(), nullptr);
        EXPECT_EQ(pxDead->GetLiveData(), nullptr);
        // A dead string still shows its quotes with nothing between them, instead of reading freed
        // text.
        EXPECT_EQ(pxDead->GetValueText(), YStr("\"\""));
        // The code stays set until it is cleared; without this the second pass could succeed on
        // the error of the first.
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        EXPECT_EQ(CClassInstance::GetNative(pxDead, &m_xProcess.GetDefCtx()), nullptr);
        EXPECT_EQ(LastVMError(), kiVMErrInvalidPointer);
        // Referring to or through a dead reference stays dead.
        std::unique_ptr<CClassInstance> pxAgain(CClassInstance::CreateReference(pxDead));
        EXPECT_TRUE(pxAgain->IsDangling());
        EXPECT_EQ(pxAgain->GetReferenced(), nullptr);
        std::unique_ptr<CClassInstance> pxRebound(new CInstString(&m_xProcess, kxReferenceMode));
        CClassInstance::RebindReference(pxDead, pxRebound.get());
        EXPECT_TRUE(pxRebound->IsDangling());
    }
}

TEST_F(InstanceTest, CloneSharesDataWithoutOwningIt)
{
    auto* pxOwner = new CInstColor(&m_xProcess);
    std::unique_ptr<CClassInstance> pxClone(pxOwner->Clone());
    EXPECT_EQ(pxClone->GetData(), pxOwner->GetData());
    // A clone shares the pointer but not the duty to free it.
    EXPECT_EQ(pxClone->m_iFlags & kiInstOwnsStorage, 0u);
    delete pxOwner;
    // The clone notices the death of its source although it was not made as a reference.
    EXPECT_TRUE(pxClone->IsDangling());
    EXPECT_EQ(pxClone->GetValueText(), YStr());
}

TEST_F(InstanceTest, InvalidatedInstanceWithDataIsReportedButStillResolved)
{
    std::unique_ptr<CInstNativPtr> pxInst(CInstNativPtr::NewBorrowed(&m_xProcess, &m_iPayload, 300));
    pxInst->m_iFlags |= kiInstInvalidated;
    // The invalidated flag is a warning and not a barrier: the error is recorded, but the pointer
    // is still returned.
    EXPECT_EQ(CClassInstance::GetNative(pxInst.get(), &m_xProcess.GetDefCtx()), &m_iPayload);
    EXPECT_EQ(LastVMError(), kiVMErrInvalidPointer);

    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    pxInst->SetData(nullptr);
    // With no data there is nothing to warn about, so the flag alone raises no error.
    EXPECT_FALSE(pxInst->RaiseIfInvalid(&m_xProcess.GetDefCtx()));
    EXPECT_EQ(LastVMError(), kiVMErrNone);
    EXPECT_EQ(CClassInstance::GetNative(nullptr, &m_xProcess.GetDefCtx()), nullptr);
}

TEST_F(InstanceTest, NativePointerFollowsBasePartsToTheHolderThatCarriesIt)
{
    CTestInstance xNativeBase(&m_xProcess, 300, kiInstBorrowed);
    xNativeBase.SetData(&m_iPayload);
    CTestInstance xDerived(&m_xProcess, 8193, 0);
    // The instance holds no native pointer of its own, so the search goes on to its base part.
    xDerived.m_bCarries = false;
    xDerived.m_pxBase = &xNativeBase;
    EXPECT_EQ(xDerived.GetNativePtr(), &m_iPayload);
    EXPECT_EQ(xDerived.GetLastBasePart(), &xNativeBase);
    xDerived.m_pxBase = nullptr;
    // The chain ends without a carrier, which gives null.
    EXPECT_EQ(xDerived.GetNativePtr(), nullptr);

    // An empty reference resolves to nothing.
    CInstVec3 xEmpty(&m_xProcess, kxReferenceMode);
    EXPECT_EQ(xEmpty.GetNativePtr(), nullptr);
    EXPECT_EQ(xEmpty.GetValueText(), YStr());
}

TEST_F(InstanceTest, OwningCellIsFreedAndBorrowedPointerIsNot)
{
    // Owns the cell that stores the pointer, not the integer the pointer leads to; m_iPayload
    // remains the fixture's.
    std::unique_ptr<CInstNativPtr> pxOwning(CInstNativPtr::NewOwningCell(&m_xProcess, &m_iPayload));
    ASSERT_NE(pxOwning->GetCell(), nullptr);
    EXPECT_EQ(PointerFromCell<int>(*pxOwning->GetCell()), &m_iPayload);
    EXPECT_EQ(pxOwning->m_iFlags, kiInstOwnsStorage);
    EXPECT_FALSE(pxOwning->SetBorrowedPtr(&m_iPayload)) << "an owner would free the borrowed pointer";
    EXPECT_FALSE(pxOwning->CallMethod(0, &m_xProcess.GetDefCtx()));

    // Delete frees the holder only, so the payload must still read 42.
    CInstNativPtr::NewBorrowed(&m_xProcess, &m_iPayload)->Delete(&m_xProcess.GetDefCtx());
    EXPECT_EQ(m_iPayload, 42);
}

TEST_F(InstanceTest, SimpleValueTextsAndNames)
{
    struct CCase
    {
        int32_t m_iTypeId;
        int32_t m_iRaw;
        const char* m_pkText;
    };
    // Each raw cell is read according to its type id: 0xFF as a char is a signed byte and shows as
    // -1, while a bitset prints eight hex digits. Void, null and none have fixed texts.
    const CCase kaxCases[] = {
        {kiTypeInt, -5, "-5"},
        {kiTypeBool, 1, "true"},
        {kiTypeBool, 0, "false"},
        {kiTypeChar, 0xFF, "-1"},
        {kiTypeBitset, 0x1F, "0x0000001F"},
        {kiTypeVoid, 0, "void"},
        {kiTypeNull, 0, "null"},
        {kiTypeNone, 0, "<?>"},
    };
    for (const CCase& rkCase : kaxCases) {
        // A local copy gives the holder a writable cell. It is declared before pxInst and
        // therefore outlives it.
        int32_t iRaw = rkCase.m_iRaw;
        std::unique_ptr<CInstNativPtr> pxInst(CInstNativPtr::NewBorrowed(&m_xProcess, &iRaw, rkCase.m_iTypeId));
        EXPECT_TRUE(pxInst->HasValue()) << rkCase.m_pkText;
        EXPECT_EQ(pxInst->GetValueText(), YStr(rkCase.m_pkText));
    }
    float fRaw = 1.5f;
    std::unique_ptr<CInstNativPtr> pxReal(CInstNativPtr::NewBorrowed(&m_xProcess, &fRaw, kiTypeReal));
    EXPECT_EQ(pxReal->GetValueText(), YStr("1.500000"));
    EXPECT_EQ(pxReal->GetName(), YStr("real"));

    // The type name is looked up through the process, so without one a fixed text takes its place.
    std::unique_ptr<CInstNativPtr> pxLoose(CInstNativPtr::NewBorrowed(nullptr, &fRaw, kiTypeReal));
    EXPECT_EQ(pxLoose->GetName(), YStr("<uninitialized reference>"));
}

TEST_F(InstanceTest, ChildrenAreTheMembersOfTheClassDescriptor)
{
    auto* pxBase = new CClassDesc(&m_xProcess);
    pxBase->m_vxMembers.NewEntries(1);
    pxBase->m_vxMembers[0].m_sName = "m_iBase";
    pxBase->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr("CBase"), pxBase);
    auto* pxDesc = new CClassDesc(&m_xProcess);
    pxDesc->m_iBaseTypeId = pxBase->m_iTypeId;
    // Lets child index 0 lead to the base's member and index 1 to the first own one; without it
    // NumChildren would not reach 2.
    pxDesc->m_iInheritedMembers = 1;
    pxDesc->m_vxMembers.NewEntries(1);
    pxDesc->m_vxMembers[0].m_sName = "m_sOwn";
    pxDesc->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr("CDerived"), pxDesc);

    CTestInstance xInst(&m_xProcess, pxDesc->m_iTypeId, 0);
    EXPECT_EQ(xInst.GetName(), YStr("CDerived"));
    EXPECT_EQ(xInst.NumChildren(), 2);
    EXPECT_EQ(xInst.GetChildName(0), YStr("m_iBase"));
    EXPECT_EQ(xInst.GetChildName(1), YStr("m_sOwn"));
    EXPECT_EQ(xInst.GetChildName(2), YStr("<?>"));
    EXPECT_EQ(xInst.FindChild(YStr("m_sOwn")), 1);
    EXPECT_EQ(xInst.FindChild(YStr("m_xNone")), -1);
    EXPECT_EQ(xInst.GetChild(1), nullptr);
    // GetChild passed the member index on to the instance, which recorded it, so the null above is
    // the instance's own answer and not a failed range check.
    EXPECT_EQ(xInst.m_iAskedMember, 1);
    EXPECT_EQ(xInst.GetChildValueText(5), YStr("invalid"));
    EXPECT_FALSE(xInst.HasValue());

    // Without a process the descriptor cannot be found, so the same type id gives no children.
    CTestInstance xLoose(nullptr, pxDesc->m_iTypeId, 0);
    EXPECT_EQ(xLoose.NumChildren(), 0);
}

TEST_F(InstanceTest, CallWithArgsPutsTheFirstArgumentOnTopAndRestoresTheStack)
{
    CVMContext& rxContext = m_xProcess.GetDefCtx();
    // A value already on the stack, which the call must leave in place below its own cells.
    rxContext.m_xStack.PushDW(CellFromInt(99));
    CTestInstance xInst(&m_xProcess, 8192, 0);
    xInst.m_iArgCount = 2;
    DynArray<CScriptValue> vxArgs;
    vxArgs.AddEntry(CScriptValue(10));
    vxArgs.AddEntry(CScriptValue(20));
    CScriptValue xResult;
    xResult.GetType().m_iTypeId = kiTypeInt;

    EXPECT_TRUE(xInst.CallWithArgs(5, &vxArgs, &xResult, rxContext));
    // From the bottom: the earlier 99, the result cell set to 0, then the arguments pushed last to
    // first, so that 10 is on top.
    EXPECT_EQ(xInst.m_viSeenStack, (std::vector<int32_t>{99, 0, 20, 10}));
    EXPECT_EQ(xInst.m_iSeenDepth, 1) << "the call runs inside a frame";
    EXPECT_EQ(xResult.GetInt(), 77);
    // The arguments and the result cell are gone and only the 99 is left.
    EXPECT_EQ(rxContext.m_xStack.GetTop(), 1);
    EXPECT_EQ(rxContext.GetCallDepth(), 0);

    // A method the class lacks leaves the result cell at 0.
    xInst.m_iArgCount = 0;
    EXPECT_TRUE(xInst.CallWithArgs(6, nullptr, &xResult, rxContext));
    EXPECT_EQ(xResult.GetInt(), 0);
    EXPECT_EQ(rxContext.m_xStack.GetTop(), 1);
    // Drops the 99, so the context's stack is empty when the process is destroyed.
    rxContext.m_xStack.Clear();
}

}  // namespace
