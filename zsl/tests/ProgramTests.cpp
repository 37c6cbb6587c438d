/*
 * Covers the data a class and a program are made of: method tables with inheritance, constant
 * pools, class constants, member slot maps, procedure tables and procedure code. The tests first
 * build small tables by hand and query them, then write them to an in-memory stream through YArc
 * and read them into a second object. Further cases feed hand-written bytes to the same DoArc
 * functions and expect a refusal. Integers in those byte lists are little-endian, so 01 00 00 00
 * is a count of 1.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgram.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Grows the table only when the slot lies beyond its end, so filling a lower slot later leaves the
// size alone. Parameters are all passed by value and the flags are set to exported alone. The
// entry is returned so that a caller can add a procedure number in the same statement.
CMethodEntry& PutMethod(CMethodTable& p_rxTable, int32_t p_iSlot, const char* p_pkName,
                        std::initializer_list<int32_t> p_xParamTypes = {})
{
    if (p_iSlot >= p_rxTable.GetSlotCount()) {
        p_rxTable.SetSlotCount(p_iSlot + 1);
    }
    CMethodEntry& rxEntry = *p_rxTable.NewEntry(p_iSlot);
    rxEntry.m_xSignature.m_sName = p_pkName;
    for (int32_t iType : p_xParamTypes) {
        rxEntry.m_xSignature.m_vxParams.AddEntry(CTypeRef(iType, kiQualValue));
    }
    rxEntry.m_iFlags = kiMethodExported;
    return rxEntry;
}

// A base class with Draw at slot 7 and a derived class that defines its
// own Draw, as the compiler lays them out.
class DerivedTableTest : public ::testing::Test
{
protected:
    // The base has to be complete before InheritLayout runs, since the derived table takes its
    // markers from the slots that are filled at that moment. Slot 7 is then hidden, and slot 8
    // receives the derived Draw, which takes an int where the base version takes nothing.
    void SetUp() override
    {
        m_pxBase = NewClass("CBase", kiTypeNone);
        CMethodTable& rxBase = m_pxBase->m_xMethods;
        rxBase.SetSlotCount(8);
        PutMethod(rxBase, 0, "constructor");
        PutMethod(rxBase, 2, "op_Assign", {kiTypeInt}).m_iProcId = 4;
        PutMethod(rxBase, 5, "GetName");
        PutMethod(rxBase, 7, "Draw");

        m_pxDerived = NewClass("CDerived", m_pxBase->m_iTypeId);
        CMethodTable& rxDerived = m_pxDerived->m_xMethods;
        rxDerived.InheritLayout(rxBase);
        rxDerived.SetMarker(7, kiSlotHidden);
        PutMethod(rxDerived, 8, "Draw", {kiTypeInt});
    }

    // The type id comes from AddScriptType, so a base class must have been created before its id
    // can be passed in here. The test keeps plain pointers and does not delete the descriptors.
    CClassDesc* NewClass(const char* p_pkName, int32_t p_iBase)
    {
        CClassDesc* pxDesc = new CClassDesc(&m_xProcess);
        pxDesc->m_sName = p_pkName;
        pxDesc->m_iBaseTypeId = p_iBase;
        pxDesc->m_iTypeId = m_xProcess.GetTypeMgr().AddScriptType(pxDesc->m_sName, pxDesc);
        return pxDesc;
    }

    CZSLProcess m_xProcess;
    CClassDesc* m_pxBase = nullptr;
    CClassDesc* m_pxDerived = nullptr;
};

TEST_F(DerivedTableTest, InheritedLayoutMarksOnlyTheBaseSlotsThatHoldSomething)
{
    const CMethodTable& rkTable = m_pxDerived->m_xMethods;
    ASSERT_EQ(rkTable.GetSlotCount(), 9);
    // Base slots 0, 2 and 5 are filled and become inherited, while 1, 3, 4 and 6 stay empty. Slot
    // 7 would be inherited too, had SetUp not replaced its marker, and slot 8 is the class's own
    // entry.
    const int32_t aiExpected[] = {kiSlotInherited, kiSlotEmpty, kiSlotInherited, kiSlotEmpty, kiSlotEmpty,
                                  kiSlotInherited, kiSlotEmpty, kiSlotHidden,    kiSlotEntry};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rkTable.GetSlotKind(i), aiExpected[i]) << "slot " << i;
    }
    // An inherited slot resolves to the very entry object of the base, not to a copy, so changing
    // the base entry shows through the derived table.
    EXPECT_EQ(rkTable.GetEntry(5), m_pxBase->m_xMethods.GetOwnEntry(5));
    EXPECT_EQ(rkTable.GetSignature(5).m_sName, YStr("GetName"));
    // Inherited slots are not resolved for their procedure number.
    EXPECT_EQ(rkTable.GetProcID(2), kiProcNone);
    // Asking an empty slot for its signature or return type is allowed and yields an empty name
    // and void.
    EXPECT_EQ(rkTable.GetSignature(1).m_sName, YStr());
    EXPECT_EQ(rkTable.GetReturnType(1).m_iTypeId, kiTypeVoid);
}

TEST_F(DerivedTableTest, FindMethodSeesHiddenSlotsAndSignatureLookupPassesThemBy)
{
    const CMethodTable& rkTable = m_pxDerived->m_xMethods;
    // Lookup by name alone returns the first match, here the hidden slot 7, although the class's
    // own Draw sits at 8.
    EXPECT_EQ(rkTable.FindMethod(YStr("Draw")), 7);
    // The last argument decides whether hidden slots take part. Draw without parameters exists
    // only at the hidden slot 7, so the result is -1 without them and 7 with them.
    EXPECT_EQ(rkTable.FindBySignature(CMethodSignature(YStr("Draw")), false), -1);
    EXPECT_EQ(rkTable.FindBySignature(CMethodSignature(YStr("Draw")), true), 7);
    EXPECT_EQ(rkTable.FindBySignature(CMethodSignature(YStr("Draw"), CTypeRef(kiTypeInt, 0)), false), 8);
    EXPECT_TRUE(rkTable.IsOverloaded(YStr("Draw")));
    // Only entries the class defines itself count here: Draw gives 8, and GetName, which is merely
    // inherited, gives -1.
    EXPECT_EQ(rkTable.FindOwnMethod(YStr("Draw")), 8);
    EXPECT_EQ(rkTable.FindOwnMethod(YStr("GetName")), -1);
}

TEST_F(DerivedTableTest, FindMethodIgnoreCaseReportsOnlyAMisspelling)
{
    EXPECT_EQ(m_pxDerived->m_xMethods.FindMethodIgnoreCase(YStr("getname")), 5);
    // A name that already matches in case is no misspelling, so the result is -1 although GetName
    // exists at slot 5.
    EXPECT_EQ(m_pxDerived->m_xMethods.FindMethodIgnoreCase(YStr("GetName")), -1);
    // Hidden slots are passed by.
    EXPECT_EQ(m_pxDerived->m_xMethods.FindMethodIgnoreCase(YStr("draw")), 8);
}

TEST_F(DerivedTableTest, OverloadResolutionPrefersTheExactMatch)
{
    const CMethodTable& rkTable = m_pxDerived->m_xMethods;
    const CMethodSignature xCall(YStr("Draw"), CTypeRef(kiTypeInt, 0));
    EXPECT_EQ(rkTable.FindExactOverload(xCall), 8);
    // No conversion from real to int is considered: the parameter types must agree, or the call
    // has no exact overload.
    EXPECT_EQ(rkTable.FindExactOverload(CMethodSignature(YStr("Draw"), CTypeRef(kiTypeReal, 0))), -1);
}

TEST_F(DerivedTableTest, AssignOperatorIsFoundAtSlotTwoOfTheNearestClassWithAnEntry)
{
    // Clearing the flags removes the exported mark from the base operator. The derived slot 2 is
    // inherited, so both queries below reach this entry, and only the one that insists on an
    // exported operator fails.
    m_pxBase->m_xMethods.GetOwnEntry(2)->m_iFlags = 0;
    EXPECT_TRUE(m_pxDerived->m_xMethods.HasAssignOperator(false));
    EXPECT_FALSE(m_pxDerived->m_xMethods.HasAssignOperator(true));
    // An own entry at slot 2 now ends the search in the derived class, and PutMethod marks it as
    // exported, so the strict query succeeds whatever the base says.
    PutMethod(m_pxDerived->m_xMethods, 2, "op_Assign");
    EXPECT_TRUE(m_pxDerived->m_xMethods.HasAssignOperator(true));
}

TEST_F(DerivedTableTest, ABaseChainLoopEndsTheResolution)
{
    // Base and derived now name each other as base, and slot 3 is marked inherited in both.
    // Following the markers would go round for ever, so the lookup has to give up and return null.
    m_pxBase->m_iBaseTypeId = m_pxDerived->m_iTypeId;
    m_pxBase->m_xMethods.SetMarker(3, kiSlotInherited);
    m_pxDerived->m_xMethods.SetMarker(3, kiSlotInherited);
    EXPECT_EQ(m_pxDerived->m_xMethods.GetEntry(3), nullptr);
}

TEST_F(DerivedTableTest, ArchiveRoundTripKeepsMarkersAndEntriesButNotTheUsageMark)
{
    CMethodTable& rxTable = m_pxDerived->m_xMethods;
    // Two flags are added to the exported one. After reading, static must still be there and used
    // must be gone, because the usage mark is not archived.
    rxTable.GetOwnEntry(8)->m_iFlags |= kiMethodUsed | kiMethodStatic;
    rxTable.GetOwnEntry(8)->m_iProcId = 12;
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    ASSERT_TRUE(rxTable.DoArc(xArc));
    xArc.Close();

    CMethodTable xRead(&m_xProcess, m_pxDerived);
    xArc.OpenRead(&xStream);
    ASSERT_TRUE(xRead.DoArc(xArc));
    ASSERT_EQ(xRead.GetSlotCount(), rxTable.GetSlotCount());
    for (int32_t i = 0; i < xRead.GetSlotCount(); ++i) {
        EXPECT_EQ(xRead.GetSlotKind(i), rxTable.GetSlotKind(i)) << "slot " << i;
    }
    EXPECT_EQ(xRead.GetOwnEntry(8)->m_iFlags, kiMethodExported | kiMethodStatic);
    EXPECT_EQ(xRead.GetOwnEntry(8)->m_iProcId, 12);
    EXPECT_EQ(xRead.GetOwnEntry(8)->m_xSignature, rxTable.GetOwnEntry(8)->m_xSignature);
}

TEST(MethodTableArchive, DamagedSlotCountsAndTagsAreRefused)
{
    struct Case
    {
        const char* m_pkWhat;
        std::vector<uint8_t> m_viBytes;
    };
    // The count is a signed 32-bit value followed by one tag byte per slot. FF FF FF FF is -1, and
    // FF FF FF 7F is 2147483647 with data for a single slot. The last case announces an entry
    // under tag 3 and ends after two more bytes.
    const Case axCases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge count, one slot", {0xFF, 0xFF, 0xFF, 0x7F, 0x00}},
        {"unknown tag", {0x01, 0x00, 0x00, 0x00, 0x09}},
        {"entry cut short", {0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x00}},
    };
    for (const Case& rkCase : axCases) {
        tltest::ByteStream xStream(rkCase.m_viBytes);
        YArc xArc;
        xArc.OpenRead(&xStream);
        // Neither a process nor a class is needed to reject damaged data.
        CMethodTable xTable(nullptr, nullptr);
        EXPECT_FALSE(xTable.DoArc(xArc)) << rkCase.m_pkWhat;
    }
}

// The pool is given the address of the process, so the process is declared first and, as members
// are destroyed in reverse order, outlives it.
class ConstPoolTest : public ::testing::Test
{
protected:
    CZSLProcess m_xProcess;
    CConstPool m_xPool{&m_xProcess};
};

TEST_F(ConstPoolTest, EqualValuesShareAnEntryAndAbsentOnesAreOnlyAddedWhenAsked)
{
    // Each Add function returns the index of the entry. Adding the same vector again yields 0 once
    // more, and a lookup with false returns -1 without using up an index, which is why the string
    // then gets 1.
    EXPECT_EQ(m_xPool.AddVec2(Vec2{0.0f, 1.0f}, true), 0);
    EXPECT_EQ(m_xPool.AddVec2(Vec2{0.0f, 1.0f}, true), 0);
    EXPECT_EQ(m_xPool.AddString(YStr("abc"), false), -1);
    EXPECT_EQ(m_xPool.AddString(YStr("abc"), true), 1);
    EXPECT_EQ(m_xPool.AddString(YStr("abc"), false), 1);
    EXPECT_EQ(m_xPool.AddPoint(YPnt{1, 2}, true), 2);
    EXPECT_EQ(m_xPool.GetEntry(2)->m_iTypeId, kiTypePoint);
    EXPECT_EQ(m_xPool.GetEntry(3), nullptr);
}

TEST_F(ConstPoolTest, MatricesCompareByBitsAndVectorsAsFloats)
{
    ZslMat2 xPlus;
    ZslMat2 xMinus;
    // Negative zero equals positive zero as a float but has another bit pattern. The matrices
    // therefore take two entries, 0 and 1, whereas both vectors share entry 2.
    xMinus.m[3] = -0.0f;
    EXPECT_EQ(m_xPool.AddMat2(xPlus, true), 0);
    EXPECT_EQ(m_xPool.AddMat2(xMinus, true), 1);
    EXPECT_EQ(m_xPool.AddVec2(Vec2{0.0f, 0.0f}, true), 2);
    EXPECT_EQ(m_xPool.AddVec2(Vec2{-0.0f, 0.0f}, true), 2);
}

TEST_F(ConstPoolTest, ArchiveRoundTripRestoresEveryKind)
{
    // A string is stored as a count, its characters and a closing zero: "hello" takes 4 + 6 bytes,
    // and 14 with its type id. The three floats of the vector make 16 and the nine of the matrix
    // 40.
    m_xPool.AddString(YStr("hello"), true);
    m_xPool.AddVec3(Vec3{1.0f, 2.0f, 3.0f}, true);
    ZslMat3 xMat;
    xMat.m[8] = 9.0f;
    m_xPool.AddMat3(xMat, true);
    m_xPool.AddRect(YRct{1, 2, 3, 4}, true);
    m_xPool.AddColor(YColor(0x11223344u), true);
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    ASSERT_TRUE(m_xPool.DoArc(xArc));
    // The count, then per entry its type id and value: 4 + 14 + 16 + 40 + 20 + 8.
    EXPECT_EQ(xStream.m_viBytes.size(), 102u);

    CConstPool xRead(&m_xProcess);
    xArc.OpenRead(&xStream);
    ASSERT_TRUE(xRead.DoArc(xArc));
    ASSERT_EQ(xRead.NumEntries(), 5);
    // Lookups with false can only find what was read, so matching indices prove both the values
    // and their order.
    EXPECT_EQ(xRead.AddString(YStr("hello"), false), 0);
    EXPECT_EQ(xRead.AddVec3(Vec3{1.0f, 2.0f, 3.0f}, false), 1);
    EXPECT_EQ(xRead.AddMat3(xMat, false), 2);
    EXPECT_EQ(xRead.AddRect(YRct{1, 2, 3, 4}, false), 3);
    EXPECT_EQ(xRead.AddColor(YColor(0x11223344u), false), 4);
}

TEST_F(ConstPoolTest, ArchiveWithATypeWithoutPoolFormOrAHugeCountIsRefused)
{
    // The first list holds one entry whose type id 1 the pool cannot store. The second announces
    // 2147483647 entries but carries bytes for one, so reading must stop at the end of the data.
    const std::vector<std::vector<uint8_t>> avBytes = {
        {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00},
        {0xFF, 0xFF, 0xFF, 0x7F, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00},
    };
    for (const std::vector<uint8_t>& rkBytes : avBytes) {
        tltest::ByteStream xStream(rkBytes);
        YArc xArc;
        xArc.OpenRead(&xStream);
        EXPECT_FALSE(m_xPool.DoArc(xArc));
    }
}

TEST(ClassConstList, AddKeepsTheFlagAndFindByNameIsCaseSensitive)
{
    CClassConstList xList;
    CClassConst xConst(YStr("WF_Visible"), kiTypeBitset);
    xConst.m_iValue = 4;
    // Add returns the index of the new constant, and its second argument ends up in m_iFlag of the
    // stored copy.
    EXPECT_EQ(xList.Add(xConst, 1), 0);
    EXPECT_EQ(xList[0].m_iFlag, 1);
    EXPECT_EQ(xList.FindByName(YStr("WF_Visible")), 0);
    EXPECT_EQ(xList.FindByName(YStr("wf_visible")), -1);
}

TEST(MemberSlotMap, StaticMembersCountSeparatelyWithBit31)
{
    DynArray<CClassMember> vxMembers;
    for (const char* pkName : {"a", "b", "c"}) {
        vxMembers[vxMembers.NewEntry()].m_sName = pkName;
    }
    // Only b is static. Instance members a and c are numbered 0 and 1 without a gap, and b starts
    // its own count at 0 with bit 31 set, giving 0x80000000.
    vxMembers[1].m_iStatic = 1;
    DynArray<int32_t> viMap;
    BuildMemberSlotMap(vxMembers, viMap);
    ASSERT_EQ(viMap.NumEntries(), 3);
    EXPECT_EQ(viMap[0], 0);
    EXPECT_EQ(static_cast<uint32_t>(viMap[1]), 0x80000000u);
    EXPECT_EQ(viMap[2], 1);
}

TEST(ProcTable, RemovedNumbersAreReusedAndEmptySlotsAreNotFreedTwice)
{
    CProcTable xTable;
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(xTable.Add(new CProcCode(nullptr, YStr("p"))), i);
    }
    // Number 5 is removed twice and two negative numbers are passed in. None of the three extra
    // calls may add to the free numbers.
    xTable.Remove(5);
    xTable.Remove(5);
    xTable.Remove(-1);
    xTable.Remove(-2);
    EXPECT_EQ(xTable.Get(5), nullptr);
    EXPECT_EQ(xTable.Get(-2), nullptr);
    // The freed 5 is handed out first and then the table grows to 6. Had 5 been noted as free
    // twice, r would have taken the place of q.
    EXPECT_EQ(xTable.Add(new CProcCode(nullptr, YStr("q"))), 5);
    // The second removal of 5 must not hand the live number out again.
    EXPECT_EQ(xTable.Add(new CProcCode(nullptr, YStr("r"))), 6);
    EXPECT_EQ(xTable.Get(5)->m_sName, YStr("q"));
}

TEST(ProcTable, ArchiveRoundTripKeepsNumbersFreeSlotsAndLines)
{
    CProcTable xTable;
    for (int32_t i = 0; i < 3; ++i) {
        CProcCode* pxProc = new CProcCode(nullptr, YStr::Create("proc%d", i));
        pxProc->m_viCode.AddEntry(0xA0000000u + static_cast<uint32_t>(i));
        // The values -1 and 127 are the interesting ones for the line table: stored plus one they
        // become 0 and 128, which take one and two bytes.
        pxProc->m_viLines.AddEntry(i == 0 ? -1 : 127);
        xTable.Add(pxProc);
    }
    // Leaves a hole between two live procedures, so the archive has to keep the numbers of the
    // procedures around it.
    xTable.Remove(1);
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    ASSERT_TRUE(xTable.DoArc(xArc));

    CProcTable xRead;
    xArc.OpenRead(&xStream);
    ASSERT_TRUE(xRead.DoArc(xArc));
    ASSERT_EQ(xRead.GetSlotCount(), 3);
    EXPECT_EQ(xRead.Get(1), nullptr);
    EXPECT_EQ(xRead.Get(2)->m_sName, YStr("proc2"));
    EXPECT_EQ(xRead.Get(2)->m_viCode[0], 0xA0000002u);
    EXPECT_EQ(xRead.Get(2)->m_viLines[0], 127);
    EXPECT_EQ(xRead.Get(0)->m_viLines[0], -1);
    // The hole survives as a free number and not just as a null slot: the next procedure added
    // takes 1 and does not extend the table.
    EXPECT_EQ(xRead.Add(new CProcCode(nullptr, YStr("new"))), 1);
}

TEST(ProcCode, LineTableEntriesAreStoredAsVarintsOfLinePlusOne)
{
    CProcCode xProc(nullptr, YStr());
    for (int32_t iLine : {-1, 0, 127}) {
        xProc.m_viLines.AddEntry(iLine);
    }
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    ASSERT_TRUE(xProc.DoArc(xArc));
    // version, empty name (n = 1, zero), 0 words, 3 lines, then the varints.
    const std::vector<uint8_t> viTail = {0x03, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02};
    ASSERT_GE(xStream.m_viBytes.size(), viTail.size());
    EXPECT_EQ(
        std::vector<uint8_t>(xStream.m_viBytes.end() - static_cast<ptrdiff_t>(viTail.size()), xStream.m_viBytes.end()),
        viTail);
}

TEST(ProcCode, AHugeWordCountClaimsNoMoreThanTheDataHolds)
{
    // After the version and an empty name the data announces 2147483647 code words and then holds
    // four bytes, enough for one.
    std::vector<uint8_t> viBytes = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                    0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02, 0x03, 0x04};
    tltest::ByteStream xStream(viBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    CProcCode xProc(nullptr, YStr());
    EXPECT_FALSE(xProc.DoArc(xArc));
    // The bound shows that storage is not claimed for the announced count up front; the exact
    // number of words left after the refusal is not fixed here.
    EXPECT_LT(xProc.m_viCode.NumEntries(), 1 << 20);
}

}  // namespace
