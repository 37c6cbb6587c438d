/*
 * Pins how an object's state is stored, compared and announced, using a test object that records
 * its change notices. Fill gives the fields distinct values, the full, delta, command and
 * versioned forms write them through WriteBytes, and a second object reads them back for
 * comparison by size, offset and getter. Damaged input is fed to the same readers, which must
 * refuse it without touching the object. The direct delta reader is held to the archive reader's
 * results record by record. The remaining tests cover flag encodings, short events, combat reach,
 * motion, the tech tree part and copying.
 */
#include "ModelTestSupport.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "zem/zemObjBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using modeltest::CLogCapture;
using modeltest::ReadBytes;
using modeltest::WriteBytes;
using ZEM::CObjBase;

// Turns a four-letter type code into the number kept in the type field, so tests can compare it
// with raw bytes.
uint32_t Code(const char* p_pkText)
{
    return CFourCC(p_pkText).GetValue();
}

// An object that records its change notices and lets tests set the fields
// a server would fill.
class CTestObj : public CObjBase
{
public:
    // Keeps the notices in order and with repeats, so tests can check both which ones came and how
    // many.
    void OnChanged(uint32_t p_dwUpdateFlags) override { m_vdwChanges.push_back(p_dwUpdateFlags); }
    ZEM::COBox GetOBox() const override
    {
        // Counting the calls shows whether a radius came from a stored result or from the box; the
        // counter is mutable because the override is const.
        ++m_iBoxCalls;
        return m_xBox;
    }

    // Counts notices whose mask equals the flag exactly; a notice that combined several flags
    // would not be counted.
    int32_t Changes(uint32_t p_dwFlag) const
    {
        int32_t iCount = 0;
        for (uint32_t dwMask : m_vdwChanges) {
            iCount += dwMask == p_dwFlag ? 1 : 0;
        }
        return iCount;
    }

