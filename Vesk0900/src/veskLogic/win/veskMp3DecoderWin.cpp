/*
 * Decodes MP3 data to 16-bit PCM through the Windows Audio Compression Manager. Open sets up a
 * codec stream with fixed input and output buffers, and Decode then feeds it pieces of any size.
 * Convert runs one codec call, appends the samples and keeps the input the codec left over, so a
 * frame may be split between two Decode calls. DecodeMp3File drives all this over a whole file
 * held in memory, with a cap on the samples made.
 */
#include "veskLogic/win/veskMp3DecoderWin.h"

#include "veskLogic/veskSoundLog.h"
#include "yem/yLog.h"

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

constexpr uint32_t kiInBytes = 8192;
// Conversions one Decode call makes at most: a codec that neither takes
// input nor gives output would otherwise hold the caller.
constexpr int32_t kiMaxRounds = 256;

}  // namespace

// The prepared header points into both vectors, so neither may be resized until it is unprepared.
// The first m_iHeld bytes of m_viIn are input the codec has not taken yet.
struct CMp3DecoderWin::SState
{
    HACMSTREAM m_hStream = nullptr;
    ACMSTREAMHEADER m_xHeader{};
    std::vector<uint8_t> m_viIn;
    std::vector<uint8_t> m_viOut;
    uint32_t m_iHeld = 0;
    bool m_bStarted = false;
};

CMp3DecoderWin::CMp3DecoderWin() = default;

CMp3DecoderWin::~CMp3DecoderWin()
{
    Close();
}

bool CMp3DecoderWin::Open(const SSoundFormat& p_krFormat)
{
    Close();
    MPEGLAYER3WAVEFORMAT xMp3{};
    xMp3.wfx.wFormatTag = WAVE_FORMAT_MPEGLAYER3;
    xMp3.wfx.nChannels = static_cast<WORD>(p_krFormat.m_iChannels);
    xMp3.wfx.nSamplesPerSec = static_cast<DWORD>(p_krFormat.m_iRate);
    // Kilobits to bytes per second: 128 * 1000 / 8 is 128 * 125 = 16,000.
    xMp3.wfx.nAvgBytesPerSec = static_cast<DWORD>(p_krFormat.m_iKbps) * 125;
    xMp3.wfx.nBlockAlign = 1;
    xMp3.wfx.cbSize = MPEGLAYER3_WFX_EXTRA_BYTES;
    xMp3.wID = MPEGLAYER3_ID_MPEG;
    xMp3.fdwFlags = MPEGLAYER3_FLAG_PADDING_OFF;
    xMp3.nBlockSize = static_cast<WORD>(std::max<uint32_t>(p_krFormat.m_iFrameBytes, 1));
    xMp3.nFramesPerBlock = 1;
    WAVEFORMATEX xPcm{};
    xPcm.wFormatTag = WAVE_FORMAT_PCM;
    xPcm.nChannels = xMp3.wfx.nChannels;
    xPcm.nSamplesPerSec = xMp3.wfx.nSamplesPerSec;
    xPcm.wBitsPerSample = 16;
    xPcm.nBlockAlign = static_cast<WORD>(xPcm.nChannels * 2);
    xPcm.nAvgBytesPerSec = xPcm.nSamplesPerSec * xPcm.nBlockAlign;
    // Kept local until the header is prepared, so a failed Open leaves the decoder closed and
    // Decode returns false.
    auto pxState = std::make_unique<SState>();
    if (acmStreamOpen(&pxState->m_hStream, nullptr, &xMp3.wfx, &xPcm, nullptr, 0, 0, 0) != 0) {
        return false;
    }
    DWORD iOut = 0;
    if (acmStreamSize(pxState->m_hStream, kiInBytes, &iOut, ACM_STREAMSIZEF_SOURCE) != 0) {
        iOut = 0;
    }
    pxState->m_viIn.resize(kiInBytes);
    // At least 73,728 bytes, room for 16 stereo frames of 1152 samples, even if the codec gives no
    // size or a small one.
    pxState->m_viOut.resize(std::max<DWORD>(iOut, 1152 * 2 * 2 * 16));
    ACMSTREAMHEADER& rxHeader = pxState->m_xHeader;
    rxHeader.cbStruct = sizeof(rxHeader);
    rxHeader.pbSrc = pxState->m_viIn.data();
    rxHeader.cbSrcLength = kiInBytes;
    rxHeader.pbDst = pxState->m_viOut.data();
    rxHeader.cbDstLength = static_cast<DWORD>(pxState->m_viOut.size());
    if (acmStreamPrepareHeader(pxState->m_hStream, &rxHeader, 0) != 0) {
        acmStreamClose(pxState->m_hStream, 0);
        return false;
    }
    m_pxState = std::move(pxState);
    return true;
}

