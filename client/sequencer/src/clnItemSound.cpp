/*
 * Places a sound file on the sequence and plays it through the sound manager, either globally or
 * from a point in space. Start resolves the file below the audio folder and keeps the handle in
 * m_iSound, where -1 means no sound; End, another Start and the destructor stop that handle.
 * Unless the item loops, its length is taken from the file whenever the file or the loop flag is
 * set. The property control turns row texts into calls of the setters, which mark the sequence
 * dirty.
 */
#include "clnSeq/clnItemSound.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqSound.h"
#include "clnSeq/clnSeqTracks.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yIOPath.h"
#include "yem/yPathFuncs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxSoundWindow = {
    "Sound", "Sound", 0xff005b7f, 0xff005b7f, false, 23, 8, true,
};
// Differs from the plain description only in the fifth value, which is true here; GetWindowDesc
// switches between the two by the loop flag.
constexpr SeqItemWindowDesc kxSoundLoopWindow = {
    "Sound", "Sound", 0xff005b7f, 0xff005b7f, true, 23, 8, true,
};
// clang-format on

// The sound manager's arguments.
constexpr float kfRate = 1.0f;
constexpr int32_t kiGlobalTrack = 5;
constexpr float kfMinDistance = 1.0f;
constexpr float kfMaxDistance = 100000.0f;
constexpr float kfHearing = 100000.0f;
constexpr int32_t kiPositionalTrack = 4;

bool SeqSoundFileExists(const YStr& p_krPath)
{
    std::error_code xError;
    // The error code overload is used so that a failed lookup counts as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(p_krPath.c_str()), xError);
}

YStr SeqForwardSlashes(YStr p_sText)
{
    p_sText.Replace("\\", "/");
    return p_sText;
}

}  // namespace

CItemSound::CItemSound()
{
    // The base version is named so that the initial length of 1 is set without going through
    // AfterPlace.
    CSeqGlobalItem::SetLength(1.0f, false);
}

CItemSound::~CItemSound()
{
    cln::ISeqSoundMgr& rxSounds = cln::SeqSoundMgr();
    // The manager may have dropped the sound already, so the handle is checked before it is
    // stopped.
    if (m_iSound != -1 && rxSounds.IsSoundValid(m_iSound)) {
        rxSounds.StopSound(m_iSound);
    }
}

const SeqItemWindowDesc& CItemSound::WindowDesc()
{
    return kxSoundWindow;
}

const SeqItemWindowDesc& CItemSound::GetWindowDesc() const
{
    return m_bLoop ? kxSoundLoopWindow : kxSoundWindow;
}

std::unique_ptr<CItemPropCtrl> CItemSound::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlSound>(p_pxWindow, *this);
}

bool CItemSound::FullPath(YStr& po_rsPath) const
{
    // The result is cleared first, so a missing data root or file name returns false with an empty
    // path.
    po_rsPath = YStr();
    const YStr sRoot = cln::ISeqHost::Get().GetDataRoot();
    if (sRoot.IsEmpty() || m_sFile.IsEmpty()) {
        return false;
    }
    YStr sFolder = sRoot + kpkAudioFolder;
    return YConfinePath(sFolder.c_str(), m_sFile.c_str(), po_rsPath);
}

void CItemSound::Start(CSequence& p_rxSequence)
{
    cln::ISeqSoundMgr& rxSounds = cln::SeqSoundMgr();
    // Starting again while a sound is held stops the old one first; overwriting the handle would
    // leave that sound with nothing to stop it.
    if (m_iSound != -1) {
        rxSounds.StopSound(m_iSound);
        m_iSound = -1;
    }
    // With the step flag set the item stays silent, but the old sound has already been stopped
    // above.
    if (p_rxSequence.GetGlobalItems().GetStepFlag()) {
        return;
    }
    YStr sPath;
    // The file is looked up at each start. If it is missing, m_iSound stays -1 and the sequence
    // goes on without the sound.
    if (!FullPath(sPath) || !SeqSoundFileExists(sPath)) {
        return;
    }
    YStr sName;
    // The prefix goes in front of the full path, and UpdateLength builds its name the same way.
    sName += cln::kcSeqSoundFullPath;
    sName += sPath;
    // Only the positional call takes a place and distances; changing m_vPos has no effect on a
    // global sound.
    if (m_iType == kiPositional) {
        m_iSound = rxSounds.Play3DSample(sName, m_vPos, m_iVolume, kfRate, kfMinDistance, kfMaxDistance, kfHearing,
                                         kiPositionalTrack, YStr(), m_bLoop, 0);
    } else {
        m_iSound = rxSounds.PlayGlobalSample(sName, m_iVolume, kfRate, m_bLoop, kiGlobalTrack, 0, 0);
    }
}

void CItemSound::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    cln::SeqSoundMgr().StopSound(m_iSound);
    m_iSound = -1;
}

// Gives the marker object of the item's window, and null for a global sound or an item without a
// window.
CObj* CItemSound::GetActorObj() const
{
    return m_iType == kiPositional && GetCtrl() != nullptr ? GetCtrl()->GetMarkerObj() : nullptr;
}

void CItemSound::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    AfterPlace();
}

void CItemSound::SetLength(float p_fLength, bool p_bClamp)
{
    // An unchanged length returns early, so the window is not placed again for nothing.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    AfterPlace();
}