    // A sample with every field away from its default.
    void Fill()
    {
        // The three rotations are unit quaternions (0.6 and 0.8) about different axes, so a form
        // that swaps two of them is noticed. Only child slot 3 is filled, which also shows that
        // slots keep their index.
        m_dwType = Code("BLDG");
        m_dwFlags = 0x00018003;
        m_iOwner = 3;
        m_dwRndInvMask = 0x1234;
        SetPos(1.5f, -2.0f, 16.25f);
        m_qRot = Quat(0.0f, 0.0f, 0.6f, 0.8f);
        m_qAddRot = Quat(0.6f, 0.0f, 0.0f, 0.8f);
        m_qAddRotDest = Quat(0.0f, 0.6f, 0.0f, 0.8f);
        m_fAddRotDur = 2.5f;
        m_fFOWSize = 12.0f;
        m_vLastPos = Vec3(1.0f, 2.0f, 3.0f);
        m_sName = YStr("Hut");
        m_xGuid.FromString("abcdefghijklmnopabcdefghijklmnop");
        m_iAux144 = 77;
        m_iClassID = 42;
        m_byVisibleMask = 0x0F;
        m_iAux164 = 9;
        m_axGroupedChildren[3].m_xGuid.FromString("ppppoooonnnnmmmmllllkkkkjjjjiiii");
        m_axGroupedChildren[3].m_byAux = 5;
        m_xGroupedParent.FromString("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
        m_byGroupFlags = 3;
    }

    // The raw setters below write the field without sending a notice and without range checks, so
    // a test can start from states the normal setters would clamp or announce.
    void SetFlags(uint32_t p_dwFlags) { m_dwFlags = p_dwFlags; }
    void SetOwnerRaw(int32_t p_iOwner) { m_iOwner = p_iOwner; }
    void SetTypeRaw(const char* p_pkCode) { m_dwType = Code(p_pkCode); }
    void SetVisibleRaw(uint8_t p_byMask) { m_byVisibleMask = p_byMask; }
    uint32_t GetGroupAux(int32_t p_iSlot) const { return m_axGroupedChildren[p_iSlot].m_byAux; }
    int32_t GetAux144() const { return m_iAux144; }
    int32_t GetAux164() const { return m_iAux164; }
    float GetFOWSize() const { return m_fFOWSize; }
    uint8_t GetGroupFlags() const { return m_byGroupFlags; }

    std::vector<uint32_t> m_vdwChanges;
    ZEM::COBox m_xBox;
    mutable int32_t m_iBoxCalls = 0;
};

std::string Text(const YStr& p_krText)
{
    return p_krText.c_str();
}

// The fields that every form carries, for comparing two objects.
void ExpectSameCore(const CTestObj& p_krA, const CTestObj& p_krB)
{
    // Positions and rotations are compared as text, so differences smaller than the printed digits
    // do not count.
    EXPECT_EQ(p_krA.GetType(), p_krB.GetType());
    EXPECT_EQ(p_krA.GetFlags(), p_krB.GetFlags());
    EXPECT_EQ(p_krA.GetOwner(), p_krB.GetOwner());
    EXPECT_EQ(Text(p_krA.GetPos().ToYStr()), Text(p_krB.GetPos().ToYStr()));
    EXPECT_EQ(Text(p_krA.GetRot().ToString()), Text(p_krB.GetRot().ToString()));
    EXPECT_EQ(Text(p_krA.GetName()), Text(p_krB.GetName()));
    EXPECT_EQ(p_krA.GetClassID(), p_krB.GetClassID());
    EXPECT_EQ(p_krA.GetVisibleMask(), p_krB.GetVisibleMask());
    EXPECT_EQ(p_krA.GetFOWSize(), p_krB.GetFOWSize());
}

// Everything the forms carry.
void ExpectSameState(const CTestObj& p_krA, const CTestObj& p_krB)
{
    // Adds fields that some forms leave out, such as the inventory mask that the full form does
    // not carry. That makes it fit for checking that a refused read left a fresh object as it was.
    ExpectSameCore(p_krA, p_krB);
    EXPECT_EQ(p_krA.GetGuid(), p_krB.GetGuid());
    EXPECT_EQ(p_krA.GetRndInvMask(), p_krB.GetRndInvMask());
    EXPECT_EQ(Text(p_krA.GetAdditionalRot().ToString()), Text(p_krB.GetAdditionalRot().ToString()));
    EXPECT_EQ(p_krA.GetAux144(), p_krB.GetAux144());
}

int32_t ReadInt(const std::vector<uint8_t>& p_krBytes, size_t p_iAt)
{
    // Copies instead of casting the pointer because many fields start at odd offsets, such as 37
    // or 61. The bytes are taken in the machine's own order, and the caller must make sure that
    // four bytes exist at the offset.
    int32_t iValue = 0;
    std::memcpy(&iValue, p_krBytes.data() + p_iAt, sizeof iValue);
    return iValue;
}

float ReadFloat(const std::vector<uint8_t>& p_krBytes, size_t p_iAt)
{
    // The same unaligned copy for floats; in the full form the position starts at offset 9, right
    // after the one-byte owner.
    float fValue = 0.0f;
    std::memcpy(&fValue, p_krBytes.data() + p_iAt, sizeof fValue);
    return fValue;
}

// ---- flag word encodings ----

struct TAgeCase
{
    int32_t m_iSet;
    int32_t m_iGet;
    uint32_t m_dwBits;
};

TEST(ObjBaseFlags, AgeIsClampedAndSplitOverBits12To13And22)
{
    // Ages are held to 0 through 5. The two low bits of the age go to bits 12 and 13 and the third
    // to bit 22: 5 is binary 101, which gives 0x1000 plus 0x400000.
    const TAgeCase kaxCases[] = {
        {7, 5, 0x00401000}, {-1, 0, 0}, {4, 4, 0x00400000}, {3, 3, 0x00003000}, {1, 1, 0x00001000},
    };
    for (const TAgeCase& krCase : kaxCases) {
        CTestObj xObj;
        // Starting with all bits set proves that the setter clears old age bits before it writes,
        // and that it leaves the other bits alone.
        xObj.SetFlags(0xFFFFFFFF);
        xObj.SetAge(krCase.m_iSet);
        EXPECT_EQ(xObj.GetAge(), krCase.m_iGet) << krCase.m_iSet;
        EXPECT_EQ(xObj.GetFlags() & 0x00403000, krCase.m_dwBits) << krCase.m_iSet;
        EXPECT_EQ(xObj.GetFlags() | 0x00403000, 0xFFFFFFFF) << "other bits kept";
        // The age lies in two separate places of the word, yet setting it must send a single
        // notice.
        EXPECT_EQ(xObj.Changes(ZEM::UF_Flags), 1);
    }
}

struct TLevelCase
{
    bool m_bConstruct;
    int32_t m_iSet;
    uint32_t m_dwStored;
    int32_t m_iConstruct;
    int32_t m_iDestruct;
};

TEST(ObjBaseFlags, ConstructionAndDestructionShareBits28To30)
{
    // Three bits hold one state. An unfinished construction level n is stored as n + 1, so 0 gives
    // 1 and 3 gives 4. Stored 0 means fully built, which reads as construction 4 and destruction
    // 0. Destruction levels 1 and 2 are stored as 5 and 6. Values out of range are pulled to the
    // nearest level.
    const TLevelCase kaxCases[] = {
        {true, -3, 1, 0, 0}, {true, 0, 1, 0, 0},   {true, 3, 4, 3, 0},  {true, 4, 0, 4, 0},  {true, 9, 0, 4, 0},
        {false, 0, 0, 4, 0}, {false, -1, 0, 4, 0}, {false, 1, 5, 4, 1}, {false, 2, 6, 4, 2}, {false, 3, 6, 4, 2},
    };
    for (const TLevelCase& krCase : kaxCases) {
        CTestObj xObj;
        // Bits 28 to 30 start at zero while their neighbours, bit 31 included, are set, so the
        // expected word is simply this value with the stored level added in.
        xObj.SetFlags(0x8FFFFFFF);
        if (krCase.m_bConstruct) {
            xObj.SetConstructLevel(krCase.m_iSet);
        } else {
            xObj.SetDestructLevel(krCase.m_iSet);
        }
        EXPECT_EQ(xObj.GetFlags(), 0x8FFFFFFF | (krCase.m_dwStored << 28)) << krCase.m_iSet;
        EXPECT_EQ(xObj.GetConstructLevel(), krCase.m_iConstruct) << krCase.m_iSet;
        EXPECT_EQ(xObj.GetDestructLevel(), krCase.m_iDestruct) << krCase.m_iSet;
        // This also holds where the stored level is 0 and the word stays the same, so the level
        // setters notify without comparing, unlike the plain flag setters tested next.
        EXPECT_EQ(xObj.Changes(ZEM::UF_Flags), 1);
    }
}

TEST(ObjBaseFlags, SetFlagNotifiesOnlyWhenTheWordChanges)
{
    CTestObj xObj;
    // The flag is already off in a new object, so clearing it must stay silent. Of the two calls
    // that set it, only the first changes the word.
    xObj.SetSelectable(false);
    EXPECT_TRUE(xObj.m_vdwChanges.empty());
    xObj.SetSelectable(true);
    xObj.SetSelectable(true);
    EXPECT_TRUE(xObj.IsSelectable());
    EXPECT_EQ(xObj.m_vdwChanges, std::vector<uint32_t>{ZEM::UF_Flags});
}

TEST(ObjBaseFlags, AmphibianCompletesAHalfSetPair)
{
    CTestObj xObj;
    xObj.SetCanWalk(true);
    // Walking is already on, so only swimming changes here. Later swimming is already off and only
    // walking is cleared. With the two single setters that makes four notices.
    xObj.SetAmphibian(true);
    EXPECT_TRUE(xObj.CanSwim());
    EXPECT_TRUE(xObj.IsAmphibian());
    xObj.SetCanSwim(false);
    xObj.SetAmphibian(false);
    EXPECT_FALSE(xObj.CanWalk());
    EXPECT_EQ(xObj.Changes(ZEM::UF_Flags), 4);
}

TEST(ObjBaseFlags, MasksNotifyOnlyOnChange)
{
    CTestObj xObj;
    // The single-flag calls are inverted: passing false sets the bit, here 1 << 5 = 0x20, and a
    // clear bit such as 31 reads as true.
    xObj.SetRndInvMaskSingleFlagInv(5, false);
    EXPECT_EQ(xObj.GetRndInvMask(), 0x20u);
    EXPECT_FALSE(xObj.GetRndInvMaskSingleFlagInv(5));
    EXPECT_TRUE(xObj.GetRndInvMaskSingleFlagInv(31));
    // Index 40 lies outside the 32-bit mask and must be ignored; shifting by it would be
    // undefined. The next line sets the value already held and stays silent as well.
    xObj.SetRndInvMaskSingleFlagInv(40, false);
    xObj.SetRndInvMask(0x20);
    // A new object is already visible, so only the switch to invisible sends a notice.
    xObj.SetVisible(true);
    xObj.SetVisible(false);
    EXPECT_EQ(xObj.GetVisibleMask(), 0);
    EXPECT_EQ(xObj.m_vdwChanges, (std::vector<uint32_t>{ZEM::UF_RndInvMask, ZEM::UF_VisibleMask}));
}

// ---- full form ----

TEST(ObjBaseFullForm, LayoutCarriesOwnerAsOneByte)
{
    CTestObj xObj;
    xObj.Fill();
    // An owner of -1 has to fit in the single owner byte: it is written as 255 and must come back
    // as -1, not 255.
    xObj.SetOwnerRaw(-1);
    const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(xObj.DoYArc(p_rxArc)); });
    // The bracketed 4 + 4 is the name, a count and "Hut" with its zero. The offsets below follow
    // from this sum: owner at 8, position at 9, name count at 37, GUID at 45. A longer name would
    // move everything behind it.
    ASSERT_EQ(viBytes.size(), 4u + 4 + 1 + 12 + 16 + (4 + 4) + 16 + 4 + 4 + 4 + 1);
    EXPECT_EQ(static_cast<uint32_t>(ReadInt(viBytes, 0)), Code("BLDG"));
    EXPECT_EQ(viBytes[8], 255);
    EXPECT_EQ(ReadFloat(viBytes, 9), 1.5f);
    EXPECT_EQ(ReadInt(viBytes, 37), 4) << "name count with the terminating zero";
    EXPECT_EQ(std::memcmp(viBytes.data() + 45, xObj.GetGuid().GetBytes(), 16), 0);
    EXPECT_EQ(ReadInt(viBytes, 61), 77);
    EXPECT_EQ(ReadInt(viBytes, 69), 42);
    EXPECT_EQ(viBytes.back(), 0x0F);

    CTestObj xRead;
    EXPECT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { EXPECT_TRUE(xRead.DoYArc(p_rxArc)); }));
    ExpectSameCore(xObj, xRead);
    EXPECT_EQ(xRead.GetGuid(), xObj.GetGuid());
    EXPECT_EQ(xRead.GetOwner(), -1);
    EXPECT_EQ(xRead.GetAux144(), 77);
    // Reading the full form fills the fields directly; a notice here would report state that has
    // just arrived as a local change.
    EXPECT_TRUE(xRead.m_vdwChanges.empty());
}

