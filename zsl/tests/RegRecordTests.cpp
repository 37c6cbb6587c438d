/*
 * Tests the decoding of class registration records, compact byte sequences that describe a native
 * class with its constants, members and method slots. At the bottom lies the prefix varint, which
 * stores nearly every number in a record and is tested first, in both directions. Above it,
 * CRegRecordReader turns the bytes into a CRegClassRecord with the help of the module's tables of
 * names, integers and global type ids. Damaged records are made by cutting or changing a good one,
 * and each must be refused.
 */
#include "testing/tlByteStream.h"
#include "yem/yArc.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslRegRecord.h"
#include "zsl/zslTypeMgr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Decodes a single value and, when asked, reports how many bytes the archive consumed, which shows
// that the decoder stops at the end of its number.
uint32_t ReadOne(const std::vector<uint8_t>& p_krBytes, int32_t* po_piUsed = nullptr)
{
    tltest::ByteStream xStream(p_krBytes);
    YArc xArc;
    xArc.OpenRead(&xStream);
    // Starts from a value that none of the tests expects, so a decoder that reports success
    // without storing anything is noticed.
    uint32_t iValue = 0xDEADBEEF;
    EXPECT_TRUE(DoArcPrefixVarint(xArc, iValue));
    if (po_piUsed != nullptr) {
        *po_piUsed = xArc.GetByteCount();
    }
    return iValue;
}

// The same DoArcPrefixVarint serves both directions and follows the mode in which the archive was
// opened. When a refusal is expected, the returned bytes show whether anything was written before
// it.
std::vector<uint8_t> WriteOne(uint32_t p_iValue, bool p_bExpectOk = true)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    EXPECT_EQ(DoArcPrefixVarint(xArc, p_iValue), p_bExpectOk);
    return xStream.m_viBytes;
}

TEST(PrefixVarint, DecodesTheDocumentedExamples)
{
    int32_t iUsed = 0;
    // Taken as a little-endian number the two bytes are 0x0CC1, or 3265. The low two bits, 01,
    // mark the two-byte form, and shifting them out leaves 816.
    EXPECT_EQ(ReadOne({0xC1, 0x0C}, &iUsed), 816u);
    EXPECT_EQ(iUsed, 2);
    // A clear lowest bit marks the one-byte form: 0xFE shifted right by one is 127, the largest
    // value that fits in it.
    EXPECT_EQ(ReadOne({0xFE}, &iUsed), 127u);
    EXPECT_EQ(iUsed, 1);
    EXPECT_EQ(ReadOne({0x01, 0x02}), 128u);
}

