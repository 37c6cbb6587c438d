/*
 * Backs an interface sound with one sound object from the 3D sound manager. Load creates it on the
 * global track, and Play takes a voice for it before starting it. Stop and SetVolume do nothing
 * until a Load has succeeded.
 */
#include "clnSound/clnClientUISound.h"

#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace cln {

CClientUISound::~CClientUISound()
{
    // Not stopped: the voice it last took may belong to another sound now.
    delete m_pxSound;
}

Weve::CUISoundObject* CClientUISound::Clone()
{
    // Nothing is carried over from this object, neither sound nor name, so the clone needs its own
    // Load.
    return new CClientUISound();
}

bool CClientUISound::Load(const YStr& p_krName)
{
    if (!Vesk::C3DSoundMgr::Exists() || !Vesk::C3DSoundMgr::Get().IsOpen()) {
        return false;
    }
    Vesk::C3DSound* pxSound =
        Vesk::C3DSoundMgr::Get().CreateGlobalSound(p_krName, Vesk::C3DSoundMgr::kTrackGlobal, false, 1);
    if (pxSound == nullptr) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Failed to load %s", p_krName.c_str());
        return false;
    }
    // Replaced only once the new sound exists, so a failed Load leaves the previous sound and name
    // in use.
    delete m_pxSound;
    m_pxSound = pxSound;
    m_sName = p_krName;
    return true;
}

void CClientUISound::Play()
{
    if (m_pxSound != nullptr && m_pxSound->AcquireVoice(1, false)) {
        m_pxSound->Start(false);
    }
}

void CClientUISound::Stop()
{
    if (m_pxSound != nullptr) {
        m_pxSound->Stop();
    }
}

void CClientUISound::SetVolume(int32_t p_iVolume)
{
    if (m_pxSound != nullptr) {
        m_pxSound->SetInitialVolume(p_iVolume);
    }
}

}  // namespace cln
