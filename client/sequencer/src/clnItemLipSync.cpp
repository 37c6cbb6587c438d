/*
 * Plays a spoken line for an actor: timing keys move the mouth, an .mp3 beside the timing file
 * gives the voice, and a translated subtitle is shown. SetFile stores the path and OnAttached
 * reads the keys into m_xLipSyncData and derives the length, after which ApplyToActor can build
 * the mouth track. The sequence's sound mode picks the voice's path: mode 2 uses a track that
 * Update holds to the sequence time, mode 1 a sample that is started once. With m_bIgnoreLSD set,
 * m_sFile serves as a subtitle key, and neither keys nor sound are loaded from it.
 */
#include "clnSeq/clnItemLipSync.h"

#include "clnSeq/clnActor.h"
#include "clnSeq/clnActorFace.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqFilterSubTitle.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqSound.h"
#include "clnSeq/clnSequence.h"
#include "veskLogic/veskFaceAnimBuilder.h"
#include "wefa/wefaLocalizer.h"
#include "yem/yArc.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zem/zemAddOnMgr.h"

#include <cmath>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxLipSyncWindow = {"LipSync", "LipSync", 0xff4ca448, 0xff52da4b, false, 12, 6, false};
// Used while m_bIgnoreLSD is set; it differs from the window above only in the fifth field.
constexpr SeqItemWindowDesc kxLipSyncKeyWindow = {"LipSync", "LipSync", 0xff4ca448, 0xff52da4b, true, 12, 6, false};
// clang-format on

constexpr const char* kpkLipSyncExt = ".lsd";
// Must equal the length of kpkLipSyncExt, since names are both tested and cut with it.
constexpr int32_t kiLipSyncExtLength = 4;

// Letter case is ignored, so "a.LSD" passes. The length is tested first, so Right is not asked for
// more characters than the name has.
bool LipSyncHasExt(const YStr& p_krName)
{
    const int32_t iLength = p_krName.GetLength();
    return iLength >= kiLipSyncExtLength && p_krName.Right(kiLipSyncExtLength).CompareNoCase(kpkLipSyncExt) == 0;
}

bool LipSyncRuns(const CSequence& p_krSequence)
{
    return p_krSequence.IsPlaying() && (p_krSequence.GetStateFlags() & CSequence::kdwStatePaused) == 0;
}

}  // namespace

namespace cln {

// Reads into a local object and moves it out only if the archive still reports reading at the end,
// so po_rxData keeps its old content on either failure. An empty path counts as one that can't be
// opened.
ESeqLsdRead SeqReadLipSyncFile(const YStr& p_krPath, Vesk::CLipSyncTiming& po_rxData)
{
    YArc xArc;
    if (p_krPath.IsEmpty() || !xArc.OpenRead(p_krPath)) {
        return ESeqLsdRead::CantOpen;
    }
    Vesk::CLipSyncTiming xRead;
    xRead.DoYArc(xArc);
    if (!xArc.Reading()) {
        return ESeqLsdRead::Refused;
    }
    po_rxData = std::move(xRead);
    return ESeqLsdRead::Read;
}

}  // namespace cln

CItemLipSync::CItemLipSync() = default;

CItemLipSync::~CItemLipSync() = default;

const SeqItemWindowDesc& CItemLipSync::WindowDesc()
{
    return kxLipSyncWindow;
}

const SeqItemWindowDesc& CItemLipSync::GetWindowDesc() const
{
    return m_bIgnoreLSD != 0 ? kxLipSyncKeyWindow : kxLipSyncWindow;
}

