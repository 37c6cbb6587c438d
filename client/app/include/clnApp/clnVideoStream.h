#pragma once
// The video layer's stream: the project's own small video format, whole in
// memory, one zlib-compressed 32-bit frame after another. Every other file
// (the vendor's videos included) is refused at open.
//
//   offset  size  field
//   0       4     magic "TLVD"
//   4       2     version (1)
//   6       2     reserved (0)
//   8       4     width  1..4096
//   12      4     height 1..4096
//   16      4     frame count (at least 1)
//   20      4     frames per second 1..120
//   24      ...   per frame: u32 compressed size (at least 1), then the
//                 zlib stream of width x height x 4 bytes (B, G, R, A)
// All numbers little-endian.
#include <cstdint>
#include <vector>

namespace cln {

constexpr uint32_t kiVidMagic = 0x44564C54;  // "TLVD"
constexpr uint16_t kiVidVersion = 1;
constexpr uint32_t kiVidHeaderSize = 24;
constexpr uint32_t kiVidMaxSide = 4096;
constexpr uint32_t kiVidMaxRate = 120;
// Larger files are refused before they are read.
constexpr uint32_t kiVidMaxFileSize = 512u * 1024u * 1024u;

class CVideoStream
{
public:
    // False, with a log line, for anything but a whole, well-formed file.
    bool Open(const char* p_pkPath);
    bool OpenBytes(std::vector<uint8_t> p_vBytes);
    void Close();
    bool IsOpen() const { return m_iWidth != 0; }

    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_viFrameOffsets.size()); }
    uint32_t GetRate() const { return m_iRate; }
    // 1-based, as the vendor library counts.
    uint32_t GetFrameNum() const { return m_iFrame + 1; }
    bool IsLastFrame() const { return m_iFrame + 1 >= GetFrameCount(); }

    // Decodes the current frame; false (and the stream stops) on bad data.
    bool DoFrame();
    void NextFrame();
    // Copies the rectangle of the decoded frame to p_pDest (rows of
    // p_iPitch bytes, p_iDestRows of them); false when it does not fit.
    bool CopyToBufferRect(void* p_pDest, uint32_t p_iPitch, uint32_t p_iDestRows, uint32_t p_iX, uint32_t p_iY,
                          uint32_t p_iW, uint32_t p_iH) const;
    // True while the next frame is not due; never for longer than one frame
    // period from the call that started the wait, whatever the clock does.
    bool Wait(uint32_t p_iNowMs);

    const std::vector<uint8_t>& GetFrame() const { return m_vFrame; }

private:
    bool IndexFrames();

    std::vector<uint8_t> m_vBytes;
    std::vector<uint32_t> m_viFrameOffsets;  // of each frame's size field
    std::vector<uint8_t> m_vFrame;
    uint32_t m_iWidth = 0;
    uint32_t m_iHeight = 0;
    uint32_t m_iRate = 0;
    uint32_t m_iFrame = 0;
    bool m_bStopped = false;
    bool m_bHaveDue = false;
    uint32_t m_iDueMs = 0;
};

}  // namespace cln