TEST(ObjBaseFullForm, OwnerBeyondAByteIsLostOnlyInTheFullForm)
{
    CTestObj xObj;
    // 300 does not fit in one byte and keeps only its low eight bits, 300 - 256 = 44. The delta
    // form writes the owner as four bytes and keeps it whole.
    xObj.SetOwnerRaw(300);
    CTestObj xFull;
    CTestObj xDelta;
    ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArc(p_rxArc); }), [&](YArc& p_rxArc) { xFull.DoYArc(p_rxArc); });
    ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcDelta(p_rxArc, ZEM::UF_Owner); }),
              [&](YArc& p_rxArc) { xDelta.DoYArcDelta(p_rxArc, ZEM::UF_Owner); });
    EXPECT_EQ(xFull.GetOwner(), 44);
    EXPECT_EQ(xDelta.GetOwner(), 300);
}

// ---- delta form ----

TEST(ObjBaseDeltaForm, PosRotCarriesPositionAndBothRotations)
{
    CTestObj xObj;
    xObj.Fill();
    const std::vector<uint8_t> viBytes =
        WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(xObj.DoYArcDelta(p_rxArc, ZEM::UF_PosRot)); });
    // 12 bytes of position and two rotations of 16. Components are stored x, y, z, w, so offset 8
    // is the position's z, 20 the rotation's z and 28 the first component of the additional
    // rotation.
    ASSERT_EQ(viBytes.size(), 44u);
    EXPECT_EQ(ReadFloat(viBytes, 8), 16.25f);
    EXPECT_EQ(ReadFloat(viBytes, 20), 0.6f);
    EXPECT_EQ(ReadFloat(viBytes, 28), 0.6f) << "additional rotation x";
}

TEST(ObjBaseDeltaForm, ObjBaseItemsFollowTheFixedOrder)
{
    CTestObj xObj;
    xObj.Fill();
    const std::vector<uint8_t> viBytes =
        WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcDelta(p_rxArc, ZEM::UF_OBJBASE_ITEMS); });
    // The order is fixed by the format, not by the caller: type, flags, owner, the 44 bytes of
    // position and rotations, FOW size at 56, then the name with its count at 60 and its text at
    // 64.
    ASSERT_EQ(viBytes.size(), 4u + 4 + 4 + 44 + 4 + 8);
    EXPECT_EQ(static_cast<uint32_t>(ReadInt(viBytes, 0)), Code("BLDG"));
    EXPECT_EQ(static_cast<uint32_t>(ReadInt(viBytes, 4)), 0x00018003u);
    EXPECT_EQ(ReadInt(viBytes, 8), 3);
    EXPECT_EQ(ReadFloat(viBytes, 12), 1.5f);
    EXPECT_EQ(ReadFloat(viBytes, 56), 12.0f);
    EXPECT_EQ(ReadInt(viBytes, 60), 4);
    EXPECT_EQ(std::memcmp(viBytes.data() + 64, "Hut", 4), 0);
}

TEST(ObjBaseDeltaForm, EveryOwnBitRoundTripsAndForeignBitsCarryNothing)
{
    CTestObj xObj;
    xObj.Fill();
    // These bits belong to other parts of an object. On their own they must write nothing, not
    // even a marker, because the reader would have no way to skip it.
    const uint32_t dwForeign = ZEM::UF_Gfx | ZEM::UF_Anim | ZEM::UF_Attribs | ZEM::UF_SCEvents | ZEM::UF_Techtree;
    EXPECT_TRUE(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcDelta(p_rxArc, dwForeign); }).empty());

    const std::vector<uint8_t> viBytes =
        WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcDelta(p_rxArc, ZEM::UF_ObjBaseDelta | dwForeign); });
    // The 36 bytes are two rotations and the duration. The additional rotation therefore travels
    // twice when both groups are asked for, once with the position and once here.
    EXPECT_EQ(viBytes.size(), 4u + 4 + 4 + 4 + 44 + 4 + 8 + 1 + 4 + 36 + 4);
    CTestObj xRead;
    // The reader leaves out the foreign bits the writer was given and still stays in step, since
    // those bits added no bytes.
    EXPECT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { xRead.DoYArcDelta(p_rxArc, ZEM::UF_ObjBaseDelta); }));
    ExpectSameCore(xObj, xRead);
    EXPECT_EQ(xRead.GetRndInvMask(), 0x1234u);
    EXPECT_EQ(Text(xRead.GetAdditionalRot().ToString()), Text(xObj.GetAdditionalRot().ToString()));
    EXPECT_EQ(Text(xRead.GetAdditionalRotDest().ToString()), Text(xObj.GetAdditionalRotDest().ToString()));
    EXPECT_EQ(xRead.GetAdditionalRotDur(), 2.5f);
    EXPECT_EQ(xRead.GetAux164(), 9);
}

