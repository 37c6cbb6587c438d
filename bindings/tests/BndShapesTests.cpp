// The game classes' binding family on the shapes fixture: instances of each
// kind, the dispatch contract, member holders, statics, answered and hidden
// slots, pending methods and hostile arguments.
#include "BndScriptRig.h"
#include "BndShapes.zslbind.h"
#include "BndShapesExt.zslbind.h"
#include "BndShapesNatives.h"
#include "testing/tlLogCapture.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslRegRecordModule.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"
#include "zsl/zslWrapper.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>

namespace {

// Drives the bindings of the shapes fixture from native code: each test looks up a class by name,
// gets an instance or wrapper of it and calls method slots by number over the script stack. Call
// builds the stack frame for one slot call, reads the result cell and clears the frame again. What
// the natives did shows in places outside the wrappers: the static destruction counter, the one
// shared manager object, the log and the error code kept by the process's monitor. SetUp registers
// the batch first, because the lookups depend on it, and resets the shared counters and manager.
// Later tests also register the batch, or a changed copy of it, in further processes to see which
// classes are refused.
class BndShapesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the bodies may use the
        // descriptors of the batch without checking each lookup.
        ASSERT_TRUE(ZslRegister_BndShapes(&m_xProcess));
        CBndCounters::ms_iDestroyed = 0;
        CBndCounters::ms_sOut.clear();
        // The process is new for each test but the manager is shared by them, and one test leaves
        // m_pxItems pointing at an array on its own stack. The fresh value drops that pointer
        // along with the count.
        BndTheMgr() = CBndMgr();
    }

    // Goes from name to type id to descriptor. Callers mostly use the result unchecked, so the
    // name has to be one the fixture's process has registered.
    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypes = m_xProcess.GetTypeMgr();
        return rxTypes.GetClassDesc(rxTypes.FindTypeByName(YStr(p_pkName)));
    }
    // A constructed instance of a creatable class.
    std::unique_ptr<CClassInstance> Made(const char* p_pkName)
    {
        // NewInstance gives only the wrapper, without a native object. Slot 0 is the constructor
        // and makes the object the wrapper then owns.
        std::unique_ptr<CClassInstance> pxNew(Desc(p_pkName)->NewInstance());
        EXPECT_TRUE(pxNew->CallMethod(0, &Ctx()));
        return pxNew;
    }
    // Calls the slot with a result cell and the arguments (first on top);
    // the result cell; the stack's height is checked unchanged.
    VMCell Call(CClassInstance* p_pxSelf, int32_t p_iSlot, std::initializer_list<VMCell> p_xArgs,
                bool* po_pbOk = nullptr)
    {
        CVMStack& rxStack = Ctx().m_xStack;
        const int32_t iTop = rxStack.GetTop();
        rxStack.PushDW(0);
        // Pushed from last to first, so that the first argument ends on top. With a height of 10
        // and arguments a and b, the result cell is at 10, b at 11 and a at 12.
        for (auto it = std::rbegin(p_xArgs); it != std::rend(p_xArgs); ++it) {
            rxStack.PushDW(*it);
        }
        // False means that no slot took the call or that the method is pending. A refused argument
        // still gives true and shows only in LastError, so a test for bad arguments must look
        // there.
        const bool bOk = p_pxSelf->CallMethod(p_iSlot, &Ctx());
        // The slot must leave its arguments where they are, as removing them is the caller's job.
        // In the example above the height has to be 10 + 1 + 2 = 13 after the call.
        EXPECT_EQ(rxStack.GetTop(), iTop + 1 + static_cast<int32_t>(p_xArgs.size()));
        if (po_pbOk != nullptr) {
            *po_pbOk = bOk;
        }
        const VMCell iResult = rxStack.GetAt(iTop);
        // Counted from the present height and not from the number of arguments, so the stack
        // returns to iTop even if the slot left a wrong height, and the next call starts level.
        rxStack.Drop(rxStack.GetTop() - iTop);
        return iResult;
    }
    // Tests that check an error set the code to kiVMErrNone before the call, so that the value
    // read here cannot come from an earlier one.
    int32_t LastError() { return m_xProcess.GetMonitor().m_iLastVMError; }
    CVMContext& Ctx() { return m_xProcess.GetDefCtx(); }

    // Made first: the errors the tests cause end no program.
    CBndKeepRunning m_xKeep;
    // Declared after m_xKeep and therefore destroyed before it. The wrappers in the test bodies
    // are locals, which end before the fixture does, so their process is still there when they go.
    CZSLProcess m_xProcess;
};

