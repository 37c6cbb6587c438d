/*
 * Reads a video file into memory and serves it as zlib-packed frames of four bytes a pixel.
 * OpenBytes checks the header and IndexFrames records where each frame begins, so later steps rely
 * on checked offsets. DoFrame unpacks the current frame, CopyToBufferRect copies from that
 * picture, NextFrame moves the index and Wait paces playback by the caller's clock. DoFrame has to
 * run again after NextFrame, or the copy still shows the earlier picture.
 */
#include "clnApp/clnVideoStream.h"

#include "clnAppLog.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace cln {

namespace {

// Builds a little-endian value byte by byte, so neither the alignment of the data nor the host's
// byte order matters.
uint32_t VidStreamU32(const uint8_t* p_pkAt)
{
    return static_cast<uint32_t>(p_pkAt[0]) | (static_cast<uint32_t>(p_pkAt[1]) << 8) |
           (static_cast<uint32_t>(p_pkAt[2]) << 16) | (static_cast<uint32_t>(p_pkAt[3]) << 24);
}

bool VidStreamRefuse(const char* p_pkWhy)
{
    ZEM::LogPrint(kpkAppChannel, kiLogWarn, "video refused: %s", p_pkWhy);
    return false;
}

bool VidStreamReadFile(const char* p_pkPath, std::vector<uint8_t>& po_rvBytes)
{
    std::FILE* pFile = std::fopen(p_pkPath, "rb");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = std::fseek(pFile, 0, SEEK_END) == 0;
    const long iSize = bOk ? std::ftell(pFile) : -1;
    // The size is checked before the buffer grows, so an oversized file costs no memory. A failed
    // ftell gives -1 and ends here too.
    bOk = iSize >= 0 && static_cast<unsigned long>(iSize) <= kiVidMaxFileSize && std::fseek(pFile, 0, SEEK_SET) == 0;
    if (bOk) {
        po_rvBytes.resize(static_cast<size_t>(iSize));
        // An empty file counts as read; the header check in OpenBytes is what turns it down.
        bOk = po_rvBytes.empty() || std::fread(po_rvBytes.data(), 1, po_rvBytes.size(), pFile) == po_rvBytes.size();
    }
    std::fclose(pFile);
    return bOk;
}

}  // namespace

bool CVideoStream::Open(const char* p_pkPath)
{
    // Closing first means that even an unreadable path leaves nothing of the previous video
    // behind.
    Close();
    std::vector<uint8_t> vBytes;
    if (p_pkPath == nullptr || !VidStreamReadFile(p_pkPath, vBytes)) {
        ZEM::LogPrint(kpkAppChannel, kiLogInfo, "video not readable: %s", p_pkPath == nullptr ? "(null)" : p_pkPath);
        return false;
    }
    return OpenBytes(std::move(vBytes));
}

bool CVideoStream::OpenBytes(std::vector<uint8_t> p_vBytes)
{
    Close();
    if (p_vBytes.size() < kiVidHeaderSize) {
        return VidStreamRefuse("shorter than a header");
    }
    const uint8_t* pkHead = p_vBytes.data();
    if (VidStreamU32(pkHead) != kiVidMagic || (pkHead[4] | (pkHead[5] << 8)) != kiVidVersion) {
        return VidStreamRefuse("not a video of this program");
    }
    const uint32_t iWidth = VidStreamU32(pkHead + 8);
    const uint32_t iHeight = VidStreamU32(pkHead + 12);
    const uint32_t iRate = VidStreamU32(pkHead + 20);
    if (iWidth == 0 || iWidth > kiVidMaxSide || iHeight == 0 || iHeight > kiVidMaxSide) {
        return VidStreamRefuse("picture size out of range");
    }
    if (iRate == 0 || iRate > kiVidMaxRate) {
        return VidStreamRefuse("frame rate out of range");
    }
    // IndexFrames works on the member, so the bytes move in before it runs. The header values were
    // copied out above and are stored only once the index is good.
    m_vBytes = std::move(p_vBytes);
    if (!IndexFrames()) {
        Close();
        return false;
    }
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_iRate = iRate;
    return true;
}

