/*
 * Fixes the byte form of packed integers by writing values, comparing the bytes and reading them
 * back, and checks the range of player slot numbers. The same DoUInt and DoSInt calls write or
 * read, depending on the archive that the helpers open. Values outside the coded range and input
 * that ends early must be refused without output or a changed variable.
 */
#include "ModelTestSupport.h"
#include "zemPackedIntArc.h"
#include "zem/zemPlayerSlotID.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEM;
using Bytes = std::vector<uint8_t>;

namespace {

// po_rbDone receives what DoUInt returned while writing, so a caller can check both the bytes and
// the success.
Bytes WriteUInt(uint32_t p_dwValue, uint32_t p_dwMinimum, bool& po_rbDone)
{
    return modeltest::WriteBytes(
        [&](YArc& p_rxArc) { po_rbDone = CPackedIntArc(p_rxArc).DoUInt(p_dwValue, p_dwMinimum); });
}

Bytes WriteSInt(int32_t p_iValue, bool& po_rbDone)
{
    return modeltest::WriteBytes([&](YArc& p_rxArc) { po_rbDone = CPackedIntArc(p_rxArc).DoSInt(p_iValue); });
}

}  // namespace

TEST(PackedIntArc, UnsignedValuesTakeOneToFourBytes)
{
    struct CCase
    {
        uint32_t m_dwValue;
        uint32_t m_dwMinimum;
        Bytes m_viBytes;
    };
    // The minimum is subtracted first, then the leading bits tell the length: 0 for one byte with
    // 7 value bits, 10 for two with 14, 110 for three with 21, 111 for four with 29. High bytes
    // come first. 138 - 10 = 128 no longer fits 7 bits and becomes 0x80 0x80.
    const CCase kaxCases[] = {
        {10, 10, {0x00}},
        {137, 10, {0x7F}},
        {138, 10, {0x80, 0x80}},
        {(1u << 14) - 1, 0, {0xBF, 0xFF}},
        {1u << 14, 0, {0xC0, 0x40, 0x00}},
        {(1u << 21) - 1, 0, {0xDF, 0xFF, 0xFF}},
        {1u << 21, 0, {0xE0, 0x20, 0x00, 0x00}},
        {(1u << 29) - 1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0xFFFFFFFFu, 0xE0000000u + 1, {0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const CCase& krCase : kaxCases) {
        bool bDone = false;
        EXPECT_EQ(WriteUInt(krCase.m_dwValue, krCase.m_dwMinimum, bDone), krCase.m_viBytes) << krCase.m_dwValue;
        EXPECT_TRUE(bDone);
        uint32_t dwRead = 0;
        EXPECT_TRUE(modeltest::ReadBytes(krCase.m_viBytes, [&](YArc& p_rxArc) {
            EXPECT_TRUE(CPackedIntArc(p_rxArc).DoUInt(dwRead, krCase.m_dwMinimum));
        }));
        EXPECT_EQ(dwRead, krCase.m_dwValue);
    }
}

TEST(PackedIntArc, SignedValuesDoubleTheMagnitudeAndFlagTheSign)
{
    struct CCase
    {
        int32_t m_iValue;
        Bytes m_viBytes;
    };
    // The coded number is twice the magnitude, plus 1 for a negative value: -1 gives 3, and -64
    // gives 129, which needs two bytes. The magnitude therefore has to stay below 2^28.
    const CCase kaxCases[] = {
        {0, {0x00}},
        {1, {0x02}},
        {-1, {0x03}},
        {63, {0x7E}},
        {-64, {0x80, 0x81}},
        {(1 << 28) - 1, {0xFF, 0xFF, 0xFF, 0xFE}},
        {-((1 << 28) - 1), {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const CCase& krCase : kaxCases) {
        bool bDone = false;
        EXPECT_EQ(WriteSInt(krCase.m_iValue, bDone), krCase.m_viBytes) << krCase.m_iValue;
        EXPECT_TRUE(bDone);
        // Starts with a value that no case expects, so a read that stores nothing is noticed.
        int32_t iRead = 12345;
        EXPECT_TRUE(modeltest::ReadBytes(krCase.m_viBytes,
                                         [&](YArc& p_rxArc) { EXPECT_TRUE(CPackedIntArc(p_rxArc).DoSInt(iRead)); }));
        EXPECT_EQ(iRead, krCase.m_iValue);
    }
}

TEST(PackedIntArc, WriterRefusesValuesOutsideTheCodedRange)
{
    bool bDone = true;
    EXPECT_TRUE(WriteUInt(1u << 29, 0, bDone).empty());
    EXPECT_FALSE(bDone);
    // 9 lies below the minimum 10, and the subtraction would wrap around.
    EXPECT_TRUE(WriteUInt(9, 10, bDone).empty());
    EXPECT_FALSE(bDone);
    // Doubling 2^28 gives 2^29, one more than 29 bits can hold.
    for (int32_t iValue : {1 << 28, -(1 << 28), INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(WriteSInt(iValue, bDone).empty()) << iValue;
        EXPECT_FALSE(bDone);
    }
}

TEST(PackedIntArc, ReadersRefuseTruncatedInput)
{
    for (const Bytes& krFull : {Bytes{0x80, 0x80}, Bytes{0xC0, 0x40, 0x00}, Bytes{0xE0, 0x20, 0x00, 0x00}}) {
        // Tries each shorter length, from no byte at all to one byte missing.
        for (size_t iLength = 0; iLength < krFull.size(); ++iLength) {
            const Bytes viShort(krFull.begin(), krFull.begin() + static_cast<std::ptrdiff_t>(iLength));
            uint32_t dwValue = 77;
            int32_t iValue = 77;
            modeltest::ReadBytes(viShort,
                                 [&](YArc& p_rxArc) { EXPECT_FALSE(CPackedIntArc(p_rxArc).DoUInt(dwValue, 0)); });
            modeltest::ReadBytes(viShort, [&](YArc& p_rxArc) { EXPECT_FALSE(CPackedIntArc(p_rxArc).DoSInt(iValue)); });
            // A failed read must leave the variable as it was.
            EXPECT_EQ(dwValue, 77u);
            EXPECT_EQ(iValue, 77);
        }
    }
}

TEST(PlayerSlotID, ValidFromZeroToFifteen)
{
    struct CCase
    {
        int32_t m_iValue;
        bool m_bValid;
    };
    for (const CCase& krCase : {CCase{-1, false}, CCase{0, true}, CCase{15, true}, CCase{16, false}}) {
        EXPECT_EQ(CPlayerSlotID(krCase.m_iValue).IsValid(), krCase.m_bValid) << krCase.m_iValue;
    }
    CPlayerSlotID xSlot = CPlayerSlotID::Last();
    // One step past the last slot, 15, gives 16, which is not valid.
    xSlot.Incr();
    EXPECT_FALSE(xSlot.IsValid());
    EXPECT_LT(CPlayerSlotID::First(), CPlayerSlotID::Last());
    EXPECT_EQ(CPlayerSlotID(), CPlayerSlotID::Invalid());
    modeltest::CLogCapture xLog;
    CPlayerSlotID(3).Dump();
    ASSERT_EQ(modeltest::CLogCapture::Dumps().size(), 1u);
    EXPECT_EQ(modeltest::CLogCapture::Dumps()[0], "PlayerSlot: 3");
}
