#pragma once
// Golden tables of command messages: per command and direction the bytes a
// builder must write, written out by hand, and a reader that must get the
// values back. Every table is also cut short byte by byte and damaged byte
// by byte, in blocks of exactly their size, so the sanitizer sees any read
// past the end.
#include "yMsgBlock.h"
#include "zemCmdLayout.h"
#include "zemLog.h"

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

// Hex bytes separated by blanks; 'text' stands for its characters.
inline Bytes Hex(const char* p_pkText)
{
    Bytes viBytes;
    const std::string ksText(p_pkText);
    for (size_t i = 0; i < ksText.size();) {
        if (ksText[i] == ' ') {
            ++i;
        } else if (ksText[i] == '\'') {
            const size_t iEnd = ksText.find('\'', i + 1);
            viBytes.insert(viBytes.end(), ksText.begin() + static_cast<ptrdiff_t>(i + 1),
                           ksText.begin() + static_cast<ptrdiff_t>(iEnd));
            i = iEnd + 1;
        } else {
            viBytes.push_back(static_cast<uint8_t>(std::stoul(ksText.substr(i, 2), nullptr, 16)));
            i += 2;
        }
    }
    return viBytes;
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
        std::memcpy(m_pBytes.get() + ZEM::kiCmdPayloadByte, p_kviPayload.data(),
                    std::min(p_iKeep, p_kviPayload.size()));
    }

    const CMsgBlock& Get() const { return *reinterpret_cast<const CMsgBlock*>(m_pBytes.get()); }

private:
    std::unique_ptr<uint8_t[]> m_pBytes;
};

// The command log lines of a test, and only those.
class CLogCapture
{
public:
    CLogCapture() { m_pfOld = ZEM::SetLogOutput(&Capture); Lines().clear(); }
    ~CLogCapture() { ZEM::SetLogOutput(m_pfOld); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_vsLines;
        return s_vsLines;
    }

private:
    static void Capture(const char* p_pkChannel, int32_t p_iLevel, const char* p_pkText)
    {
        Lines().push_back(std::string(p_pkChannel) + "/" + std::to_string(p_iLevel) + ": " + p_pkText);
    }

    ZEM::LogOutputFunc m_pfOld = nullptr;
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

// Every cut inside the fields fails with a log line; every damaged byte
// reads without a crash.
inline void ExpectShortAndDamagedPayloadsAreDropped(const std::vector<CRow>& p_kvxRows)
{
    for (const CRow& krRow : p_kvxRows) {
        if (!krRow.m_fnReadsBack) {
            continue;
        }
        const Bytes& kviPayload = krRow.m_viPayload;
        for (size_t iKeep = 0; iKeep + krRow.m_iSpare < kviPayload.size(); ++iKeep) {
            SCOPED_TRACE(std::string(krRow.m_pkName) + " cut to " + std::to_string(iKeep));
            CLogCapture xLog;
            EXPECT_FALSE(krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, kviPayload, iKeep).Get()));
            EXPECT_FALSE(CLogCapture::Lines().empty());
        }
        for (size_t iByte = 0; iByte < kviPayload.size(); ++iByte) {
            CLogCapture xLog;
            Bytes viDamaged = kviPayload;
            viDamaged[iByte] = 0xFF;
            krRow.m_fnReadsBack(CHeapBlock(krRow.m_xTag, krRow.m_iCmd, viDamaged, viDamaged.size()).Get());
        }
    }
}

}  // namespace CmdGolden
