// CAtmoSoundMgrClient: the object emitters, their index and play channels.
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "clnWorldLog.h"

#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>

namespace cln {

namespace {

float AtmoDistSq(const Vec3& p_krvA, const Vec3& p_krvB)
{
    const float fX = p_krvA.x - p_krvB.x;
    const float fY = p_krvA.y - p_krvB.y;
    const float fZ = p_krvA.z - p_krvB.z;
    return fX * fX + fY * fY + fZ * fZ;
}

}  // namespace

// The low bits of the id choose the bucket. Slots in a bucket must point at live emitters, as they
// are dereferenced here; OnObjDeleted and Clear keep that true.
int32_t CAtmoSoundMgrClient::FindEmitter(int32_t p_iObjId) const
{
    for (const int32_t iSlot : m_aviBuckets[p_iObjId & (kiBuckets - 1)]) {
        if (m_vpxEmitters[static_cast<size_t>(iSlot)]->m_iObjId == p_iObjId) {
            return iSlot;
        }
    }
    return -1;
}

int32_t CAtmoSoundMgrClient::NumEmitters() const
{
    // Deleted emitters leave null holes in the vector, so its size would count too many.
    return static_cast<int32_t>(
        std::count_if(m_vpxEmitters.begin(), m_vpxEmitters.end(),
                      [](const std::unique_ptr<CAtmoEmitter>& p_krE) { return p_krE != nullptr; }));
}

void CAtmoSoundMgrClient::OnObjAdded(int32_t p_iObjId, const Vec3& p_krvPos, const Vec3& p_krvDir,
                                     const AtmoValueReader& p_krRead)
{
    int32_t iSlot = FindEmitter(p_iObjId);
    const bool bNew = iSlot < 0;
    if (bNew) {
        const auto xFree = std::find(m_vpxEmitters.begin(), m_vpxEmitters.end(), nullptr);
        // Without a hole the index equals the old size, which is where emplace_back then puts the
        // new element.
        iSlot = static_cast<int32_t>(xFree - m_vpxEmitters.begin());
        if (xFree == m_vpxEmitters.end()) {
            m_vpxEmitters.emplace_back();
        }
        m_vpxEmitters[static_cast<size_t>(iSlot)] = std::make_unique<CAtmoEmitter>();
        m_aviBuckets[p_iObjId & (kiBuckets - 1)].push_back(iSlot);
    } else {
        StopChannelsOf(iSlot);
        // Taken out under the old position, before that is overwritten below; otherwise the grid
        // would keep a stale slot. The bucket entry stays, as the id is unchanged.
        m_xGrid.Remove(iSlot, m_vpxEmitters[static_cast<size_t>(iSlot)]->m_vPos);
    }
    CAtmoEmitter& rxEmitter = *m_vpxEmitters[static_cast<size_t>(iSlot)];
    // Starts from a fresh emitter, because Fill leaves a numeric field alone when its key is
    // missing and a re-added object would inherit old values.
    rxEmitter = CAtmoEmitter();
    rxEmitter.m_iObjId = p_iObjId;
    rxEmitter.m_vPos = p_krvPos;
    rxEmitter.m_vDir = p_krvDir;
    bool bEventsBad = false;
    // A bad list costs a warning; the emitter is still registered, with that list empty.
    if (!rxEmitter.Fill(p_krRead, &bEventsBad) || bEventsBad) {
        ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "Invalid Token in PlayList of obj %d", p_iObjId);
    }
    ReadAtmoInt(p_krRead, "innerconeangle", rxEmitter.m_iInnerAngle);
    ReadAtmoInt(p_krRead, "outerconeangle", rxEmitter.m_iOuterAngle);
    ReadAtmoInt(p_krRead, "coneoutsidevolume", rxEmitter.m_iOutsideVolume);
    m_xGrid.Insert(iSlot, p_krvPos);
    // TickEmitters queries the grid with this reach, so it has to cover the farthest hearing
    // distance.
    m_xGrid.Widen(rxEmitter.m_fHearing);
}