void CMp3DecoderWin::Close()
{
    if (m_pxState == nullptr) {
        return;
    }
    // Unprepared with the lengths it was prepared with.
    m_pxState->m_xHeader.cbSrcLength = kiInBytes;
    m_pxState->m_xHeader.cbDstLength = static_cast<DWORD>(m_pxState->m_viOut.size());
    acmStreamUnprepareHeader(m_pxState->m_hStream, &m_pxState->m_xHeader, 0);
    acmStreamClose(m_pxState->m_hStream, 0);
    m_pxState.reset();
}

bool CMp3DecoderWin::Convert(std::vector<int16_t>& po_rviOut, bool& po_rbProgress)
{
    SState& rxState = *m_pxState;
    ACMSTREAMHEADER& rxHeader = rxState.m_xHeader;
    // Offers only the bytes held, which is why Close has to put the full length back.
    rxHeader.cbSrcLength = rxState.m_iHeld;
    rxHeader.cbSrcLengthUsed = 0;
    rxHeader.cbDstLengthUsed = 0;
    // The start flag goes with the first successful conversion only. Block alignment makes the
    // codec take whole blocks and leave the rest unused.
    const DWORD iFlags = ACM_STREAMCONVERTF_BLOCKALIGN | (rxState.m_bStarted ? 0 : ACM_STREAMCONVERTF_START);
    if (acmStreamConvert(rxState.m_hStream, &rxHeader, iFlags) != 0) {
        return false;
    }
    rxState.m_bStarted = true;
    const uint32_t iUsed = std::min<uint32_t>(rxHeader.cbSrcLengthUsed, rxState.m_iHeld);
    const uint32_t iMade = std::min<uint32_t>(rxHeader.cbDstLengthUsed, static_cast<uint32_t>(rxState.m_viOut.size()));
    const size_t iOld = po_rviOut.size();
    po_rviOut.resize(iOld + iMade / 2);
    // Copies whole samples only: 5 bytes made would give 2 samples and 4 bytes.
    std::memcpy(po_rviOut.data() + iOld, rxState.m_viOut.data(), iMade / 2 * 2);
    // Moves the unused tail to the front so the next input follows it directly. The ranges can
    // overlap, hence memmove.
    std::memmove(rxState.m_viIn.data(), rxState.m_viIn.data() + iUsed, rxState.m_iHeld - iUsed);
    rxState.m_iHeld -= iUsed;
    po_rbProgress = iUsed > 0 || iMade > 0;
    return true;
}

bool CMp3DecoderWin::Decode(const uint8_t* p_pkData, size_t p_iSize, std::vector<int16_t>& po_rviOut)
{
    if (m_pxState == nullptr) {
        return false;
    }
    SState& rxState = *m_pxState;
    size_t iAt = 0;
    for (int32_t iRound = 0; iRound < kiMaxRounds; ++iRound) {
        // Takes what still fits: with 5,000 bytes held, a piece of 8,192 gives 3,192 now and the
        // rest in later rounds.
        const size_t iTake = std::min<size_t>(p_iSize - iAt, kiInBytes - rxState.m_iHeld);
        if (iTake > 0) {
            std::memcpy(rxState.m_viIn.data() + rxState.m_iHeld, p_pkData + iAt, iTake);
            rxState.m_iHeld += static_cast<uint32_t>(iTake);
            iAt += iTake;
        }
        bool bProgress = false;
        if (!Convert(po_rviOut, bProgress)) {
            return false;
        }
        // All input is in and the codec wants more, so what is held waits for the next call.
        if (!bProgress && iAt == p_iSize) {
            return true;
        }
        if (!bProgress && rxState.m_iHeld == kiInBytes) {
            // A full buffer the codec takes nothing of: no MP3 it can read.
            return false;
        }
    }
    // With the rounds used up, the call succeeds only if all of its input was taken in.
    return iAt == p_iSize;
}

bool DecodeMp3File(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat,
                   std::vector<int16_t>& po_rviSamples, size_t p_iMaxSamples)
{
    po_rviSamples.clear();
    CMp3DecoderWin xDecoder;
    if (!InspectMp3(p_pkData, p_iSize, po_rxFormat) || !xDecoder.Open(po_rxFormat)) {
        return false;
    }
    const uint8_t* pkAt = p_pkData + po_rxFormat.m_iDataOffset;
    for (size_t iLeft = po_rxFormat.m_iDataBytes; iLeft > 0;) {
        const size_t iPiece = std::min<size_t>(iLeft, kiInBytes);
        if (!xDecoder.Decode(pkAt, iPiece, po_rviSamples)) {
            return false;
        }
        // Checked after each piece, so the output can pass the cap by no more than one piece's
        // samples before decoding stops.
        if (po_rviSamples.size() > p_iMaxSamples) {
            SoundLog(kiLogError, "an MP3 of %u bytes decodes to more than %u samples", static_cast<uint32_t>(p_iSize),
                     static_cast<uint32_t>(p_iMaxSamples));
            return false;
        }
        pkAt += iPiece;
        iLeft -= iPiece;
    }
    return true;
}

}  // namespace Vesk
