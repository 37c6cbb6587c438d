// The per-frame work: listener, stream volume and fades, sounds, the cache
// sweep and the track ramps.
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "veskLogic/veskSampleFile.h"

#include <cstdlib>

namespace Vesk {

namespace {

constexpr int64_t kiSweepGapMs = 2000;

}  // namespace

// UpdateSounds runs before Sweep so that sounds ending in this tick are already in the finished
// list. AdvanceRamps comes last, so its new levels reach the streams in the next tick.
void C3DSoundMgr::Tick(const SView& p_krView, const Vec3& p_krvOffset)
{
    if (!m_bOpen) {
        return;
    }
    SetListener(p_krView, p_krvOffset);
    UpdateStreamVolume();
    UpdateFades();
    UpdateSounds();
    Sweep();
    AdvanceRamps();
}

namespace {

bool SameVec(const Vec3& p_krvA, const Vec3& p_krvB)
{
    // Compared exactly, so even the smallest move sends the listener again.
    return p_krvA.x == p_krvB.x && p_krvA.y == p_krvB.y && p_krvA.z == p_krvB.z;
}

}  // namespace

void C3DSoundMgr::SetListener(const SView& p_krView, const Vec3& p_krvOffset)
{
    // A listener that stays put is not sent again: the layer would place
    // every 3D voice anew.
    if (m_bListenerSent && SameVec(p_krView.m_vEye, m_xLastView.m_vEye) &&
        SameVec(p_krView.m_vLookAt, m_xLastView.m_vLookAt) && SameVec(p_krView.m_vUp, m_xLastView.m_vUp) &&
        SameVec(p_krvOffset, m_vLastOffset)) {
        return;
    }
    m_bListenerSent = true;
    m_xLastView = p_krView;
    m_vLastOffset = p_krvOffset;
    m_vListener =
        Vec3(p_krView.m_vEye.x + p_krvOffset.x, p_krView.m_vEye.y + p_krvOffset.y, p_krView.m_vEye.z + p_krvOffset.z);
    m_pxDriver->SetListenerPosition(m_vListener);
    const Vec3 vFace(p_krView.m_vLookAt.x - m_vListener.x, p_krView.m_vLookAt.y - m_vListener.y,
                     p_krView.m_vLookAt.z - m_vListener.z);
    m_pxDriver->SetListenerOrientation(vFace, p_krView.m_vUp);
}

void C3DSoundMgr::UpdateSounds()
{
    for (size_t i = 0; i < m_vpxActive.size();) {
        C3DSound* pxSound = m_vpxActive[i];
        const bool bKeep = pxSound->Update();
        // Brought up to date before a removal, because RemoveActiveSound works with the counted
        // size as it stands.
        m_iSoundBytes += pxSound->GetDataSize() - pxSound->GetCountedSize();
        pxSound->SetCountedSize(pxSound->GetDataSize());
        if (bKeep) {
            ++i;
        } else {
            // The next sound moves into slot i, so the index is not advanced.
            RemoveActiveSound(i);
        }
    }
}

void C3DSoundMgr::Sweep()
{
    const uint32_t iNow = GetClock().GetTickMs();
    // Taken in 64 bits with the sign dropped: when the tick wraps from near 4294967295 to 100 the
    // difference is huge, so the sweep runs early instead of stalling.
    if (std::llabs(static_cast<int64_t>(iNow) - static_cast<int64_t>(m_iLastSweep)) <= kiSweepGapMs) {
        return;
    }
    m_iLastSweep = iNow;
    // At most one file and one sound go per sweep, so getting back under the limits can take
    // several.
    if (m_iFileBytes > kiFileByteLimit && !m_vpxFiles.empty()) {
        SweepFile();
    }
    if (m_iSoundBytes > kiSoundByteLimit && m_vpxFinished.size() > 2) {
        SweepFinished();
    }
}

// A file still loading or named by an active sound moves to the back, so the next sweep looks at
// another one.
void C3DSoundMgr::SweepFile()
{
    CSampleFile* pxFile = m_vpxFiles.front();
    m_vpxFiles.erase(m_vpxFiles.begin());
    bool bUsed = pxFile->IsPending();
    for (const C3DSound* pkxSound : m_vpxActive) {
        bUsed = bUsed || pkxSound->GetName() == pxFile->GetName();
    }
    if (bUsed) {
        m_vpxFiles.push_back(pxFile);
        return;
    }
    m_iFileBytes -= pxFile->GetSize();
    delete pxFile;
}

// Finished sounds gave up their handle in RemoveActiveSound, so there is none to release.
void C3DSoundMgr::SweepFinished()
{
    C3DSound* pxSound = m_vpxFinished.front();
    m_vpxFinished.erase(m_vpxFinished.begin());
    m_iSoundBytes -= pxSound->GetCountedSize();
    delete pxSound;
}

}  // namespace Vesk