void CAtmoSoundMgrClient::OnObjDeleted(int32_t p_iObjId)
{
    const int32_t iSlot = FindEmitter(p_iObjId);
    if (iSlot < 0) {
        ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "delete obj %d - NOT FOUND!", p_iObjId);
        return;
    }
    StopChannelsOf(iSlot);
    // The grid entry is removed while the emitter still exists, since its position names the cell.
    // The slot is then left null and not erased, so the indices of the other emitters stay valid.
    m_xGrid.Remove(iSlot, m_vpxEmitters[static_cast<size_t>(iSlot)]->m_vPos);
    std::vector<int32_t>& rviBucket = m_aviBuckets[p_iObjId & (kiBuckets - 1)];
    rviBucket.erase(std::remove(rviBucket.begin(), rviBucket.end(), iSlot), rviBucket.end());
    m_vpxEmitters[static_cast<size_t>(iSlot)].reset();
}

void CAtmoSoundMgrClient::StopChannelsOf(int32_t p_iEmitter)
{
    for (SChannel& rxChannel : m_axChannels) {
        if (rxChannel.m_iEmitter != p_iEmitter) {
            continue;
        }
        if (rxChannel.m_iHandle >= 0 && m_pxSound != nullptr) {
            m_pxSound->Stop(rxChannel.m_iHandle);
        }
        // Reset even without a sound system, so no channel goes on naming a slot that is about to
        // be refilled or freed.
        rxChannel = SChannel();
    }
}

void CAtmoSoundMgrClient::Clear()
{
    // Channels go before the emitters: one left with a handle would index the emptied
    // m_vpxEmitters in the next TickEmitters.
    for (SChannel& rxChannel : m_axChannels) {
        if (rxChannel.m_iHandle >= 0 && m_pxSound != nullptr) {
            m_pxSound->Stop(rxChannel.m_iHandle);
        }
        rxChannel = SChannel();
    }
    m_vpxEmitters.clear();
    for (std::vector<int32_t>& rviBucket : m_aviBuckets) {
        rviBucket.clear();
    }
    m_xGrid.Clear();
}

// Works in three passes: collect the emitters in hearing range, free the channels that ended or
// fell out of range, then start the nearest. Freeing first lets a channel be reused in the same
// tick. The window rule is checked for starting a sound, not for voices already playing.
void CAtmoSoundMgrClient::TickEmitters(const Vec3& p_krvListener, bool p_bWindow)
{
    m_viCandidates.clear();
    std::vector<int32_t> viNear;
    m_xGrid.Query(p_krvListener, m_xGrid.GetReach(), viNear);
    for (const int32_t iSlot : viNear) {
        CAtmoEmitter* pxEmitter = m_vpxEmitters[static_cast<size_t>(iSlot)].get();
        pxEmitter->m_fDistSq = AtmoDistSq(pxEmitter->m_vPos, p_krvListener);
        const float fHearing = pxEmitter->m_fHearing;
        // Comparing squares avoids a square root: a hearing distance of 20 accepts values up to
        // 400. An emitter with a hearing distance of zero or less is not started.
        if (fHearing > 0.0f && pxEmitter->m_fDistSq <= fHearing * fHearing && pxEmitter->AllowsWindow(p_bWindow)) {
            m_viCandidates.push_back(iSlot);
        }
    }
    for (SChannel& rxChannel : m_axChannels) {
        if (rxChannel.m_iHandle < 0) {
            continue;
        }
        if (!m_pxSound->IsPlaying(rxChannel.m_iHandle)) {
            rxChannel = SChannel();
            continue;
        }
        const CAtmoEmitter* pkEmitter = m_vpxEmitters[static_cast<size_t>(rxChannel.m_iEmitter)].get();
        const float fHearing = pkEmitter->m_fHearing;
        // Written as a negated <= so that a distance that is not a number stops the voice too.
        if (!(AtmoDistSq(pkEmitter->m_vPos, p_krvListener) <= fHearing * fHearing)) {
            m_pxSound->Stop(rxChannel.m_iHandle);
            rxChannel = SChannel();
        }
    }
    const size_t iTaken = std::min(m_viCandidates.size(), static_cast<size_t>(kiChannels));
    // Sorts just the nearest kiChannels candidates to the front. Emitters already playing take up
    // places among them, and no running voice is cut to make room for a nearer one.
    std::partial_sort(m_viCandidates.begin(), m_viCandidates.begin() + static_cast<std::ptrdiff_t>(iTaken),
                      m_viCandidates.end(), [this](int32_t p_iA, int32_t p_iB) {
                          return m_vpxEmitters[static_cast<size_t>(p_iA)]->m_fDistSq <
                                 m_vpxEmitters[static_cast<size_t>(p_iB)]->m_fDistSq;
                      });
    for (size_t i = 0; i < iTaken; ++i) {
        StartEmitter(m_viCandidates[i]);
    }
}

