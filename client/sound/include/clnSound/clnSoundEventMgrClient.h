#pragma once
// CSoundEventMgrClient: the client's player of sound events. It holds the
// shared sound-event table (loaded from the data files, replaced by the
// server's "SSound" 0) and plays the picked sound of an event through the
// client sound manager, positional or global, returning its sound handle.
#include "clnObjects/clnMsgReceiver.h"
#include "yem/yStr.h"
#include "yem/yVec.h"
#include "zem/zemSoundEventMgr.h"

#include <cstdint>

class CObjMgr;

namespace cln {

class CSoundEventMgrClient : public ZEM::CSoundEventMgr, public IMsgReceiver
{
public:
    static constexpr const char* kpkLogChannel = "Zem.Client.SoundEventMgrClient";

    static CSoundEventMgrClient& Get();
    static bool Exists() { return ms_pxInstance != nullptr; }
    static void Destroy();

    // Public for the script wrapper's type only: scripts never own the
    // manager, Destroy deletes it.
    ~CSoundEventMgrClient() override = default;
    CSoundEventMgrClient(const CSoundEventMgrClient&) = delete;
    CSoundEventMgrClient& operator=(const CSoundEventMgrClient&) = delete;

    // Checks sound files while loading, loads the client sound manager's
    // "soundeffects.txt" (making that manager), then the definitions below
    // the data path.
    void Init(const YStr& p_krDataPath);
    // The objects to mark when the server replaces the table; null: none.
    void SetObjMgr(CObjMgr* p_pxObjMgr) { m_pxObjMgr = p_pxObjMgr; }

    // "SSound" 0: the server's table replaces this one and every client
    // object resolves its sound events again. A payload the reader refuses
    // changes nothing (logged) and still counts as taken. False for any
    // other message.
    bool ReceiveSoundEvents(const CEvtPointer& p_krMsg);
    bool HandleMsg(CConnection& p_rxFrom, const CEvtPointer& p_krMsg) override;

    // Sound handles; -1 when nothing plays.
    int32_t Play3DSound(int32_t p_iIndex, const Vec3& p_krvPos);
    int32_t Play3DSound(const YStr& p_krName, const Vec3& p_krvPos, bool p_bWarn = true);
    int32_t PlayFake3DSound(int32_t p_iIndex, const Vec3& p_krvPos);
    int32_t PlayFake3DSound(const YStr& p_krName, const Vec3& p_krvPos);
    int32_t PlayGlobalSoundByIndex(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority);
    // A sequential event plays its sound p_iSub modulo its count.
    int32_t PlayGlobalSoundByIndex(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority, int32_t p_iSub);
    int32_t PlayGlobalSound(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority);
    int32_t PlayGlobalSound(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority, int32_t p_iSub);

    void PauseSound(int32_t p_iHandle);
    void ResumeSound(int32_t p_iHandle);
    void StopSound(int32_t p_iHandle);
    bool IsSoundValid(int32_t p_iHandle);
    bool IsSoundPlaying(int32_t p_iHandle);
    // Seconds (despite the name), 0 for a stale handle.
    double GetSampleLengthMS(int32_t p_iHandle);

private:
    struct SPlay3DTexts
    {
        const char* m_pkRange;
        const char* m_pkGlobal;
    };

    CSoundEventMgrClient() = default;
    int32_t Play3DByIndex(int32_t p_iIndex, const Vec3& p_krvPos, const SPlay3DTexts& p_krTexts);
    int32_t PlayGlobalPicked(int32_t p_iIndex, int32_t p_iTrack, int32_t p_iPriority, const int32_t* p_pkiSub);
    int32_t PlayGlobalNamed(const YStr& p_krName, int32_t p_iTrack, int32_t p_iPriority, const int32_t* p_pkiSub);

    static CSoundEventMgrClient* ms_pxInstance;
    CObjMgr* m_pxObjMgr = nullptr;
};

}  // namespace cln
