/*
 * Checks the three serialized forms of an attribute set: the full form by key name, the delta by
 * key index with an end byte, and the packed form in a plain buffer. The fixture loads one
 * definition text and attaches sets to the same key manager, because the indexed forms make sense
 * just between sets that share a key order. Values are set on one set, written, compared with
 * hand-built bytes, and read into another. The sent marks of single values and the dirty bits of
 * groups are followed separately, and damaged input must be refused.
 */
#include "ModelTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yPropDB.h"
#include "zem/zemAttribs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ZEM;
using modeltest::CLogCapture;
using Bytes = std::vector<uint8_t>;

namespace {

// Keys of "CHTR" by index: 0 hp (int), 1 speed (float), 2 name (string),
// 3 alive (bool), 4 born (game time).
const char* const kpkFormsDefText = R"(Root {
	categories = 'pos stats misc'
	attribs {
		hp {
			type = 'int'
			default = '100'
			flags = 'stats'
		}
		speed {
			type = 'float'
			flags = 'pos'
		}
	}
	CHTR {
		attribs {
			name {
				type = 'string'
				flags = 'misc'
			}
			alive {
				type = 'bool'
				default = '1'
				flags = 'misc'
			}
			born {
				type = 'gametime'
				flags = 'misc'
			}
		}
	}
}
)";

// The bits follow the order of the categories in the definition text, so reordering that line
// would break these masks. The top bit is carried by each defined key.
const uint32_t kdwFormsPos = 1;
const uint32_t kdwFormsStats = 2;
const uint32_t kdwFormsMisc = 4;
const uint32_t kdwDefined = 0x80000000u;

// The key manager is declared before the set, so it is built earlier and destroyed later than the
// set that holds a pointer to it.
class AttribsFormsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CPropDB xDB;
        ASSERT_TRUE(xDB.LoadFromString(kpkFormsDefText).IsOk());
        m_xMgr.LoadFromDB(xDB, "attribs_def.txt");
        Attach(m_xSet);
    }

    // A set at its defaults with nothing left to send.
    void Attach(CAttribs& p_rxSet)
    {
        p_rxSet.SetKeyMgr(&m_xMgr, CFourCC("CHTR").GetValue());
        p_rxSet.MarkSent(0xFFFFFFFFu);
    }

    // Hands back through the last parameter the groups that are still dirty after the write. The
    // count starts at -1, so the check for 0 shows that the writer really sets it.
    Bytes WriteDelta(uint32_t p_dwMask, bool p_bMarkSent, uint32_t& po_rdwLeft)
    {
        return modeltest::WriteBytes([&](YArc& p_rxArc) {
            int32_t iCount = -1;
            po_rdwLeft = m_xSet.DoYArcDelta(p_dwMask, p_rxArc, p_bMarkSent, iCount);
            EXPECT_EQ(iCount, 0);
        });
    }

    // The first call has no buffer and just measures, leaving the sent marks alone. The second
    // fills a buffer of exactly that size and marks the values as sent, so a repeated call returns
    // little more than the count.
    Bytes WritePacked(uint32_t p_dwMask)
    {
        const int32_t iSize = m_xSet.WritePacked(p_dwMask, nullptr, 0);
        Bytes viBytes(static_cast<size_t>(iSize));
        EXPECT_EQ(m_xSet.WritePacked(p_dwMask, viBytes.data(), iSize), iSize);
        return viBytes;
    }

    CLogCapture m_xLog;
    CTypedFixKeyMgr m_xMgr;
    CAttribs m_xSet;
};

// Copies raw memory, so numbers appended through it have the byte order of the machine running the
// tests.
void Append(Bytes& po_rviBytes, const void* p_pkData, size_t p_iCount)
{
    const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkData);
    po_rviBytes.insert(po_rviBytes.end(), pkBytes, pkBytes + p_iCount);
}

template <class T>
void AppendValue(Bytes& po_rviBytes, T p_xValue)
{
    Append(po_rviBytes, &p_xValue, sizeof p_xValue);
}

}  // namespace

