// The binding generator's output for the descriptions in tests/bind,
// registered with a process and called through its dispatchers.
#include "BindBase.zslbind.h"
#include "BindSpirit.zslbind.h"
#include "BindTestNatives.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstance.h"
#include "zsl/zslProcess.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(BindGenOutput, TheFirstRecordIsTheDocumentedOneAndTheNextStartsOnA4ByteBoundary)
{
    const std::vector<uint8_t> viExpected = {0x02, 0x08, 0x06, 0x00, 0x0C, 0x00, 0x04, 0x60, 0x00,
                                             0x00, 0x06, 0xC1, 0x0C, 0x02, 0x08, 0x18, 0x0A, 0xE0,
                                             0x02, 0x08, 0x18, 0x0C, 0x60, 0x02, 0x0E, 0xB0};
    const CRegModule& rkModule = kxZslModule_BindSpirit;
    // The table must hold at least 28 bytes before the reads below: 26 for the first record and 2
    // of zero padding, since the next multiple of 4 after 26 is 28.
    ASSERT_GE(rkModule.m_iRecordBytes, 28u);
    EXPECT_EQ(std::vector<uint8_t>(rkModule.m_pkRecords, rkModule.m_pkRecords + 26), viExpected);
    EXPECT_EQ(rkModule.m_pkRecords[26], 0);
    EXPECT_EQ(rkModule.m_pkRecords[27], 0);
    ASSERT_EQ(rkModule.m_iClassCount, 2);
    EXPECT_EQ(rkModule.m_pkClasses[0].m_iRecordSize, 26u);
    EXPECT_EQ(rkModule.m_pkClasses[1].m_iRecordOffset, 28u);
    EXPECT_EQ(rkModule.m_xTables.m_iNameCount, 11);
    EXPECT_STREQ(rkModule.m_xTables.m_ppkNames[4], "p_pxSpiritObj");
}

// Gives each test a process of its own with both modules registered. Tests find classes by name
// through Desc and run slots through Call. The test natives note their calls in the BindTestCalls
// log, which is how a test sees what really ran; the log outlives the fixture, so SetUp empties
// it.
class BindGenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BindTestCalls().clear();
        // The base module has to come first: CSpirit in the second module derives from CObj in
        // this one and is refused without it.
        ASSERT_TRUE(ZslRegister_BindBase(&m_xProcess));
        ASSERT_TRUE(ZslRegister_BindSpirit(&m_xProcess));
    }

    CClassDesc* Desc(const char* p_pkName)
    {
        CTypeMgr& rxTypeMgr = m_xProcess.GetTypeMgr();
        return rxTypeMgr.GetClassDesc(rxTypeMgr.FindTypeByName(YStr(p_pkName)));
    }

    // Calls method p_iSlot of a new instance of the class.
    bool Call(const char* p_pkClass, int32_t p_iSlot)
    {
        // No constructor slot is run on the new instance, and it is deleted when this function
        // returns, so only the return value, the log and the stack tell what happened.
        std::unique_ptr<CClassInstance> pxInstance(Desc(p_pkClass)->NewInstance());
        return pxInstance->CallMethod(p_iSlot, &m_xProcess.GetDefCtx());
    }

    CZSLProcess m_xProcess;
};

TEST_F(BindGenTest, ClassesGetTheirBatchIdsAndOtherModulesResolveThemByGlobalId)
{
    EXPECT_EQ(Desc("CObj")->m_iTypeId, 256);
    EXPECT_EQ(Desc("CUnit")->m_iTypeId, 257);
    EXPECT_EQ(Desc("CUnit")->m_iBaseTypeId, 256);
    // The second module starts after the first: offset 4 and offset 0.
    EXPECT_EQ(Desc("CSpiritMgrClient")->m_iTypeId, 262);
    // The first module took 256 and 257, so the second starts at 258: CSpirit is 258 + 0 and
    // CSpiritMgrClient is 258 + 4 = 262.
    EXPECT_EQ(Desc("CSpirit")->m_iTypeId, 258);
    EXPECT_EQ(Desc("CSpirit")->m_iBaseTypeId, 256);
    EXPECT_EQ(Desc("CSpirit")->m_iInheritedMembers, 3);
    EXPECT_EQ(m_xProcess.GetTypeMgr().GetTypePrefix(258), YStr("sp"));
    EXPECT_EQ(m_xProcess.GetTypeMgr().GetTypeFromGlobalTypeID(ZslGwid_CObj), 256);
    // The parameter is declared in the second module but its class lives in the first, so this
    // checks that a type from another module resolves to its id in this process.
    const CTypeRef& rkParam = Desc("CSpiritMgrClient")->m_xMethods.GetSignature(3).m_vxParams[0];
    EXPECT_EQ(rkParam.m_iTypeId, 256);
    EXPECT_EQ(rkParam.m_iQualifier, kiQualPointer);
}

