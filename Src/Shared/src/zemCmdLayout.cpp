/*
 * Frames commands as message blocks that hold a command number, a client id and a payload.
 * BuildCmd runs the caller's field routine twice, first over a byte counter and then over a block
 * of exactly the measured size, while ReadCmd runs one over a received payload. A field routine
 * must therefore be repeatable and give the same bytes on both building passes. The clock function
 * that stamps new blocks is shared by all builders.
 */
#include "zem/zemCmdLayout.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemCmdStreams.h"

#include <cstring>

namespace ZEM {

namespace {

// Until SetCmdClock supplies a function, blocks are stamped with time 0.
CmdClockFunc g_pfClock = nullptr;

int64_t Now()
{
    return g_pfClock != nullptr ? g_pfClock() : 0;
}

// Copied with memcpy because the offset need not be aligned for an int16. It counts from the start
// of the block, not of the payload, and the block must reach that far.
int16_t ReadInt16(const CMsgBlock& p_krBlock, uint32_t p_iByte)
{
    int16_t iValue;
    std::memcpy(&iValue, reinterpret_cast<const uint8_t*>(&p_krBlock) + p_iByte, sizeof iValue);
    return iValue;
}

void WriteInt16(CMsgBlock& p_rxBlock, uint32_t p_iByte, int16_t p_iValue)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&p_rxBlock) + p_iByte, &p_iValue, sizeof p_iValue);
}

// The writing pass into a block measured for exactly p_iBytes.
bool WritePayload(CMsgBlock& p_rxBlock, uint32_t p_iBytes, CCmdFields p_xFields)
{
    CMsgPayloadCursor xCursor = CMsgPayloadCursor::ForWriting(GetCmdPayload(p_rxBlock), p_iBytes);
    YArc xArc;
    xArc.OpenWrite(&xCursor);
    p_xFields(xArc);
    // Asked before Close, while the archive's state still tells of the pass. If 12 bytes were
    // measured and 8 written, 4 remain and the pass counts as failed.
    const bool bWhole = xArc.IsOpen() && xCursor.GetRemaining() == 0;
    xArc.Close();
    return bWhole;
}

}  // namespace

int16_t GetCmdNumber(const CMsgBlock& p_krBlock)
{
    return ReadInt16(p_krBlock, kiCmdNumberByte);
}

int16_t GetCmdClientId(const CMsgBlock& p_krBlock)
{
    return ReadInt16(p_krBlock, kiCmdClientIdByte);
}

void SetCmdClientId(CMsgBlock& p_rxBlock, int16_t p_iClientId)
{
    WriteInt16(p_rxBlock, kiCmdClientIdByte, p_iClientId);
}

uint32_t GetCmdPayloadSize(const CMsgBlock& p_krBlock)
{
    // A block no longer than its header yields 0; the plain unsigned subtraction would wrap to a
    // huge size.
    return p_krBlock.m_iSize > kiCmdPayloadByte ? p_krBlock.m_iSize - kiCmdPayloadByte : 0;
}

const uint8_t* GetCmdPayload(const CMsgBlock& p_krBlock)
{
    return reinterpret_cast<const uint8_t*>(&p_krBlock) + kiCmdPayloadByte;
}

uint8_t* GetCmdPayload(CMsgBlock& p_rxBlock)
{
    return reinterpret_cast<uint8_t*>(&p_rxBlock) + kiCmdPayloadByte;
}

uint64_t MeasureCmdPayload(CCmdFields p_xFields)
{
    CMsgSizeCounter xCounter;
    YArc xArc;
    xArc.OpenWrite(&xCounter);
    p_xFields(xArc);
    xArc.Close();
    return xCounter.GetByteCount();
}

