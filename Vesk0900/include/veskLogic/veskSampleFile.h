#pragma once
// One sound file in memory, shared by every sound of its name through the 3D
// sound manager's cache. Read at once or in the background; a background
// read that fails or comes up short leaves the file failed.
#include "veskLogic/veskSoundDriver.h"
#include "veskLogic/veskSoundFormat.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace Vesk {

class CSampleFile
{
public:
    CSampleFile() = default;
    CSampleFile(const CSampleFile&) = delete;
    CSampleFile& operator=(const CSampleFile&) = delete;

    bool LoadSync(ISoundDriver& p_rxDriver, const YStr& p_krName);
    // False when the read cannot start.
    bool LoadAsync(ISoundDriver& p_rxDriver, const YStr& p_krName);
    // True while the background read runs; its end is taken here. Asked of
    // every sound each frame, so the common answer stays inline.
    bool IsLoading() { return IsPending() && PollRead(); }
    bool IsPending() const { return m_pxRead != nullptr && m_bPending; }
    bool IsFailed() const { return m_bFailed; }

    const YStr& GetName() const { return m_sName; }
    const YStr& GetPath() const { return m_sPath; }
    int32_t GetSize() const { return m_iSize; }
    const uint8_t* GetData() const;
    int32_t GetChannels() const { return m_xFormat.m_iChannels; }
    int32_t GetRate() const { return m_xFormat.m_iRate; }
    int32_t GetBits() const { return m_xFormat.m_iBits; }

private:
    bool PollRead();
    // Reads the header; unreadable data fails the file.
    void Inspect();

    YStr m_sName;
    YStr m_sPath;
    int32_t m_iSize = 0;
    SSoundFormat m_xFormat;
    std::unique_ptr<uint8_t[]> m_pBlock;
    std::unique_ptr<ISoundFileRead> m_pxRead;
    bool m_bPending = false;
    bool m_bFailed = false;
};

}  // namespace Vesk