TEST_F(BindGenTest, ConstantsAndMembersComeFromTheDescription)
{
    const CClassDesc* pkObj = Desc("CObj");
    ASSERT_EQ(pkObj->m_vxConsts.NumEntries(), 2);
    EXPECT_EQ(pkObj->m_vxConsts[1].m_sName, YStr("OF_Selected"));
    EXPECT_EQ(pkObj->m_vxConsts[1].m_iValue, 8);
    EXPECT_EQ(pkObj->m_vxConsts[1].m_iTypeId, kiTypeBitset);
    ASSERT_EQ(pkObj->m_vxMembers.NumEntries(), 3);
    EXPECT_EQ(pkObj->m_vxMembers[1].m_iStatic, 1);
    const CTypeSigPart* pkSig = pkObj->m_vxMembers[2].m_xType.GetSignaturePart();
    ASSERT_NE(pkSig, nullptr);
    EXPECT_EQ(pkSig->m_vxEntries[1].m_iTypeId, kiTypeString);
    // Inherited members are numbered first: CObj's three take 0 to 2, so the first of CUnit's own
    // is 3.
    EXPECT_EQ(Desc("CUnit")->GetMemberName(3), YStr("m_vPos"));
    EXPECT_EQ(Desc("CUnit")->GetMemberName(0), YStr("m_iHealth"));
}

TEST_F(BindGenTest, DerivedSlotsInheritOverrideAndAppend)
{
    const CMethodTable& rkUnit = Desc("CUnit")->m_xMethods;
    ASSERT_EQ(rkUnit.GetSlotCount(), 9);
    // Slot 1 replaces the inherited destructor, and 6 to 8 hold CUnit's own methods. The remaining
    // slots stay marked as inherited and lead to CObj.
    const int32_t aiKinds[] = {kiSlotInherited, kiSlotEntry, kiSlotInherited, kiSlotInherited, kiSlotInherited,
                               kiSlotInherited, kiSlotEntry, kiSlotEntry,     kiSlotEntry};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rkUnit.GetSlotKind(i), aiKinds[i]) << "slot " << i;
    }
    EXPECT_TRUE(rkUnit.IsStatic(5));
    EXPECT_EQ(rkUnit.GetSignature(8).m_vxParams.NumEntries(), 2);

    // A withheld default constructor is an empty, not exported entry.
    const CMethodTable& rkSpirit = Desc("CSpirit")->m_xMethods;
    EXPECT_EQ(rkSpirit.GetSlotKind(0), kiSlotEntry);
    EXPECT_FALSE(rkSpirit.IsExported(0));
    EXPECT_TRUE(rkSpirit.TakesContext(6));
    EXPECT_EQ(rkSpirit.GetSignature(6).m_vxParams[0].m_iTypeId, 262);
    EXPECT_EQ(rkSpirit.GetSignature(6).m_vxParams[0].m_iQualifier, kiQualReference);
}

TEST_F(BindGenTest, DispatchersNumberTheirCasesAsTheRecordsNumberTheSlots)
{
    EXPECT_TRUE(Call("CUnit", 1));
    EXPECT_TRUE(Call("CUnit", 4));
    EXPECT_TRUE(Call("CUnit", 6));
    EXPECT_TRUE(Call("CUnit", 8));
    EXPECT_TRUE(Call("CSpirit", 6));
    EXPECT_TRUE(Call("CSpiritMgrClient", 5));
    // The log follows the order of the calls. Slot 4 of CUnit still runs CObj.Draw, because
    // CUnit.Draw sits in slot 6 and does not replace it.
    EXPECT_EQ(BindTestCalls(), (std::vector<std::string>{"CUnit.destructor", "CObj.Draw", "CUnit.Draw", "CUnit.Draw_2",
                                                         "CSpirit.Haunt", "Mgr.ShowSpirits"}));
    BindTestCalls().clear();
    // Withheld and empty slots and unknown indices are not served.
    EXPECT_FALSE(Call("CSpirit", 0));
    EXPECT_FALSE(Call("CSpiritMgrClient", 0));
    EXPECT_FALSE(Call("CUnit", 99));
    EXPECT_TRUE(BindTestCalls().empty());
    EXPECT_TRUE(Desc("CObj")->CallStatic(5, &m_xProcess.GetDefCtx()));
}

