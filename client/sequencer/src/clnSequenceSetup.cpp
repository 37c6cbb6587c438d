/*
 * Loads a sequence's settings and opens the sound track they name. SetSettingFile stores a file
 * name relative to the settings folder and calls LoadSetup, which reads the common setup file,
 * joins the local one to it and ends in OpenSoundTrack. A failed load or a refused file name is
 * logged and returns before the sound track is touched.
 */
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSeqSoundTrack.h"
#include "clnSeq/clnSequence.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yOK.h"
#include "yem/yPathFuncs.h"

#include <cstring>

void CSequence::SetSettingFile(const YStr& p_krPath)
{
    const char* pkPath = p_krPath.c_str();
    // The first occurrence of the folder counts: what follows it is kept, and a path without it is
    // kept whole.
    const char* pkFolder = std::strstr(pkPath, kpkFolder);
    m_sSettingFile = pkFolder != nullptr ? YStr(pkFolder + std::strlen(kpkFolder)) : p_krPath;
    LoadSetup();
}

void CSequence::LoadSetup()
{
    m_xSettings.Clear();
    const YStr sFolder = cln::ISeqHost::Get().GetDataRoot() + YStr(kpkFolder);
    const YStr sSetup = sFolder + YStr(kpkSetupFile);
    if (m_xSettings.Load(sSetup.c_str()).IsFailed()) {
        m_xSettings.Clear();
        YLogHook::Log(cln::kpkSeqChannel, kiLogError, "can't load setup file: '%s'", sSetup.c_str());
        return;
    }
    if (!m_sSettingFile.IsEmpty()) {
        YStr sLocal;
        // A refused name leaves only the common settings loaded.
        if (!YConfinePath(sFolder.c_str(), m_sSettingFile.c_str(), sLocal)) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogError, "setting file name refused: '%s'", m_sSettingFile.c_str());
            return;
        }
        CPropDB xLocal;
        if (xLocal.Load(sLocal.c_str()).IsFailed()) {
            YLogHook::Log(cln::kpkSeqChannel, kiLogError, "can't load local setting file: '%s'", sLocal.c_str());
            return;
        }
        m_xSettings.Join(xLocal);
    }
    OpenSoundTrack();
}

void CSequence::OpenSoundTrack()
{
    if (m_pxSoundTrack != nullptr) {
        m_pxSoundTrack->Rewind();
    }
    // Stored ahead of the sound check, so the name is current even when sound isn't allowed.
    m_sSoundFile = m_xSettings.GetValueS("Sound", YStr());
    if (m_sSoundFile.IsEmpty() || !IsSoundAllowed()) {
        return;
    }
    const YStr sSoundPath = m_xSettings.GetValueS("SoundPath", YStr());
    const YStr sRelative = sSoundPath.IsEmpty() ? m_sSoundFile : sSoundPath + YStr("/") + m_sSoundFile;
    YStr sPath;
    if (!YConfinePath(cln::ISeqHost::Get().GetDataRoot().c_str(), sRelative.c_str(), sPath)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogError, "sound track name refused: '%s'", sRelative.c_str());
        return;
    }
    if (m_pxSoundTrack == nullptr) {
        m_pxSoundTrack = cln::ISeqHost::Get().NewSoundTrack();
    }
    if (m_pxSoundTrack == nullptr) {
        // Static, so a missing player is logged once per program run and not for each sequence.
        static bool s_bLogged = false;
        if (!s_bLogged) {
            s_bLogged = true;
            YLogHook::Log(cln::kpkSeqChannel, kiLogInfo, "absent: sound track player");
        }
        return;
    }
    m_pxSoundTrack->Init();
    if (!m_pxSoundTrack->Open(sPath)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "can't open sound track '%s'", sPath.c_str());
    }
}

bool CSequence::IsSoundAllowed() const
{
    // GetLipSyncSoundMode turns a stored 2 into 1 in game mode, so a sequence with mode 2 may
    // sound elsewhere but not in the game.
    const int32_t iMode = GetLipSyncSoundMode();
    return iMode == 0 || iMode == 2;
}
