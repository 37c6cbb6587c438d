#pragma once
// Golden tables of command messages: per command and direction the bytes a
// builder must write, written out by hand, and a reader that must get the
// values back. Every table is also cut short byte by byte and damaged byte
// by byte, in blocks of exactly their size, so the sanitizer sees any read
// past the end.
#include "ModelTestSupport.h"
#include "yem/yGuid.h"
#include "yem/yMsgBlock.h"
#include "yem/yVec.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemLog.h"
#include "zemCmdRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace CmdGolden {

using Bytes = std::vector<uint8_t>;

// Hex bytes, blanks between them optional; 'text' stands for its
// characters and "5A*3" repeats a byte.
inline Bytes Hex(const std::string& p_ksText)
{
    Bytes viBytes;
    for (size_t i = 0; i < p_ksText.size();) {
        if (p_ksText[i] == ' ') {
            ++i;
        } else if (p_ksText[i] == '\'') {
            const size_t iEnd = p_ksText.find('\'', i + 1);
            viBytes.insert(viBytes.end(), p_ksText.begin() + static_cast<ptrdiff_t>(i + 1),
                           p_ksText.begin() + static_cast<ptrdiff_t>(iEnd));
            i = iEnd + 1;
        } else {
            const uint8_t iByte = static_cast<uint8_t>(std::stoul(p_ksText.substr(i, 2), nullptr, 16));
            i += 2;
            size_t iRepeat = 1;
            if (i < p_ksText.size() && p_ksText[i] == '*') {
                size_t iDigits = 0;
                iRepeat = std::stoul(p_ksText.substr(i + 1), &iDigits);
                i += 1 + iDigits;
            }
            viBytes.insert(viBytes.end(), iRepeat, iByte);
        }
    }
    return viBytes;
}

inline CGuid GuidOf(const std::string& p_ksHex)
{
    CGuid xGuid;
    xGuid.SetBytes(Hex(p_ksHex).data());
    return xGuid;
}

// The guid of the 16 bytes p_iFirst, p_iFirst + 1, ...
inline CGuid GuidFrom(uint8_t p_iFirst)
{
    uint8_t viBytes[CGuid::kiBytes];
    for (int32_t i = 0; i < CGuid::kiBytes; ++i) {
        viBytes[i] = static_cast<uint8_t>(p_iFirst + i);
    }
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// A wall of value 7 with one point (1, 2) of flags 3.
inline ZEM::CWallDesc SampleWall()
{
    ZEM::CWallDesc xWall;
    xWall.m_iValue = 7;
    ZEM::CWallPoint& rxPoint = xWall.m_vxPoints[xWall.m_vxPoints.NewEntry()];
    rxPoint.m_iX = 1;
    rxPoint.m_iY = 2;
    rxPoint.m_iFlags = 3;
    return xWall;
}

inline bool SameVec(const Vec3& p_krA, const Vec3& p_krB)
{
    return p_krA.x == p_krB.x && p_krA.y == p_krB.y && p_krA.z == p_krB.z;
}

inline Bytes PayloadOf(const CMsgBlock& p_krBlock)
{
    const uint8_t* pkPayload = ZEM::GetCmdPayload(p_krBlock);
    return Bytes(pkPayload, pkPayload + ZEM::GetCmdPayloadSize(p_krBlock));
}

// A block as a peer delivers it, in heap memory of exactly its size; sizes
// below 32 are kept too, to put the end right behind each field.
class CHeapBlock
{
public:
    CHeapBlock(CEvtClass p_xTag, int16_t p_iCmd, const Bytes& p_kviPayload, size_t p_iKeep)
        : m_pBytes(new uint8_t[ZEM::kiCmdPayloadByte + p_iKeep]())
    {
        CMsgBlock* pxBlock = new (m_pBytes.get()) CMsgBlock;
        pxBlock->m_iRefCount = 1;
        pxBlock->m_iSize = static_cast<uint32_t>(ZEM::kiCmdPayloadByte + p_iKeep);
        pxBlock->m_xClass = p_xTag;
        pxBlock->m_iTimestamp = 0;
        std::memcpy(m_pBytes.get() + ZEM::kiCmdNumberByte, &p_iCmd, sizeof p_iCmd);
        // copy_n takes an empty payload, whose data() may be null.
        std::copy_n(p_kviPayload.begin(), std::min(p_iKeep, p_kviPayload.size()),
                    m_pBytes.get() + ZEM::kiCmdPayloadByte);
    }

    const CMsgBlock& Get() const { return *reinterpret_cast<const CMsgBlock*>(m_pBytes.get()); }

private:
    std::unique_ptr<uint8_t[]> m_pBytes;
};

// The log lines of a test, and only those, written as
// "channel/level: text".
class CCmdLogCapture : public modeltest::CLogCapture
{
public:
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> vsLines;
        for (const modeltest::CLogLine& krLine : modeltest::CLogCapture::Lines()) {
            vsLines.push_back(krLine.m_sChannel + "/" + std::to_string(krLine.m_iLevel) + ": " + krLine.m_sText);
        }
        return vsLines;
    }
};