TEST_F(BindGenTest, StaticCallsReachOnlyStaticSlots)
{
    // An instance method must never run without its object: the static
    // dispatcher serves the static slots, its own and inherited ones.
    CVMContext* pxContext = &m_xProcess.GetDefCtx();
    EXPECT_FALSE(Desc("CObj")->CallStatic(3, pxContext));
    EXPECT_FALSE(Desc("CObj")->CallStatic(0, pxContext));
    EXPECT_FALSE(Desc("CUnit")->CallStatic(6, pxContext));
    EXPECT_TRUE(BindTestCalls().empty());
    // Slot 5 belongs to CObj, yet the call through CUnit reaches it, as the log entry shows.
    EXPECT_TRUE(Desc("CUnit")->CallStatic(5, pxContext));
    EXPECT_EQ(BindTestCalls(), (std::vector<std::string>{"CObj.Find"}));
}

TEST_F(BindGenTest, ANativeWritesItsResultIntoTheCellBelowItsArguments)
{
    CVMStack& rxStack = m_xProcess.GetDefCtx().m_xStack;
    const int32_t iBase = rxStack.GetTop();
    // The result cell is pushed first and starts at -1, so finding 7 there proves that the native
    // wrote it. The top stays at iBase + 2 because the call pops nothing; removing both cells is
    // left to the caller.
    rxStack.PushDW(CellFromInt(-1));
    rxStack.PushDW(CellFromInt(1));
    EXPECT_TRUE(Call("CUnit", 7));
    EXPECT_EQ(IntFromCell(rxStack.GetAt(iBase)), 7);
    EXPECT_EQ(rxStack.GetTop(), iBase + 2);
}

TEST(BindGenRegistration, ADerivedClassWhoseBaseModuleIsMissingIsRefused)
{
    CZSLProcess xProcess;
    // CObj belongs to another module that this process never registered:
    // CSpirit has no base table to override slot 0 of.
    EXPECT_FALSE(ZslRegister_BindSpirit(&xProcess));
    CTypeMgr& rxTypeMgr = xProcess.GetTypeMgr();
    // Refusing one class does not undo the rest: the module reports failure, yet its independent
    // class is there. CSpirit can still be found by name, but its method table is empty.
    EXPECT_NE(rxTypeMgr.FindTypeByName(YStr("CSpiritMgrClient")), kiTypeNone);
    const CClassDesc* pkSpirit = rxTypeMgr.GetClassDesc(rxTypeMgr.FindTypeByName(YStr("CSpirit")));
    ASSERT_NE(pkSpirit, nullptr);
    EXPECT_EQ(pkSpirit->m_xMethods.GetSlotCount(), 0);
}

TEST(BindGenRegistration, ARecordOutsideTheModuleIsRefusedAndTheOthersStillRegister)
{
    // Works on copies, since the generated module is shared with other tests. The module copy
    // points into vxClasses, so the vector must live for as long as the module is used.
    std::vector<CRegModuleClass> vxClasses(kxZslModule_BindBase.m_pkClasses,
                                           kxZslModule_BindBase.m_pkClasses + kxZslModule_BindBase.m_iClassCount);
    // Entry 1 is CUnit. Its claimed size reaches past the module's record bytes, so CUnit is
    // missing afterwards while CObj still gets 256.
    vxClasses[1].m_iRecordSize = 100000;
    CRegModule xModule = kxZslModule_BindBase;
    xModule.m_pkClasses = vxClasses.data();
    CZSLProcess xProcess;
    EXPECT_FALSE(RegisterRegModule(xProcess.GetTypeMgr(), xModule));
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CObj")), 256);
    EXPECT_EQ(xProcess.GetTypeMgr().FindTypeByName(YStr("CUnit")), kiTypeNone);
}

}  // namespace