// ---- command and versioned forms ----

TEST(ObjBaseCmdForm, RoundTripsAndDropsThePathBlocker)
{
    CTestObj xObj;
    xObj.Fill();
    xObj.SetFlags(CObjBase::kdwPFBlocker | CObjBase::kdwIced);
    // Unlike the full form, this one stores the owner in four bytes, so 300 survives.
    xObj.SetOwnerRaw(300);
    const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(xObj.DoYArcCmd(p_rxArc)); });
    EXPECT_EQ(viBytes.size(), 4u + 4 + 4 + 4 + 12 + 16 + 4 + 12 + 8 + 16 + 4 + 1);
    CTestObj xRead;
    EXPECT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { EXPECT_TRUE(xRead.DoYArcCmd(p_rxArc)); }));
    EXPECT_EQ(xRead.GetFlags(), CObjBase::kdwIced);
    EXPECT_EQ(xRead.GetOwner(), 300);
    EXPECT_EQ(xRead.GetRndInvMask(), 0x1234u);
    EXPECT_EQ(Text(xRead.GetLastPos().ToYStr()), Text(xObj.GetLastPos().ToYStr()));
    // The blocker bit is still in the bytes and is cleared after loading, which is what sends the
    // one notice. The other fields arrive without any.
    EXPECT_EQ(xRead.m_vdwChanges, std::vector<uint32_t>{ZEM::UF_Flags});
}

TEST(ObjBaseVersionedForm, EachVersionReadsBackWhatItWrote)
{
    // Indexed by version, with entry 0 as filler. Version 4 adds the four-byte inventory mask.
    // Version 5 adds 16 child slots of 17 bytes, a GUID and its aux byte, and then 17 more for the
    // parent GUID and the group flags, 359 in all.
    const size_t kaiSizes[] = {0, 66, 65, 66, 70, 70 + 16 * 17 + 17};
    for (int32_t iVersion = 1; iVersion <= 5; ++iVersion) {
        CTestObj xObj;
        xObj.Fill();
        xObj.SetFlags(0x10);
        const std::vector<uint8_t> viBytes =
            WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(xObj.DoYArcVersioned(p_rxArc, iVersion)); });
        EXPECT_EQ(viBytes.size(), kaiSizes[iVersion]) << iVersion;
        CTestObj xRead;
        EXPECT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { EXPECT_TRUE(xRead.DoYArcVersioned(p_rxArc, iVersion)); }))
            << iVersion;
        EXPECT_EQ(Text(xRead.GetName()), Text(xObj.GetName())) << iVersion;
        EXPECT_EQ(xRead.GetAux144(), 77) << iVersion;
        // Below version 4 the mask is not in the data, so the reader keeps its own 0. The type
        // here is BLDG; FOOD is treated differently, as tested further down.
        EXPECT_EQ(xRead.GetRndInvMask(), iVersion >= 4 ? 0x1234u : 0u) << iVersion;
        EXPECT_EQ(xRead.HasGroupedChildren(), iVersion >= 5) << iVersion;
        EXPECT_EQ(xRead.Changes(ZEM::UF_Group), iVersion >= 5 ? 1 : 0) << iVersion;
    }
}

TEST(ObjBaseVersionedForm, VersionTwoTakesTheVisibleMaskFromFlagBit4)
{
    // Version 2 stores no mask byte. The reader makes one from flag bit 4: 0x10 gives 255 and 0x0F
    // gives 0. The values 0x33 and 0x44 are set so that neither the writer's nor the reader's own
    // mask can be mistaken for the result.
    for (const uint32_t dwFlags : {0x10u, 0x0Fu}) {
        CTestObj xObj;
        xObj.SetFlags(dwFlags);
        xObj.SetVisibleRaw(0x33);
        CTestObj xRead;
        xRead.SetVisibleRaw(0x44);
        ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcVersioned(p_rxArc, 2); }),
                  [&](YArc& p_rxArc) { xRead.DoYArcVersioned(p_rxArc, 2); });
        EXPECT_EQ(xRead.GetVisibleMask(), dwFlags == 0x10u ? 255 : 0);
    }
}

TEST(ObjBaseVersionedForm, FoodBeforeVersion4GetsTheDefaultInventoryMask)
{
    for (const char* pkType : {"FOOD", "CHTR"}) {
        CTestObj xObj;
        xObj.SetTypeRaw(pkType);
        CTestObj xRead;
        xRead.SetRndInvMask(0x7);
        // Setting the mask just above sent a notice of its own, which would spoil the count below.
        xRead.m_vdwChanges.clear();
        ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcVersioned(p_rxArc, 3); }),
                  [&](YArc& p_rxArc) { xRead.DoYArcVersioned(p_rxArc, 3); });
        const bool bFood = std::strcmp(pkType, "FOOD") == 0;
        // 0xFE0 sets bits 5 to 11 and replaces the reader's mask for FOOD only; another type keeps
        // what it had, because version 3 carries no mask.
        EXPECT_EQ(xRead.GetRndInvMask(), bFood ? 0xFE0u : 0x7u) << pkType;
        EXPECT_EQ(xRead.Changes(ZEM::UF_RndInvMask), bFood ? 1 : 0) << pkType;
    }
}

TEST(ObjBaseVersionedForm, ReadingClearsTransientFlagsEachWithANotice)
{
    CTestObj xObj;
    const uint32_t dwTransient = CObjBase::kdwPFBlocker | CObjBase::kdwIced | CObjBase::kdwPoisoned;
    // The hitable flag goes along to show that only the transient ones are cleared. They are
    // cleared one by one after loading, hence three notices.
    xObj.SetFlags(dwTransient | CObjBase::kdwHitable);
    CTestObj xRead;
    ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcVersioned(p_rxArc, 5); }),
              [&](YArc& p_rxArc) { xRead.DoYArcVersioned(p_rxArc, 5); });
    EXPECT_EQ(xRead.GetFlags(), CObjBase::kdwHitable);
    EXPECT_EQ(xRead.Changes(ZEM::UF_Flags), 3);
    EXPECT_EQ(xRead.GetGroupAux(3), 0u);
}