struct CRow
{
    const char* m_pkName;
    CEvtClass m_xTag;
    int16_t m_iCmd;
    Bytes m_viPayload;
    std::function<bool(CEvtPointer&)> m_fnBuild;
    // Reads into fresh outputs; true when it read and they hold the row's values.
    std::function<bool(const CMsgBlock&)> m_fnReadsBack;
    // Trailing bytes the builder reserves and readers never look at.
    size_t m_iSpare = 0;
};

// Built blocks carry the table's bytes; a 32-byte block's spare payload is zero.
inline void ExpectBuildsTheTable(const std::vector<CRow>& p_kvxRows)
{
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnBuild) {
            continue;
        }
        SCOPED_TRACE(krRow.m_pkName);
        CEvtPointer xBlock;
        ASSERT_TRUE(krRow.m_fnBuild(xBlock));
        EXPECT_TRUE(xBlock->HasTag(krRow.m_xTag));
        EXPECT_EQ(ZEM::GetCmdNumber(*xBlock), krRow.m_iCmd);
        EXPECT_EQ(ZEM::GetCmdClientId(*xBlock), 0);
        EXPECT_EQ(xBlock->m_iRefCount, 1);
        Bytes viExpected = krRow.m_viPayload;
        viExpected.resize(std::max<size_t>(viExpected.size(), 4), 0);
        EXPECT_EQ(PayloadOf(*xBlock), viExpected);
        if (krRow.m_fnReadsBack) {
            EXPECT_TRUE(krRow.m_fnReadsBack(*xBlock));
        }
    }
}

inline void ExpectReadsTheTable(const std::vector<CRow>& p_kvxRows)
{
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnReadsBack) {
            continue;
        }
        SCOPED_TRACE(krRow.m_pkName);
        const size_t iSize = krRow.m_viPayload.size();
        EXPECT_TRUE(krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, krRow.m_viPayload, iSize).Get()));
    }
}

// Every cut inside the fields fails with a log line.
inline void ExpectCutPayloadsAreDropped(const std::vector<CRow>& p_kvxRows)
{
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnReadsBack) {
            continue;
        }
        const Bytes& kviPayload = krRow.m_viPayload;
        for (size_t iKeep = 0; iKeep + krRow.m_iSpare < kviPayload.size(); ++iKeep) {
            SCOPED_TRACE(std::string(krRow.m_pkName) + " cut to " + std::to_string(iKeep));
            CCmdLogCapture xLog;
            EXPECT_FALSE(krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, kviPayload, iKeep).Get()));
            EXPECT_FALSE(CCmdLogCapture::Lines().empty());
        }
    }
}

// Every damaged byte reads without a crash.
inline void ExpectDamagedPayloadsReadSafely(const std::vector<CRow>& p_kvxRows)
{
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnReadsBack) {
            continue;
        }
        for (size_t iByte = 0; iByte < krRow.m_viPayload.size(); ++iByte) {
            CCmdLogCapture xLog;
            Bytes viDamaged = krRow.m_viPayload;
            viDamaged[iByte] = 0xFF;
            krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, viDamaged, viDamaged.size()).Get());
        }
    }
}

inline void ExpectShortAndDamagedPayloadsAreDropped(const std::vector<CRow>& p_kvxRows)
{
    ExpectCutPayloadsAreDropped(p_kvxRows);
    ExpectDamagedPayloadsReadSafely(p_kvxRows);
}

// Bytes a newer peer appends behind the fields are ignored.
inline void ExpectSpareBytesAreIgnored(const std::vector<CRow>& p_kvxRows)
{
    CCmdLogCapture xLog;
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnReadsBack) {
            continue;
        }
        SCOPED_TRACE(std::string(krRow.m_pkName) + " with spare bytes");
        Bytes viLonger = krRow.m_viPayload;
        viLonger.insert(viLonger.end(), 8, 0xEE);
        EXPECT_TRUE(krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, viLonger, viLonger.size()).Get()));
    }
}

// A payload a reader must refuse, with a log line.
struct CBadPayload
{
    const char* m_pkName;
    CEvtClass m_xTag;
    int16_t m_iCmd;
    Bytes m_viPayload;
    std::function<bool(const CMsgBlock&)> m_fnRead;
};

inline void ExpectBadPayloadsAreDropped(const std::vector<CBadPayload>& p_kvxCases)
{
    for (const CBadPayload& krCase : p_kvxCases) {
        SCOPED_TRACE(krCase.m_pkName);
        CCmdLogCapture xLog;
        const Bytes& kviPayload = krCase.m_viPayload;
        EXPECT_FALSE(krCase.m_fnRead(CHeapBlock(krCase.m_xTag, krCase.m_iCmd, kviPayload, kviPayload.size()).Get()));
        EXPECT_FALSE(CCmdLogCapture::Lines().empty());
    }
}

}  // namespace CmdGolden