TEST_F(BndShapesTest, InstancesOfEveryKindStartAsTheFamilyMakesThem)
{
    struct SCase
    {
        const char* m_pkClass;
        // Chooses NewReference over NewInstance. Both give a wrapper without a native object at
        // first, and the expected flags below differ by this choice.
        bool m_bReference;
    };
    // clang-format off
    const SCase axCases[] = {
        {"BndByte", false}, {"BndMgr", false}, {"BndValue", false}, {"BndWnd", false},
        {"BndByte", true},  {"BndMgr", true},  {"BndLeaf", true},
    };
    // clang-format on
    for (const SCase& rkCase : axCases) {
        SCOPED_TRACE(rkCase.m_pkClass);
        CClassDesc* pxDesc = Desc(rkCase.m_pkClass);
        ASSERT_NE(pxDesc, nullptr);
        std::unique_ptr<CClassInstance> pxNew(rkCase.m_bReference ? pxDesc->NewReference() : pxDesc->NewInstance());
        // No storage before the constructor slot, and never the build-time id.
        EXPECT_EQ(pxNew->m_iFlags, rkCase.m_bReference ? kiInstReference : 0u);
        EXPECT_EQ(pxNew->GetNativePtr(), nullptr);
        EXPECT_EQ(pxNew->m_iTypeId, pxDesc->m_iTypeId);
        EXPECT_NE(pxNew->m_iTypeId, kiTypeUnknownWrapper);
    }
    // The constructor makes the object the instance owns.
    std::unique_ptr<CClassInstance> pxValue = Made("BndValue");
    // Compared whole and not by a mask: the constructor slot takes the flags from 0 to exactly
    // this one, with no reference or borrowed bit beside it.
    EXPECT_EQ(pxValue->m_iFlags, kiInstOwnsStorage);
    EXPECT_NE(pxValue->GetNativePtr(), nullptr);
}

TEST_F(BndShapesTest, ReturnedObjectsBorrowWithTheResultClassId)
{
    CBndValue axItems[2];
    axItems[1].m_iInt = 7;
    BndTheMgr().m_iCount = 2;
    BndTheMgr().m_pxItems = axItems;
    // Wrapping the shared manager instead of constructing one lets the test set its fields
    // natively and see the slots work on the same object.
    std::unique_ptr<CClassInstance> pxMgr(ZslNewReferenceWrapper(&m_xProcess, Desc("BndMgr")->m_iTypeId, &BndTheMgr()));
    CClassInstance* pxItem = PointerFromCell<CClassInstance>(Call(pxMgr.get(), 5, {CellFromInt(1)}));
    ASSERT_NE(pxItem, nullptr);
    EXPECT_EQ(pxItem->m_iFlags, kiInstBorrowed | kiInstNotReferenceable);
    EXPECT_EQ(pxItem->m_iTypeId, Desc("BndValue")->m_iTypeId);
    EXPECT_EQ(pxItem->GetNativePtr(), &axItems[1]);
    // Outside the list: a null result, not an instance without an object.
    EXPECT_EQ(Call(pxMgr.get(), 5, {CellFromInt(2)}), 0u);
    // The list holds two items, so 0 and 1 are valid; 2 is the first index past the end and -1 the
    // last before the start.
    EXPECT_EQ(Call(pxMgr.get(), 5, {CellFromInt(-1)}), 0u);
    // pxItem must not be used after this. The count is checked while axItems is still in scope,
    // since the end of the array adds 4 by itself: each of the two values counts once and its byte
    // member once more.
    Ctx().ReleaseTemporaries();
    EXPECT_EQ(CBndCounters::ms_iDestroyed, 0);
}

