/*
 * Adds extra sounds where several positional sounds of one type started close together. Load
 * builds the groups from the file, and RecordTrigger notes the time and place of each started
 * sound whose type names a group. Update then works through the groups in passes: it clusters the
 * recent triggers, stops or moves the extra sounds already running, and starts new ones where a
 * cluster has room left. The cluster set is shared scratch space, refilled for each group. The
 * extra sounds are started through the owning CSoundMgrCln, so its switches and hearing test apply
 * to them too.
 */
#include "clnSoundAdditionals.h"

#include "clnSound/clnSoundMgrCln.h"
#include "veskLogic/vesk3DSound.h"
#include "veskLogic/vesk3DSoundMgr.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cln {

namespace {

uint32_t AdditionalsTickDiff(uint32_t p_iA, uint32_t p_iB)
{
    // The unsigned subtraction wraps with the tick counter: ticks 10 and 4294967290 are 16 apart,
    // whichever comes first. The sign is dropped, so a tick slightly ahead of the other counts as
    // a small distance and not as a huge one.
    const int32_t kiDiff = static_cast<int32_t>(p_iA - p_iB);
    return kiDiff < 0 ? 0u - static_cast<uint32_t>(kiDiff) : static_cast<uint32_t>(kiDiff);
}

double AdditionalsReal(const CPropDB::CNode& p_krNode, const char* p_pkKey, double p_fDefault)
{
    double fValue = p_fDefault;
    // Keeps NaN and infinity out of the distances and volumes. NaN would also pass through the
    // clamp in AdditionalsLengthMs and make the integer cast undefined.
    if (p_krNode.GetValue(p_pkKey, fValue) && !std::isfinite(fValue)) {
        YLogHook::Log(CSoundMgrCln::kpkLogChannel, kiLogWarn, "soundeffects.txt: %s of '%s' is no number, %g used",
                      p_pkKey, p_krNode.Name().c_str(), p_fDefault);
        fValue = p_fDefault;
    }
    return fValue;
}

int32_t AdditionalsInt(const CPropDB::CNode& p_krNode, const char* p_pkKey, int32_t p_iDefault)
{
    int32_t iValue = p_iDefault;
    p_krNode.GetValue(p_pkKey, iValue);
    return iValue;
}

// Seconds as whole milliseconds, held within the 32-bit range.
int32_t AdditionalsLengthMs(double p_fSeconds)
{
    // 1.5 becomes 1500. 3000000 seconds would be 3000000000 ms and is held at 2147483647, since
    // casting a value out of range is undefined.
    return static_cast<int32_t>(std::clamp(p_fSeconds * 1000.0, -2147483648.0, 2147483647.0));
}

bool ReadAdditionalSound(const CPropDB::CNode& p_krNode, SAdditionalSound& po_rxSound)
{
    p_krNode.GetValue("wav", po_rxSound.m_sFile);
    po_rxSound.m_iRandomWeight = AdditionalsInt(p_krNode, "randomweight", 1);
    // An entry without a file or with a weight below 1 is dropped, so Choose can rely on each
    // stored weight being positive.
    if (po_rxSound.m_sFile.IsEmpty() || po_rxSound.m_iRandomWeight < 1) {
        return false;
    }
    po_rxSound.m_iVolume = AdditionalsInt(p_krNode, "volume", 90);
    po_rxSound.m_iMinTriggers = AdditionalsInt(p_krNode, "mintriggers", 1);
    // The upper limit defaults to 1, so an entry for crowds has to state it: with "mintriggers" 5
    // alone, no cluster size fits.
    po_rxSound.m_iMaxTriggers = AdditionalsInt(p_krNode, "maxtriggers", 1);
    po_rxSound.m_fVirtualVolume = static_cast<float>(AdditionalsReal(p_krNode, "virtualvolume", 1.0));
    po_rxSound.m_iVirtualLengthMs = AdditionalsLengthMs(AdditionalsReal(p_krNode, "virtuallength", 1.0));
    po_rxSound.m_fMinFadeDist = static_cast<float>(AdditionalsReal(p_krNode, "minfadedistance", 0.0));
    po_rxSound.m_fMaxFadeDist = static_cast<float>(AdditionalsReal(p_krNode, "maxfadedistance", 0.0));
    // Left at 0, the sound is refused by CSoundMgrCln, which wants the listener strictly nearer
    // than the hearing distance.
    po_rxSound.m_fMaxHearingDist = static_cast<float>(AdditionalsReal(p_krNode, "maxhearingdistance", 0.0));
    return true;
}

}  // namespace

bool CSoundAdditionals::Load(const YStr& p_krPath)
{
    m_vxGroups.clear();
    CPropDB xFile;
    if (xFile.Load(p_krPath.c_str()).IsFailed()) {
        return false;
    }
    const CPropDB::CNode* pkxTop = xFile.GetRoot();
    // "Additionals" may be the root itself or a node found from it. A file with neither still
    // counts as loaded, with no groups.
    if (pkxTop->Name() != "Additionals") {
        pkxTop = pkxTop->Find("Additionals");
    }
    if (pkxTop == nullptr) {
        return true;
    }
    for (int32_t i = 0; i < pkxTop->NumChildren(); ++i) {
        LoadGroup(*pkxTop->GetChild(i));
    }
    return true;
}

