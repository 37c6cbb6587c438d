// The client object's small shared routines: heading of a rotation, the
// link record's archive form, link-graphic slots and group slots.
#include "ClnObjTestSupport.h"
#include "clnObjects/clnObjSupport.h"
#include "qor/qorMemChannel.h"
#include "yem/yArc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace objtest;

namespace {

// Works on a copy, because DoYArc takes an owning pointer by reference and the caller's record
// must stay untouched. A null argument leaves that pointer empty, which is how the "no record"
// form gets written.
std::vector<uint8_t> WriteLink(const cln::CObjLinkRecord* p_pkRecord)
{
    std::unique_ptr<cln::CObjLinkRecord> pxRecord;
    if (p_pkRecord != nullptr) {
        pxRecord = std::make_unique<cln::CObjLinkRecord>(*p_pkRecord);
    }
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    EXPECT_TRUE(cln::CObjLinkRecord::DoYArc(xArc, pxRecord));
    xArc.Close();
    return std::vector<uint8_t>(xOut.GetData(), xOut.GetData() + xOut.GetSize());
}

// Whatever the caller's pointer holds on entry goes into the read, so a test can see both the
// result and what became of an earlier record.
bool ReadLink(const std::vector<uint8_t>& p_krBytes, std::unique_ptr<cln::CObjLinkRecord>& p_rpxRecord)
{
    CMemChannel xIn;
    xIn.SetData(static_cast<int32_t>(p_krBytes.size()), p_krBytes.data());
    YArc xArc;
    xArc.OpenRead(&xIn);
    return cln::CObjLinkRecord::DoYArc(xArc, p_rpxRecord);
}

TEST(ObjSupport, HeadingIsTheTurnAboutTheVerticalAxis)
{
    EXPECT_EQ(cln::ObjQuatHeading(Quat()), 0.0f);
    Quat xQuarter;
    xQuarter.SetRotationZ(std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(cln::ObjQuatHeading(xQuarter), std::numbers::pi_v<float> / 2.0f, 1e-6f);
}

TEST(ObjSupport, ALinkRecordSendsOnlyTheFieldsItSetsAndReadsBackWhole)
{
    cln::CObjLinkRecord xLink;
    xLink.m_iParent = 77;
    xLink.m_iLinkIndex = 3;
    xLink.m_vOffset = Vec3(0.0f, 0.0f, 0.0001f);
    const std::vector<uint8_t> viBytes = WriteLink(&xLink);
    // One flag byte, two 4-byte integers (parent and link index) and three 4-byte floats for the
    // offset make 21 bytes. Even an offset of 0.0001 counts as set.
    ASSERT_EQ(viBytes.size(), 1u + 8u + 12u);
    EXPECT_EQ(viBytes[0], cln::CObjLinkRecord::kbyHasRecord | cln::CObjLinkRecord::kbyHasOffset);
    std::unique_ptr<cln::CObjLinkRecord> pxRead;
    ASSERT_TRUE(ReadLink(viBytes, pxRead));
    ASSERT_NE(pxRead, nullptr);
    EXPECT_EQ(pxRead->m_vOffset.z, 0.0001f);
    EXPECT_EQ(pxRead->m_iParent, 77);
    // The value was not sent, so the reader must supply the initial -1.
    EXPECT_EQ(pxRead->m_fValue, -1.0f);

    // A NaN offset must count as set too. With flags and value also changed, all four low bits
    // appear, giving 0x0F.
    cln::CObjLinkRecord xNaN;
    xNaN.m_vOffset.x = std::nanf("");
    xNaN.m_byFlags = 2;
    xNaN.m_fValue = 0.5f;
    EXPECT_EQ(WriteLink(&xNaN)[0], 0x0F);
    EXPECT_EQ(WriteLink(nullptr), std::vector<uint8_t>{0});
}

TEST(ObjSupport, ReadingALinkRecordReplacesTheHeldOne)
{
    struct Case
    {
        const char* m_pkName;
        std::vector<uint8_t> m_viBytes;
        bool m_bRead;
        bool m_bHeld;
    };
    // In the second case the integers are little-endian: 5, 0, 0, 0 is parent 5 and 2, 0, 0, 0 is
    // index 2. A failed read ends with an empty pointer as well.
    const Case kaxCases[] = {
        {"flag byte 0 deletes it", {0}, true, false},
        {"bit 0 alone: parent and index, the rest initial", {1, 5, 0, 0, 0, 2, 0, 0, 0}, true, true},
        {"cut inside the fields", {1, 5, 0, 0}, false, false},
        {"empty", {}, false, false},
    };
    for (const Case& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        auto pxHeld = std::make_unique<cln::CObjLinkRecord>();
        // The held record starts with values unlike the initial ones, so anything left over from
        // it would show in the checks below.
        pxHeld->m_byFlags = 9;
        pxHeld->m_vOffset = Vec3(1.0f, 2.0f, 3.0f);
        EXPECT_EQ(ReadLink(krCase.m_viBytes, pxHeld), krCase.m_bRead);
        ASSERT_EQ(pxHeld != nullptr, krCase.m_bHeld);
        if (pxHeld) {
            EXPECT_EQ(pxHeld->m_iParent, 5);
            EXPECT_EQ(pxHeld->m_iLinkIndex, 2);
            EXPECT_EQ(pxHeld->m_vOffset.x + pxHeld->m_vOffset.y + pxHeld->m_vOffset.z, 0.0f);
            EXPECT_EQ(pxHeld->m_byFlags, 0);
            EXPECT_EQ(pxHeld->m_fValue, -1.0f);
        }
    }
}

TEST(ObjSupport, LinkGfxSlotsAndGroupSlots)
{
    cln::CLinkGfxSlots xSlots;
    EXPECT_EQ(xSlots.FindOrAdd(4), 0);
    ASSERT_NE(xSlots.GetSlot(0), nullptr);
    EXPECT_EQ(xSlots.GetSlot(0)->m_abyKey[0], 255);
    // Slot 0 still has 255 as its first key byte after being handed out for 4, so asking for 255
    // gives slot 0 again.
    EXPECT_EQ(xSlots.FindOrAdd(255), 0);
    EXPECT_EQ(xSlots.GetSlot(1), nullptr);
    EXPECT_EQ(xSlots.GetSlot(-1), nullptr);

    TestObj xObj;
    CGuid xGuid = MakeObjGuid(3);
    EXPECT_EQ(xObj.GetGroupSlot(15, xGuid), 0);
    EXPECT_TRUE(xGuid.IsNull());
    // The GUID is passed by reference and nulled even for a refused index, so each round needs a
    // fresh one.
    for (int32_t iIndex : {-1, 16, 1000}) {
        xGuid = MakeObjGuid(3);
        EXPECT_EQ(xObj.GetGroupSlot(iIndex, xGuid), -1) << iIndex;
        EXPECT_TRUE(xGuid.IsNull());
    }
}

}  // namespace