void CItemSound::AfterPlace() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemSound::Dirty() const
{
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

// Takes the length from the sound file. A looping item keeps the length it has, since it may run
// longer than its sample.
void CItemSound::UpdateLength()
{
    if (m_bLoop) {
        return;
    }
    YStr sPath;
    if (!FullPath(sPath) || !SeqSoundFileExists(sPath)) {
        // A file that cannot be found gives length 0 rather than keeping the length of the
        // previous file.
        SetLength(0.0f, false);
        return;
    }
    YStr sName;
    sName += cln::kcSeqSoundFullPath;
    sName += sPath;
    cln::ISeqSoundMgr& rxSounds = cln::SeqSoundMgr();
    // The manager reports a sample's length through a handle, so the sample is played briefly at
    // volume 0, measured and stopped. If it cannot be played, the length becomes 0.
    const int32_t iSilent = rxSounds.PlayGlobalSample(sName, 0, kfRate, false, kiGlobalTrack, 0, 0);
    const double fLength = iSilent != -1 ? rxSounds.GetSampleLength(iSilent) : 0.0;
    rxSounds.StopSound(iSilent);
    SetLength(static_cast<float>(fLength), false);
}

void CItemSound::SetFile(const YStr& p_krFile)
{
    m_sFile = p_krFile;
    UpdateLength();
    Dirty();
}

void CItemSound::SetLoop(bool p_bLoop)
{
    // The flag is set before UpdateLength reads it: turning the loop off measures the file again,
    // turning it on leaves the length alone.
    m_bLoop = p_bLoop;
    UpdateLength();
    Dirty();
}

void CItemSound::SetType(int32_t p_iType)
{
    m_iType = p_iType;
    Dirty();
}

void CItemSound::SetVolume(int32_t p_iVolume)
{
    // Held to the range the volume row offers: 250 is stored as 200 and -5 as 0.
    m_iVolume = std::clamp(p_iVolume, 0, 200);
    Dirty();
}

void CItemSound::SetPosition(const Vec3& p_krvPos)
{
    m_vPos = p_krvPos;
    Dirty();
}

YStr CItemSound::GetBarText() const
{
    return CIOPath(m_sFile.c_str()).FilePart();
}

void CItemSound::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    // The order of the calls below is the archive layout, with the position as three separate
    // numbers; moving one would make existing archives read wrongly.
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iType);
    ::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_vPos.x), m_vPos.y), m_vPos.z);
    ::DoYArc(p_rxArc, m_sFile);
    ::DoYArc(p_rxArc, m_iVolume);
    ::DoYArc(p_rxArc, m_bLoop);
}

int32_t CItemPropCtrlSound::NumKindRows()
{
    // The fifth row is the position, which only a positional sound has.
    return m_rxSound.GetType() == CItemSound::kiPositional ? 5 : 4;
}

PropRowDesc CItemPropCtrlSound::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    switch (p_iRow) {
    case 0:
        xRow.m_iKind = kiPropFile;
        // For a file row the choices carry the folder and the value carries the file filter; the
        // item's current file is in neither.
        xRow.m_sChoices = cln::ISeqHost::Get().GetDataRoot() + CItemSound::kpkAudioFolder;
        xRow.m_sValue = "WAV Files,*.wav";
        break;
    case 1:
        xRow.m_sLabel = "Type";
        xRow.m_sChoices = "&nosort\tGlobal\t3D";
        xRow.m_sValue = m_rxSound.GetType() == CItemSound::kiPositional ? "3D" : "Global";
        break;
    case 2:
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "Volume:";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", 0, 200, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxSound.GetVolume());
        break;
    case 3:
        xRow.m_sLabel = "Loop";
        xRow.m_sChoices = "&nosort\tfalse\ttrue";
        xRow.m_sValue = m_rxSound.GetLoop() ? "true" : "false";
        break;
    // Reached for row 4, the position.
    default:
        xRow.m_iKind = kiPropVector;
        xRow.m_sLabel = "Pos";
        xRow.m_sChoices = m_rxSound.GetPosition().ToYStr();
        break;
    }
    return xRow;
}

bool CItemPropCtrlSound::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    switch (p_iRow) {
    case 0:
        ChooseFile(p_krText);
        return false;
    case 1:
        return ChooseType(p_krText);
    case 2:
        m_rxSound.SetVolume(cln::PropTextInt(p_krText));
        return false;
    case 3:
        m_rxSound.SetLoop(p_krText == YStr("true"));
        return false;
    default: {
        Vec3 vPos;
        (void)vPos.FromYStr(p_krText);
        m_rxSound.SetPosition(vPos);
        return false;
    }
    }
}

// Turns the picked path into one below the audio folder. With the folder "C:/game/audio/", the
// text "C:\game\audio\hit.wav" first becomes "C:/game/audio/hit.wav" and is stored as "hit.wav".
void CItemPropCtrlSound::ChooseFile(const YStr& p_krText)
{
    const YStr sFolder = SeqForwardSlashes(cln::ISeqHost::Get().GetDataRoot() + CItemSound::kpkAudioFolder);
    YStr sFile = SeqForwardSlashes(p_krText);
    // Works only because both texts now use forward slashes. A path that does not contain the
    // folder is stored as it is, and FullPath decides later whether it can be used.
    sFile.Replace(sFolder.c_str(), "");
    m_rxSound.SetFile(sFile);
    if (GetWindow() != nullptr) {
        GetWindow()->Refresh();
    }
}

bool CItemPropCtrlSound::ChooseType(const YStr& p_krText)
{
    const bool b3D = p_krText == YStr("3D");
    m_rxSound.SetType(b3D ? CItemSound::kiPositional : CItemSound::kiGlobal);
    if (b3D) {
        // Choosing 3D replaces the earlier position with the point the view looks at, even if the
        // sound was positional before.
        m_rxSound.SetPosition(cln::SeqViewLookAt());
    }
    if (cln::ISeqItemWindow* pxWindow = m_rxSound.GetCtrl()) {
        if (b3D) {
            pxWindow->Select();
        } else {
            pxWindow->Deselect();
        }
    }
    // True because the type decides whether the position row exists, so the rows have to be built
    // again.
    return true;
}
