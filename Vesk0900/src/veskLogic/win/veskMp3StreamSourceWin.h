#pragma once
// An MP3 file streamed from disk and decoded through the system's codec as
// it plays.
#include "veskLogic/veskStreamSource.h"
#include "veskLogic/win/veskMp3DecoderWin.h"

#include <cstdio>
#include <vector>

namespace Vesk {

class CMp3StreamSourceWin : public IStreamSource
{
public:
    CMp3StreamSourceWin() = default;
    ~CMp3StreamSourceWin() override;
    CMp3StreamSourceWin(const CMp3StreamSourceWin&) = delete;
    CMp3StreamSourceWin& operator=(const CMp3StreamSourceWin&) = delete;

    // Opens through yfopen. False for a missing file, and with a log line
    // for one without a frame the codec takes.
    bool Open(const char* p_pkName);
    int32_t GetRate() const override { return m_xFormat.m_iRate; }
    int32_t GetChannels() const override { return m_xFormat.m_iChannels; }
    uint32_t Read(int16_t* po_piOut, uint32_t p_iFrames) override;
    bool Rewind() override;

private:
    bool FindFirstFrame();
    // Decodes the next piece of the file; false at its end.
    bool DecodeMore();

    FILE* m_pxFile = nullptr;
    SSoundFormat m_xFormat;
    long m_iFirstFrame = 0;
    CMp3DecoderWin m_xDecoder;
    std::vector<int16_t> m_viDecoded;
    size_t m_iTaken = 0;
    bool m_bAtEnd = false;
};

}  // namespace Vesk