bool BuildCmd(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd, CCmdFields p_xFields)
{
    po_rxOut.Reset();
    const uint64_t iPayload = MeasureCmdPayload(p_xFields);
    // Compared in 64 bits before the narrowing below, and with the header subtracted from the
    // limit so that the later sum cannot wrap.
    if (iPayload > UINT32_MAX - kiCmdPayloadByte) {
        LogPrint(kpkCmdChannel, kiLogError, "%s %d: a payload of %u MiB does not fit a message block",
                 p_xTag.ChannelTagToYStr().c_str(), p_iCmd, static_cast<uint32_t>(iPayload >> 20));
        return false;
    }
    const uint32_t iBytes = static_cast<uint32_t>(iPayload);
    CEvtPointer xBlock(AllocMessage(p_xTag, kiCmdPayloadByte + iBytes, Now()));
    if (!xBlock) {
        return false;
    }
    WriteInt16(*xBlock, kiCmdNumberByte, p_iCmd);
    WriteInt16(*xBlock, kiCmdClientIdByte, 0);
    if (!WritePayload(*xBlock, iBytes, p_xFields)) {
        LogPrint(kpkCmdChannel, kiLogError, "%s %d: the writing pass differs from the %u bytes measured",
                 p_xTag.ChannelTagToYStr().c_str(), p_iCmd, iBytes);
        return false;
    }
    // The caller's pointer was reset at the start and is set only here, so after a failure it is
    // empty and never holds a half-written block.
    po_rxOut = std::move(xBlock);
    return true;
}

bool BuildCmdNoArgs(CEvtPointer& po_rxOut, CEvtClass p_xTag, int16_t p_iCmd)
{
    po_rxOut = AllocMessageShorts(p_xTag, p_iCmd, 0, 0, 0, Now());
    return po_rxOut.IsValid();
}

// Success means that the archive is still open after the last field; bytes left over are not an
// error. The routine has already run when a failure shows, so one that must protect its target has
// to read into a local.
bool ReadCmd(const CMsgBlock& p_krBlock, CCmdFields p_xFields)
{
    const uint32_t iBytes = GetCmdPayloadSize(p_krBlock);
    CMsgPayloadCursor xCursor = CMsgPayloadCursor::ForReading(GetCmdPayload(p_krBlock), iBytes);
    YArc xArc;
    xArc.OpenRead(&xCursor);
    p_xFields(xArc);
    const bool bWhole = xArc.IsOpen();
    xArc.Close();
    if (!bWhole) {
        LogPrint(kpkCmdChannel, kiLogError, "%s %d: the payload of %u bytes ends inside a field",
                 p_krBlock.GetClass().ChannelTagToYStr().c_str(), GetCmdNumber(p_krBlock), iBytes);
    }
    return bWhole;
}

bool ReadCmd(const CEvtPointer& p_krBlock, CCmdFields p_xFields)
{
    if (!p_krBlock) {
        LogPrint(kpkCmdChannel, kiLogError, "no command block to read");
        return false;
    }
    return ReadCmd(*p_krBlock, p_xFields);
}

// The offset counts from the payload's start and names a uint32 length followed by the bytes.
// Nothing is copied: the pointer leads into the block and is valid only as long as the block. In a
// payload of 20 bytes, a block at offset 4 may have length 12 (4 + 4 + 12 = 20), while 13 fails.
bool FindCmdByteBlock(const CMsgBlock& p_krBlock, uint32_t p_iOffset, const uint8_t*& po_rpkBytes,
                      uint32_t& po_riLength)
{
    po_rpkBytes = nullptr;
    po_riLength = 0;
    const uint64_t iSize = GetCmdPayloadSize(p_krBlock);
    uint32_t iLength = 0;
    // Summed in 64 bits, so that an offset or length near the uint32 maximum cannot wrap round and
    // pass.
    if (uint64_t{p_iOffset} + sizeof iLength <= iSize) {
        std::memcpy(&iLength, GetCmdPayload(p_krBlock) + p_iOffset, sizeof iLength);
        if (uint64_t{p_iOffset} + sizeof iLength + iLength <= iSize) {
            po_rpkBytes = GetCmdPayload(p_krBlock) + p_iOffset + sizeof iLength;
            po_riLength = iLength;
            return true;
        }
    }
    LogPrint(kpkCmdChannel, kiLogError, "%s %d: the byte block at %u runs past the payload of %u bytes",
             p_krBlock.GetClass().ChannelTagToYStr().c_str(), GetCmdNumber(p_krBlock), p_iOffset,
             static_cast<uint32_t>(iSize));
    return false;
}

void SetCmdClock(CmdClockFunc p_pfClock)
{
    g_pfClock = p_pfClock;
}

}  // namespace ZEM