TEST(PrefixVarint, WritesTheSmallestFormAndReadsItBack)
{
    const struct
    {
        uint32_t m_iValue;
        size_t m_iBytes;
    } axCases[] = {
        {0, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {(1u << 21) - 1, 3}, {1u << 21, 4}, {kiMaxPrefixVarint, 4}};
    for (const auto& rkCase : axCases) {
        const std::vector<uint8_t> viBytes = WriteOne(rkCase.m_iValue);
        EXPECT_EQ(viBytes.size(), rkCase.m_iBytes) << rkCase.m_iValue;
        EXPECT_EQ(ReadOne(viBytes), rkCase.m_iValue);
    }
    EXPECT_TRUE(WriteOne(816) == std::vector<uint8_t>({0xC1, 0x0C}));
}

TEST(PrefixVarint, RefusesValuesItCannotHoldAndFirstBytesAnnouncingTooMuch)
{
    // 1 << 28 needs 29 bits, one more than four bytes can carry. Nothing may reach the stream when
    // the value is refused.
    EXPECT_TRUE(WriteOne(1u << 28, false).empty());
    // The ones at the low end of the first byte tell how many bytes follow. 0x0F has four of them
    // and asks for more than the four-byte limit; 0x03 has two and needs three bytes where only
    // two exist.
    for (const std::vector<uint8_t>& rkBytes :
         {std::vector<uint8_t>{0x0F, 0, 0, 0, 0}, std::vector<uint8_t>{0x03, 0}}) {
        tltest::ByteStream xStream(rkBytes);
        YArc xArc;
        xArc.OpenRead(&xStream);
        uint32_t iValue = 0;
        EXPECT_FALSE(DoArcPrefixVarint(xArc, iValue));
        // A failed read also closes the archive, so later reads cannot carry on in the middle of a
        // number.
        EXPECT_FALSE(xArc.IsOpen());
    }
}

// The first record of a game-mode module and its tables, as generated.
const std::vector<uint8_t> kviSpiritRecord = {0x02, 0x08, 0x06, 0x00, 0x0C, 0x00, 0x04, 0x60, 0x00,
                                              0x00, 0x06, 0xC1, 0x0C, 0x02, 0x08, 0x18, 0x0A, 0xE0,
                                              0x02, 0x08, 0x18, 0x0C, 0x60, 0x02, 0x0E, 0xB0};
// Records refer to names by their index in this table. Index 0 is the empty name, as found on
// method slots that hold nothing.
const char* const kapkSpiritNames[] = {"",
                                       "CSpiritMgrClient",
                                       "destructor",
                                       "GetSpiritDescription",
                                       "p_pxSpiritObj",
                                       "GetSpiritHandle",
                                       "ShowSpirits",
                                       "p_bShow"};

class SpiritRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The client's object class, registered earlier under global id 3.
        ASSERT_TRUE(m_xProcess.GetTypeMgr().MapGlobalTypeID(3, 300));
        // The tables are plain pointers with counts, so everything they point to must live as long
        // as the fixture. The counts have to match the arrays, as the reader checks indices
        // against them.
        m_xTables.m_ppkNames = kapkSpiritNames;
        m_xTables.m_iNameCount = 8;
        m_xTables.m_ppiGlobalIds = m_apiGlobalIds;
        m_xTables.m_iGlobalIdCount = 1;
    }

    // The reader is local to the call, so its error text is copied into the fixture before it
    // goes. 256 is the first type id of the module, and the record receives the result in
    // m_xRecord.
    bool Read(const std::vector<uint8_t>& p_krBytes)
    {
        CRegRecordReader xReader(m_xTables, 256, &m_xProcess.GetTypeMgr());
        const bool bOk = xReader.Read(p_krBytes.data(), p_krBytes.size(), m_xRecord);
        m_sError = xReader.GetError();
        return bOk;
    }

    CZSLProcess m_xProcess;
    // The table holds the address of this id and not its value, so a test can change the number
    // after SetUp and the next Read sees it.
    int32_t m_iObjGlobalId = 3;
    int32_t* m_apiGlobalIds[1] = {&m_iObjGlobalId};
    CRegModuleTables m_xTables;
    CRegClassRecord m_xRecord;
    YStr m_sError;
};

