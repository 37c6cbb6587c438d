/*
 * Loads a whole sound file into memory, either in one go or through a read that is polled, and
 * works out its format from the bytes. Both ways end in Inspect, which picks the MP3 or WAV parser
 * and sets m_bFailed when that refuses the data. After LoadAsync the format is not filled in until
 * PollRead has seen the read finish.
 */
#include "veskLogic/veskSampleFile.h"

#include "veskLogic/veskSoundLog.h"
#include "yem/yFileMap.h"
#include "yem/yLog.h"

namespace Vesk {

bool CSampleFile::LoadSync(ISoundDriver& p_rxDriver, const YStr& p_krName)
{
    m_sName = p_krName;
    m_sPath = YMapFileName(p_krName.c_str());
    uint32_t iSize = 0;
    // The size is kept as int32_t, so a larger file is refused like a failed read.
    if (!p_rxDriver.ReadFile(m_sPath.c_str(), m_pBlock, iSize) || iSize > INT32_MAX) {
        m_pBlock.reset();
        return false;
    }
    m_iSize = static_cast<int32_t>(iSize);
    Inspect();
    return !m_bFailed;
}

bool CSampleFile::LoadAsync(ISoundDriver& p_rxDriver, const YStr& p_krName)
{
    m_sName = p_krName;
    m_sPath = YMapFileName(p_krName.c_str());
    m_pxRead = p_rxDriver.BeginRead(m_sPath.c_str());
    if (m_pxRead == nullptr) {
        return false;
    }
    if (m_pxRead->GetSize() > INT32_MAX) {
        m_pxRead.reset();
        return false;
    }
    m_iSize = static_cast<int32_t>(m_pxRead->GetSize());
    m_bPending = true;
    IsLoading();
    return true;
}

// True means still reading. False means the read is over, well or badly; m_bFailed tells which.
bool CSampleFile::PollRead()
{
    const ISoundFileRead::EState eState = m_pxRead->Poll();
    if (eState == ISoundFileRead::kPending) {
        return true;
    }
    m_bPending = false;
    if (eState == ISoundFileRead::kFailed) {
        SoundLog(kiLogError, "CSampleFile: reading %s failed", m_sPath.c_str());
        m_bFailed = true;
        return false;
    }
    Inspect();
    return false;
}

const uint8_t* CSampleFile::GetData() const
{
    if (m_bFailed) {
        return nullptr;
    }
    // The read object owns the bytes after LoadAsync, m_pBlock after LoadSync.
    return m_pxRead != nullptr ? m_pxRead->GetData() : m_pBlock.get();
}

void CSampleFile::Inspect()
{
    const uint8_t* pkData = m_pxRead != nullptr ? m_pxRead->GetData() : m_pBlock.get();
    const size_t iSize = static_cast<size_t>(m_iSize);
    const bool bRead =
        HasMp3Extension(m_sPath.c_str()) ? InspectMp3(pkData, iSize, m_xFormat) : ReadWavInfo(pkData, iSize, m_xFormat);
    if (!bRead) {
        SoundLog(kiLogError, "CSampleFile: %s is no sound file we can play", m_sPath.c_str());
        m_bFailed = true;
    }
}

}  // namespace Vesk
