/*
 * Streams one MP3 file as 16-bit samples. Open finds the first frame behind any leading tag, then
 * Rewind positions the file there and opens the decoder. Read takes samples from m_viDecoded and
 * has DecodeMore append to it while too few are left; m_iTaken marks how many of them were already
 * handed out. Open must succeed before Read or Rewind is used.
 */
#include "veskLogic/win/veskMp3StreamSourceWin.h"

#include "veskLogic/veskSoundLog.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"

#include <algorithm>

namespace Vesk {

namespace {

constexpr size_t kiMp3HeadBytes = 65536;
constexpr size_t kiMp3PieceBytes = 8192;

}  // namespace

CMp3StreamSourceWin::~CMp3StreamSourceWin()
{
    m_xDecoder.Close();
    yfclose(m_pxFile);
}

bool CMp3StreamSourceWin::Open(const char* p_pkName)
{
    m_pxFile = yfopen(p_pkName, "rb");
    if (m_pxFile == nullptr) {
        return false;
    }
    if (!FindFirstFrame() || !Rewind()) {
        SoundLog(kiLogError, "%s is no sound data the layer can play", p_pkName);
        return false;
    }
    return true;
}

bool CMp3StreamSourceWin::FindFirstFrame()
{
    if (fseek(m_pxFile, 0, SEEK_END) != 0) {
        return false;
    }
    const long iFileSize = ftell(m_pxFile);
    uint8_t aiTag[10] = {};
    if (iFileSize < 0 || fseek(m_pxFile, 0, SEEK_SET) != 0) {
        return false;
    }
    const size_t iTagRead = fread(aiTag, 1, sizeof(aiTag), m_pxFile);
    const uint64_t iTag = Mp3TagLength(aiTag, iTagRead);
    if (iTag >= static_cast<uint64_t>(iFileSize) || fseek(m_pxFile, static_cast<long>(iTag), SEEK_SET) != 0) {
        return false;
    }
    std::vector<uint8_t> viHead(kiMp3HeadBytes);
    viHead.resize(fread(viHead.data(), 1, viHead.size(), m_pxFile));
    if (!InspectMp3(viHead.data(), viHead.size(), m_xFormat)) {
        return false;
    }
    // InspectMp3 counts its offset from the start of viHead, so the tag's length is added: a tag
    // of 2048 and an offset of 100 give 2148.
    m_iFirstFrame = static_cast<long>(iTag + m_xFormat.m_iDataOffset);
    return true;
}

bool CMp3StreamSourceWin::Rewind()
{
    // Leftover samples and the end flag belong to the old position, so both go before decoding
    // starts over.
    m_viDecoded.clear();
    m_iTaken = 0;
    m_bAtEnd = false;
    return fseek(m_pxFile, m_iFirstFrame, SEEK_SET) == 0 && m_xDecoder.Open(m_xFormat);
}

bool CMp3StreamSourceWin::DecodeMore()
{
    if (m_bAtEnd) {
        return false;
    }
    uint8_t aiPiece[kiMp3PieceBytes];
    const size_t iRead = fread(aiPiece, 1, sizeof(aiPiece), m_pxFile);
    // Decoded samples already taken leave the front first.
    m_viDecoded.erase(m_viDecoded.begin(), m_viDecoded.begin() + static_cast<std::ptrdiff_t>(m_iTaken));
    m_iTaken = 0;
    if (iRead == 0 || !m_xDecoder.Decode(aiPiece, iRead, m_viDecoded)) {
        // A codec failure ends the stream just as the end of the file does; Rewind alone clears
        // the flag.
        m_bAtEnd = true;
    }
    return !m_bAtEnd;
}

uint32_t CMp3StreamSourceWin::Read(int16_t* po_piOut, uint32_t p_iFrames)
{
    const size_t iChannels = static_cast<size_t>(m_xFormat.m_iChannels);
    const size_t iWant = static_cast<size_t>(p_iFrames) * iChannels;
    while (m_viDecoded.size() - m_iTaken < iWant && DecodeMore()) {
    }
    // Rounds down to whole frames: seven stereo samples left give six, or three frames.
    const size_t iGive = std::min(iWant, (m_viDecoded.size() - m_iTaken) / iChannels * iChannels);
    std::copy_n(m_viDecoded.begin() + static_cast<std::ptrdiff_t>(m_iTaken), iGive, po_piOut);
    m_iTaken += iGive;
    return static_cast<uint32_t>(iGive / iChannels);
}

}  // namespace Vesk