void CAtmoSoundMgrClient::StartEmitter(int32_t p_iEmitter)
{
    const auto xFree = std::find_if(m_axChannels.begin(), m_axChannels.end(),
                                    [](const SChannel& p_krC) { return p_krC.m_iHandle < 0; });
    const bool bPlaying = std::any_of(m_axChannels.begin(), m_axChannels.end(),
                                      [p_iEmitter](const SChannel& p_krC) { return p_krC.m_iEmitter == p_iEmitter; });
    if (bPlaying || xFree == m_axChannels.end()) {
        return;
    }
    CAtmoEmitter& rxEmitter = *m_vpxEmitters[static_cast<size_t>(p_iEmitter)];
    // Ask moves the playlist on, so it comes after the tests for a free channel and a voice of
    // this emitter; asked earlier, steps would be used up without a sound. While a voice plays,
    // the playlist stands still.
    if (!rxEmitter.m_xPlay.Ask(rxEmitter.m_vxPlaylist, m_iNow) || !rxEmitter.HasWave()) {
        return;
    }
    SAtmo3DSound xSound;
    xSound.m_sWave = rxEmitter.CurrentWave();
    xSound.m_vPos = rxEmitter.m_vPos;
    xSound.m_iVolume = rxEmitter.m_iVolume;
    xSound.m_fPitch = rxEmitter.m_fPitch;
    xSound.m_fMinFade = rxEmitter.m_fMinFade;
    xSound.m_fMaxFade = rxEmitter.m_fMaxFade;
    xSound.m_fHearing = rxEmitter.m_fHearing;
    xSound.m_bCone = (rxEmitter.m_iFlags & CAtmoSoundEntry::kiCone) != 0;
    if (xSound.m_bCone) {
        xSound.m_vDir = rxEmitter.m_vDir;
        xSound.m_iInnerAngle = rxEmitter.m_iInnerAngle;
        xSound.m_iOuterAngle = rxEmitter.m_iOuterAngle;
        xSound.m_iOutsideVolume = rxEmitter.m_iOutsideVolume;
    }
    const int32_t iHandle = m_pxSound->Play3D(xSound);
    // On a negative handle the channel stays free, but a playlist step already answered is not
    // taken back.
    if (iHandle >= 0) {
        *xFree = SChannel{iHandle, p_iEmitter, rxEmitter.m_iVolume};
    }
}

void CAtmoSoundMgrClient::DrawDebug(IAtmoDebugDraw& p_rxDraw)
{
    if (m_bDisplayVolumes) {
        for (const std::unique_ptr<CAtmoEmitter>& krpEmitter : m_vpxEmitters) {
            if (krpEmitter == nullptr) {
                continue;
            }
            // Directional emitters show both cone angles out to the hearing distance; the others
            // show the sphere of m_fMinFade.
            if ((krpEmitter->m_iFlags & CAtmoSoundEntry::kiCone) != 0) {
                p_rxDraw.DrawCone(krpEmitter->m_vPos, krpEmitter->m_vDir, static_cast<float>(krpEmitter->m_iInnerAngle),
                                  krpEmitter->m_fHearing, IAtmoDebugDraw::kiRed);
                p_rxDraw.DrawCone(krpEmitter->m_vPos, krpEmitter->m_vDir, static_cast<float>(krpEmitter->m_iOuterAngle),
                                  krpEmitter->m_fHearing, IAtmoDebugDraw::kiBlue);
            } else {
                p_rxDraw.DrawSphere(krpEmitter->m_vPos, krpEmitter->m_fMinFade, IAtmoDebugDraw::kiRed);
            }
        }
    }
    if (m_bDisplayListener && m_pxSound != nullptr) {
        const Vec3 kvListener = m_pxSound->GetListenerPos();
        p_rxDraw.DrawSphere(kvListener, 1.0f, IAtmoDebugDraw::kiYellow);
        // The line drops to the ground under the listener, or to height 0 without a world.
        const float fGround = m_pxWorld != nullptr ? m_pxWorld->GetGroundHeight(kvListener.x, kvListener.y) : 0.0f;
        p_rxDraw.DrawLine(kvListener, Vec3(kvListener.x, kvListener.y, fGround), IAtmoDebugDraw::kiRed);
    }
}

}  // namespace cln