TEST_F(AttribsFormsTest, FullFormSkipsDefaultsAndReadingRestoresThem)
{
    m_xSet.SetValue("hp", 5);
    m_xSet.SetValue("name", "bob");
    const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) { m_xSet.DoYArc(p_rxArc); });
    Bytes viExpected;
    // The form starts with the number of values that differ from their default, here 2. Each entry
    // is a length, the key name, a length and the value as text, and both lengths include the
    // terminating zero: 3 for hp, 2 for "5".
    AppendValue<int32_t>(viExpected, 2);
    AppendValue<int32_t>(viExpected, 3);
    Append(viExpected, "hp", 3);
    AppendValue<int32_t>(viExpected, 2);
    Append(viExpected, "5", 2);
    AppendValue<int32_t>(viExpected, 5);
    Append(viExpected, "name", 5);
    AppendValue<int32_t>(viExpected, 4);
    Append(viExpected, "bob", 4);
    EXPECT_EQ(viBytes, viExpected);

    CAttribs xOther;
    Attach(xOther);
    // speed is missing from the bytes, so reading must put it back to its default instead of
    // keeping 3.0; name is present and is overwritten.
    xOther.SetValue("speed", 3.0f);
    xOther.SetValue("name", "ann");
    ASSERT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { xOther.DoYArc(p_rxArc); }));
    EXPECT_EQ(xOther.GetValueAny("speed"), "0");
    EXPECT_EQ(xOther.GetValueAny("hp"), "5");
    EXPECT_EQ(xOther.GetValueAny("name"), "bob");
    EXPECT_EQ(xOther.GetValueAny("alive"), "1");
}

// The value of the unknown key must still be consumed, or the entry for hp behind it would be read
// from the wrong position.
TEST_F(AttribsFormsTest, FullFormSkipsUnknownKeysWithAWarning)
{
    Bytes viBytes;
    AppendValue<int32_t>(viBytes, 2);
    AppendValue<int32_t>(viBytes, 4);
    Append(viBytes, "zzz", 4);
    AppendValue<int32_t>(viBytes, 2);
    Append(viBytes, "1", 2);
    AppendValue<int32_t>(viBytes, 3);
    Append(viBytes, "hp", 3);
    AppendValue<int32_t>(viBytes, 2);
    Append(viBytes, "7", 2);
    EXPECT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) { m_xSet.DoYArc(p_rxArc); }));
    EXPECT_EQ(m_xSet.GetValueInt("hp"), 7);
    EXPECT_EQ(m_xLog.Count("Can't set value '1', don't contains key 'zzz'"), 1);
}

TEST_F(AttribsFormsTest, DeltaWithoutDirtyGroupsIsTheEndByteAlone)
{
    uint32_t dwLeft = 0;
    EXPECT_EQ(WriteDelta(0xFFFFFFFFu, true, dwLeft), Bytes{0xFF});
    EXPECT_EQ(dwLeft, 0u);
    m_xSet.SetValue("speed", 2.0f);
    // speed is dirty but lies in the pos group outside the mask, so no value is written and its
    // group is returned as still to be sent.
    EXPECT_EQ(WriteDelta(kdwFormsStats | kdwFormsMisc, true, dwLeft), Bytes{0xFF});
    EXPECT_EQ(dwLeft, kdwDefined | kdwFormsPos);
}

