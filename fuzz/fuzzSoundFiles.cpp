// Sound file headers: the bytes read as a WAV, whole and as the head of a
// streamed file, and as an MP3; a parsed WAV converted to 16-bit samples.
#include "veskLogic/veskSoundFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool SameWav(const Vesk::SSoundFormat& p_krA, const Vesk::SSoundFormat& p_krB)
{
    return p_krA.m_iRate == p_krB.m_iRate && p_krA.m_iChannels == p_krB.m_iChannels && p_krA.m_iBits == p_krB.m_iBits &&
           p_krA.m_iDataOffset == p_krB.m_iDataOffset && p_krA.m_iDataBytes == p_krB.m_iDataBytes;
}

void CheckWav(const uint8_t* p_pkData, size_t p_iSize)
{
    Vesk::SSoundFormat xWhole;
    const bool bWhole = Vesk::ReadWavInfo(p_pkData, p_iSize, xWhole);
    // Any head of the file gives what the whole file gives, or nothing.
    Vesk::SSoundFormat xHalf;
    if (Vesk::ReadWavHead(p_pkData, p_iSize / 2, p_iSize, xHalf) && (!bWhole || !SameWav(xHalf, xWhole))) {
        __builtin_trap();
    }
    if (!bWhole) {
        return;
    }
    if (xWhole.m_iDataOffset > p_iSize || xWhole.m_iDataBytes > p_iSize - xWhole.m_iDataOffset) {
        __builtin_trap();
    }
    // The head up to the samples is enough.
    Vesk::SSoundFormat xHead;
    if (!Vesk::ReadWavHead(p_pkData, xWhole.m_iDataOffset, p_iSize, xHead) || !SameWav(xHead, xWhole)) {
        __builtin_trap();
    }
    std::vector<int16_t> viSamples;
    if (!Vesk::ConvertToPcm16(p_pkData, p_iSize, xWhole, viSamples) ||
        viSamples.size() != xWhole.m_iDataBytes / static_cast<uint32_t>(xWhole.m_iBits / 8)) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    CheckWav(p_pkData, p_iSize);
    Vesk::SSoundFormat xMp3;
    if (Vesk::InspectMp3(p_pkData, p_iSize, xMp3) &&
        (xMp3.m_iDataOffset >= p_iSize || xMp3.m_iFrameBytes > p_iSize - xMp3.m_iDataOffset)) {
        __builtin_trap();
    }
    return 0;
}
