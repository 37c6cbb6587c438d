/*
 * Exercises class descriptors and the instances that wrap native objects. The first test counts
 * registry users by hand to see when global wrapper ids are kept and reset. The ClassDescTest
 * fixture registers small script classes in one process, and its tests walk base chains, method
 * slots and archives through them. WrapperInstTest adds a descriptor for CPoint3 under type id 256
 * and makes instances from it. These tests read the static destruction count of CPoint3 to tell an
 * owned object from a borrowed one, so the count has to be zeroed before each of them.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslWrapper.h"
#include "zsl/zslInstNativPtr.h"

#include <gtest/gtest.h>

namespace {

struct CPoint3
{
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    static int ms_iDestroyed;
    ~CPoint3() { ++ms_iDestroyed; }
};
int CPoint3::ms_iDestroyed = 0;

// What a binding would generate for CPoint3: two member fields with
// holders, a native base part and a value text.
class CPoint3Inst : public CWrapperInst<CPoint3>
{
public:
    using CWrapperInst<CPoint3>::CWrapperInst;
    bool CallMethod(int32_t, CVMContext*) override { return false; }
    // The copy takes m_bWithBase and m_iHoldersMade along. Whether it owns the native object is
    // settled by the base class copy, which the clone test pins down.
    CClassInstance* Clone() const override { return new CPoint3Inst(*this); }
    // Switchable so that one instance can show its child list with and without the base part.
    bool HasNativeBasePart() const override { return m_bWithBase; }
    bool HasValueText() const override { return true; }
    YStr GetNativeValueText() const override
    {
        const CPoint3* pkPoint = GetNativeObject();
        // Without an object the text is empty, so asking for it before an object is set does not
        // dereference null.
        return pkPoint != nullptr ? YStr::Create("%d,%d", pkPoint->m_iX, pkPoint->m_iY) : YStr();
    }

    bool m_bWithBase = false;
    // Counts real creations, which lets a test tell a cached holder from a new one.
    int m_iHoldersMade = 0;

protected:
    int32_t NumMemberHolders() const override { return 2; }
    // Relies on the caller for both checks: an index other than 0 yields m_iY, and a missing
    // object would be dereferenced. The holder test asks for index 2 and asks without an object,
    // and expects null with no creation counted.
    CClassInstance* NewMemberHolder(int32_t p_iIndex) override
    {
        ++m_iHoldersMade;
        int32_t* piField = p_iIndex == 0 ? &GetNativeObject()->m_iX : &GetNativeObject()->m_iY;
        // The holder points into the native object itself, so it shows the field's current value
        // and must not be used after the object is gone.
        return CInstNativPtr::NewBorrowed(m_pxProcess, piField, kiTypeInt);
    }
    CClassInstance* NewNativeBasePart() override { return CInstNativPtr::NewBorrowed(m_pxProcess, GetData()); }
};

class CPoint3Desc : public CWrapperClassDesc
{
public:
    // Holds -1 while no id is assigned. The registry writes to this variable both when it hands
    // out an id and when it resets it, so it must stay static and outlive the descriptors.
    static inline int32_t ms_iGWrpCID = -1;
    explicit CPoint3Desc(CZSLProcess* p_pxProcess) : CWrapperClassDesc(p_pxProcess, ms_iGWrpCID) {}
    // Stamp ties the new instance to this descriptor; the children test sees type id 256 on the
    // result.
    CClassInstance* NewInstance() override { return Stamp(new CPoint3Inst(GetProcess())); }
    CClassInstance* NewReference() override { return Stamp(new CPoint3Inst(GetProcess(), kiInstReference)); }
};

// A second wrapper class with its own id variable, needed to see that different classes get
// different ids. It makes no instances of its own.
class COtherDesc : public CWrapperClassDesc
{
public:
    static inline int32_t ms_iGWrpCID = -1;
    explicit COtherDesc(CZSLProcess* p_pxProcess) : CWrapperClassDesc(p_pxProcess, ms_iGWrpCID) {}
};

TEST(WrapperClassRegistry, GlobalIdsAreSharedByLiveProcessesAndResetWhenTheLastSystemEnds)
{
    CWrapperClassRegistry::AddUser();
    // Two users stand for two running systems, so that the first removal below is not yet the
    // last.
    CWrapperClassRegistry::AddUser();
    {
        // The inner scope destroys the descriptors and processes before the users are removed.
        CZSLProcess xFirst;
        CZSLProcess xSecond;
        CPoint3Desc xInFirst(&xFirst);
        COtherDesc xOther(&xFirst);
        CPoint3Desc xInSecond(&xSecond);
        EXPECT_GE(CPoint3Desc::ms_iGWrpCID, 0);
        EXPECT_EQ(xInFirst.GetGlobalWrapperID(), xInSecond.GetGlobalWrapperID());
        // Ids follow first construction: xOther comes right after xInFirst, and xInSecond reuses
        // the id of its class instead of taking a new one.
        EXPECT_EQ(xOther.GetGlobalWrapperID(), xInFirst.GetGlobalWrapperID() + 1);
    }
    CWrapperClassRegistry::RemoveUser();
    // One user remains, so the ids are kept although no descriptor of this test is alive any more.
    EXPECT_GE(CPoint3Desc::ms_iGWrpCID, 0);
    CWrapperClassRegistry::RemoveUser();
    EXPECT_EQ(CPoint3Desc::ms_iGWrpCID, -1);
    EXPECT_EQ(COtherDesc::ms_iGWrpCID, -1);

    // A new system hands ids out afresh, in construction order.
    CWrapperClassRegistry::AddUser();
    {
        CZSLProcess xProcess;
        // The order is reversed against the first part. COtherDesc now gets 0 and CPoint3Desc 1,
        // which shows that an id is not bound to a class for good.
        COtherDesc xOther(&xProcess);
        CPoint3Desc xPoint(&xProcess);
        EXPECT_EQ(COtherDesc::ms_iGWrpCID, 0);
        EXPECT_EQ(CPoint3Desc::ms_iGWrpCID, 1);
    }
    CWrapperClassRegistry::RemoveUser();
}

class ClassDescTest : public ::testing::Test
{
protected:
    // Creates a descriptor and registers it under a fresh type id. The id is written back because
    // derived classes name their base by it. The inherited member count is not worked out here; a
    // test that needs it sets it by hand. The tests do not delete the returned pointer.
    CClassDesc* AddClass(const char* p_pkName, int32_t p_iBase)
    {
        auto* pxDesc = new CClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iBaseTypeId = p_iBase;
        pxDesc->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(YStr(p_pkName), pxDesc);
        return pxDesc;
    }
    static void AddMember(CClassDesc* p_pxDesc, const char* p_pkName)
    {
        // The new entry is the last one, hence the index NumEntries() - 1 in the lines that fill
        // it.
        p_pxDesc->m_vxMembers.NewEntry();
        p_pxDesc->m_vxMembers[p_pxDesc->m_vxMembers.NumEntries() - 1].m_sName = p_pkName;
        p_pxDesc->m_vxMembers[p_pxDesc->m_vxMembers.NumEntries() - 1].m_xType = CTypePart(kiTypeInt, kiQualValue);
    }

    CZSLProcess m_xProcess;
};

TEST_F(ClassDescTest, LookupsWalkTheBaseChain)
{
    CClassDesc* pxBase = AddClass("CBase", kiTypeNone);
    AddMember(pxBase, "m_iA");
    AddMember(pxBase, "m_iB");
    CClassConst xConst(YStr("BT_Fill"), kiTypeBitset);
    pxBase->m_vxConsts.Add(xConst, 1);
    CClassDesc* pxDerived = AddClass("CDerived", pxBase->m_iTypeId);
    // Must equal the number of members in the base chain, because member indices start with the
    // inherited ones. With 2 inherited, indices 0 and 1 are m_iA and m_iB, 2 is m_iC, and 3 is
    // past the end.
    pxDerived->m_iInheritedMembers = 2;
    AddMember(pxDerived, "m_iC");
    CClassDesc* pxUnrelated = AddClass("CUnrelated", kiTypeNone);

    EXPECT_EQ(pxDerived->GetMemberName(1), YStr("m_iB"));
    EXPECT_EQ(pxDerived->GetMemberName(2), YStr("m_iC"));
    EXPECT_EQ(pxDerived->GetMemberName(3), YStr("<?>"));
    // A class counts as derived from itself.
    EXPECT_TRUE(IsDerivedFrom(pxDerived, pxDerived));
    EXPECT_TRUE(pxBase->IsBaseOf(pxDerived));
    EXPECT_FALSE(IsDerivedFrom(pxUnrelated, pxBase));
    // The argument is the number of steps up the chain: one step reaches CBase, two run past the
    // root and give null.
    EXPECT_EQ(pxDerived->GetBaseClass(1), pxBase);
    EXPECT_EQ(pxDerived->GetBaseClass(2), nullptr);

    const CClassDesc* pkOwner = nullptr;
    bool bConst = false;
    // Members and constants have separate index ranges, so index 0 means nothing without bConst,
    // and pkOwner tells whose list it belongs to.
    EXPECT_EQ(pxDerived->FindMemberOrConst(YStr("BT_Fill"), &pkOwner, &bConst), 0);
    EXPECT_EQ(pkOwner, pxBase);
    EXPECT_TRUE(bConst);
    EXPECT_EQ(pxDerived->FindMemberOrConst(YStr("m_iB"), &pkOwner, &bConst), 1);
    EXPECT_FALSE(bConst);
    EXPECT_EQ(pxDerived->FindMemberOrConst(YStr("m_iZ"), &pkOwner, &bConst), -1);
    // The second argument decides whether bases are searched. m_iA belongs to CBase, so a search
    // limited to CDerived fails.
    EXPECT_TRUE(pxDerived->FindMemberInHierarchy(YStr("m_iA"), true));
    EXPECT_FALSE(pxDerived->FindMemberInHierarchy(YStr("m_iA"), false));
}

TEST_F(ClassDescTest, SlotOwnerFollowsInheritedMarkers)
{
    CClassDesc* pxBase = AddClass("CBase", kiTypeNone);
    pxBase->m_xMethods.SetSlotCount(4);
    pxBase->m_xMethods.NewEntry(3);
    CClassDesc* pxDerived = AddClass("CDerived", pxBase->m_iTypeId);
    // The derived table takes over the slots with markers instead of entries, so the owner of slot
    // 3 has to be found by going up to the base.
    pxDerived->m_xMethods.InheritLayout(pxBase->m_xMethods);
    EXPECT_EQ(pxDerived->GetSlotOwner(3), pxBase);
    // Slot 1 exists in the layout but no class filled it, so it has no owner.
    EXPECT_EQ(pxDerived->GetSlotOwner(1), nullptr);
    // An entry of its own replaces the inherited marker, and the walk now stops at the derived
    // class.
    pxDerived->m_xMethods.NewEntry(3);
    EXPECT_EQ(pxDerived->GetSlotOwner(3), pxDerived);
}

TEST_F(ClassDescTest, BaseLoopsEndEveryWalk)
{
    CClassDesc* pxA = AddClass("CA", kiTypeNone);
    CClassDesc* pxB = AddClass("CB", pxA->m_iTypeId);
    EXPECT_TRUE(pxB->HasSoundBaseChain());
    // Closes the loop CA -> CB -> CA. It can only be done afterwards, since CB has no type id
    // until it is registered.
    pxA->m_iBaseTypeId = pxB->m_iTypeId;
    // With one inherited member claimed on both sides, index 0 always lies in the base. A name
    // lookup without a limit would go round the two classes for ever.
    pxA->m_iInheritedMembers = 1;
    pxB->m_iInheritedMembers = 1;
    EXPECT_FALSE(pxB->HasSoundBaseChain());
    EXPECT_EQ(pxB->GetMemberName(0), YStr("<?>"));
    // A name that exists nowhere forces the search through the entire chain, which is the case
    // that could fail to end.
    EXPECT_FALSE(pxB->FindMemberInHierarchy(YStr("m_iNone"), true));
    EXPECT_EQ(pxB->GetSlotOwner(0), nullptr);
}

TEST_F(ClassDescTest, ArchiveRoundTripKeepsEveryField)
{
    // The base is archived as a bare type id; this test registers no class under 300.
    CClassDesc* pxDesc = AddClass("CSaved", 300);
    pxDesc->m_iGeneration = 4;
    pxDesc->m_iInheritedMembers = 3;
    AddMember(pxDesc, "m_iOwn");
    pxDesc->m_vxMembers[0].m_iStatic = 1;
    pxDesc->m_vxConsts.Add(CClassConst(YStr("WF_Visible"), kiTypeBitset), 1);
    pxDesc->m_xMethods.SetSlotCount(3);
    pxDesc->m_xMethods.NewEntry(2)->m_xSignature.m_sName = "op_Assign";
    // May not exceed the size of the slot table, 3 here; a larger value makes reading fail, as the
    // next test shows.
    pxDesc->m_iInheritedSlots = 2;

    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    ASSERT_TRUE(pxDesc->DoArc(xArc));
    // The archive object is closed before it is opened again for reading on the same stream.
    xArc.Close();

    CClassDesc xRead(&m_xProcess);
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    ASSERT_TRUE(xRead.DoArc(xArc));
    EXPECT_EQ(xRead.m_sName, YStr("CSaved"));
    EXPECT_EQ(xRead.m_iGeneration, 4);
    EXPECT_EQ(xRead.m_iBaseTypeId, 300);
    EXPECT_EQ(xRead.m_iTypeId, pxDesc->m_iTypeId);
    EXPECT_TRUE(xRead.m_vxMembers == pxDesc->m_vxMembers);
    ASSERT_EQ(xRead.m_vxConsts.NumEntries(), 1);
    EXPECT_EQ(xRead.m_vxConsts[0].m_sName, YStr("WF_Visible"));
    EXPECT_EQ(xRead.m_xMethods.GetSignature(2).m_sName, YStr("op_Assign"));
    EXPECT_EQ(xRead.m_iInheritedMembers, 3);
    EXPECT_EQ(xRead.m_iInheritedSlots, 2);
}

TEST_F(ClassDescTest, ArchivedFieldsThatCannotBeRightDropTheArchive)
{
    struct CCase
    {
        const char* m_pkWhat;
        int32_t m_iBase;
        int32_t m_iInheritedMembers;
        int32_t m_iInheritedSlots;
    };
    // Each row spoils one field and leaves the others valid, so a refusal can be traced to that
    // field. The slot table stays empty, which makes a single inherited slot already too many.
    const CCase kaxCases[] = {
        {"own base", -7, 0, 0},
        {"negative inherited members", kiTypeNone, -1, 0},
        {"inherited slots beyond the table", kiTypeNone, 0, 1},
        {"base below -1", -3, 0, 0},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkWhat);
        CClassDesc xDesc(&m_xProcess);
        xDesc.m_iTypeId = 8200;
        // In the table -7 is only a mark for "the class itself", replaced here by the descriptor's
        // own id 8200.
        xDesc.m_iBaseTypeId = rkCase.m_iBase == -7 ? 8200 : rkCase.m_iBase;
        xDesc.m_iInheritedMembers = rkCase.m_iInheritedMembers;
        xDesc.m_iInheritedSlots = rkCase.m_iInheritedSlots;
        tltest::ByteStream xStream;
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(&xStream));
        // The result of writing is ignored on purpose, because only the reading side has to refuse
        // the data.
        xDesc.DoArc(xArc);
        xArc.Close();
        CClassDesc xRead(&m_xProcess);
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        EXPECT_FALSE(xRead.DoArc(xArc));
    }
    // A member count beyond the data.
    tltest::ByteStream xShort(
        std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x20, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    YArc xArc;
    ASSERT_TRUE(xArc.OpenRead(&xShort));
    CClassDesc xRead(&m_xProcess);
    EXPECT_FALSE(xRead.DoArc(xArc));
}

class WrapperInstTest : public ClassDescTest
{
protected:
    void SetUp() override
    {
        // Handed to the type manager below; the tests use the pointer but do not delete it.
        m_pxDesc = new CPoint3Desc(&m_xProcess);
        m_pxDesc->m_sName = "CPoint3";
        // The id must be registered before SetClassDesc can attach a descriptor to it.
        ASSERT_EQ(m_xProcess.GetTypeMgr().RegisterWrapperType(m_pxDesc->m_sName, 256), 256);
        m_pxDesc->m_iTypeId = 256;
        ASSERT_TRUE(m_xProcess.GetTypeMgr().SetClassDesc(256, m_pxDesc));
        // The order must match the indices in NewMemberHolder: 0 is m_iX and 1 is m_iY.
        AddMember(m_pxDesc, "m_iX");
        AddMember(m_pxDesc, "m_iY");
        // The counter is static and keeps what earlier tests added.
        CPoint3::ms_iDestroyed = 0;
    }

    CPoint3Desc* m_pxDesc = nullptr;
};

TEST_F(WrapperInstTest, ChildrenAreTheBasePartAndTheMembersOfALiveObject)
{
    auto* pxInst = static_cast<CPoint3Inst*>(m_pxDesc->NewInstance());
    EXPECT_EQ(pxInst->m_iTypeId, 256);
    // The descriptor has two members, but without a native object there is nothing to show as
    // children.
    EXPECT_EQ(pxInst->NumChildren(), 0);
    // Adopting passes ownership to the instance, so Delete below destroys the point exactly once.
    pxInst->AdoptNativeObject(new CPoint3{3, 4});
    EXPECT_EQ(pxInst->NumChildren(), 2);
    EXPECT_EQ(pxInst->GetChildName(1), YStr("m_iY"));
    // The base part takes child index 0 and shifts the members up by one, so m_iY moves from 1 to
    // 2.
    pxInst->m_bWithBase = true;
    EXPECT_EQ(pxInst->NumChildren(), 3);
    EXPECT_EQ(pxInst->GetChildName(0), YStr("Wrapper"));
    EXPECT_EQ(pxInst->GetChildName(2), YStr("m_iY"));
    EXPECT_NE(pxInst->GetChild(0), nullptr);
    // The text of a member child is its type name here, not the value 4.
    EXPECT_EQ(pxInst->GetChildValueText(2), YStr("int"));
    EXPECT_EQ(pxInst->FindChild(YStr("m_iX")), 1);
    EXPECT_TRUE(pxInst->HasValue());
    EXPECT_EQ(pxInst->GetValueText(), YStr("3,4"));
    pxInst->Delete(nullptr);
    EXPECT_EQ(CPoint3::ms_iDestroyed, 1);
}

TEST_F(WrapperInstTest, MemberHoldersAreMadeOnceAndBorrowTheField)
{
    auto* pxInst = static_cast<CPoint3Inst*>(m_pxDesc->NewInstance());
    EXPECT_EQ(pxInst->GetMemberHolder(0, &m_xProcess), nullptr);
    // Lives on the stack until the end of the test, so its own destructor runs after the final
    // count is checked.
    CPoint3 xPoint{7, 8};
    pxInst->SetBorrowedPtr(&xPoint);
    CClassInstance* pxHolder = pxInst->GetMemberHolder(1, &m_xProcess);
    ASSERT_NE(pxHolder, nullptr);
    EXPECT_EQ(pxInst->GetMemberHolder(1, &m_xProcess), pxHolder);
    EXPECT_EQ(pxInst->GetMemberHolder(2, &m_xProcess), nullptr);
    EXPECT_EQ(pxInst->m_iHoldersMade, 1);
    EXPECT_EQ(pxHolder->GetValueText(), YStr("8"));

    CClassInstance* pxRef = CClassInstance::CreateReference(pxInst);
    // A reference shares the holders of the instance it refers to instead of building its own.
    EXPECT_EQ(pxRef->GetMemberHolder(1, &m_xProcess), pxHolder);
    pxRef->Delete(nullptr);
    pxInst->Delete(nullptr);
    // A borrowed object stays with its owner.
    EXPECT_EQ(CPoint3::ms_iDestroyed, 0);
}

TEST_F(WrapperInstTest, AClonedInstanceSharesTheObjectWithoutOwningIt)
{
    auto* pxInst = static_cast<CPoint3Inst*>(m_pxDesc->NewInstance());
    pxInst->AdoptNativeObject(new CPoint3{1, 2});
    CClassInstance* pxClone = pxInst->Clone();
    EXPECT_EQ(pxClone->GetData(), pxInst->GetData());
    // Deleting the clone first shows that it does not destroy the shared object; only the owner's
    // Delete does.
    pxClone->Delete(nullptr);
    EXPECT_EQ(CPoint3::ms_iDestroyed, 0);
    pxInst->Delete(nullptr);
    EXPECT_EQ(CPoint3::ms_iDestroyed, 1);
}

}  // namespace