void CItemLipSync::SetFile(const YStr& p_krPath)
{
    YStr sFile = p_krPath;
    // The path and the root both get forward slashes first, or the root would not be found in the
    // path. With root "D:/game", "D:\game\Data\a.lsd" is stored as "/Data/a.lsd"; SoundPath trims
    // the leading slash again.
    sFile.Replace('\\', '/');
    YStr sBase = cln::ISeqHost::Get().GetDataRoot();
    sBase.Replace('\\', '/');
    if (!sBase.IsEmpty()) {
        sFile.Replace(sBase.c_str(), "");
    }
    m_sFile = sFile;
    // Runs the attach step again so that the new file's keys and length apply at once.
    OnAttached();
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemLipSync::SetIgnoreLSD(bool p_bOn)
{
    m_bIgnoreLSD = p_bOn ? 1 : 0;
    if (GetCtrl() != nullptr) {
        GetCtrl()->Refresh();
    }
}

void CItemLipSync::OnAttached()
{
    // Without an actor no keys are read and the base step is skipped too, so SetFile then only
    // stores the name.
    if (GetActor() == nullptr) {
        return;
    }
    // Only keys just read set the length: a file that is missing or refused
    // keeps the length the item has.
    const int32_t iKeys =
        !m_sFile.IsEmpty() && m_bIgnoreLSD == 0 && ReadData() ? m_xLipSyncData.m_vxEntries.NumEntries() : 0;
    if (iKeys > 0) {
        // Key times are frames counted from the start of the item, and the last entry is taken as
        // the end, so the keys must be in time order. At 30 frames per second, a last key at frame
        // 45 would give 1.5 seconds.
        const int32_t iLastFrame = m_xLipSyncData.m_vxEntries[iKeys - 1].m_iTime;
        SetLength(static_cast<float>(iLastFrame) / static_cast<float>(cln::kiSeqFramesPerSecond), false);
    }
    CSeqItem::OnAttached();
}

// The stored name is resolved through the add-on manager before reading. Both kinds of failure
// return false, which makes OnAttached keep the present length.
bool CItemLipSync::ReadData()
{
    const YStr sPath = ZEM::CAddOnMgr::Get().GetDataPath(m_sFile.c_str());
    const cln::ESeqLsdRead eRead = cln::SeqReadLipSyncFile(sPath, m_xLipSyncData);
    if (eRead == cln::ESeqLsdRead::CantOpen) {
        YLogHook::Log(kpkChannel, kiLogWarn, "can't open LipSyncFile file '%s'", m_sFile.c_str());
    }
    return eRead == cln::ESeqLsdRead::Read;
}

void CItemLipSync::ApplyToActor(double p_fSequenceStart)
{
    (void)p_fSequenceStart;
    CActor* pxActor = GetActor();
    // FindAnim gives the index that later selects the animation record; -1 covers both a missing
    // actor and an actor without this animation.
    const int32_t iFace = pxActor != nullptr ? pxActor->FindAnim(YStr("faceanim")) : -1;
    if (iFace == -1) {
        return;
    }
    Vesk::CAnimCtrl* pxCtrl = pxActor->GetAnimCtrl();
    if (pxCtrl == nullptr) {
        YLogHook::Log(kpkChannel, kiLogError, "actor has no animinfo");
        return;
    }
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    Vesk::IFaceAnimSet* pxTracks = rxObjs.GetFaceTracks(pxActor->GetObjHandle());
    // Without keys there is no mouth track to build.
    if (pxTracks == nullptr || m_xLipSyncData.m_vxEntries.NumEntries() == 0) {
        return;
    }
    // The keys count from the item's start, so GetStart() is passed along with them.
    pxActor->GetFace().GetBuilder().BuildLipSync(
        *pxCtrl, *pxTracks, rxObjs.GetAnimRecord(pxActor->GetObjHandle(), iFace), m_xLipSyncData, GetStart());
}

// Builds the key that ShowSubTitle translates. "/Data/Voice/Hello.LSD" gives "_seq_hello": folder
// and extension are dropped and the rest is lowercased. With m_bIgnoreLSD set the text is used
// unchanged, so "Hello" gives "_seq_Hello".
YStr CItemLipSync::SubTitleKey() const
{
    if (m_bIgnoreLSD != 0) {
        return YStr("_seq_") + m_sFile;
    }
    YStr sName = m_sFile.Mid(m_sFile.FindRev('/') + 1).ToLower();
    if (LipSyncHasExt(sName)) {
        sName = sName.Left(sName.GetLength() - kiLipSyncExtLength);
    }
    return YStr("_seq_") + sName;
}

// Swaps the extension and resolves the result below the data root: "/Data/a.lsd" becomes
// "Data/a.mp3". The leading slash has to go so that the path is relative. A name without the
// extension or an empty root returns false with an empty path, and otherwise YConfinePath decides.
bool CItemLipSync::SoundPath(YStr& po_rsPath) const
{
    po_rsPath = YStr();
    const YStr sBase = cln::ISeqHost::Get().GetDataRoot();
    if (!LipSyncHasExt(m_sFile) || sBase.IsEmpty()) {
        return false;
    }
    YStr sRelative = m_sFile.Left(m_sFile.GetLength() - kiLipSyncExtLength) + ".mp3";
    sRelative.TrimLeft('/');
    return YConfinePath(sBase.c_str(), sRelative.c_str(), po_rsPath);
}

cln::ISeqSoundTrack* CItemLipSync::Player()
{
    // The track is made on first use and then kept by the item; the result can be null, so callers
    // must test it.
    if (m_pxPlayer == nullptr) {
        m_pxPlayer = cln::ISeqHost::Get().NewSoundTrack();
    }
    return m_pxPlayer.get();
}

void CItemLipSync::Start(CSequence& p_rxSequence)
{
    if (m_bIgnoreLSD == 0) {
        const double fElapsed = p_rxSequence.GetTime() - GetStart();
        // Start may come late. For an item at 2.0 with length 1.5, sequence time 3.0 starts the
        // sound 1.0 in, while 3.5 is past the end and shows nothing. The negated test also returns
        // when the comparison involves NaN.
        if (!(fElapsed < GetLength())) {
            return;
        }
        StartSound(p_rxSequence, fElapsed);
    }
    YConfig* pxConfig = cln::ISeqHost::Get().GetConfig();
    const bool bShow = pxConfig == nullptr || pxConfig->GetSetB(kpkShowSubTitlesKey, true);
    // A missing config counts as subtitles on. With the setting off, the text is held back only
    // when m_iSample holds a sample number, which StartSound assigns in mode 1.
    if (bShow || m_iSample == -1) {
        ShowSubTitle();
    }
}

void CItemLipSync::StartSound(CSequence& p_rxSequence, double p_fElapsed)
{
    YStr sPath;
    if (!p_rxSequence.GetPlayLipSyncSounds() || !SoundPath(sPath)) {
        return;
    }
    const int32_t iMode = p_rxSequence.GetLipSyncSoundMode();
    if (iMode == 2) {
        cln::ISeqSoundTrack* pxPlayer = Player();
        if (pxPlayer == nullptr) {
            return;
        }
        pxPlayer->Init();
        if (pxPlayer->Open(sPath)) {
            // Seeking to the elapsed time lets a late start join in mid-line. If the sequence is
            // paused, the track stays open and placed, and Update plays it once the sequence runs.
            pxPlayer->SetPosition(p_fElapsed);
            if (LipSyncRuns(p_rxSequence)) {
                pxPlayer->Play();
            }
        }
    } else if (iMode == 1) {
        // This mode does not use p_fElapsed. The prefix character must come before the path in the
        // name given to the sound manager.
        YStr sName;
        sName += cln::kcSeqSoundFullPath;
        sName += sPath;
        m_iSample = cln::SeqSoundMgr().PlayGlobalSample(sName, kiVolume, 0.0f, false, kiTrack, 0, kiPriority);
    }
}

void CItemLipSync::ShowSubTitle() const
{
    const YStr sKey = SubTitleKey();
    YStr sText = Weve::CLocalizer::Get().Translate(sKey);
    // Getting the key itself back is taken as having no translation. Empty text is then set, so
    // that the text of an earlier line does not stay on screen.
    if (sText == sKey) {
        YLogHook::Log(kpkChannel, kiLogWarn, "Key '%s' not found.", sKey.c_str());
        sText = YStr();
    }
    cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters();
    if (CFXSeqFilterSubTitle* pxSub = pxFilters != nullptr ? pxFilters->GetSubTitle() : nullptr) {
        pxSub->SetText(sText);
    }
}

void CItemLipSync::Update(CSequence& p_rxSequence, float p_fTime)
{
    (void)p_fTime;
    if (!p_rxSequence.GetPlayLipSyncSounds() || p_rxSequence.GetLipSyncSoundMode() != 2 || !LipSyncRuns(p_rxSequence) ||
        m_pxPlayer == nullptr || !m_pxPlayer->IsOpen()) {
        return;
    }
    const double fElapsed = p_rxSequence.GetTime() - GetStart();
    // Small differences are tolerated so that the track is not repositioned on each update. If the
    // limit were 0.1, a track at 1.95 would be left alone at elapsed 2.0, but one at 1.8 would be
    // moved.
    if (std::fabs(fElapsed - m_pxPlayer->GetPosition()) > kfMaxDrift) {
        m_pxPlayer->SetPosition(fElapsed);
    }
    // Also resumes the track after OnPause, which has no counterpart here.
    if (!m_pxPlayer->IsPlaying()) {
        m_pxPlayer->Play();
    }
}

// Clears the subtitle and stops the track. A sample started in mode 1 is not stopped here but in
// OnStop.
void CItemLipSync::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    cln::ISeqScreenFilters* pxFilters = cln::SeqScreenFilters();
    if (CFXSeqFilterSubTitle* pxSub = pxFilters != nullptr ? pxFilters->GetSubTitle() : nullptr) {
        pxSub->SetText(YStr());
    }
    if (m_pxPlayer != nullptr) {
        m_pxPlayer->Stop();
    }
}