TEST_F(BndShapesTest, ArgumentsComeFromTheTopAndTheResultBelowThem)
{
    std::unique_ptr<CClassInstance> pxMgr(ZslNewReferenceWrapper(&m_xProcess, Desc("BndMgr")->m_iTypeId, &BndTheMgr()));
    // The argument cell carries only the address of this string instance, so the instance has to
    // live until the call is over.
    std::unique_ptr<CInstString> pxText(new CInstString(&m_xProcess));
    *pxText->GetValue() = "four";
    // The integer is listed first and so lies on top, with the string below it and the result cell
    // at the bottom.
    EXPECT_EQ(IntFromCell(Call(pxMgr.get(), 6, {CellFromInt(3), CellFromPointer(pxText.get())})), 304);
    // A vec3 result is a value of its own.
    BndTheMgr().m_iCount = 5;
    // Held in a unique_ptr, unlike the borrowed item of slot 5: this result has its own storage
    // and the test has to free it.
    std::unique_ptr<CClassInstance> pxPos(PointerFromCell<CClassInstance>(Call(pxMgr.get(), 9, {})));
    ASSERT_NE(pxPos, nullptr);
    EXPECT_EQ(pxPos->m_iTypeId, kiTypeVec3);
    EXPECT_EQ(static_cast<Vec3*>(pxPos->GetLiveData())->x, 5.0f);
}

TEST_F(BndShapesTest, AReferenceForwardsEveryIndexToItsTarget)
{
    std::unique_ptr<CClassInstance> pxByte = Made("BndByte");
    std::unique_ptr<CClassInstance> pxRef(CClassInstance::CreateReference(pxByte.get()));
    ASSERT_NE(pxRef, nullptr);
    bool bOk = false;
    // BndByte has five methods, slots 0 to 4, so 9 is outside its table. The failure has to come
    // back through the reference just as it would from the target.
    Call(pxRef.get(), 9, {}, &bOk);
    EXPECT_FALSE(bOk);
    // The destructor slot through the reference releases the target's object once.
    Call(pxRef.get(), 1, {}, &bOk);
    EXPECT_TRUE(bOk);
    // The target's wrapper outlives its object and only loses the pointer, which is how later
    // releases know that nothing is left to destroy.
    EXPECT_EQ(pxByte->GetNativePtr(), nullptr);
    EXPECT_EQ(CBndCounters::ms_iDestroyed, 1);
    pxRef->Delete(&Ctx());
    // Delete has already disposed of the wrapper, so the pointer is let go here; otherwise the
    // unique_ptr would delete it a second time.
    pxRef.release();
    pxByte.reset();
    EXPECT_EQ(CBndCounters::ms_iDestroyed, 1);
}

TEST_F(BndShapesTest, OwnedObjectsDieOnceBorrowedOnesNever)
{
    // Covers both ways an owned object can end: by deleting the wrapper alone, or by the
    // destructor slot with the wrapper deleted afterwards. Both must count exactly one
    // destruction.
    for (bool bDestructorFirst : {false, true}) {
        CBndCounters::ms_iDestroyed = 0;
        std::unique_ptr<CClassInstance> pxByte = Made("BndByte");
        if (bDestructorFirst) {
            Call(pxByte.get(), 1, {});
        }
        pxByte.release()->Delete(&Ctx());
        EXPECT_EQ(CBndCounters::ms_iDestroyed, 1) << bDestructorFirst;
    }
    CBndCounters::ms_iDestroyed = 0;
    CBndByte xByte;
    std::unique_ptr<CClassInstance> pxBorrow(ZslNewBorrowingWrapper(&m_xProcess, Desc("BndByte")->m_iTypeId, &xByte));
    bool bOk = false;
    Call(pxBorrow.get(), 1, {}, &bOk);
    // On a borrower the destructor slot still succeeds, but it leaves the object alone. The count
    // is read before xByte leaves its scope, which would add one.
    EXPECT_TRUE(bOk);
    pxBorrow.release()->Delete(&Ctx());
    EXPECT_EQ(CBndCounters::ms_iDestroyed, 0);
}

