// The script class's music player on Windows: the base library's Ogg Vorbis
// player over vorbisfile and waveOut.
#include "yem/yOggVorbisPlayer.h"
#include "zsl/zslOggPlayer.h"

namespace {

// Forwards the player interface to one YOggVorbisPlayer, turning YStr file names into C strings.
// The adapter owns that player for its whole life.
class CZslOggVorbisAdapter : public IOggVorbisPlayer
{
public:
    // Create gets the member itself to fill in, and the destructor hands the same pointer to
    // Destroy, so the player must not be deleted in another way.
    CZslOggVorbisAdapter() { YOggVorbisPlayer::Create(m_pxPlayer); }
    ~CZslOggVorbisAdapter() override { YOggVorbisPlayer::Destroy(m_pxPlayer); }
    // A copy would hold the same pointer, and the player would be destroyed twice.
    CZslOggVorbisAdapter(const CZslOggVorbisAdapter&) = delete;
    CZslOggVorbisAdapter& operator=(const CZslOggVorbisAdapter&) = delete;

    bool Play(const YStr& p_krFile, int64_t p_iStartPCM) override
    {
        return m_pxPlayer->Play(p_krFile.c_str(), p_iStartPCM);
    }
    void Stop() override { m_pxPlayer->Stop(); }
    void SetNextFile(const YStr& p_krFile) override { m_pxPlayer->SetNextFile(p_krFile.c_str()); }
    YStr GetFile() override { return m_pxPlayer->GetFile(); }
    YStr GetNextFile() override { return m_pxPlayer->GetNextFile(); }
    void SetVolume(float p_fVolume) override { m_pxPlayer->SetVolume(p_fVolume); }
    void SetFadeVolume(float p_fVolume) override { m_pxPlayer->SetFadeVolume(p_fVolume); }
    void Fade(float p_fFrom, float p_fTo, int32_t p_iMilliseconds) override
    {
        m_pxPlayer->Fade(p_fFrom, p_fTo, p_iMilliseconds);
    }
    float GetVolume() override { return m_pxPlayer->GetVolume(); }
    float GetFadeVolume() override { return m_pxPlayer->GetFadeVolume(); }
    float GetFadeTargetVolume() override { return m_pxPlayer->GetFadeTargetVolume(); }
    float GetPosition() override { return m_pxPlayer->GetPosition(); }
    double GetLength() override { return m_pxPlayer->GetLength(); }
    int32_t GetPositionPCM() override { return m_pxPlayer->GetPositionPCM(); }
    int32_t GetLengthPCM() override { return m_pxPlayer->GetLengthPCM(); }

private:
    YOggVorbisPlayer* m_pxPlayer = nullptr;
};

}  // namespace

// Each call of the returned maker builds a new adapter with its own player, owned by the caller.
// The return type is spelled out so that the lambda yields the interface pointer, not one to the
// adapter.
ZslOggPlayerMaker ZslDefaultOggPlayerMaker()
{
    return []() -> std::unique_ptr<IOggVorbisPlayer> { return std::make_unique<CZslOggVorbisAdapter>(); };
}
