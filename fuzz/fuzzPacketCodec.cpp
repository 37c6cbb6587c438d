// The packet codec's receiving side: frames arriving in pieces of a size the
// input chooses (1 to 16 K bytes), with and without checksums, resyncs included; every record
// taken out must be one the record stream rules allow. An input that is a
// valid record stream is also sent through a codec and must come out of a
// second one unchanged.
#include "net/vornCodec.h"
#include "tlFuzzInput.h"
#include "yem/yByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A fixed byte string arriving in pieces, one more per Arrive, as a socket
// collects them; keeps what is sent.
class CCodecFuzzLink final : public CRawLink
{
public:
    CCodecFuzzLink(const uint8_t* p_pkData, size_t p_iSize, int32_t p_iPiece)
        : m_viIn(p_pkData, p_pkData + p_iSize), m_iPiece(static_cast<size_t>(p_iPiece))
    {
    }

    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override
    {
        const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
        m_viSent.insert(m_viSent.end(), pkBytes, pkBytes + p_iCount);
        return p_iCount;
    }

    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override
    {
        const int32_t iWaiting = static_cast<int32_t>(m_iArrived - m_iPos);
        if (po_pBuffer == nullptr || p_iCount == 0) {
            return iWaiting;
        }
        const int32_t iTake = std::min(iWaiting, p_iCount);
        if (iTake > 0) {
            std::memcpy(po_pBuffer, m_viIn.data() + m_iPos, static_cast<size_t>(iTake));
            m_iPos += static_cast<size_t>(iTake);
        }
        return iTake;
    }

    void Arrive() { m_iArrived = std::min(m_viIn.size(), m_iArrived + m_iPiece); }
    bool AllArrived() const { return m_iArrived == m_viIn.size(); }
    std::vector<uint8_t> m_viSent;

private:
    std::vector<uint8_t> m_viIn;
    size_t m_iPiece;
    size_t m_iArrived = 0;
    size_t m_iPos = 0;
};

CNetEnv CodecFuzzEnv(bool p_bChecksum, int64_t& p_riClock)
{
    CNetEnv xEnv;
    xEnv.m_fnTickMs = [&p_riClock] { return p_riClock += 7; };
    xEnv.m_fnCodecSettings = [p_bChecksum] {
        CCodecSettings xSettings;
        xSettings.m_bChecksum = p_bChecksum;
        return xSettings;
    };
    return xEnv;
}

// Decodes all the link holds; returns the record stream taken out.
std::vector<uint8_t> CodecFuzzDecode(CPacketCodec& p_rxCodec, CCodecFuzzLink& p_rxLink)
{
    std::vector<uint8_t> viRecords;
    std::vector<uint8_t> viRecord(1 << 16);
    // Ends at a broken stream, or once all has arrived and two steps in a row
    // took nothing.
    int32_t iIdle = 0;
    for (int32_t iGuard = 0; iGuard < 1000000 && iIdle < 2; ++iGuard) {
        p_rxLink.Arrive();
        const int32_t iTaken = p_rxCodec.Decode();
        while (p_rxCodec.HasRecord()) {
            const int32_t iLength = p_rxCodec.PeekRecordLength();
            if (iLength < kiMinRecordBytes) {
                __builtin_trap();
            }
            viRecord.resize(static_cast<size_t>(iLength));
            if (p_rxCodec.ReadRecord(viRecord.data(), iLength) != iLength ||
                static_cast<int32_t>(YReadLE32(viRecord.data())) != iLength) {
                __builtin_trap();
            }
            uint8_t viPrefix[kiRecordPrefixBytes];
            YWriteLE32(viPrefix, static_cast<uint32_t>(iLength));
            viRecords.insert(viRecords.end(), viPrefix, viPrefix + kiRecordPrefixBytes);
            viRecords.insert(viRecords.end(), viRecord.begin(), viRecord.end());
        }
        if (iTaken < 0) {
            break;
        }
        iIdle = iTaken == 0 && p_rxLink.AllArrived() ? iIdle + 1 : 0;
    }
    return viRecords;
}

// Sends a valid record stream and receives it through a second codec.
void CodecFuzzRoundTrip(const uint8_t* p_pkStream, size_t p_iSize, bool p_bChecksum, int32_t p_iPiece)
{
    int64_t iClock = 0;
    CCodecFuzzLink xOut(nullptr, 0, p_iPiece);
    CPacketCodec xSender(xOut, CodecFuzzEnv(p_bChecksum, iClock));
    for (size_t iPos = 0; iPos < p_iSize;) {
        const int32_t iLength = static_cast<int32_t>(YReadLE32(p_pkStream + iPos));
        if (!xSender.AppendRecord(p_pkStream + iPos + kiRecordPrefixBytes, iLength)) {
            return;
        }
        iPos += static_cast<size_t>(kiRecordPrefixBytes + iLength);
    }
    for (int32_t iGuard = 0; xSender.PendingBytes() > 0 && iGuard < 100000; ++iGuard) {
        iClock += CPacketCodec::kiMaxRefillMs;
        xSender.Refill();
        xSender.Encode();
    }
    CCodecFuzzLink xIn(xOut.m_viSent.data(), xOut.m_viSent.size(), p_iPiece);
    CPacketCodec xReceiver(xIn, CodecFuzzEnv(p_bChecksum, iClock));
    const std::vector<uint8_t> viBack = CodecFuzzDecode(xReceiver, xIn);
    if (viBack.size() != p_iSize || !std::equal(viBack.begin(), viBack.end(), p_pkStream)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xIn(p_pkData, p_iSize);
    const uint8_t iMode = xIn.Byte();
    const int32_t iPiece = 1 + static_cast<int32_t>(xIn.Byte()) * 64;
    const bool bChecksum = (iMode & 1) != 0;
    if ((iMode & 2) != 0) {
        if (xIn.RestSize() > 0 && xIn.RestSize() < (1u << 20) &&
            IsValidRecordStream(xIn.Rest(), static_cast<int32_t>(xIn.RestSize()))) {
            CodecFuzzRoundTrip(xIn.Rest(), xIn.RestSize(), bChecksum, iPiece);
        }
        return 0;
    }
    int64_t iClock = 0;
    CCodecFuzzLink xLink(xIn.Rest(), xIn.RestSize(), iPiece);
    CPacketCodec xCodec(xLink, CodecFuzzEnv(bChecksum, iClock));
    const std::vector<uint8_t> viRecords = CodecFuzzDecode(xCodec, xLink);
    if (!viRecords.empty() && !IsValidRecordStream(viRecords.data(), static_cast<int32_t>(viRecords.size()))) {
        __builtin_trap();
    }
    return 0;
}