void CItemLipSync::OnPause(CSequence& p_rxSequence)
{
    if (p_rxSequence.GetLipSyncSoundMode() == 2 && m_pxPlayer != nullptr) {
        m_pxPlayer->Pause();
    }
}

void CItemLipSync::OnStop(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    // -1 means that no sample was started.
    if (m_iSample != -1) {
        cln::SeqSoundMgr().StopSound(m_iSample);
    }
    if (m_pxPlayer != nullptr) {
        m_pxPlayer->Stop();
    }
}

void CItemLipSync::DoYArc(YArc& p_rxArc)
{
    CSeqItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sFile);
    // Reading replaces iVersion with the stored number, so these branches follow the age of the
    // data. Version 1 holds one word, a string and four more words, which must be consumed in this
    // order to keep the archive in step.
    if (iVersion == 1) {
        // The font of old files is read and dropped.
        uint32_t iWord = 0;
        YStr sFont;
        ::DoYArc(p_rxArc, iWord);
        ::DoYArc(p_rxArc, sFont);
        for (int32_t i = 0; i < 4; ++i) {
            ::DoYArc(p_rxArc, iWord);
        }
    }
    // Data older than version 3 has no flag, so the member keeps the value it had.
    if (iVersion >= 3) {
        ::DoYArc(p_rxArc, m_bIgnoreLSD);
    }
}