TEST(ObjBaseVersionedForm, GroupSlotsTravelFromVersion5)
{
    CTestObj xObj;
    xObj.Fill();
    CTestObj xRead;
    ReadBytes(WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcVersioned(p_rxArc, 5); }),
              [&](YArc& p_rxArc) { xRead.DoYArcVersioned(p_rxArc, 5); });
    EXPECT_EQ(xRead.GetGroupedChild(3), xObj.GetGroupedChild(3));
    EXPECT_EQ(xRead.GetGroupAux(3), 5u);
    EXPECT_EQ(xRead.GetGroupedParent(), xObj.GetGroupedParent());
    EXPECT_EQ(xRead.GetGroupFlags(), 3);
    EXPECT_TRUE(xRead.HasGroupedParent());
    // Slot 16 is one past the last; asking for it must give a null GUID rather than read beyond
    // the array.
    EXPECT_TRUE(xRead.GetGroupedChild(16).IsNull());
}

// ---- damaged input ----

TEST(ObjBaseForms, TruncatedInputIsRefusedAndChangesNothing)
{
    // The lambdas capture nothing, so they convert to plain function pointers and all forms can
    // run through one loop.
    struct TForm
    {
        const char* m_pkName;
        bool (*m_pfDo)(CTestObj&, YArc&);
    };
    const TForm kaxForms[] = {
        {"full", [](CTestObj& p_rxObj, YArc& p_rxArc) { return p_rxObj.DoYArc(p_rxArc); }},
        {"delta", [](CTestObj& p_rxObj, YArc& p_rxArc) { return p_rxObj.DoYArcDelta(p_rxArc, ZEM::UF_ObjBaseDelta); }},
        {"cmd", [](CTestObj& p_rxObj, YArc& p_rxArc) { return p_rxObj.DoYArcCmd(p_rxArc); }},
        {"versioned", [](CTestObj& p_rxObj, YArc& p_rxArc) { return p_rxObj.DoYArcVersioned(p_rxArc, 5); }},
    };
    for (const TForm& krForm : kaxForms) {
        CTestObj xObj;
        xObj.Fill();
        // A completed read would clear this flag and send a notice. If a reader did that before
        // finding the data short, the empty notice list below would catch it.
        xObj.SetFlags(CObjBase::kdwPFBlocker);
        const std::vector<uint8_t> viBytes = WriteBytes([&](YArc& p_rxArc) { krForm.m_pfDo(xObj, p_rxArc); });
        // Tries every length from nothing to one byte short. No cut may pass, so a reader must
        // hold back all fields until the last one has arrived.
        for (size_t iCut = 0; iCut < viBytes.size(); ++iCut) {
            CLogCapture xLog;
            CTestObj xRead;
            const std::vector<uint8_t> viShort(viBytes.begin(), viBytes.begin() + static_cast<ptrdiff_t>(iCut));
            // Two results are checked: the form returns false, and the archive is no longer open,
            // which makes ReadBytes false as well.
            EXPECT_FALSE(ReadBytes(viShort, [&](YArc& p_rxArc) { EXPECT_FALSE(krForm.m_pfDo(xRead, p_rxArc)); }));
            ExpectSameState(CTestObj(), xRead);
            EXPECT_TRUE(xRead.m_vdwChanges.empty()) << krForm.m_pkName << " cut at " << iCut;
            // One damaged record gives one log line, however many fields are missing behind the
            // cut.
            ASSERT_EQ(xLog.Lines().size(), 1u) << krForm.m_pkName << " cut at " << iCut;
            EXPECT_EQ(xLog.Lines()[0].m_sChannel, "Zem.Shared.ObjBase");
        }
    }
}

// ---- direct delta reader ----

struct TDeltaRecord
{
    // Names the record in the test trace, so a failure tells which case broke.
    std::string m_sWhat;
    uint32_t m_dwMask;
    std::vector<uint8_t> m_viBytes;
};

// One name record by hand: count, text bytes, then the aux field.
TDeltaRecord NameRecord(const char* p_pkWhat, int32_t p_iCount, const std::string& p_krText)
{
    // The text passed in supplies the aux bytes too. With count 3 and "abcwxyz", "abc" is the text
    // and "wxyz" fills the aux field, so a reader that misjudges the count also goes wrong there.
    TDeltaRecord xRecord{p_pkWhat, ZEM::UF_Name | ZEM::UF_Aux164, {}};
    const auto* pkCount = reinterpret_cast<const uint8_t*>(&p_iCount);
    xRecord.m_viBytes.assign(pkCount, pkCount + 4);
    xRecord.m_viBytes.insert(xRecord.m_viBytes.end(), p_krText.begin(), p_krText.end());
    return xRecord;
}

std::vector<TDeltaRecord> DeltaRecords()
{
    CTestObj xObj;
    xObj.Fill();
    const auto xWritten = [&xObj](const char* p_pkWhat, uint32_t p_dwMask) {
        return TDeltaRecord{p_pkWhat, p_dwMask,
                            WriteBytes([&](YArc& p_rxArc) { xObj.DoYArcDelta(p_rxArc, p_dwMask); })};
    };
    const uint32_t dwAll = ZEM::UF_ObjBaseDelta;
    // The record with all bits must stay first, since the cuts at the end are made from entry 0.
    // Texts with zeros inside are built with an explicit length, because a plain literal would
    // stop at the first zero.
    std::vector<TDeltaRecord> vxRecords = {
        xWritten("all bits", dwAll),
        xWritten("owner", ZEM::UF_Owner),
        xWritten("both rotations", ZEM::UF_PosRot | ZEM::UF_AddRot),
        xWritten("foreign bits only", ZEM::UF_Gfx | ZEM::UF_Attribs),
        xWritten("name and visibility", ZEM::UF_Name | ZEM::UF_VisibleMask),
        NameRecord("count 0", 0, std::string(8, '\0')),
        NameRecord("negative count", -1, "abcdefgh"),
        NameRecord("huge count", 0x7FFFFFFF, "abcdefgh"),
        NameRecord("count one past the bytes", 9, std::string("abcd\0", 5) + "xyz"),
        NameRecord("zero inside the text", 5, std::string("ab\0c\0", 5) + "wxyz"),
        NameRecord("no closing zero", 3, "abcwxyz"),
        NameRecord("count 1 with a stray byte", 1, "Qwxyz"),
    };
    // Each field group alone, whole and one byte short: single groups load
    // apart from the walk over the mask.
    for (uint32_t dwGroup : {ZEM::UF_ClassID, ZEM::UF_Type, ZEM::UF_Flags, ZEM::UF_Owner, ZEM::UF_PosRot, ZEM::UF_FOW,
                             ZEM::UF_VisibleMask, ZEM::UF_RndInvMask, ZEM::UF_AddRot, ZEM::UF_Aux164}) {
        TDeltaRecord xGroup = xWritten("group alone", dwGroup);
        xGroup.m_sWhat += " " + std::to_string(dwGroup);
        vxRecords.push_back(xGroup);
        xGroup.m_sWhat += " one byte short";
        // Safe on an empty list it would not be, but every group in the loop writes at least one
        // byte. The whole record was stored as a copy before this shortens it.
        xGroup.m_viBytes.pop_back();
        vxRecords.push_back(xGroup);
    }
    TDeltaRecord xLonger = xWritten("bytes after the record", dwAll);
    // The extra bytes are not part of the record; a reader has to stop before them, which the
    // used-byte count in the comparison test shows.
    xLonger.m_viBytes.insert(xLonger.m_viBytes.end(), {1, 2, 3});
    vxRecords.push_back(xLonger);
    // A copy, not a reference: the loop adds to the same vector, and a reallocation would leave a
    // reference dangling.
    const std::vector<uint8_t> viAll = vxRecords[0].m_viBytes;
    for (size_t iCut = 0; iCut < viAll.size(); ++iCut) {
        vxRecords.push_back({"all bits cut at " + std::to_string(iCut), dwAll,
                             std::vector<uint8_t>(viAll.begin(), viAll.begin() + static_cast<ptrdiff_t>(iCut))});
    }
    return vxRecords;
}