TEST_F(BndShapesTest, FieldHoldersPointIntoTheObject)
{
    std::unique_ptr<CClassInstance> pxValue = Made("BndValue");
    // The wrapper owns this object, so the field addresses taken from it hold only while pxValue
    // lives.
    CBndValue* pxNative = static_cast<CBndValue*>(pxValue->GetNativePtr());
    // One holder per member kind, each over its field.
    // clang-format off
    const struct { int32_t m_iIndex; int32_t m_iType; const void* m_pkField; } axKinds[] = {
        {0, kiTypeInt, &pxNative->m_iInt},     {1, kiTypeBool, &pxNative->m_bBool},
        {2, kiTypeReal, &pxNative->m_fReal},   {3, kiTypeBitset, &pxNative->m_dwBits},
        {4, kiTypeVec3, &pxNative->m_vPos},    {5, kiTypeString, &pxNative->m_sName},
        {6, kiTypeRect, &pxNative->m_xRect},   {7, kiTypePoint, &pxNative->m_xPoint},
        {8, kiTypeColor, &pxNative->m_xTint},  {9, Desc("BndByte")->m_iTypeId, &pxNative->m_xByte},
        {11, kiTypeProcRef, &pxNative->m_xOnTick},
    };
    // clang-format on
    for (const auto& rkKind : axKinds) {
        // Index 10 is left out of the table: it is the pointer member, whose holder gives the
        // object pointed to and not the address of the field. The pointer holder test covers it.
        SCOPED_TRACE(rkKind.m_iIndex);
        CClassInstance* pxHolder = pxValue->GetMemberHolder(rkKind.m_iIndex, &m_xProcess);
        ASSERT_NE(pxHolder, nullptr);
        EXPECT_EQ(pxHolder->m_iTypeId, rkKind.m_iType);
        EXPECT_EQ(pxHolder->GetLiveData(), rkKind.m_pkField);
        // A second request returns the same holder, so script code that keeps one sees the same
        // instance each time until the holders are released.
        EXPECT_EQ(pxValue->GetMemberHolder(rkKind.m_iIndex, &m_xProcess), pxHolder);
    }
    // The members run from 0 to 11, so 12 is the first index without one and gives null.
    EXPECT_EQ(pxValue->GetMemberHolder(12, &m_xProcess), nullptr);
    // Writes reach the field at once; native changes show.
    *static_cast<int32_t*>(pxValue->GetMemberHolder(0, &m_xProcess)->GetLiveData()) = 41;
    EXPECT_EQ(IntFromCell(Call(pxValue.get(), 3, {})), 41);
    pxNative->m_fReal = 2.5f;
    EXPECT_EQ(*static_cast<float*>(pxValue->GetMemberHolder(2, &m_xProcess)->GetLiveData()), 2.5f);
    // Releasing the holders frees no field: the procref and the byte live on.
    CBndCounters::ms_iDestroyed = 0;
    // Holder pointers fetched earlier are dead after this. The fields belong to pxNative and
    // remain, so a new holder can be asked for right after.
    static_cast<CWrapperInstBase*>(pxValue.get())->ReleaseMemberHolders(&Ctx());
    EXPECT_EQ(CBndCounters::ms_iDestroyed, 0);
    EXPECT_NE(pxValue->GetMemberHolder(11, &m_xProcess), nullptr);
}

TEST_F(BndShapesTest, PointerHoldersKeepTheirObjectAndBorrowersHaveTheirOwn)
{
    CBndValue xValue;
    CBndMgr xFirst;
    CBndMgr xSecond;
    xValue.m_pxMgr = &xFirst;
    const int32_t iType = Desc("BndValue")->m_iTypeId;
    std::unique_ptr<CClassInstance> pxA(ZslNewBorrowingWrapper(&m_xProcess, iType, &xValue));
    std::unique_ptr<CClassInstance> pxB(ZslNewBorrowingWrapper(&m_xProcess, iType, &xValue));
    // The pointer is read when the holder is first made. Pointing m_pxMgr at xSecond later does
    // not move this holder, which stays on xFirst until the holders are dropped.
    CClassInstance* pxHolder = pxA->GetMemberHolder(10, &m_xProcess);
    ASSERT_NE(pxHolder, nullptr);
    EXPECT_EQ(pxHolder->GetNativePtr(), &xFirst);
    xValue.m_pxMgr = &xSecond;
    EXPECT_EQ(pxA->GetMemberHolder(10, &m_xProcess)->GetNativePtr(), &xFirst);
    // Holders are kept by each wrapper and not by the native object, so two borrowers of one value
    // do not share them.
    EXPECT_NE(pxB->GetMemberHolder(10, &m_xProcess), pxHolder);
    // Detaching the borrowed data drops the holders: the next are fresh.
    pxA->OnReleaseData();
    EXPECT_EQ(pxA->GetMemberHolder(10, &m_xProcess)->GetNativePtr(), &xSecond);
    // A clone makes its own; a reference gives its target's and deleting it leaves them.
    CClassInstance* pxIntHolder = pxB->GetMemberHolder(0, &m_xProcess);
    std::unique_ptr<CClassInstance> pxClone(pxB->Clone());
    EXPECT_NE(pxClone->GetMemberHolder(0, &m_xProcess), pxIntHolder);
    // A raw pointer, because the reference is ended by Delete in the middle of the test while pxB
    // and its holders must go on.
    CClassInstance* pxRef = CClassInstance::CreateReference(pxB.get());
    EXPECT_EQ(pxRef->GetMemberHolder(0, &m_xProcess), pxIntHolder);
    pxRef->Delete(&Ctx());
    EXPECT_EQ(pxB->GetMemberHolder(0, &m_xProcess), pxIntHolder);
    // All three go while xValue and both managers are still in scope, and the wrappers are ended
    // through Delete with the context.
    pxA.release()->Delete(&Ctx());
    pxB.release()->Delete(&Ctx());
    pxClone.release()->Delete(&Ctx());
}