bool CVideoStream::IndexFrames()
{
    const uint32_t iCount = VidStreamU32(m_vBytes.data() + 16);
    // Each frame takes at least five bytes: a count past that is a lie.
    const size_t iRoom = (m_vBytes.size() - kiVidHeaderSize) / 5;
    if (iCount == 0 || iCount > iRoom) {
        return VidStreamRefuse("frame count out of range");
    }
    m_viFrameOffsets.reserve(iCount);
    size_t iAt = kiVidHeaderSize;
    for (uint32_t i = 0; i < iCount; ++i) {
        if (m_vBytes.size() - iAt < 4) {
            return VidStreamRefuse("frame table cut short");
        }
        const uint32_t iSize = VidStreamU32(m_vBytes.data() + iAt);
        // The test above guarantees four bytes at iAt, so the subtraction cannot wrap. A size that
        // passes keeps iAt within the buffer for the next round.
        if (iSize == 0 || iSize > m_vBytes.size() - iAt - 4) {
            return VidStreamRefuse("frame size out of range");
        }
        // The offset points at the frame's size field, not at its data; DoFrame reads the size
        // there and skips the four bytes.
        m_viFrameOffsets.push_back(static_cast<uint32_t>(iAt));
        iAt += 4 + static_cast<size_t>(iSize);
    }
    return true;
}

void CVideoStream::Close()
{
    m_vBytes.clear();
    m_viFrameOffsets.clear();
    m_vFrame.clear();
    m_iWidth = m_iHeight = m_iRate = m_iFrame = 0;
    m_bStopped = false;
    m_bHaveDue = false;
}

bool CVideoStream::DoFrame()
{
    if (!IsOpen() || m_bStopped) {
        return false;
    }
    const size_t iWant = static_cast<size_t>(m_iWidth) * m_iHeight * 4;
    m_vFrame.resize(iWant);
    const uint32_t iAt = m_viFrameOffsets[m_iFrame];
    // Goes in as the room in the buffer and comes back as the bytes written. A frame that unpacks
    // to fewer bytes than the picture needs is therefore treated as damaged.
    uLongf iGot = static_cast<uLongf>(iWant);
    const int iRc = uncompress(m_vFrame.data(), &iGot, m_vBytes.data() + iAt + 4,
                               static_cast<uLong>(VidStreamU32(m_vBytes.data() + iAt)));
    if (iRc != Z_OK || iGot != iWant) {
        ZEM::LogPrint(kpkAppChannel, kiLogWarn, "video frame %u is damaged; playback stops", m_iFrame + 1);
        // Stays set until Close, so later calls fail at once instead of unpacking and logging the
        // same frame again.
        m_bStopped = true;
        return false;
    }
    return true;
}

// Stays on the last frame, which keeps m_iFrame a valid index into the offsets.
void CVideoStream::NextFrame()
{
    if (IsOpen() && !IsLastFrame()) {
        ++m_iFrame;
    }
}

bool CVideoStream::CopyToBufferRect(void* p_pDest, uint32_t p_iPitch, uint32_t p_iDestRows, uint32_t p_iX,
                                    uint32_t p_iY, uint32_t p_iW, uint32_t p_iH) const
{
    // Each start is tested before it is subtracted, so nothing wraps: with a width of 640 and a
    // start of 600, 40 columns pass and 41 fail. The pitch is in bytes, hence the division by
    // four.
    const bool bInside = p_iX <= m_iWidth && p_iW <= m_iWidth - p_iX && p_iY <= m_iHeight && p_iH <= m_iHeight - p_iY &&
                         p_iH <= p_iDestRows && p_iW <= p_iPitch / 4;
    if (p_pDest == nullptr || m_vFrame.empty() || !bInside) {
        return false;
    }
    auto* pDest = static_cast<uint8_t*>(p_pDest);
    for (uint32_t iRow = 0; iRow < p_iH; ++iRow) {
        const size_t iSrc = (static_cast<size_t>(p_iY + iRow) * m_iWidth + p_iX) * 4;
        // The rectangle's offset applies to the source only; the copy begins at the first byte of
        // the destination.
        std::memcpy(pDest + static_cast<size_t>(iRow) * p_iPitch, m_vFrame.data() + iSrc,
                    static_cast<size_t>(p_iW) * 4);
    }
    return true;
}

bool CVideoStream::Wait(uint32_t p_iNowMs)
{
    if (!IsOpen()) {
        return false;
    }
    // Whole milliseconds: a rate of 30 gives 33.
    const uint32_t iPeriod = 1000 / m_iRate;
    if (!m_bHaveDue) {
        m_bHaveDue = true;
        m_iDueMs = p_iNowMs + iPeriod;
        return false;
    }
    // A clock that stepped back (or wrapped) never holds more than a period.
    const uint32_t iLeft = m_iDueMs - p_iNowMs;
    // With a period of 33 and a due time of 133, 120 leaves 13 and waits. At 140 the unsigned
    // difference wraps to a huge number, so the frame is due and the next one is set for 173.
    // Counting from now means lost time is not caught up.
    if (iLeft == 0 || iLeft > iPeriod) {
        m_iDueMs = p_iNowMs + iPeriod;
        return false;
    }
    return true;
}

}  // namespace cln
