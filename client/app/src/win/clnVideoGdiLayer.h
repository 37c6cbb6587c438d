#pragma once
// The full-screen player's video layer in the program: the own video format
// decoded frame by frame into a 32-bit buffer that GDI stretches onto the
// main window's client area. The format has no sound: the volume is only
// kept.
#include "clnApp/clnVideoPlayer.h"
#include "clnApp/clnVideoStream.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace cln {

class CGdiVideoLayer : public IVideoLayer
{
public:
    explicit CGdiVideoLayer(HWND p_hWnd) : m_hWnd(p_hWnd) {}

    bool Open(const char* p_pkPath) override { return m_xStream.Open(p_pkPath); }
    void Close() override;
    void SetVolume(int32_t p_iVolume) override { m_iVolume = p_iVolume; }
    bool OpenBuffer() override;
    void ShowFrame() override;
    bool IsLastFrame() const override { return m_xStream.IsLastFrame(); }
    void NextFrame() override { m_xStream.NextFrame(); }
    bool Wait() override { return m_xStream.Wait(GetTickCount()); }

    int32_t GetVolume() const { return m_iVolume; }
    // Frames decoded, copied and drawn.
    uint32_t GetFramesShown() const { return m_iShown; }

private:
    HWND m_hWnd;
    CVideoStream m_xStream;
    std::vector<uint8_t> m_vBuffer;
    int32_t m_iVolume = 0;
    uint32_t m_iShown = 0;
};

}  // namespace cln