TEST_F(BndShapesTest, InheritedMembersAndStaticsGoUpTheChain)
{
    std::unique_ptr<CClassInstance> pxLeaf(Desc("BndLeaf")->NewInstance());
    ASSERT_TRUE(pxLeaf->CallMethod(0, &Ctx()));
    CBndLevel* pxNative = static_cast<CBndLevel*>(pxLeaf->GetNativePtr());
    EXPECT_EQ(pxLeaf->GetMemberHolder(0, &m_xProcess)->GetLiveData(), &pxNative->m_iDepth);
    EXPECT_EQ(pxLeaf->GetMemberHolder(1, &m_xProcess)->GetLiveData(), &pxNative->m_fReal);
    // The count includes inherited members: BndLeaf adds none of its own, so its 2 equals the
    // count of BndMid and index 0 already belongs to a base.
    EXPECT_EQ(Desc("BndLeaf")->GetMemberCount(), 2);
    EXPECT_EQ(Desc("BndLeaf")->m_iInheritedMembers, Desc("BndMid")->GetMemberCount());
    // The root's static, two levels up; an instance slot is no static.
    CVMStack& rxStack = Ctx().m_xStack;
    // CallStatic has no helper here, so the result cell is pushed by hand. Without arguments it
    // stays the top cell, is read at GetTop() - 1, and a single Drop restores the height.
    rxStack.PushDW(0);
    EXPECT_TRUE(Desc("BndLeaf")->CallStatic(3, &Ctx()));
    EXPECT_EQ(IntFromCell(rxStack.GetAt(rxStack.GetTop() - 1)), 16);
    rxStack.Drop(1);
    // These calls are refused before anything runs, so no result cell is pushed for them.
    for (int32_t iSlot : {0, 4, 5, 16}) {
        EXPECT_FALSE(Desc("BndLeaf")->CallStatic(iSlot, &Ctx())) << iSlot;
    }
    EXPECT_FALSE(Desc("BndByte")->CallStatic(16, &Ctx()));
    EXPECT_EQ(Desc("BndLeaf")->GetStaticMember(0), nullptr);
}

TEST_F(BndShapesTest, AWindowClassAnswersAndHidesInheritedSlots)
{
    const CMethodTable& rkBase = Desc("BndWndBase")->m_xMethods;
    const CMethodTable& rkWnd = Desc("BndWnd")->m_xMethods;
    // The base has 5 slots, so BndWnd has 6. Hidden slots still count and keep their numbers,
    // otherwise the slots after them would shift.
    ASSERT_EQ(rkWnd.GetSlotCount(), rkBase.GetSlotCount() + 1);
    // The answered slot keeps the base's record; the hidden ones are empty.
    EXPECT_EQ(rkWnd.GetEntry(3)->m_xSignature.m_sName, rkBase.GetEntry(3)->m_xSignature.m_sName);
    for (int32_t iSlot : {0, 1, 4}) {
        // A hidden slot may show either as a missing entry or as an entry without a name; both
        // count as empty.
        EXPECT_TRUE(rkWnd.GetEntry(iSlot) == nullptr || rkWnd.GetEntry(iSlot)->m_xSignature.m_sName.IsEmpty()) << iSlot;
    }
    CBndWnd xWnd;
    std::unique_ptr<CClassInstance> pxWnd(ZslNewBorrowingWrapper(&m_xProcess, Desc("BndWnd")->m_iTypeId, &xWnd));
    // The result tells which answer was reached: the same slot gives 1 for BndExtWnd in the last
    // test.
    EXPECT_EQ(IntFromCell(Call(pxWnd.get(), 3, {})), 2);
    bool bOk = true;
    Call(pxWnd.get(), 4, {}, &bOk);
    EXPECT_FALSE(bOk);
    // The refused call must also have had no effect, so the native counter is checked besides the
    // return value.
    EXPECT_EQ(xWnd.m_iShown, 0);
    EXPECT_EQ(pxWnd->GetMemberHolder(0, &m_xProcess)->GetLiveData(), &xWnd.m_xOnClick);
}

