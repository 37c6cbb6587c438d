// The archive natives on their own: the bytes one routine moves, a bool
// read back as 0 or 1, and the level mapping's ends.
#include "testing/tlTempDir.h"
#include "zslBaseLib.zslbind.h"
#include "zsl/zslScriptPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Writes or reads an int, a string and a quaternion with one routine.
void ArcTestTransfer(YArc& p_rxArc, int32_t& p_riInt, YStr& p_rsText, Quat& p_rxQuat)
{
    // The order of these three calls is the file layout. The mode the archive was opened in
    // decides the direction, so a write pass and a read pass cannot disagree on order.
    ZslNative_CArc_op_ShiftLeft_15(&p_rxArc, &p_riInt);
    ZslNative_CArc_op_ShiftLeft_10(&p_rxArc, &p_rsText);
    ZslNative_CArc_op_ShiftLeft_14(&p_rxArc, p_rxQuat);
}

class BaseLibArc : public testing::Test
{
protected:
    void SetUp() override
    {
        // Forward slashes here match the "/" that Name() inserts when it builds a full path under
        // this root.
        m_sRoot = m_xDir.Path().generic_string();
        CZslScriptPaths::SetRoots(m_sRoot.c_str(), nullptr, nullptr, m_sRoot.c_str());
    }
    // The roots are static state that outlives the fixture, so they are cleared before another
    // test runs.
    void TearDown() override { CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr); }

    YStr Name(const char* p_pkFile) const { return YStr((m_sRoot + "/" + p_pkFile).c_str()); }

    tltest::CTempDir m_xDir{"zslarcn"};
    std::string m_sRoot;
};

}  // namespace

TEST_F(BaseLibArc, IntStringQuatRoundTrip)
{
    YArc xArc;
    int32_t iInt = -9;
    YStr sText("hello");
    Quat xQuat(0.5f, -1.0f, 2.0f, 0.25f);
    ASSERT_TRUE(ZslNative_CArc_OpenWrite_2(&xArc, Name("v.arc")));
    ArcTestTransfer(xArc, iInt, sText, xQuat);
    // 30 bytes: 4 for the int, 10 for the string (five characters plus five of overhead) and 16
    // for four floats.
    EXPECT_EQ(xArc.GetByteCount(), 4 + (4 + 5 + 1) + 16);
    EXPECT_TRUE(xArc.IsOpen());
    ZslNative_CArc_Close(&xArc);

    int32_t iBack = 0;
    YStr sBack;
    Quat xBack;
    ASSERT_TRUE(ZslNative_CArc_OpenRead(&xArc, Name("v.arc")));
    ArcTestTransfer(xArc, iBack, sBack, xBack);
    // Still open means that no read ran short, since a short read closes the archive.
    EXPECT_TRUE(xArc.IsOpen());
    EXPECT_EQ(iBack, -9);
    EXPECT_STREQ(sBack.c_str(), "hello");
    EXPECT_EQ(std::memcmp(&xBack, &xQuat, sizeof(Quat)), 0);
}

TEST_F(BaseLibArc, BoolReadsAsZeroOrOneAndShortReadCloses)
{
    {
        // The inner scope destroys the stream, flushing its single byte to disk before the archive
        // opens the file.
        std::ofstream xOut(m_xDir / "b.arc", std::ios::binary);
        xOut.put(5);
    }
    YArc xArc;
    ASSERT_TRUE(ZslNative_CArc_OpenRead(&xArc, Name("b.arc")));
    uint8_t iStored = 0xEE;
    bool bValue = false;
    ZslNative_CArc_op_ShiftLeft_17(&xArc, &bValue);
    // Copying the raw byte shows what was stored; testing the bool itself could hide a leftover 5.
    std::memcpy(&iStored, &bValue, 1);
    EXPECT_EQ(iStored, 1);
    int32_t iValue = 3;
    // The only byte is already consumed, so this four-byte read fails, closes the archive and
    // leaves 3 untouched.
    ZslNative_CArc_op_ShiftLeft_15(&xArc, &iValue);
    EXPECT_FALSE(ZslNative_CArc_IsOpen(&xArc));
    EXPECT_EQ(iValue, 3);
    char cValue = 'x';
    ZslNative_CArc_op_ShiftLeft_18(&xArc, &cValue);
    EXPECT_EQ(cValue, 'x');
}

TEST_F(BaseLibArc, LevelsAndRefusedNames)
{
    // Any level opens; out-of-range ones are clamped, not refused.
    for (int32_t iLevel : {12, -1, -5, 0, 9}) {
        YArc xArc;
        EXPECT_TRUE(ZslNative_CArc_OpenWrite(&xArc, Name("l.arc"), iLevel)) << iLevel;
        EXPECT_EQ(ZslNative_CArc_GetMode(&xArc), YArc::kiWriting);
    }
    YArc xArc;
    // Opening successfully first makes the next check meaningful: a refused open also drops the
    // file already held.
    ASSERT_TRUE(ZslNative_CArc_OpenWrite_2(&xArc, Name("l.arc")));
    EXPECT_FALSE(ZslNative_CArc_OpenRead(&xArc, YStr("\\\\server\\share\\x.arc")));
    EXPECT_FALSE(ZslNative_CArc_IsOpen(&xArc));
    EXPECT_FALSE(ZslNative_CArc_OpenWrite_2(&xArc, Name("../escape.arc")));
    EXPECT_FALSE(ZslNative_CArc_IsOpen(&xArc));
}
