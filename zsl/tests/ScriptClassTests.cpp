/*
 * Follows script class descriptors through layout, static members, rebuild marking, type
 * references, static calls and archiving. The fixture registers classes in a process, and a small
 * native class that counts its constructor runs stands in wherever a test needs a real object.
 * Members are added first, LayoutMembers then gives them slots, and CreateStaticMembers on the
 * process makes the statics from that layout. References recorded by ResolveTypeID become
 * dependants of the other class through RegisterAsDependant, and rebuild marks travel along these
 * links.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslScriptClass.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslWrapper.h"
#include "zsl/zslInstNativPtr.h"

#include <gtest/gtest.h>

namespace {

struct CCounter
{};

// A native class whose constructor (method 0) counts its runs.
class CCounterInst : public CWrapperInst<CCounter>
{
public:
    using CWrapperInst<CCounter>::CWrapperInst;
    // Construction is a separate step from making the instance: until method 0 has run there is no
    // native object and the counter has not moved. Any other method number is reported as failed.
    bool CallMethod(int32_t p_iIndex, CVMContext*) override
    {
        if (p_iIndex != 0) {
            return false;
        }
        ++ms_iConstructed;
        AdoptNativeObject(new CCounter);
        return true;
    }
    CClassInstance* Clone() const override { return new CCounterInst(*this); }

    // Shared by all instances and kept from one test to the next, so a test has to set it to 0
    // before it counts.
    static inline int ms_iConstructed = 0;
};

class CCounterDesc : public CWrapperClassDesc
{
public:
    static inline int32_t ms_iGWrpCID = -1;
    explicit CCounterDesc(CZSLProcess* p_pxProcess) : CWrapperClassDesc(p_pxProcess, ms_iGWrpCID) {}
    // Returns an unconstructed holder; the caller still has to run method 0 to give it an object.
    // NewReference differs in passing kiInstReference, and such an instance is not constructed in
    // these tests.
    CClassInstance* NewInstance() override { return Stamp(new CCounterInst(GetProcess())); }
    CClassInstance* NewReference() override { return Stamp(new CCounterInst(GetProcess(), kiInstReference)); }
};

class ScriptClassTest : public ::testing::Test
{
protected:
    // The id comes from AddScriptType, so a base has to be added before the classes derived from
    // it.
    CScriptClassDesc* AddClass(const char* p_pkName, int32_t p_iBase = kiTypeNone)
    {
        auto* pxDesc = new CScriptClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iBaseTypeId = p_iBase;
        pxDesc->m_iTypeId = Types().AddScriptType(YStr(p_pkName), pxDesc);
        return pxDesc;
    }
    // Appends the declaration only. Slots are worked out by LayoutMembers, which has to be called
    // after the last member has been added.
    static void AddMember(CClassDesc* p_pxDesc, const char* p_pkName, int32_t p_iTypeId, bool p_bStatic,
                          int32_t p_iQualifier = kiQualValue)
    {
        const int32_t iIndex = p_pxDesc->m_vxMembers.NewEntry();
        p_pxDesc->m_vxMembers[iIndex].m_sName = p_pkName;
        p_pxDesc->m_vxMembers[iIndex].m_xType = CTypePart(p_iTypeId, p_iQualifier);
        p_pxDesc->m_vxMembers[iIndex].m_iStatic = p_bStatic ? 1 : 0;
    }
    // The native class takes the fixed id 256: the name is registered first and the descriptor is
    // attached to that id afterwards.
    int32_t AddCounterClass()
    {
        auto* pxDesc = new CCounterDesc(&m_xProcess);
        pxDesc->m_sName = "CCounter";
        pxDesc->m_iTypeId = Types().RegisterWrapperType(pxDesc->m_sName, 256);
        Types().SetClassDesc(256, pxDesc);
        return 256;
    }
    // A class C that refers to B, B to A; D derives from A; E stands alone.
    void BuildDependencies()
    {
        m_pxA = AddClass("CA");
        m_pxB = AddClass("CB");
        m_pxC = AddClass("CC");
        m_pxD = AddClass("CD", m_pxA->m_iTypeId);
        m_pxE = AddClass("CE");
        // ResolveTypeID notes the reference in the class that makes it. The loop below then enters
        // each class in the dependants of those it refers to, so it has to come after all
        // references are known.
        m_pxB->ResolveTypeID(m_pxA->m_iTypeId);
        m_pxC->ResolveTypeID(m_pxB->m_iTypeId);
        for (CScriptClassDesc* pxClass : {m_pxA, m_pxB, m_pxC, m_pxD, m_pxE}) {
            pxClass->RegisterAsDependant();
        }
    }
    CTypeMgr& Types() { return m_xProcess.GetTypeMgr(); }

    CZSLProcess m_xProcess;
    CScriptClassDesc* m_pxA = nullptr;
    CScriptClassDesc* m_pxB = nullptr;
    CScriptClassDesc* m_pxC = nullptr;
    CScriptClassDesc* m_pxD = nullptr;
    CScriptClassDesc* m_pxE = nullptr;
};

TEST_F(ScriptClassTest, StaticMembersAreNumberedApartFromInstanceMembers)
{
    CScriptClassDesc* pxBase = AddClass("CBase");
    AddMember(pxBase, "m_iBase", kiTypeInt, false);
    CScriptClassDesc* pxClass = AddClass("CClass", pxBase->m_iTypeId);
    // The inherited count does not shift the slot map, which covers the class's own members only
    // and starts again at 0. It does shift the member numbers used with GetStaticMember below.
    pxClass->m_iInheritedMembers = 1;
    AddMember(pxClass, "m_iA", kiTypeInt, false);
    AddMember(pxClass, "ms_iB", kiTypeInt, true);
    AddMember(pxClass, "m_iC", kiTypeInt, false);
    pxClass->LayoutMembers();
    ASSERT_EQ(pxClass->m_viMemberSlots.NumEntries(), 3);
    EXPECT_EQ(pxClass->m_viMemberSlots[0], 0);
    EXPECT_EQ(static_cast<uint32_t>(pxClass->m_viMemberSlots[1]), kiMemberSlotStatic | 0u);
    EXPECT_EQ(pxClass->m_viMemberSlots[2], 1);

    m_xProcess.CreateStaticMembers();
    ASSERT_EQ(pxClass->m_vpxStatics.NumEntries(), 1);
    // Member numbers include the inherited ones: 0 is m_iBase, 1 is m_iA, 2 is ms_iB and 3 is
    // m_iC. Only 2 is static, so the other numbers give null.
    CClassInstance* pxStatic = pxClass->GetStaticMember(2);
    ASSERT_NE(pxStatic, nullptr);
    EXPECT_EQ(pxStatic->m_iTypeId, kiTypeInt);
    EXPECT_EQ(pxStatic->GetValueText(), YStr("0"));
    EXPECT_NE(pxStatic->m_iFlags & kiInstBorrowed, 0u);
    EXPECT_EQ(pxClass->GetStaticMember(1), nullptr);
    EXPECT_EQ(pxClass->GetStaticMember(3), nullptr);
    EXPECT_EQ(pxClass->GetStaticMember(0), nullptr);
}

TEST_F(ScriptClassTest, AStaticMemberOfClassTypeIsConstructedOnce)
{
    const int32_t iCounter = AddCounterClass();
    CScriptClassDesc* pxClass = AddClass("CHolder");
    // The three statics differ only in their qualifier. The one held by value gets an object,
    // while the reference and the pointer start without one, so a single construction is expected.
    AddMember(pxClass, "ms_xCounter", iCounter, true);
    AddMember(pxClass, "ms_xrCounter", iCounter, true, kiQualReference);
    AddMember(pxClass, "ms_pxCounter", iCounter, true, kiQualPointer);
    pxClass->LayoutMembers();
    CCounterInst::ms_iConstructed = 0;
    m_xProcess.CreateStaticMembers();
    // The second call must change nothing, as m_bStaticsCreated is already set for the class.
    m_xProcess.CreateStaticMembers();
    EXPECT_EQ(CCounterInst::ms_iConstructed, 1);
    ASSERT_EQ(pxClass->m_vpxStatics.NumEntries(), 3);
    EXPECT_NE(pxClass->GetStaticMember(0)->GetData(), nullptr);
    EXPECT_NE(pxClass->GetStaticMember(1)->m_iFlags & kiInstReference, 0u);
    // The constructor call must leave no frame behind on the default context.
    EXPECT_EQ(m_xProcess.GetDefCtx().GetCallDepth(), 0);

    // Releasing empties the list and clears the created flag, so the next CreateStaticMembers
    // builds the statics afresh and the count rises to 2.
    pxClass->ReleaseStaticMembers(&m_xProcess.GetDefCtx());
    EXPECT_EQ(pxClass->m_vpxStatics.NumEntries(), 0);
    EXPECT_FALSE(pxClass->m_bStaticsCreated);
    m_xProcess.CreateStaticMembers();
    EXPECT_EQ(CCounterInst::ms_iConstructed, 2);
}

TEST_F(ScriptClassTest, StaticsOfAMissingTypeAreEmptyHoldersNotCells)
{
    CScriptClassDesc* pxClass = AddClass("CBroken");
    // No type is registered under 4000. The static is still created so that the member number
    // stays usable, but it has no data behind it.
    AddMember(pxClass, "ms_xLost", 4000, true);
    pxClass->LayoutMembers();
    m_xProcess.CreateStaticMembers();
    ASSERT_NE(pxClass->GetStaticMember(0), nullptr);
    EXPECT_EQ(pxClass->GetStaticMember(0)->GetData(), nullptr);
}

TEST_F(ScriptClassTest, RebuildMarksReachDependantsAndPullDownTheBaseChain)
{
    BuildDependencies();
    // The mark is pushed at once along the dependants, from A to B and on to C. D derives from A
    // without being listed as a dependant, so it learns of the rebuild only when NeedsRebuild
    // looks up its base chain, and then sets its own flag.
    m_pxA->MarkForRebuild();
    EXPECT_TRUE(m_pxB->m_bRebuild);
    EXPECT_TRUE(m_pxC->m_bRebuild);
    EXPECT_FALSE(m_pxD->m_bRebuild);
    EXPECT_TRUE(m_pxD->NeedsRebuild());
    EXPECT_TRUE(m_pxD->m_bRebuild);
    EXPECT_FALSE(m_pxE->NeedsRebuild());
    // Deriving from a class is not a recorded reference, which is why D is missing from this list.
    ASSERT_EQ(m_pxA->m_viDependants.NumEntries(), 1);
    EXPECT_EQ(m_pxA->m_viDependants[0], m_pxB->m_iTypeId);
}

TEST_F(ScriptClassTest, LoopsInDependantsOrBasesEndTheWalks)
{
    BuildDependencies();
    // Closes the circle: A now refers to C, C to B and B to A. The mark set on B must reach the
    // other two and stop when it comes back.
    m_pxA->ResolveTypeID(m_pxC->m_iTypeId);
    m_pxA->RegisterAsDependant();
    // Registering twice must not enter A twice among the dependants of C.
    m_pxA->RegisterAsDependant();
    EXPECT_EQ(m_pxC->m_viDependants.NumEntries(), 1);
    m_pxB->MarkForRebuild();
    EXPECT_TRUE(m_pxA->m_bRebuild);
    EXPECT_TRUE(m_pxC->m_bRebuild);

    CScriptClassDesc* pxX = AddClass("CX");
    CScriptClassDesc* pxY = AddClass("CY", pxX->m_iTypeId);
    // The bases of X and Y now point at each other. With neither marked, the walk must end and
    // answer false.
    pxX->m_iBaseTypeId = pxY->m_iTypeId;
    EXPECT_FALSE(pxY->NeedsRebuild());
}

TEST_F(ScriptClassTest, ResolveTypeIdRecordsOtherScriptClassesInOrder)
{
    CScriptClassDesc* pxClass = AddClass("CSelf");
    // The class's own id and built-in types come back unchanged and are not recorded. Ids of other
    // script classes are recorded, and the result is then an index into the reference list.
    EXPECT_EQ(pxClass->ResolveTypeID(pxClass->m_iTypeId), pxClass->m_iTypeId);
    EXPECT_EQ(pxClass->ResolveTypeID(kiTypeString), kiTypeString);
    EXPECT_EQ(pxClass->ResolveTypeID(8300), 0);
    // The list is kept in ascending order, so 8250 goes in front of 8300 and moves it from index 0
    // to 1. An index is therefore final only once all references have been recorded.
    EXPECT_EQ(pxClass->ResolveTypeID(8250), 0);
    EXPECT_EQ(pxClass->ResolveTypeID(8300), 1);
    EXPECT_EQ(pxClass->m_viReferencedTypes.NumEntries(), 2);
}

TEST_F(ScriptClassTest, ANativeImplementationMakesTheInstancesAndHasTheStatics)
{
    const int32_t iCounter = AddCounterClass();
    CScriptClassDesc* pxClass = AddClass("CCounter");
    // This link has to be in place before LayoutMembers. With it the class gets no slots and no
    // statics of its own, although ms_iOwn is declared, and NewInstance is answered by the native
    // descriptor with type id 256.
    pxClass->m_pxNativeImpl = Types().GetClassDesc(iCounter);
    AddMember(pxClass, "ms_iOwn", kiTypeInt, true);
    pxClass->LayoutMembers();
    EXPECT_EQ(pxClass->m_viMemberSlots.NumEntries(), 0);
    m_xProcess.CreateStaticMembers();
    EXPECT_EQ(pxClass->m_vpxStatics.NumEntries(), 0);
    CClassInstance* pxInstance = pxClass->NewInstance();
    ASSERT_NE(dynamic_cast<CCounterInst*>(pxInstance), nullptr);
    EXPECT_EQ(pxInstance->m_iTypeId, iCounter);
    pxInstance->Delete(nullptr);
}

TEST_F(ScriptClassTest, StaticCallsOpenAFrameForTheProcedureOrForwardToTheBase)
{
    CScriptClassDesc* pxBase = AddClass("CBase");
    pxBase->m_xMethods.SetSlotCount(4);
    auto* pxProc = new CProcCode(pxBase, YStr("Make"));
    // One code word gives the procedure a body. It is not run here: CallStatic opens the frame and
    // returns, as the call depth of 1 below shows.
    pxProc->m_viCode.AddEntry(0);
    pxBase->m_xMethods.NewEntry(3)->m_iProcId = m_xProcess.GetProcTable().Add(pxProc);
    CScriptClassDesc* pxClass = AddClass("CClass", pxBase->m_iTypeId);
    pxClass->m_xMethods.InheritLayout(pxBase->m_xMethods);
    // Growing the table after InheritLayout adds slot 4 for the class itself and keeps the
    // inherited marker at 3.
    pxClass->m_xMethods.SetSlotCount(5);
    pxClass->m_xMethods.NewEntry(4);

    CVMContext& rxContext = m_xProcess.GetDefCtx();
    // An entry without a procedure number cannot be called, nor can slot 9, which lies outside the
    // table. An empty body counts as a successful call that needs no frame.
    EXPECT_FALSE(pxClass->CallStatic(4, &rxContext));
    EXPECT_FALSE(pxClass->CallStatic(9, &rxContext));
    pxClass->m_xMethods.GetOwnEntry(4)->m_iProcId = kiProcEmptyBody;
    EXPECT_TRUE(pxClass->CallStatic(4, &rxContext));
    EXPECT_EQ(rxContext.GetCallDepth(), 0);

    ASSERT_TRUE(pxClass->CallStatic(3, &rxContext));
    EXPECT_EQ(rxContext.GetCallDepth(), 1);
    // The frame names the base as its class and not CClass, on which the call was made, because
    // the procedure in slot 3 belongs to the base.
    EXPECT_EQ(rxContext.m_pxCC, pxBase);
    EXPECT_EQ(rxContext.m_pxCS, pxProc);
    EXPECT_EQ(rxContext.m_iVI, 3);
    // The frame refers to the class and procedure that are removed next, so it has to be popped
    // first.
    rxContext.PopFrame(false);

    // Removing the class also takes its procedures out of the process's table. Number 0 is Make,
    // the only one added.
    EXPECT_TRUE(Types().RemoveScriptType(pxBase->m_iTypeId));
    EXPECT_EQ(m_xProcess.GetProcTable().Get(0), nullptr);
}

TEST_F(ScriptClassTest, ArchiveKeepsSlotMapSourceRecordAndReferences)
{
    CScriptClassDesc* pxClass = AddClass("CSaved");
    AddMember(pxClass, "m_iA", kiTypeInt, false);
    AddMember(pxClass, "ms_iB", kiTypeInt, true);
    pxClass->LayoutMembers();
    pxClass->m_iSourceRecord = 2;
    // The id is recorded without a class being registered under it, so the reference list can be
    // tested on its own.
    pxClass->ResolveTypeID(8400);
    pxClass->m_xConstPool.AddString(YStr("hello"), true);

    tltest::ByteStream xStream;
    YArc xArc;
    ASSERT_TRUE(xArc.OpenWrite(&xStream));
    ASSERT_TRUE(pxClass->DoArc(xArc));
    xArc.Close();
    CScriptClassDesc xRead(&m_xProcess);
    ASSERT_TRUE(xArc.OpenRead(&xStream));
    ASSERT_TRUE(xRead.DoArc(xArc));
    EXPECT_EQ(xRead.m_viMemberSlots.NumEntries(), 2);
    // The map is 0 for m_iA and the static bit with index 0 for ms_iB, and it must come back
    // unchanged.
    EXPECT_EQ(static_cast<uint32_t>(xRead.m_viMemberSlots[1]), kiMemberSlotStatic);
    EXPECT_EQ(xRead.m_iSourceRecord, 2);
    ASSERT_EQ(xRead.m_viReferencedTypes.NumEntries(), 1);
    EXPECT_EQ(xRead.m_viReferencedTypes[0], 8400);
    EXPECT_EQ(xRead.m_xConstPool.NumEntries(), 1);
}

TEST_F(ScriptClassTest, ArchivedSlotMapsAndReferencesThatCannotBeRightAreRefused)
{
    struct CCase
    {
        const char* m_pkWhat;
        std::vector<int32_t> m_viSlots;
        std::vector<int32_t> m_viRefs;
    };
    // The members are one instance and one static, so a matching map is 0 followed by the static
    // bit with index 0. The first three cases break that map. The last two leave it empty and put
    // in the references an id below the script range, or a descending order.
    const CCase kaxCases[] = {
        {"static index beyond the statics", {0, static_cast<int32_t>(kiMemberSlotStatic | 5u)}, {}},
        {"instance slot for a static member", {0, 1}, {}},
        {"one slot for two members", {0}, {}},
        {"native id among the references", {}, {300}},
        {"references out of order", {}, {8300, 8200}},
    };
    for (const CCase& rkCase : kaxCases) {
        SCOPED_TRACE(rkCase.m_pkWhat);
        CScriptClassDesc xDesc(&m_xProcess);
        AddMember(&xDesc, "m_iA", kiTypeInt, false);
        AddMember(&xDesc, "ms_iB", kiTypeInt, true);
        // Slots and references are filled in directly, since LayoutMembers and ResolveTypeID would
        // not produce such data.
        for (int32_t iSlot : rkCase.m_viSlots) {
            xDesc.m_viMemberSlots.AddEntry(iSlot);
        }
        for (int32_t iRef : rkCase.m_viRefs) {
            xDesc.m_viReferencedTypes.AddEntry(iRef);
        }
        tltest::ByteStream xStream;
        YArc xArc;
        ASSERT_TRUE(xArc.OpenWrite(&xStream));
        // The result of writing is not checked, as the test is about the reader: whatever was
        // stored, loading it must fail.
        xDesc.DoArc(xArc);
        xArc.Close();
        CScriptClassDesc xRead(&m_xProcess);
        ASSERT_TRUE(xArc.OpenRead(&xStream));
        EXPECT_FALSE(xRead.DoArc(xArc));
    }
}

}  // namespace
