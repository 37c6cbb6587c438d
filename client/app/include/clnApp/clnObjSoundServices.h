#pragma once
// The objects' sounds as the application has them: sound events through the
// client sound events, samples through the client sound manager, running
// sounds by handle through the 3D sound manager. Before start-up has made a
// manager its members give the switched-off answers.
#include "clnObjects/clnObjChangeServices.h"

namespace cln {

class CAtmoSoundMgrClient;

class CObjSoundServices : public CObjChangeServices
{
public:
    explicit CObjSoundServices(CSubscriptionMgr& p_rxSubscriptions) : CObjChangeServices(p_rxSubscriptions) {}

    bool AreAnimSoundsOn() override;
    void PlayAnimSound(CObj& p_rxObj, const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos) override;
    // Track and priority as the server's message gives them.
    void PlayGlobalSound(int32_t p_iEvent, int32_t p_iTrack, int32_t p_iPriority) override;
    void Play3DSound(int32_t p_iEvent, const Vec3& p_krvPos) override;
    // The event's sound type travels in the record's trailing text, so the
    // sample it starts counts for the crowd sounds.
    bool PickEventSound(const YStr& p_krEvent, ZEM::CGfxSoundDef& po_rxSound) override;
    int32_t Play3DSample(const ZEM::CGfxSoundDef& p_krSound, const Vec3& p_krvPos) override;
    void MoveSample(int32_t p_iHandle, const Vec3& p_krvPos) override;
    void StopSample(int32_t p_iHandle) override;
    bool IsSampleAlive(int32_t p_iHandle) override;

    // Objects with sound attributes are the atmosphere manager's emitters:
    // id = the handle, position, and the x axis turned by the rotation.
    void AtmoAdd(CObj& p_rxObj) override;
    void AtmoRemove(CObj& p_rxObj) override;
    void AtmoClear() override;
    void AtmoRefresh(CObj& p_rxObj) override { AtmoAdd(p_rxObj); }

protected:
    // The current mode's manager; null: no mode.
    virtual CAtmoSoundMgrClient* GetAtmoSoundMgr() { return nullptr; }
};

}  // namespace cln