void CSoundAdditionals::LoadGroup(const CPropDB::CNode& p_krGroup)
{
    // Nodes of the same name add their sounds to one group. The pointer into the vector stays
    // valid below because no group is added while the sounds are read.
    SAdditionalsGroup* pxGroup = Find(p_krGroup.Name());
    if (pxGroup == nullptr) {
        m_vxGroups.emplace_back();
        pxGroup = &m_vxGroups.back();
        pxGroup->m_sName = p_krGroup.Name();
    }
    for (int32_t i = 0; i < p_krGroup.NumChildren(); ++i) {
        SAdditionalSound xSound;
        if (ReadAdditionalSound(*p_krGroup.GetChild(i), xSound)) {
            // The smallest minimum of the group's sounds lets ServeCluster turn away a cluster
            // that is too small for all of them.
            pxGroup->m_iMinTriggers = std::min(pxGroup->m_iMinTriggers, xSound.m_iMinTriggers);
            pxGroup->m_vxSounds.push_back(xSound);
        }
    }
}

SAdditionalsGroup* CSoundAdditionals::Find(const YStr& p_krName)
{
    for (SAdditionalsGroup& rxGroup : m_vxGroups) {
        if (rxGroup.m_sName == p_krName) {
            return &rxGroup;
        }
    }
    return nullptr;
}

void CSoundAdditionals::RecordTrigger(const YStr& p_krType, const Vec3& p_krvPos)
{
    // A type without a group is ignored, so triggers pile up only where a pass will later clear
    // them out.
    if (SAdditionalsGroup* pxGroup = Find(p_krType)) {
        pxGroup->m_vxTriggers.push_back({Vesk::C3DSoundMgr::Get().GetClock().GetTickMs(), p_krvPos});
    }
}

void CSoundAdditionals::Update()
{
    const uint32_t kiNow = Vesk::C3DSoundMgr::Get().GetClock().GetTickMs();
    if (AdditionalsTickDiff(kiNow, m_iLastPass) < kiPassMs) {
        return;
    }
    m_iLastPass = kiNow;
    for (SAdditionalsGroup& rxGroup : m_vxGroups) {
        UpdateGroup(rxGroup, kiNow);
    }
}

void CSoundAdditionals::UpdateGroup(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow)
{
    // The order matters: RefreshPlaying uses up the marks that ServeCluster set in the previous
    // pass, and ServeCluster then sets them anew from the clusters gathered here.
    GatherTriggers(p_rxGroup, p_iNow);
    RefreshPlaying(p_rxGroup, p_iNow);
    for (int32_t i = 0; i < m_xClusters.GetCount(); ++i) {
        ServeCluster(p_rxGroup, m_xClusters.Get(i), p_iNow);
    }
}

void CSoundAdditionals::GatherTriggers(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow)
{
    m_xClusters.Clear();
    std::vector<STrigger>& rvxTriggers = p_rxGroup.m_vxTriggers;
    // A trigger exactly 3000 ms old still counts. With passes 500 ms apart, one trigger therefore
    // feeds several passes in a row.
    const auto itOld = std::remove_if(rvxTriggers.begin(), rvxTriggers.end(), [p_iNow](const STrigger& p_krTrigger) {
        return AdditionalsTickDiff(p_iNow, p_krTrigger.m_iTick) > kiTriggerMs;
    });
    rvxTriggers.erase(itOld, rvxTriggers.end());
    for (const STrigger& krTrigger : rvxTriggers) {
        m_xClusters.Add(krTrigger.m_vPos, 0, kfMergeDistance, 0.0f);
    }
}

void CSoundAdditionals::RefreshPlaying(SAdditionalsGroup& p_rxGroup, uint32_t p_iNow)
{
    Vesk::C3DSoundMgr& rxSounds = Vesk::C3DSoundMgr::Get();
    std::vector<SPlayingAdditional> vxKept;
    for (SPlayingAdditional& rxPlaying : p_rxGroup.m_vxPlaying) {
        Vesk::C3DSound* pxSound = rxSounds.GetSound(rxPlaying.m_iHandle);
        // No cluster centre came within 32 units in the last pass, so the crowd is gone: the sound
        // is stopped and left out of the kept list. New entries start out marked and so survive
        // their first pass.
        if (!rxPlaying.m_bRefreshed) {
            if (pxSound != nullptr) {
                pxSound->Stop();
            }
            continue;
        }
        if (pxSound != nullptr) {
            pxSound->SetPosition(rxPlaying.m_vPos);
        }
        rxPlaying.m_bRefreshed = false;
        // Starting again from the merge distance means that only a centre nearer than 32 units can
        // move the sound in this pass.
        rxPlaying.m_fNearest = kfMergeDistance;
        const SAdditionalSound& krSound = p_rxGroup.m_vxSounds[static_cast<size_t>(rxPlaying.m_iSound)];
        // Past its virtual length it plays on by itself.
        if (static_cast<int64_t>(AdditionalsTickDiff(p_iNow, rxPlaying.m_iStartTick)) <= krSound.m_iVirtualLengthMs) {
            vxKept.push_back(rxPlaying);
        }
    }
    // An entry left out here no longer takes any budget, so a follow-up can start at the same
    // crowd while the old sound plays out.
    p_rxGroup.m_vxPlaying.swap(vxKept);
}