// Every field of the delta form as written, for comparing two objects.
std::vector<uint8_t> DeltaImage(CTestObj& p_rxObj)
{
    // Comparing stored bytes catches differences that the rounded text comparisons would miss.
    return WriteBytes([&](YArc& p_rxArc) { p_rxObj.DoYArcDelta(p_rxArc, ZEM::UF_ObjBaseDelta); });
}

TEST(ObjBaseDeltaForm, DirectReaderAgreesWithTheArchiveOnWholeCutAndHostileRecords)
{
    for (const TDeltaRecord& krRecord : DeltaRecords()) {
        SCOPED_TRACE(krRecord.m_sWhat);
        CTestObj xByArc;
        CTestObj xDirect;
        // An owner of 6 makes both objects differ from a new one, so a refused or ownerless record
        // shows whether the field was really left alone.
        xByArc.SetOwnerRaw(6);
        xDirect.SetOwnerRaw(6);

        CLogCapture xArcLog;
        tltest::ByteStream xStream(krRecord.m_viBytes);
        YArc xArc;
        xArc.OpenRead(&xStream);
        const bool bByArc = xByArc.DoYArcDelta(xArc, krRecord.m_dwMask);
        // The count has to be taken while the archive is open; it is the yardstick for what the
        // direct reader reports.
        const uint32_t iArcUsed = static_cast<uint32_t>(xArc.GetByteCount());
        xArc.Close();
        // Lines() is static and does not belong to one capture, so the number must be saved before
        // the second capture begins.
        const size_t iArcLines = xArcLog.Lines().size();

        CLogCapture xDirectLog;
        // A recognizable start value: on success the direct reader must replace it with the bytes
        // used, and on failure it must leave it untouched.
        uint32_t iUsed = 0xDEAD;
        const bool bDirect = xDirect.ReadDelta(
            krRecord.m_viBytes.data(), static_cast<uint32_t>(krRecord.m_viBytes.size()), krRecord.m_dwMask, iUsed);
        EXPECT_EQ(bDirect, bByArc);
        EXPECT_EQ(DeltaImage(xDirect), DeltaImage(xByArc));
        EXPECT_EQ(xDirectLog.Lines().size(), iArcLines);
        EXPECT_EQ(iUsed, bByArc ? iArcUsed : 0xDEADu);
        EXPECT_TRUE(xDirect.m_vdwChanges.empty());
    }
}

TEST(ObjBaseForms, ClosedArchiveFailsEveryForm)
{
    CTestObj xObj;
    // The archive is never opened. Every form must notice this itself and return false instead of
    // reporting an empty success.
    YArc xArc;
    EXPECT_FALSE(xObj.DoYArc(xArc));
    EXPECT_FALSE(xObj.DoYArcDelta(xArc, ZEM::UF_PosRot));
    EXPECT_FALSE(xObj.DoYArcCmd(xArc));
    EXPECT_FALSE(xObj.DoYArcVersioned(xArc, 5));
    CObjBase::TSCEventList xList;
    EXPECT_FALSE(CObjBase::DoYArcEvents(xArc, xList, 0.0));
}

// ---- short events ----

CObjBase::TSCEvent Event(int32_t p_iID, double p_fStart, double p_fDuration)
{
    CObjBase::TSCEvent xEvent;
    xEvent.m_iEventID = p_iID;
    xEvent.m_fStartTime = p_fStart;
    xEvent.m_fDuration = p_fDuration;
    return xEvent;
}

TEST(ObjBaseEvents, StartsTravelAsTwentyFifthsFromTheBaseTime)
{
    CObjBase::TSCEventList xList;
    // This event has no valid id and is left out, so the count written is 3 although the list
    // holds four.
    xList.AddEntry(Event(CObjBase::EID_BuildingHit_01, 100.5, 3.0));
    xList.AddEntry(Event(CObjBase::EID_Invalid, 100.0, 1.0));
    xList.AddEntry(Event(CObjBase::EID_HitReactionOVLAnim_L, 99.0, 1.0));
    xList.AddEntry(Event(CObjBase::EID_Generic, 100.05, 0.0));
    const std::vector<uint8_t> viBytes =
        WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(CObjBase::DoYArcEvents(p_rxArc, xList, 100.0)); });
    // Count 3 (the event without an id stays behind); offsets 12.5 -> 12,
    // -25 and 1.25 -> 1 units in the signed packed form.
    EXPECT_EQ(viBytes, (std::vector<uint8_t>{3, 8, 24, 2, 51, 9, 2}));

    CObjBase::TSCEventList xRead;
    // This entry must be gone afterwards: a successful read replaces the list and does not append
    // to it.
    xRead.AddEntry(Event(1, 1.0, 1.0));
    EXPECT_TRUE(ReadBytes(viBytes, [&](YArc& p_rxArc) { EXPECT_TRUE(CObjBase::DoYArcEvents(p_rxArc, xRead, 200.0)); }));
    ASSERT_EQ(xRead.NumEntries(), 3);
    EXPECT_EQ(xRead[0].m_iEventID, CObjBase::EID_BuildingHit_01);
    // Starts are rebuilt from the reader's own base time, 200 + 12 / 25 = 200.48. The half unit
    // dropped in writing is lost, so times are exact only to a twenty-fifth of a second.
    EXPECT_DOUBLE_EQ(xRead[0].m_fStartTime, 200.48);
    EXPECT_DOUBLE_EQ(xRead[1].m_fStartTime, 199.0);
    EXPECT_DOUBLE_EQ(xRead[2].m_fStartTime, 200.04);
    EXPECT_EQ(xRead[2].m_fDuration, 0.0);
}

