/*
 * Holds the file-backed and multi-step parts of the recording driver, plus builders for test audio
 * data. The driver's "disk" is the m_mFiles map, looked up by the exact path string, so a test
 * must add a file there before a stream or read can succeed. Voice calls write into m_mVoices by
 * id for the test to inspect later. BeginRead hands its caller a reader that shares one record
 * with m_mReads, through which the test decides when the read completes.
 */
#include "SoundTestDriver.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace soundtest {

namespace {

// Appends the low p_iBytes bytes, lowest first, as RIFF needs: 36 in 4 bytes becomes 24 00 00 00
// in hex. Higher bytes are dropped.
void Put(std::string& po_rsOut, uint32_t p_iValue, int32_t p_iBytes)
{
    for (int32_t i = 0; i < p_iBytes; ++i) {
        po_rsOut.push_back(static_cast<char>((p_iValue >> (8 * i)) & 0xFF));
    }
}

class CTestRead : public Vesk::ISoundFileRead
{
public:
    explicit CTestRead(std::shared_ptr<SReadRec> p_pxRec) : m_pxRec(std::move(p_pxRec)) {}
    EState Poll() override { return m_pxRec->m_eState; }
    // Points into the shared record, so it holds only until m_sData is changed or the last owner
    // lets go.
    const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(m_pxRec->m_sData.data()); }
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_pxRec->m_sData.size()); }

private:
    std::shared_ptr<SReadRec> m_pxRec;
};

}  // namespace

std::string ToneMp3()
{
#ifdef TL_VESK_TONE_MP3
    std::ifstream xIn(TL_VESK_TONE_MP3, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(xIn), std::istreambuf_iterator<char>());
#else
    return std::string();
#endif
}

std::string WavImage(uint32_t p_iRate, uint16_t p_iChannels, uint16_t p_iBits, uint32_t p_iFrames,
                     const std::string& p_krExtra)
{
    const uint32_t iAlign = p_iChannels * (p_iBits / 8u);
    const uint32_t iData = p_iFrames * iAlign;
    std::string sOut = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36.
    Put(sOut, static_cast<uint32_t>(36 + p_krExtra.size() + iData), 4);
    sOut += "WAVEfmt ";
    Put(sOut, 16, 4);
    Put(sOut, 1, 2);
    Put(sOut, p_iChannels, 2);
    Put(sOut, p_iRate, 4);
    Put(sOut, p_iRate * iAlign, 4);
    Put(sOut, iAlign, 2);
    Put(sOut, p_iBits, 2);
    sOut += p_krExtra;
    sOut += "data";
    Put(sOut, iData, 4);
    for (uint32_t i = 0; i < iData; ++i) {
        sOut.push_back(static_cast<char>(i & 0x3F));
    }
    return sOut;
}

uint32_t CTestDriver::AllocateVoice()
{
    const uint32_t iId = m_iNextId++;
    m_mVoices[iId] = SVoiceRec();
    return iId;
}

bool CTestDriver::SetVoiceFile(uint32_t p_iVoice, const char* p_pkName, const uint8_t* p_pkData, uint32_t p_iSize)
{
    m_mVoices[p_iVoice].m_sFile = p_pkName != nullptr ? p_pkName : "";
    m_mVoices[p_iVoice].m_iDataSize = p_iSize;
    m_mVoices[p_iVoice].m_iStatus = 2;
    m_mVoices[p_iVoice].m_bCone = false;
    // Null or empty data reports failure, yet the record above has already been updated.
    return p_pkData != nullptr && p_iSize > 0;
}

void CTestDriver::StartVoice(uint32_t p_iVoice)
{
    ++m_mVoices[p_iVoice].m_iStarts;
    m_mVoices[p_iVoice].m_iStatus = 4;
}

void CTestDriver::EndVoice(uint32_t p_iVoice)
{
    ++m_mVoices[p_iVoice].m_iEnds;
    m_mVoices[p_iVoice].m_iStatus = 2;
}

void CTestDriver::SetVoiceVolumePan(uint32_t p_iVoice, float p_fVolume, float p_fPan)
{
    m_mVoices[p_iVoice].m_fVolume = p_fVolume;
    m_mVoices[p_iVoice].m_fPan = p_fPan;
}

void CTestDriver::SetVoiceRate(uint32_t p_iVoice, int32_t p_iHz)
{
    m_mVoices[p_iVoice].m_iRate = p_iHz;
    ++m_mVoices[p_iVoice].m_iRateCalls;
}

uint32_t CTestDriver::OpenStream(const char* p_pkName)
{
    if (m_mFiles.find(p_pkName) == m_mFiles.end()) {
        return 0;
    }
    const uint32_t iId = m_iNextId++;
    SStreamRec xRec;
    xRec.m_sName = p_pkName;
    // Voices and streams draw on one counter, so a first stream gets id 1 and its voice id 2.
    xRec.m_iVoice = AllocateVoice();
    m_mStreams[iId] = xRec;
    return iId;
}

bool CTestDriver::ReadFile(const char* p_pkPath, std::unique_ptr<uint8_t[]>& po_rpData, uint32_t& po_riSize)
{
    auto xIt = m_mFiles.find(p_pkPath);
    if (xIt == m_mFiles.end()) {
        return false;
    }
    po_riSize = static_cast<uint32_t>(xIt->second.size());
    po_rpData.reset(new uint8_t[po_riSize + 1]);
    std::memcpy(po_rpData.get(), xIt->second.data(), po_riSize);
    return true;
}

std::unique_ptr<Vesk::ISoundFileRead> CTestDriver::BeginRead(const char* p_pkPath)
{
    auto xIt = m_mFiles.find(p_pkPath);
    if (xIt == m_mFiles.end()) {
        return nullptr;
    }
    auto pxRec = std::make_shared<SReadRec>();
    pxRec->m_sData = xIt->second;
    pxRec->m_eState = m_bHoldReads ? Vesk::ISoundFileRead::kPending : Vesk::ISoundFileRead::kDone;
    // A second read of the same path replaces this entry; the earlier reader keeps its own record
    // alive.
    m_mReads[p_pkPath] = pxRec;
    return std::make_unique<CTestRead>(pxRec);
}

}  // namespace soundtest
