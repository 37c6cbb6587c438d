/*
 * Checks how CFixPacker lays out bit fields in an archive and what becomes of a value that does
 * not fit. The same Int and Float calls serve both directions: they pack the variable on a writing
 * archive and fill it on a reading one, so both sides have to name the fields with equal widths,
 * minimums and order. Writers end with Flush before their bytes are compared. Refusals show up as
 * log lines on kpkAssertChannel, which the tests collect with CLogCapture.
 */
#include "ModelTestSupport.h"
#include "zemAssertLog.h"
#include "zemFixPacker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ZEM;
using Bytes = std::vector<uint8_t>;

namespace {

std::vector<std::string> FixPackerReports()
{
    return modeltest::CLogCapture::Texts(kpkAssertChannel);
}

}  // namespace

TEST(FixPacker, BitsGoMostSignificantFirstAndRawFieldsInMemoryOrder)
{
    // The fields 1, 0 and 101 join to 10101, and Flush fills the last byte with zero bits on the
    // right: 10101000 is 0xA8.
    const Bytes viBits = modeltest::WriteBytes([](YArc& p_rxArc) {
        CFixPacker xPacker(p_rxArc, "t.cpp");
        int32_t iOne = 1;
        int32_t iZero = 0;
        int32_t iFive = 5;
        xPacker.Int(iOne, 1, 0, 1, "a");
        xPacker.Int(iZero, 1, 0, 2, "b");
        xPacker.Int(iFive, 3, 0, 3, "c");
        xPacker.Flush();
    });
    EXPECT_EQ(viBits, (Bytes{0xA8}));

    const Bytes viRaw = modeltest::WriteBytes([](YArc& p_rxArc) {
        CFixPacker xPacker(p_rxArc, "t.cpp");
        uint16_t iValue = 0x1234;
        xPacker.Raw(&iValue, 16, 1);
        xPacker.Flush();
    });
    EXPECT_EQ(viRaw, (Bytes{0x34, 0x12}));
}