TEST_F(BndShapesTest, APendingMethodFailsWithItsName)
{
    // Made before the call, since it has to be there when the message is logged.
    const tltest::CLogCapture xLog;
    std::unique_ptr<CClassInstance> pxMgr(ZslNewReferenceWrapper(&m_xProcess, Desc("BndMgr")->m_iTypeId, &BndTheMgr()));
    bool bOk = true;
    Call(pxMgr.get(), 10, {}, &bOk);
    EXPECT_FALSE(bOk);
    EXPECT_TRUE(xLog.Has("BndMgr.Later is not bound yet"));
    // Unlike a hidden slot, a pending method keeps its entry and name, which is what lets the
    // failure say which method was called.
    ASSERT_NE(Desc("BndMgr")->m_xMethods.GetEntry(10), nullptr);
    EXPECT_EQ(Desc("BndMgr")->m_xMethods.GetEntry(10)->m_xSignature.m_sName, YStr("Later"));
}

TEST_F(BndShapesTest, HostileArgumentsReachNoNative)
{
    std::unique_ptr<CClassInstance> pxMgr(ZslNewReferenceWrapper(&m_xProcess, Desc("BndMgr")->m_iTypeId, &BndTheMgr()));
    std::unique_ptr<CClassInstance> pxByte = Made("BndByte");
    std::unique_ptr<CClassInstance> pxValue = Made("BndValue");
    static_cast<CBndValue*>(pxValue->GetNativePtr())->m_iInt = 5;
    // A right argument reaches the native, by value and by pointer.
    Call(pxMgr.get(), 7, {CellFromPointer(pxValue.get())});
    Call(pxMgr.get(), 8, {CellFromPointer(pxValue.get())});
    // Each of the two slots adds the value's m_iInt to the count, which SetUp left at 0: 5 + 5 =
    // 10.
    EXPECT_EQ(BndTheMgr().m_iCount, 10);
    // Another class's object: error 4 and no call.
    for (int32_t iSlot : {7, 8}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        bool bOk = false;
        Call(pxMgr.get(), iSlot, {CellFromPointer(pxByte.get())}, &bOk);
        // Refusal counts as a handled call, so the return value stays true and the error code
        // alone tells it apart from success.
        EXPECT_TRUE(bOk);
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer) << iSlot;
    }
    // An invalidated object: error 4 and no call.
    pxValue->m_iFlags |= kiInstInvalidated;
    m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
    Call(pxMgr.get(), 8, {CellFromPointer(pxValue.get())});
    EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    pxValue->m_iFlags &= ~kiInstInvalidated;
    // Null by value, and an object whose native is gone, reach no native:
    // error 4 as for a dead pointer.
    std::unique_ptr<CClassInstance> pxEmpty(Desc("BndValue")->NewInstance());
    // pxEmpty never ran its constructor slot, so it is a wrapper of the right class with a null
    // native pointer, a different case from the null cell beside it.
    for (VMCell iArg : {VMCell(0), CellFromPointer(pxEmpty.get())}) {
        m_xProcess.GetMonitor().m_iLastVMError = kiVMErrNone;
        Call(pxMgr.get(), 7, {iArg});
        EXPECT_EQ(LastError(), kiVMErrInvalidPointer);
    }
    // The five refused calls, two for the wrong class, one invalidated and two without an object,
    // left the 10 from the start. A single one getting through with pxValue would have made it 15.
    EXPECT_EQ(BndTheMgr().m_iCount, 10);
}