TEST_F(SpiritRecordTest, DecodesToTheDocumentedSlotsAndTypes)
{
    ASSERT_TRUE(Read(kviSpiritRecord)) << m_sError.c_str();
    EXPECT_EQ(m_xRecord.m_sName, YStr("CSpiritMgrClient"));
    // This is the offset from the module's first type id as stored in the record, not the resolved
    // id.
    EXPECT_EQ(m_xRecord.m_iTypeOffset, 4);
    EXPECT_EQ(m_xRecord.m_iBaseTypeId, kiTypeNone);
    EXPECT_EQ(m_xRecord.m_iInheritedMembers, 0);
    EXPECT_EQ(m_xRecord.m_iByteCount, 26);
    ASSERT_EQ(m_xRecord.m_vxMethods.NumEntries(), 6);
    // A method's index in the list is its slot number, so unused slots stay in the list as blank
    // entries to keep the later ones in place.
    for (int32_t iEmpty : {0, 2}) {
        EXPECT_TRUE(m_xRecord.m_vxMethods[iEmpty].m_xSignature.m_sName.IsEmpty());
        EXPECT_EQ(m_xRecord.m_vxMethods[iEmpty].m_iFlags, 0);
    }
    const CMethodEntry& rkDtor = m_xRecord.m_vxMethods[1];
    EXPECT_EQ(rkDtor.m_xSignature.m_sName, YStr("destructor"));
    EXPECT_EQ(rkDtor.m_iFlags, kiMethodExported);
    EXPECT_EQ(rkDtor.m_xReturnType.m_iTypeId, kiTypeVoid);

    const CMethodEntry& rkDesc = m_xRecord.m_vxMethods[3];
    EXPECT_EQ(rkDesc.m_xSignature.m_sName, YStr("GetSpiritDescription"));
    EXPECT_EQ(rkDesc.m_xReturnType.m_iTypeId, kiTypeString);
    ASSERT_EQ(rkDesc.m_xSignature.m_vxParams.NumEntries(), 1);
    EXPECT_EQ(rkDesc.m_xSignature.m_vxParams[0].m_sIdent, YStr("p_pxSpiritObj"));
    // The parameter's class is found in two steps: the pointer table gives global id 3, and the
    // type manager maps that to 300, as set up above.
    EXPECT_EQ(rkDesc.m_xSignature.m_vxParams[0].m_iTypeId, 300);
    EXPECT_EQ(rkDesc.m_xSignature.m_vxParams[0].m_iQualifier, kiQualPointer);

    EXPECT_EQ(m_xRecord.m_vxMethods[4].m_xReturnType.m_iTypeId, kiTypeInt);
    const CTypeRef& rkShow = m_xRecord.m_vxMethods[5].m_xSignature.m_vxParams[0];
    EXPECT_EQ(rkShow.m_sIdent, YStr("p_bShow"));
    EXPECT_EQ(rkShow.m_iTypeId, kiTypeBool);
    EXPECT_EQ(rkShow.m_iQualifier, kiQualValue);
}

TEST_F(SpiritRecordTest, AnUnregisteredPointerTableClassIsUnresolved)
{
    // Global id 9 is not mapped to a type. The record itself is still well formed, so reading
    // succeeds and just the parameter type stays kiTypeNone.
    m_iObjGlobalId = 9;
    ASSERT_TRUE(Read(kviSpiritRecord));
    EXPECT_EQ(m_xRecord.m_vxMethods[3].m_xSignature.m_vxParams[0].m_iTypeId, kiTypeNone);
}

TEST_F(SpiritRecordTest, EveryCutOfTheRecordIsRefused)
{
    // The loop tries all lengths from 0 to 25 of the 26 bytes. None may pass as a shorter record,
    // and each has to leave an error text.
    for (size_t i = 0; i < kviSpiritRecord.size(); ++i) {
        EXPECT_FALSE(Read(std::vector<uint8_t>(kviSpiritRecord.begin(), kviSpiritRecord.begin() + i))) << i;
        EXPECT_FALSE(m_sError.IsEmpty());
    }
}