TEST_F(AttribsFormsTest, DeltaCarriesTheDirtyValuesOfTheMaskByType)
{
    m_xSet.SetValue("hp", 7);
    m_xSet.SetValue("speed", 1.5f);
    m_xSet.SetValue("name", "z");
    m_xSet.SetValue("alive", false);
    uint32_t dwLeft = 0;
    const Bytes viBytes = WriteDelta(kdwFormsStats | kdwFormsMisc, true, dwLeft);
    // Each value is its key index in one byte followed by data sized by its type: four bytes for
    // the int, a length and zero-terminated text for the string, one byte for the bool. Index 1 is
    // absent because speed is outside the mask, and 0xFF ends the list.
    Bytes viExpected{0};
    AppendValue<int32_t>(viExpected, 7);
    viExpected.push_back(2);
    AppendValue<int32_t>(viExpected, 2);
    Append(viExpected, "z", 2);
    viExpected.push_back(3);
    viExpected.push_back(0);
    viExpected.push_back(0xFF);
    EXPECT_EQ(viBytes, viExpected);
    EXPECT_EQ(dwLeft, kdwDefined | kdwFormsPos);
    // Marks are kept per value: hp was written and counts as sent, speed was not.
    EXPECT_EQ(m_xSet.GetValueRecord(0).m_bSent, 1);
    EXPECT_EQ(m_xSet.GetValueRecord(1).m_bSent, 0);

    CAttribs xOther;
    Attach(xOther);
    uint32_t dwReceived = 0;
    int32_t iCount = 0;
    // The reader is given mask 0 and still takes all values, so the mask limits writing alone. It
    // returns the groups it received and sets the count to the bytes read, 5 + 7 + 2 + 1 = 15.
    ASSERT_TRUE(modeltest::ReadBytes(
        viBytes, [&](YArc& p_rxArc) { dwReceived = xOther.DoYArcDelta(0, p_rxArc, false, iCount); }));
    EXPECT_EQ(dwReceived, kdwDefined | kdwFormsStats | kdwFormsMisc);
    EXPECT_EQ(iCount, static_cast<int32_t>(viBytes.size()));
    EXPECT_EQ(xOther.GetValueAny("hp"), "7");
    EXPECT_EQ(xOther.GetValueAny("name"), "z");
    EXPECT_EQ(xOther.GetValueAny("alive"), "0");
    // With marking switched off, a received value stays unsent in the receiver.
    EXPECT_EQ(xOther.GetValueRecord(0).m_bSent, 0);
}

TEST_F(AttribsFormsTest, DeltaReaderRefusesTruncatedInputAndUnknownIndices)
{
    m_xSet.SetValue("hp", 7);
    m_xSet.SetValue("name", "long name");
    uint32_t dwLeft = 0;
    const Bytes viBytes = WriteDelta(0xFFFFFFFFu, false, dwLeft);
    // The longest prefix lacks just the end byte and must fail too, although all its values are
    // complete.
    for (size_t iLength = 0; iLength < viBytes.size(); ++iLength) {
        CAttribs xOther;
        Attach(xOther);
        const Bytes viShort(viBytes.begin(), viBytes.begin() + static_cast<std::ptrdiff_t>(iLength));
        int32_t iCount = 0;
        EXPECT_FALSE(modeltest::ReadBytes(viShort, [&](YArc& p_rxArc) {
            xOther.DoYArcDelta(0, p_rxArc, false, iCount);
        })) << iLength;
    }
    int32_t iCount = 0;
    // CHTR has indices 0 to 4. The size of a value depends on its key, so after index 9 the reader
    // has no way to find the next entry.
    const Bytes viUnknown{9, 1, 2, 3, 4, 0xFF};
    EXPECT_FALSE(
        modeltest::ReadBytes(viUnknown, [&](YArc& p_rxArc) { m_xSet.DoYArcDelta(0, p_rxArc, false, iCount); }));
    EXPECT_EQ(m_xSet.NumEntries(), 5);
}