// A refused field is reported with its text and written clamped, so the
// writer's variable and the reader agree and the next field still lines up.
TEST(FixPacker, RefusedFieldsAreReportedAndClampedSoLaterFieldsLineUp)
{
    struct SCase
    {
        bool m_bFloat;
        double m_fValue;
        int32_t m_iBits;
        int32_t m_iMinimum;
        // When set, this text replaces the bit count in the report; the field width still comes
        // from m_iBits.
        const char* m_pkBitsName;
        const char* m_pkReport;  // null: none; empty: any text
        double m_fReadBack;
    };
    const float kfStep = 0.2f;
    // An n-bit field spans minimum to minimum + 2^n - 1, so 16 bits from -32767 end at 32768 and 8
    // bits from -127 end at 128. Floats count in steps of 0.2: 25.7 is 128.5 steps and passes as
    // 128, 25.8 is 129 and is refused, -25.5 is -127.5 and already too low. NaN lands on the
    // minimum, infinity on the maximum.
    const SCase kaxCases[] = {
        {false, 127, 7, 0, nullptr, nullptr, 127},
        {false, 128, 7, 0, nullptr, "iNumPK(128) exceeds 7 bits (min: 0)", 127},
        {false, -1, 7, 0, nullptr, "iNumPK(-1) exceeds 7 bits (min: 0)", 0},
        {false, 40000, 16, -32767, nullptr, "iNumPK(40000) exceeds 16 bits (min: -32767)", 32768},
        {false, 128, 7, 0, "VPFNUMBITSUSED", "iNumPK(128) exceeds VPFNUMBITSUSED bits (min: 0)", 127},
        {true, 25.7, 8, -127, nullptr, nullptr, 128 * kfStep},
        {true, -25.4, 8, -127, nullptr, nullptr, -127 * kfStep},
        {true, 25.8, 8, -127, nullptr, "vDiff.x(25.80) exceeds 8 bits (min: -127)", 128 * kfStep},
        {true, -25.5, 8, -127, nullptr, "vDiff.x(-25.50) exceeds 8 bits (min: -127)", -127 * kfStep},
        {true, std::numeric_limits<double>::quiet_NaN(), 8, -127, nullptr, "", -127 * kfStep},
        {true, std::numeric_limits<double>::infinity(), 8, -127, nullptr, "", 128 * kfStep},
    };
    for (const SCase& krCase : kaxCases) {
        SCOPED_TRACE(krCase.m_fValue);
        modeltest::CLogCapture xLog;
        // Float cases include NaN and infinity, whose conversion to int32_t is undefined, so they
        // get 0 here.
        int32_t iInt = static_cast<int32_t>(krCase.m_bFloat ? 0 : krCase.m_fValue);
        float fFloat = static_cast<float>(krCase.m_fValue);
        const Bytes viBytes = modeltest::WriteBytes([&](YArc& p_rxArc) {
            CFixPacker xPacker(p_rxArc, "t.cpp");
            if (krCase.m_bFloat) {
                xPacker.Float(fFloat, krCase.m_iMinimum, krCase.m_iBits, kfStep, 7, "vDiff.x");
            } else {
                xPacker.Int(iInt, krCase.m_iBits, krCase.m_iMinimum, 7, "iNumPK", krCase.m_pkBitsName);
            }
            // A marker right behind the tested field: it only reads back as 0x5A if the refused
            // value took up exactly its own bits.
            int32_t iAfter = 0x5A;
            xPacker.Int(iAfter, 8, 0, 8, "iAfter");
            xPacker.Flush();
        });
        const std::vector<std::string> vsReports = FixPackerReports();
        if (krCase.m_pkReport == nullptr) {
            EXPECT_TRUE(vsReports.empty());
        } else {
            ASSERT_EQ(vsReports.size(), 1u);
            if (*krCase.m_pkReport != '\0') {
                EXPECT_EQ(vsReports[0], std::string("FixPacker ERROR: ") + krCase.m_pkReport);
            }
        }
        const double fWriterHolds = krCase.m_bFloat ? fFloat : iInt;
        EXPECT_FLOAT_EQ(static_cast<float>(fWriterHolds), static_cast<float>(krCase.m_fReadBack));

        // No case expects -99, so a read that leaves its variable untouched fails the comparison.
        int32_t iReadInt = -99;
        float fReadFloat = -99.0f;
        int32_t iReadAfter = 0;
        EXPECT_TRUE(modeltest::ReadBytes(viBytes, [&](YArc& p_rxArc) {
            CFixPacker xPacker(p_rxArc, "t.cpp");
            if (krCase.m_bFloat) {
                xPacker.Float(fReadFloat, krCase.m_iMinimum, krCase.m_iBits, kfStep, 7, "vDiff.x");
            } else {
                xPacker.Int(iReadInt, krCase.m_iBits, krCase.m_iMinimum, 7, "iNumPK");
            }
            xPacker.Int(iReadAfter, 8, 0, 8, "iAfter");
        }));
        const double fRead = krCase.m_bFloat ? fReadFloat : iReadInt;
        EXPECT_FLOAT_EQ(static_cast<float>(fRead), static_cast<float>(krCase.m_fReadBack));
        EXPECT_EQ(iReadAfter, 0x5A);
        // The capture still holds the writer's reports, so an equal count means the read added
        // none.
        EXPECT_EQ(FixPackerReports().size(), vsReports.size()) << "reading never reports";
    }
}

TEST(FixPacker, ReportsCarryTheTitleAndSourcePosition)
{
    modeltest::CLogCapture xLog;
    modeltest::WriteBytes([](YArc& p_rxArc) {
        CFixPacker xPacker(p_rxArc, "zemSomething.cpp");
        bool bFlag = true;
        xPacker.Bool(bFlag, 11, "bHasRK");
        // The flag fits and stays silent, while 300 exceeds the 255 of 8 bits; the single line
        // must therefore carry 42, not 11.
        int32_t iValue = 300;
        xPacker.Int(iValue, 8, 0, 42, "iC");
        xPacker.Flush();
    });
    const std::vector<modeltest::CLogLine> vxLines = modeltest::CLogCapture::Lines();
    ASSERT_EQ(vxLines.size(), 1u);
    EXPECT_EQ(vxLines[0].m_sChannel, kpkAssertChannel);
    EXPECT_EQ(vxLines[0].m_sText, "FixPacker ERROR: iC(300) exceeds 8 bits (min: 0)");
    EXPECT_EQ(vxLines[0].m_sFile, "zemSomething.cpp");
    EXPECT_EQ(vxLines[0].m_iLine, 42);
}