void CSoundAdditionals::ServeCluster(SAdditionalsGroup& p_rxGroup, const Vesk::CPointCluster& p_krCluster,
                                     uint32_t p_iNow)
{
    const Vec3 kvCentre = p_krCluster.GetCenter();
    const int32_t kiPoints = static_cast<int32_t>(p_krCluster.GetPoints().size());
    if (kiPoints < p_rxGroup.m_iMinTriggers) {
        return;
    }
    // Each cluster can carry a virtual volume of 1.0 in total, and extra sounds within 32 units
    // use it up. With one of 0.5 and one of 0.25 running, 0.25 is left, and Choose accepts nothing
    // louder. Sounds started for an earlier cluster of the same pass are counted as well.
    float fBudget = 1.0f;
    for (SPlayingAdditional& rxPlaying : p_rxGroup.m_vxPlaying) {
        const float kfDistance = std::sqrt(SoundDistanceSq(rxPlaying.m_vPos, kvCentre));
        if (kfDistance < rxPlaying.m_fNearest) {
            rxPlaying.m_fNearest = kfDistance;
            rxPlaying.m_vPos = kvCentre;
        }
        if (kfDistance < kfMergeDistance) {
            rxPlaying.m_bRefreshed = true;
            fBudget -= p_rxGroup.m_vxSounds[static_cast<size_t>(rxPlaying.m_iSound)].m_fVirtualVolume;
        }
    }
    if (!p_rxGroup.m_vxPlaying.empty() && !(fBudget > 0.0f)) {
        return;
    }
    const int32_t kiChosen = Choose(p_rxGroup, kiPoints, fBudget);
    if (kiChosen < 0) {
        return;
    }
    const SAdditionalSound& krSound = p_rxGroup.m_vxSounds[static_cast<size_t>(kiChosen)];
    SPlayingAdditional xPlaying;
    xPlaying.m_iStartTick = p_iNow;
    xPlaying.m_iSound = kiChosen;
    xPlaying.m_vPos = kvCentre;
    // The entry is kept even if the handle is -1. It then holds its share of the budget like a
    // playing sound, which keeps the next passes from trying again at once.
    xPlaying.m_iHandle =
        m_rxOwner.Play3DSample(krSound.m_sFile, kvCentre, krSound.m_iVolume, 1.0f, krSound.m_fMinFadeDist,
                               krSound.m_fMaxFadeDist, krSound.m_fMaxHearingDist, 4, YStr(), false, 1);
    p_rxGroup.m_vxPlaying.push_back(xPlaying);
}

int32_t CSoundAdditionals::Choose(const SAdditionalsGroup& p_krGroup, int32_t p_iPoints, float p_fBudget)
{
    const auto kfnFits = [p_iPoints, p_fBudget](const SAdditionalSound& p_krSound) {
        return p_krSound.m_iMinTriggers <= p_iPoints && p_iPoints <= p_krSound.m_iMaxTriggers &&
               p_krSound.m_fVirtualVolume <= p_fBudget;
    };
    // 64-bit: weights come from the file and their product with rand()
    // leaves 32 bits.
    int64_t iTotal = 0;
    for (const SAdditionalSound& krSound : p_krGroup.m_vxSounds) {
        iTotal += kfnFits(krSound) ? krSound.m_iRandomWeight : 0;
    }
    if (iTotal <= 0) {
        return -1;
    }
    // Scales 0..32767 to 0..iTotal - 1, and the first running sum above the pick wins. With
    // weights 1 and 3 the total is 4: a random value of 16384 gives pick 2, the sums are 1 and 4,
    // and the second sound is chosen. The first one wins only for pick 0, a quarter of the range.
    const int64_t kiPick = static_cast<int64_t>(std::rand() & 0x7FFF) * iTotal / 32768;
    int64_t iSum = 0;
    for (size_t i = 0; i < p_krGroup.m_vxSounds.size(); ++i) {
        const SAdditionalSound& krSound = p_krGroup.m_vxSounds[i];
        if (kfnFits(krSound)) {
            iSum += krSound.m_iRandomWeight;
            if (iSum > kiPick) {
                return static_cast<int32_t>(i);
            }
        }
    }
    return -1;
}

}  // namespace cln