std::unique_ptr<CItemPropCtrl> CItemLipSync::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlLipSync>(p_pxWindow, *this);
}

PropRowDesc CItemPropCtrlLipSync::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == 0) {
        xRow.m_iKind = kiPropTriState;
        xRow.m_sLabel = "ignore LSD";
        xRow.m_sChoices = m_rxLipSync.GetIgnoreLSD() ? "enabled" : "disabled";
    } else if (p_iRow == 1 && m_rxLipSync.GetIgnoreLSD()) {
        // Row 1 follows the flag: plain text for a subtitle key, otherwise a file chooser whose
        // m_sChoices carries the folder and m_sValue the file filter.
        xRow.m_sLabel = "Key: ";
        xRow.m_sChoices = m_rxLipSync.GetFile();
    } else if (p_iRow == 1) {
        xRow.m_iKind = kiPropFile;
        xRow.m_sChoices = cln::ISeqHost::Get().GetDataRoot() + "/Data";
        xRow.m_sValue = "LipSyncData Files,*.lsd";
    }
    return xRow;
}

bool CItemPropCtrlLipSync::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        // Only the exact text "enabled" turns the flag on; other text turns it off.
        m_rxLipSync.SetIgnoreLSD(p_krText == YStr("enabled"));
        return true;
    }
    if (p_iRow == 1) {
        m_rxLipSync.SetFile(p_krText);
    }
    return false;
}