TEST_F(BndShapesTest, RecordsCarryOnlyWhatTheirFlagsAnnounce)
{
    // BndByte: flags 0, so the method count follows them directly.
    const uint8_t* pkByte = kxZslModule_BndShapes.m_pkRecords + kxZslModule_BndShapes.m_pkClasses[0].m_iRecordOffset;
    EXPECT_EQ(pkByte[3], 0);
    // The count is stored shifted left by one, so five methods read as 10.
    EXPECT_EQ(pkByte[4], 5 << 1);
    // BndLeaf's members all come from its base.
    EXPECT_EQ(Desc("BndLeaf")->m_iInheritedMembers, Desc("BndMid")->GetMemberCount());
    EXPECT_EQ(Desc("BndWnd")->m_iInheritedMembers, Desc("BndWndBase")->GetMemberCount());
    // Equal to the inherited count of its base, so BndWnd has no member of its own.
    EXPECT_EQ(Desc("BndWnd")->GetMemberCount(), 1);
}

TEST_F(BndShapesTest, AClassWhoseBaseChangedShapeIsRefused)
{
    // A second process registers the batch under the same global ids.
    CZSLProcess xOther;
    ASSERT_TRUE(ZslRegister_BndShapes(&xOther));
    EXPECT_EQ(
        xOther.GetTypeMgr().GetClassDesc(xOther.GetTypeMgr().FindTypeByName(YStr("BndWnd")))->GetGlobalWrapperID(),
        Desc("BndWnd")->GetGlobalWrapperID());
    // The same records against a layout that expects another base shape.
    CRegModule xChanged = kxZslModule_BndShapes;
    // A writable copy, so that the shared table stays as it is. The array has to hold all classes
    // of the module and to outlive the registration, as xChanged points into it.
    CRegLayout axLayouts[8] = {};
    for (int32_t i = 0; i < xChanged.m_iClassCount; ++i) {
        axLayouts[i] = kxZslModule_BndShapes.m_pkLayouts[i];
    }
    // Entry 7 is the layout of BndWnd. Its first own slot must equal the slot count of the base,
    // which is 5, so a 6 no longer fits.
    axLayouts[7].m_iFirstSlot = 6;
    xChanged.m_pkLayouts = axLayouts;
    const tltest::CLogCapture xLog;
    CZSLProcess xThird;
    EXPECT_FALSE(RegisterRegModule(xThird.GetTypeMgr(), xChanged));
    EXPECT_TRUE(xLog.Has("class BndWnd refused: its base has 5 slots and 1 members, the binding expects 6 and 1"));
    EXPECT_LT(xThird.GetTypeMgr().FindTypeByName(YStr("BndWnd")), 0);
    // Only the class that does not fit is left out: the call reports false, yet the base
    // registered before it stays usable.
    EXPECT_GE(xThird.GetTypeMgr().FindTypeByName(YStr("BndWndBase")), 0);
}

TEST_F(BndShapesTest, ALaterBatchDerivesAcrossAndAStaleShapeIsRefused)
{
    const tltest::CLogCapture xLog;
    // The result is false because one class of the batch is refused. The others are registered all
    // the same, which the rest of the test depends on.
    EXPECT_FALSE(ZslRegister_BndShapesExt(&m_xProcess));
    // Here the slot counts agree at 6 and only the members differ, 1 against 3, so both numbers
    // must match.
    EXPECT_TRUE(xLog.Has("class BndStale refused: its base has 6 slots and 1 members, the binding expects 6 and 3"));
    EXPECT_LT(m_xProcess.GetTypeMgr().FindTypeByName(YStr("BndStale")), 0);
    // The other class reaches its base's member through the base batch's holder.
    CBndWnd xWnd;
    xWnd.m_iShown = 3;
    std::unique_ptr<CClassInstance> pxWnd(ZslNewBorrowingWrapper(&m_xProcess, Desc("BndExtWnd")->m_iTypeId, &xWnd));
    EXPECT_EQ(pxWnd->GetMemberHolder(0, &m_xProcess)->GetLiveData(), &xWnd.m_xOnClick);
    // Member 0 is the inherited one and 1 the class's own, numbered on from the base.
    EXPECT_EQ(pxWnd->GetMemberHolder(1, &m_xProcess)->GetLiveData(), &xWnd.m_iShown);
    EXPECT_EQ(IntFromCell(Call(pxWnd.get(), 5, {})), 3);
    EXPECT_EQ(IntFromCell(Call(pxWnd.get(), 3, {})), 1);
    pxWnd.release()->Delete(&Ctx());
}

}  // namespace
