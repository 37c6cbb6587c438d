#pragma once
// Where a sound stream's samples come from: a file read piece by piece while
// it plays, as 16-bit frames.
#include "veskLogic/veskSoundFormat.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace Vesk {

class IStreamSource
{
public:
    virtual ~IStreamSource() = default;
    virtual int32_t GetRate() const = 0;
    virtual int32_t GetChannels() const = 0;
    // Up to p_iFrames frames; fewer only at the end of the data (or when the
    // file can't be read further).
    virtual uint32_t Read(int16_t* po_piOut, uint32_t p_iFrames) = 0;
    // Back to the first frame; false when the file can't be read again.
    virtual bool Rewind() = 0;
};

// A PCM WAV file.
class CWavStreamSource : public IStreamSource
{
public:
    CWavStreamSource() = default;
    ~CWavStreamSource() override;
    CWavStreamSource(const CWavStreamSource&) = delete;
    CWavStreamSource& operator=(const CWavStreamSource&) = delete;

    // Opens through yfopen. False for a missing file, and with a log line
    // for one whose header ReadWavHead refuses.
    bool Open(const char* p_pkName);
    int32_t GetRate() const override { return m_xFormat.m_iRate; }
    int32_t GetChannels() const override { return m_xFormat.m_iChannels; }
    uint32_t Read(int16_t* po_piOut, uint32_t p_iFrames) override;
    bool Rewind() override;

private:
    FILE* m_pxFile = nullptr;
    SSoundFormat m_xFormat;
    uint32_t m_iFrameBytes = 0;
    uint32_t m_iLeft = 0;
    std::vector<uint8_t> m_viRaw;
};

}  // namespace Vesk