TEST(ObjBaseEvents, OffsetsOutsideThePackedRangeAreHeld)
{
    CObjBase::TSCEventList xList;
    xList.AddEntry(Event(1, 1.0e12, 0.0));
    // Converting NaN to an integer is undefined in C++, so it must be caught before the cast; it
    // becomes offset 0, the base time itself.
    xList.AddEntry(Event(2, std::nan(""), 0.0));
    CObjBase::TSCEventList xRead;
    EXPECT_TRUE(ReadBytes(WriteBytes([&](YArc& p_rxArc) { EXPECT_TRUE(CObjBase::DoYArcEvents(p_rxArc, xList, 0.0)); }),
                          [&](YArc& p_rxArc) { CObjBase::DoYArcEvents(p_rxArc, xRead, 0.0); }));
    ASSERT_EQ(xRead.NumEntries(), 2);
    // 1.0e12 seconds would be 2.5e13 units; the offset stops at 2^28 - 1 units, about 10.7 million
    // seconds.
    EXPECT_DOUBLE_EQ(xRead[0].m_fStartTime, ((1 << 28) - 1) / 25.0);
    EXPECT_EQ(xRead[1].m_fStartTime, 0.0);
}

TEST(ObjBaseEvents, ACountBeyondTheDataIsRefused)
{
    CLogCapture xLog;
    CObjBase::TSCEventList xRead;
    xRead.AddEntry(Event(4, 1.0, 1.0));
    // The leading count claims far more events than the remaining bytes can hold. It must be
    // refused before the target list is touched, so the event with id 4 is still there.
    const std::vector<uint8_t> viBytes = {0xE0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    EXPECT_FALSE(ReadBytes(viBytes, [&](YArc& p_rxArc) { EXPECT_FALSE(CObjBase::DoYArcEvents(p_rxArc, xRead, 0.0)); }));
    ASSERT_EQ(xRead.NumEntries(), 1);
    EXPECT_EQ(xRead[0].m_iEventID, 4);
    EXPECT_EQ(xLog.Lines().size(), 1u);
}

TEST(ObjBaseEvents, ExpiredEventsAreRemoved)
{
    CObjBase::TSCEventList xList;
    xList.AddEntry(Event(0, 1.0, 1.0));
    // The only event that ends after 3.0, at 6.0. The others end at 2.0, 2.5 and 2.9. The last two
    // are neighbours, so a loop that steps on after removing an entry would leave one behind.
    xList.AddEntry(Event(1, 1.0, 5.0));
    xList.AddEntry(Event(2, 2.5, 0.0));
    xList.AddEntry(Event(3, 0.0, 2.9));
    CObjBase::RemoveExpiredEvents(xList, 3.0);
    ASSERT_EQ(xList.NumEntries(), 1);
    EXPECT_EQ(xList[0].m_iEventID, 1);
}

// ---- combat geometry ----

TEST(ObjBaseCombat, CharactersHaveAFixedRadiusWithoutTheirBox)
{
    CTestObj xObj;
    xObj.SetTypeRaw("CHTR");
    EXPECT_FLOAT_EQ(xObj.GetCollisionRadius(), 1.8f);
    EXPECT_FLOAT_EQ(xObj.GetCollisionRadiusInner(), 1.8f);
    // For characters the box is not even asked for, so their radius does not depend on it.
    EXPECT_EQ(xObj.m_iBoxCalls, 0);
}

TEST(ObjBaseCombat, RadiusFollowsTheBoxEdges)
{
    struct TCase
    {
        Vec3 m_vOrigin;
        float m_fA;
        float m_fB;
        float m_fRadius;
    };
    // With its origin at zero, a 40 by 40 box still gives 1, and so do edges of 0.5. Edges 4 and 9
    // give 3, half the square root of 36, but 1 and 100 give 33 rather than 5, so a long thin box
    // is not judged by its area alone.
    const TCase kaxCases[] = {
        {Vec3(0, 0, 0), 40.0f, 40.0f, 1.0f},
        {Vec3(1, 0, 0), 4.0f, 9.0f, 3.0f},
        {Vec3(1, 0, 0), 1.0f, 100.0f, 33.0f},
        {Vec3(0, 0, 1), 0.5f, 0.5f, 1.0f},
    };
    for (const TCase& krCase : kaxCases) {
        CTestObj xObj;
        xObj.m_xBox.m_vOrigin = krCase.m_vOrigin;
        xObj.m_xBox.m_avEdge[0] = Vec3(0.0f, krCase.m_fA, 0.0f);
        xObj.m_xBox.m_avEdge[1] = Vec3(krCase.m_fB, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(xObj.GetCollisionRadius(), krCase.m_fRadius);
        EXPECT_FLOAT_EQ(xObj.GetCollisionRadiusInner(), krCase.m_fRadius);
        // The two radius calls above share one box query. A box changed after the first call would
        // therefore not show in the radius.
        EXPECT_EQ(xObj.m_iBoxCalls, 1) << "computed once";
    }
}

TEST(ObjBaseCombat, ZonesByReachPlusTheEnemyRadius)
{
    CTestObj xAttacker;
    CTestObj xEnemy;
    xEnemy.SetTypeRaw("CHTR");
    struct TCase
    {
        float m_fDist;
        int32_t m_iZone;
    };
    // The enemy's radius of 1.8 is added to each reach, so the limits are 3.8, 7.8 and 9.8. The
    // distances lie just inside and just outside them; past the last limit the zone is 0. The
    // attacker's own radius plays no part.
    const TCase kaxCases[] = {{2.0f, 1}, {3.7f, 1}, {3.9f, 2}, {7.7f, 2}, {9.7f, 3}, {9.9f, 0}};
    for (const TCase& krCase : kaxCases) {
        xEnemy.SetPos(krCase.m_fDist, 0.0f, 0.0f);
        EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 2.0f, 6.0f, 8.0f, 0.0f), krCase.m_iZone)
            << krCase.m_fDist;
    }
    EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 0.0f, -1.0f, 0.0f, 1.0f), 0);
}