TEST_F(AttribsFormsTest, PackedFormSizesEachTypeAndRoundTrips)
{
    m_xSet.SetValue("hp", 7);
    m_xSet.SetValue("speed", 0.5f);
    m_xSet.SetValue("name", "bob");
    m_xSet.SetValue("alive", false);
    m_xSet.SetValue("born", Vesk::CGameTime(1.0));
    const int32_t iTimeChars = static_cast<int32_t>(std::strlen("1.000000"));
    // The parts are the count (4), hp and speed (1 index byte + 4 each), name (3 characters + 6),
    // alive (1 + 1) and born (8 characters + 3), which gives 36 bytes.
    EXPECT_EQ(m_xSet.WritePacked(0xFFFFFFFFu, nullptr, 0), 4 + 5 + 5 + (3 + 6) + 2 + (iTimeChars + 3));
    Bytes viSmall(8);
    // The count and hp alone need 4 + 5 = 9 bytes. A write that does not fit returns -1 and must
    // leave the marks alone, or the values would be lost for the next attempt.
    EXPECT_EQ(m_xSet.WritePacked(0xFFFFFFFFu, viSmall.data(), 8), -1);
    EXPECT_EQ(m_xSet.GetValueRecord(0).m_bSent, 0);

    const Bytes viBytes = WritePacked(0xFFFFFFFFu);
    EXPECT_EQ(m_xSet.GetValueRecord(0).m_bSent, 1);
    // Packing marks the values as sent but does not clear the dirty groups. The size of 4
    // afterwards is the count alone.
    EXPECT_EQ(m_xSet.GetDirtyGroups(), kdwDefined | kdwFormsPos | kdwFormsStats | kdwFormsMisc);
    EXPECT_EQ(m_xSet.WritePacked(0xFFFFFFFFu, nullptr, 0), 4);

    CAttribs xOther;
    Attach(xOther);
    // The return value is the number of bytes consumed, which lets a caller go on reading behind
    // the packed values.
    EXPECT_EQ(xOther.ReadPacked(viBytes.data(), static_cast<int32_t>(viBytes.size())),
              static_cast<int32_t>(viBytes.size()));
    EXPECT_EQ(xOther.GetValueAny("hp"), "7");
    EXPECT_EQ(xOther.GetValueAny("speed"), "0.5");
    EXPECT_EQ(xOther.GetValueAny("name"), "bob");
    EXPECT_EQ(xOther.GetValueAny("alive"), "0");
    EXPECT_EQ(xOther.GetValueAny("born"), "1.000000");
    // Values read from the packed form do not make the receiver's groups dirty, so they are not
    // passed on as its own changes.
    EXPECT_EQ(xOther.GetDirtyGroups(), 0u);
}

TEST_F(AttribsFormsTest, PackedReaderRefusesTruncatedAndDamagedInput)
{
    m_xSet.SetValue("name", "bob");
    m_xSet.SetValue("born", Vesk::CGameTime(1.0));
    const Bytes viBytes = WritePacked(kdwFormsMisc);
    for (size_t iLength = 0; iLength < viBytes.size(); ++iLength) {
        CAttribs xOther;
        Attach(xOther);
        EXPECT_EQ(xOther.ReadPacked(viBytes.data(), static_cast<int32_t>(iLength)), -1) << iLength;
    }
    Bytes viHugeText;
    AppendValue<int32_t>(viHugeText, 1);
    viHugeText.push_back(2);
    // Taken as a signed 32-bit number this length is -16, so a bounds check in signed arithmetic
    // would let it pass with one byte of text present.
    AppendValue<uint32_t>(viHugeText, 0xFFFFFFF0u);
    viHugeText.push_back('a');
    EXPECT_EQ(m_xSet.ReadPacked(viHugeText.data(), static_cast<int32_t>(viHugeText.size())), -1);
    // Count 1 in little-endian order, then key index 40, which CHTR does not have.
    const Bytes viUnknown{1, 0, 0, 0, 40};
    EXPECT_EQ(m_xSet.ReadPacked(viUnknown.data(), static_cast<int32_t>(viUnknown.size())), -1);
    EXPECT_EQ(m_xSet.NumEntries(), 5);
    // Without a key manager there are no keys to match the indices against, so even complete bytes
    // are refused.
    CAttribs xUnattached;
    EXPECT_EQ(xUnattached.ReadPacked(viBytes.data(), static_cast<int32_t>(viBytes.size())), -1);
}
