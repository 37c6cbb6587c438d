// Natives of the script classes CWMAPlayer and YOggVorbisPlayer. File names
// go through the script paths.
#include "zslBaseLib.zslbind.h"
#include "zsl/zslScriptPath.h"

#include <utility>

namespace {

ZslOggPlayerMaker& MediaOggMaker()
{
    // The static is built on the first call, so the default maker is in place even when another
    // file's static initialiser gets here first. The reference lets ZslSetOggPlayerMaker overwrite
    // this same object.
    static ZslOggPlayerMaker s_fnMaker = ZslDefaultOggPlayerMaker();
    return s_fnMaker;
}

#ifndef _WIN32
// Natively there is no DirectShow: the graph never comes into being.
class CMediaNoGraph : public IWMAGraph
{
public:
    bool Create() override { return false; }
    void Release() override {}
    bool HasGraph() const override { return false; }
    uint32_t Build(const YStr&, int32_t) override { return CWMAPlayer::kiNoGraph; }
    bool Run() override { return false; }
    bool Pause() override { return false; }
    bool Stop() override { return false; }
    int32_t GetState() override { return -1; }
    double GetPosition() override { return 0.0; }
    void SetPosition(double) override {}
    double GetDuration() override { return 0.0; }
    void SetStopPosition(double) override {}
    double GetRate() override { return 0.0; }
    void SetRate(double) override {}
    int32_t GetAttenuation() override { return -10000; }
    void SetAttenuation(int32_t) override {}
};
#endif

}  // namespace

#ifndef _WIN32
ZslOggPlayerMaker ZslDefaultOggPlayerMaker()
{
    // A null maker tests false in the CZslOggPlayer constructor, so natively a player object stays
    // without music until ZslSetOggPlayerMaker supplies a maker.
    return nullptr;
}
#endif

// Affects only objects constructed afterwards: the maker is called once, in the CZslOggPlayer
// constructor, and existing objects keep the player they got. Passing an empty maker makes later
// objects come up without a player.
void ZslSetOggPlayerMaker(ZslOggPlayerMaker p_fnMaker)
{
    MediaOggMaker() = std::move(p_fnMaker);
}

CZslOggPlayer::CZslOggPlayer()
{
    // The test comes first because an empty maker cannot be called. Having no player is a
    // permitted state, which the destructor and the YOggVorbisPlayer natives check for.
    if (MediaOggMaker()) {
        m_pxPlayer = MediaOggMaker()();
    }
}

CZslOggPlayer::~CZslOggPlayer()
{
    if (m_pxPlayer != nullptr) {
        // Members are destroyed only after this body has run, so the player can still be reached
        // here and is stopped before m_pxPlayer goes.
        m_pxPlayer->Stop();
    }
}

CWMAPlayer* ZslNewWMAPlayer()
{
#ifdef _WIN32
    return new CWMAPlayer();
#else
    return new CWMAPlayer(std::make_unique<CMediaNoGraph>());
#endif
}

// CWMAPlayer
CWMAPlayer* ZslNative_CWMAPlayer_constructor(CClassInstance*)
{
    return ZslNewWMAPlayer();
}
void ZslNative_CWMAPlayer_Close(CWMAPlayer* p_pxSelf)
{
    p_pxSelf->Close();
}
bool ZslNative_CWMAPlayer_GetLoop(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->GetLoop();
}
float ZslNative_CWMAPlayer_GetPosition(CWMAPlayer* p_pxSelf)
{
    // Scripts get a float, so long positions are rounded: between 8192 and 16384 neighbouring
    // floats lie 1/1024 apart.
    return static_cast<float>(p_pxSelf->GetPosition());
}
float ZslNative_CWMAPlayer_GetRate(CWMAPlayer* p_pxSelf)
{
    return static_cast<float>(p_pxSelf->GetRate());
}
int32_t ZslNative_CWMAPlayer_GetState(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->GetState();
}
float ZslNative_CWMAPlayer_GetTotalDuration(CWMAPlayer* p_pxSelf)
{
    return static_cast<float>(p_pxSelf->GetTotalDuration());
}
int32_t ZslNative_CWMAPlayer_GetVolume(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->GetVolume();
}
void ZslNative_CWMAPlayer_Init(CWMAPlayer* p_pxSelf)
{
    p_pxSelf->Init();
}
bool ZslNative_CWMAPlayer_IsOpen(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->IsOpen();
}
bool ZslNative_CWMAPlayer_IsPaused(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->IsPaused();
}
bool ZslNative_CWMAPlayer_IsPlaying(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->IsPlaying();
}
bool ZslNative_CWMAPlayer_IsStopped(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->IsStopped();
}
bool ZslNative_CWMAPlayer_OpenFile(CWMAPlayer* p_pxSelf, const YStr& p_ksrFile)
{
    YStr sPath;
    // A name that cannot be resolved never reaches OpenFile, so the player is closed explicitly
    // here; otherwise a failed call would leave it just as the previous file had it.
    if (!CZslScriptPaths::ResolveFile(p_ksrFile.c_str(), false, sPath)) {
        p_pxSelf->Close();
        return false;
    }
    return p_pxSelf->OpenFile(sPath.c_str());
}
bool ZslNative_CWMAPlayer_Pause(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->Pause();
}
void ZslNative_CWMAPlayer_Reset(CWMAPlayer* p_pxSelf)
{
    p_pxSelf->Reset();
}
bool ZslNative_CWMAPlayer_Run(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->Run();
}
void ZslNative_CWMAPlayer_SetLoop(CWMAPlayer* p_pxSelf, bool p_bLoop)
{
    p_pxSelf->SetLoop(p_bLoop);
}
void ZslNative_CWMAPlayer_SetPosition(CWMAPlayer* p_pxSelf, float p_fPos)
{
    p_pxSelf->SetPosition(p_fPos);
}
void ZslNative_CWMAPlayer_SetRate(CWMAPlayer* p_pxSelf, float p_fRate)
{
    p_pxSelf->SetRate(p_fRate);
}
void ZslNative_CWMAPlayer_SetStopPosition(CWMAPlayer* p_pxSelf, float p_fPos)
{
    p_pxSelf->SetStopPosition(p_fPos);
}
void ZslNative_CWMAPlayer_SetVolume(CWMAPlayer* p_pxSelf, int32_t p_iVolPrc)
{
    p_pxSelf->SetVolume(p_iVolPrc);
}
bool ZslNative_CWMAPlayer_Stop(CWMAPlayer* p_pxSelf)
{
    return p_pxSelf->Stop();
}
