/*
 * Packs a single record into a finished frame, and pushes ready-made bytes onto a link's socket
 * past its codec. Peer::WriteFrames repeats or cuts such a frame, flushes the managers' queued
 * output and then writes the pieces link by link. The two functions share no state.
 */
#include "TlPeerFlood.h"

#include "net/vornFrame.h"
#include "yem/yZip.h"

#include <windows.h>

#include <algorithm>

std::vector<uint8_t> PeerOneRecordFrame(const std::vector<uint8_t>& p_krRecord)
{
    std::vector<uint8_t> viStream(kiRecordPrefixBytes + p_krRecord.size());
    YWriteLE32(viStream.data(), static_cast<uint32_t>(p_krRecord.size()));
    std::copy(p_krRecord.begin(), p_krRecord.end(), viStream.begin() + kiRecordPrefixBytes);
    const int32_t iUnpacked = static_cast<int32_t>(viStream.size());
    // Serves first as the room offered to Compress, then as the packed size it reports: a 100-byte
    // stream gets room for 264 bytes.
    int32_t iPacked = iUnpacked * 2 + 64;
    std::vector<uint8_t> viFrame(static_cast<size_t>(kiFrameHeaderBytes + iPacked));
    YZip xZip;
    xZip.SetLevel(1);
    if (xZip.Compress(viStream.data(), iUnpacked, viFrame.data() + kiFrameHeaderBytes, iPacked) != 0) {
        return {};
    }
    CFrameHeader xHeader;
    xHeader.m_iPacked = static_cast<uint32_t>(iPacked);
    xHeader.m_iUnpacked = static_cast<uint32_t>(iUnpacked);
    WriteFrameHeader(viFrame.data(), xHeader);
    // Cuts off the unused room, so that in a flood the next header follows directly on this body.
    viFrame.resize(static_cast<size_t>(kiFrameHeaderBytes + iPacked));
    return viFrame;
}

bool PeerWriteRaw(CConnection& p_rxLink, const std::vector<uint8_t>& p_krBytes,
                  const std::function<void(int)>& p_fnWait, int32_t p_iStallMs)
{
    const int32_t kiChunk = 65536;
    size_t iDone = 0;
    ULONGLONG iLastProgress = GetTickCount64();
    while (iDone < p_krBytes.size()) {
        const int32_t iOffer = static_cast<int32_t>(std::min<size_t>(kiChunk, p_krBytes.size() - iDone));
        const int32_t iTaken = p_rxLink.SendRaw(p_krBytes.data() + iDone, iOffer);
        if (iTaken < 0) {
            return false;
        }
        if (iTaken > 0) {
            iDone += static_cast<size_t>(iTaken);
            iLastProgress = GetTickCount64();
            continue;
        }
        // The clock restarts whenever bytes are taken, so the limit bounds one silence and not the
        // whole write.
        if (GetTickCount64() - iLastProgress > static_cast<ULONGLONG>(p_iStallMs)) {
            return false;
        }
        p_fnWait(1);
    }
    return true;
}