TEST(ObjBaseCombat, UnorderedReachesAreReportedAndStillTested)
{
    CLogCapture xLog;
    CTestObj xAttacker;
    xAttacker.SetName(YStr("Archer"));
    CTestObj xEnemy;
    xEnemy.SetTypeRaw("CHTR");
    xEnemy.SetPos(4.0f, 0.0f, 0.0f);
    // The second reach is smaller than the first, which is logged as a warning, but the test goes
    // on: 4 is within 5 + 1.8, so zone 1 is returned.
    EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 5.0f, 3.0f, 0.0f, 0.0f), 1);
    ASSERT_EQ(xLog.Lines().size(), 1u);
    EXPECT_EQ(xLog.Lines()[0].m_sText, "AttackRange mismatch 'Archer' 5.000000 3.000000 0.000000\n");
    EXPECT_EQ(xLog.Lines()[0].m_iLevel, kiLogWarn);
}

TEST(ObjBaseCombat, AnAttackerAboveReachesFartherInTheOuterZone)
{
    CTestObj xAttacker;
    xAttacker.SetPos(0.0f, 0.0f, 10.0f);
    CTestObj xEnemy;
    xEnemy.SetTypeRaw("CHTR");
    xEnemy.SetPos(20.0f, 0.0f, 0.0f);
    // With a height factor of 0 the extra height brings nothing: the target is 20 away and the
    // limit is 8 + 1.8 = 9.8.
    EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 0.0f, 0.0f, 8.0f, 0.0f), 0);
    // F = 0.2 * 10 + 1 = 3: horizontal 400 / 9 < (8 + 1.8)^2.
    EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 0.0f, 0.0f, 8.0f, 0.2f), 3);
    // Below the target F drops under the epsilon: nothing is reached.
    xAttacker.SetPos(0.0f, 0.0f, -10.0f);
    // F is 0.2 * -10 + 1 = -1 here. Dividing by its square would lose the sign and make the target
    // look near, so F must be tested first.
    EXPECT_EQ(xAttacker.IsInCombatRangeAttackZone(xEnemy, 0.0f, 0.0f, 8.0f, 0.2f), 0);
}

// ---- placement, tech tree, copies ----

TEST(ObjBaseMotion, RotateAroundTurnsPositionAndRotation)
{
    CTestObj xObj;
    xObj.SetPos(11.0f, 5.0f, 2.0f);
    // Sine and cosine of 45 degrees, which makes the quaternion a quarter turn about z.
    const float fHalf = std::sqrt(0.5f);
    xObj.RotateAround(Quat(0.0f, 0.0f, fHalf, fHalf), Vec3(10.0f, 5.0f, 2.0f));
    // The object starts one unit along x from the pivot and ends one unit along negative y. That
    // is the turning direction of this math library, so the sign of y must not be flipped to suit
    // the more common convention.
    EXPECT_NEAR(xObj.GetPosX(), 10.0f, 1e-5f);
    EXPECT_NEAR(xObj.GetPosY(), 4.0f, 1e-5f);
    EXPECT_NEAR(xObj.GetPosZ(), 2.0f, 1e-5f);
    EXPECT_NEAR(xObj.GetRot().z, fHalf, 1e-6f);
    EXPECT_NEAR(xObj.GetRot().w, fHalf, 1e-6f);

    const Vec3 vOffset = CObjBase::BallisticOffset(Vec3(1.0f, 2.0f, 10.0f), 2.0f, 9.81f);
    // Velocity times time, less half of gravity times time squared on z alone: 10 * 2 - 9.81 * 4 /
    // 2 = 0.38.
    EXPECT_EQ(Text(vOffset.ToYStr()), Text(Vec3(2.0f, 4.0f, 20.0f - 19.62f).ToYStr()));
}

TEST(ObjBaseTechTree, PartIsMadeOnceAndReportsChanges)
{
    CTestObj xObj;
    EXPECT_EQ(xObj.GetTechTreeDef(), nullptr);
    Vesk::CTechTreeDef* pxDef = xObj.InitTechTreeDef();
    // A second call returns the existing part, so pointers handed out earlier stay usable until
    // the part is shut down.
    EXPECT_EQ(xObj.InitTechTreeDef(), pxDef);
    EXPECT_TRUE(xObj.HasTechTree());
    pxDef->ClearFilters();
    // Making the part sends no notice; the single entry comes from the change made through the
    // part, which reports to the object it belongs to.
    EXPECT_EQ(xObj.m_vdwChanges, std::vector<uint32_t>{ZEM::UF_Techtree});
    xObj.ShutTechTreeDef();
    EXPECT_FALSE(xObj.HasTechTree());
}

TEST(ObjBaseCopies, CopyFromTakesTheSharedStateAndInfoTextShowsIt)
{
    CTestObj xSource;
    xSource.Fill();
    CTestObj xCopy;
    // The attributes are created before the copy to show that copying from an object without them
    // does not remove them.
    xCopy.InitAttribs();
    xCopy.CopyFrom(xSource);
    EXPECT_EQ(xCopy.GetType(), xSource.GetType());
    EXPECT_EQ(xCopy.GetFlags(), xSource.GetFlags());
    EXPECT_EQ(xCopy.GetClassID(), 42);
    EXPECT_EQ(Text(xCopy.GetPos().ToYStr()), Text(xSource.GetPos().ToYStr()));
    EXPECT_EQ(Text(xCopy.GetName()), Text(xSource.GetName()));
    EXPECT_NE(xCopy.GetAttribs(), nullptr);
    EXPECT_TRUE(xCopy.GetGuid().IsNull()) << "identity stays";
    // Only the two masks go through setters that notify, and both differ from a new object's.
    // Type, flags, position and name are copied without a notice, so callers cannot rely on one
    // for them.
    EXPECT_EQ(xCopy.m_vdwChanges, (std::vector<uint32_t>{ZEM::UF_RndInvMask, ZEM::UF_VisibleMask}));

    xCopy.SetOwnerRaw(-1);
    // The text is matched character for character, including the comma before "Owner" and the
    // two-digit mask. The GUID is taken from the copy, whose own is still null.
    EXPECT_EQ(Text(xCopy.GetInfoText()), Text(YStr("Name: 'Hut'\nType: 'BLDG'\nFlags: 0x00018003\n,Owner: -1\n"
                                                   "Pos: [1.5 -2 16.25]\nGUID: " +
                                                   xCopy.GetGuid().ToString() + "\nVisibleMask: 0x0F")));
}

}  // namespace