TEST_F(SpiritRecordTest, CountsAndIndicesBeyondRecordOrTablesAreRefused)
{
    const struct
    {
        const char* m_pkWhat;
        size_t m_iByte;
        uint8_t m_iValue;
    } axCases[] = {
        {"method count beyond the record", 4, 0xFE},
        {"name index beyond the names", 0, 0x10},
        {"parameter count beyond the record", 13, 0xFE},
        {"pointer-table entry beyond the table", 15, 0x58},
    };
    for (const auto& rkCase : axCases) {
        std::vector<uint8_t> viBytes = kviSpiritRecord;
        viBytes[rkCase.m_iByte] = rkCase.m_iValue;
        EXPECT_FALSE(Read(viBytes)) << rkCase.m_pkWhat;
    }
    // Flags announce a billion constants in a record of a few bytes.
    EXPECT_FALSE(Read({0x02, 0x08, 0x06, 0x08, 0xF7, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_NE(m_sError.Find("constant count"), -1) << m_sError.c_str();
}

TEST(RegRecordTypes, TypeCodesDecodeByTheirLowBits)
{
    CRegModuleTables xTables;
    CRegRecordReader xReader(xTables, 400, nullptr);
    // With the low bits 11 the rest is a built-in type. With a clear lowest bit the rest is an
    // offset from the module's first type id, here 400 + 5. The third code finds nothing in the
    // empty tables and gives kiTypeNone.
    EXPECT_EQ(xReader.DecodeType((12u << 2) | 3), kiTypeString);
    EXPECT_EQ(xReader.DecodeType(5u << 1), 405);
    EXPECT_EQ(xReader.DecodeType((0u << 2) | 1), kiTypeNone);
    EXPECT_EQ(CRegRecordReader::QualifierOfMode(1), kiQualReference);
    EXPECT_EQ(CRegRecordReader::QualifierOfMode(3), kiQualPointer);
}

TEST(RegRecordMembers, ConstantsMembersAndSignaturesDecode)
{
    const char* const apkNames[] = {"", "CWin", "WF_Visible", "m_xOnClick", "ms_iCount"};
    // The constant in the record holds an index into this table and not the number itself: entry 0
    // supplies the 4 expected for WF_Visible.
    const int32_t aiInts[] = {4};
    CRegModuleTables xTables;
    xTables.m_ppkNames = apkNames;
    xTables.m_iNameCount = 5;
    xTables.m_piIntegers = aiInts;
    xTables.m_iIntegerCount = 1;
    // CWin, offset 0, no base, constants and members, 2 inherited members;
    // WF_Visible = ints[0]; m_xOnClick procref<void@string>; static int.
    const uint8_t aiRecord[] = {0x02, 0x00, 0x06, 0x2C, 0x02, 0x04, 0x00, 0x04, 0x00,
                                0x06, 0xC5, 0x11, 0x04, 0x18, 0x31, 0x03, 0x08, 0xE4};
    CRegRecordReader xReader(xTables, 256, nullptr);
    CRegClassRecord xRecord;
    ASSERT_TRUE(xReader.Read(aiRecord, sizeof aiRecord, xRecord)) << xReader.GetError().c_str();
    EXPECT_EQ(xRecord.m_iInheritedMembers, 2);
    ASSERT_EQ(xRecord.m_vxConsts.NumEntries(), 1);
    EXPECT_EQ(xRecord.m_vxConsts[0].m_iTypeId, kiTypeBitset);
    EXPECT_EQ(xRecord.m_vxConsts[0].m_iValue, 4);
    ASSERT_EQ(xRecord.m_vxMembers.NumEntries(), 2);
    const CTypeSigPart* pkSig = xRecord.m_vxMembers[0].m_xType.GetSignaturePart();
    ASSERT_NE(pkSig, nullptr);
    // A procedure reference carries its signature as a list with the return type first, so one
    // parameter makes two entries: void, then string.
    ASSERT_EQ(pkSig->m_vxEntries.NumEntries(), 2);
    EXPECT_EQ(pkSig->m_vxEntries[0].m_iTypeId, kiTypeVoid);
    EXPECT_EQ(pkSig->m_vxEntries[1].m_iTypeId, kiTypeString);
    EXPECT_EQ(xRecord.m_vxMembers[0].m_xType.m_iTypeId, kiTypeProcRef);
    EXPECT_EQ(xRecord.m_vxMembers[1].m_iStatic, 1);
    EXPECT_EQ(xRecord.m_vxMembers[1].m_xType.m_iTypeId, kiTypeInt);
    // The reader must consume exactly the whole array; a smaller count would mean that a part of
    // the record was skipped.
    EXPECT_EQ(xRecord.m_iByteCount, static_cast<int32_t>(sizeof aiRecord));
}

}  // namespace
