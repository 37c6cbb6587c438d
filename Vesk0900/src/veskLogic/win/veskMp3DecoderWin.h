#pragma once
// MPEG layer III to 16-bit PCM through the system's ACM codec, fed any cut of
// the file: what a frame still lacks waits for the next piece.
#include "veskLogic/veskSoundFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vesk {

class CMp3DecoderWin
{
public:
    CMp3DecoderWin();
    ~CMp3DecoderWin();
    CMp3DecoderWin(const CMp3DecoderWin&) = delete;
    CMp3DecoderWin& operator=(const CMp3DecoderWin&) = delete;

    // p_krFormat as InspectMp3 gives it. False when no codec takes it.
    bool Open(const SSoundFormat& p_krFormat);
    void Close();
    // Appends the samples of the bytes; false when the codec fails.
    bool Decode(const uint8_t* p_pkData, size_t p_iSize, std::vector<int16_t>& po_rviOut);

private:
    struct SState;
    bool Convert(std::vector<int16_t>& po_rviOut, bool& po_rbProgress);

    std::unique_ptr<SState> m_pxState;
};

// A whole MP3 file as samples, at most p_iMaxSamples of them (more: false
// with a log line); false for data the codec refuses.
bool DecodeMp3File(const uint8_t* p_pkData, size_t p_iSize, SSoundFormat& po_rxFormat,
                   std::vector<int16_t>& po_rviSamples, size_t p_iMaxSamples);

}  // namespace Vesk
