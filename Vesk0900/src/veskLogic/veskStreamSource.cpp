/*
 * Streams the samples of a PCM WAV file from disk as 16-bit frames. Open parses the head of the
 * file and ends in Rewind, which sets the file position and m_iLeft; Read then takes bytes until
 * m_iLeft runs out. Open must have succeeded before either is used, since both divide by
 * m_iFrameBytes.
 */
#include "veskLogic/veskStreamSource.h"

#include "veskLogic/veskSoundLog.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"

#include <algorithm>

namespace Vesk {

namespace {

// Enough for the chunks a writer puts before "data".
constexpr size_t kiWavHeadBytes = 65536;

}  // namespace

CWavStreamSource::~CWavStreamSource()
{
    yfclose(m_pxFile);
}

bool CWavStreamSource::Open(const char* p_pkName)
{
    m_pxFile = yfopen(p_pkName, "rb");
    if (m_pxFile == nullptr) {
        return false;
    }
    long iFileSize = -1;
    if (fseek(m_pxFile, 0, SEEK_END) == 0) {
        iFileSize = ftell(m_pxFile);
    }
    std::vector<uint8_t> viHead(kiWavHeadBytes);
    size_t iHead = 0;
    if (iFileSize >= 0 && fseek(m_pxFile, 0, SEEK_SET) == 0) {
        iHead = fread(viHead.data(), 1, std::min<size_t>(viHead.size(), static_cast<size_t>(iFileSize)), m_pxFile);
    }
    if (iFileSize < 0 || !ReadWavHead(viHead.data(), iHead, static_cast<uint64_t>(iFileSize), m_xFormat)) {
        SoundLog(kiLogError, "%s is no sound data the layer can play", p_pkName);
        return false;
    }
    m_iFrameBytes = static_cast<uint32_t>(m_xFormat.m_iChannels * m_xFormat.m_iBits / 8);
    return Rewind();
}

bool CWavStreamSource::Rewind()
{
    // Only whole frames count: 1003 bytes at 4 per frame leave 1000.
    m_iLeft = m_xFormat.m_iDataBytes / m_iFrameBytes * m_iFrameBytes;
    return m_pxFile != nullptr && fseek(m_pxFile, static_cast<long>(m_xFormat.m_iDataOffset), SEEK_SET) == 0;
}

uint32_t CWavStreamSource::Read(int16_t* po_piOut, uint32_t p_iFrames)
{
    const uint32_t iWant = std::min<uint32_t>(p_iFrames, m_iLeft / m_iFrameBytes);
    m_viRaw.resize(static_cast<size_t>(iWant) * m_iFrameBytes);
    // A frame cut short by the end of the file is dropped.
    const size_t iGot = fread(m_viRaw.data(), 1, m_viRaw.size(), m_pxFile) / m_iFrameBytes * m_iFrameBytes;
    m_iLeft -= static_cast<uint32_t>(iGot);
    SSoundFormat xPiece = m_xFormat;
    // m_viRaw holds just this piece, so the data's offset in the file must not be applied to it.
    xPiece.m_iDataOffset = 0;
    xPiece.m_iDataBytes = static_cast<uint32_t>(iGot);
    std::vector<int16_t> viSamples;
    ConvertToPcm16(m_viRaw.data(), iGot, xPiece, viSamples);
    std::copy(viSamples.begin(), viSamples.end(), po_piOut);
    return static_cast<uint32_t>(iGot / m_iFrameBytes);
}

}  // namespace Vesk
