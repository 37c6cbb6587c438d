/*
 * Loads sound events from list files and the property files they name, and finds them by name
 * regardless of case. Each entry runs through ParseEvent, ParseSound and CheckSound before
 * AddEvent stores it. Events lie in one array, and hash buckets hold indices into it, so the two
 * must change together. The whole table can also be written to a message and replaced by a
 * received one. PickSound chooses a sound from an event, in sequence or by weight.
 */
#include "zem/zemSoundEventMgr.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yOK.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDBCheck.h"
#include "yem/yRandom.h"
#include "zem/zemLog.h"
#include "zem/zemCmdWorld.h"

#include <cstdio>
#include <cstdlib>

namespace ZEM {

namespace {

constexpr const char* kpkSoundMgrChannel = "SoundEventMgr";
constexpr const char* kpkSoundInitFolder = "/Data/Base/Scripts/Server/Init/";

int32_t SoundEventBucket(const YStr& p_krLowerName)
{
    // Keeps the low eight bits, a bucket from 0 to 255: hash 0x1234 goes to 52. The name must
    // already be lower case, or the same event would hash to different buckets.
    return static_cast<int32_t>(p_krLowerName.Hash() & 0xFFu);
}

bool SoundEvtNameStarts(const YStr& p_krName, const char* p_pkPrefix, int32_t p_iLength)
{
    return p_krName.GetLength() >= p_iLength && p_krName.CompareNoCase(p_pkPrefix, p_iLength) == 0;
}

// One key of a sound entry; false for a key the table does not know.
bool SoundEvtApplyKey(const YStr& p_krKey, const YStr& p_krValue, const YStr& p_krSoundPath, CSoundDef& p_rxSound)
{
    // The numeric keys go through atoi and atof, which give 0 for text that is no number. For
    // randomweight that 0 is then refused by ParseSound.
    const char* pkValue = p_krValue.c_str();
    const YStr ksKey = p_krKey.ToLower();
    if (ksKey == "wav") {
        // The file's SoundPath is put directly in front of the name, with no separator added.
        p_rxSound.m_sFile = p_krSoundPath + p_krValue;
    } else if (ksKey == "volume") {
        p_rxSound.m_iVolume = std::atoi(pkValue);
    } else if (ksKey == "pitch") {
        p_rxSound.m_fPitch = static_cast<float>(std::atof(pkValue));
    } else if (ksKey == "flags") {
        p_rxSound.m_dwFlags = std::atoi(pkValue);
    } else if (ksKey == "panning") {
        p_rxSound.m_fPanning = static_cast<float>(std::atof(pkValue));
    } else if (ksKey == "minfadedistance") {
        p_rxSound.m_fMinFadeDist = static_cast<float>(std::atof(pkValue));
    } else if (ksKey == "maxfadedistance") {
        p_rxSound.m_fMaxFadeDist = static_cast<float>(std::atof(pkValue));
    } else if (ksKey == "maxhearingdistance") {
        p_rxSound.m_fMaxHearingDist = static_cast<float>(std::atof(pkValue));
    } else if (ksKey == "randomweight") {
        p_rxSound.m_iRandomWeight = std::atoi(pkValue);
    } else if (ksKey == "type") {
        p_rxSound.m_sType = p_krValue;
    } else {
        return false;
    }
    return true;
}

bool SoundEvtFileExists(const YStr& p_krPath)
{
    FILE* pxFile = yfopen(p_krPath.c_str(), "rb");
    if (pxFile == nullptr) {
        return false;
    }
    yfclose(pxFile);
    return true;
}

}  // namespace

// Static, so the file check and the sound folder are shared by all managers.
bool CSoundEventMgr::ms_bCheckFiles = false;
YStr CSoundEventMgr::ms_sSoundFolder;

void CSoundEventMgr::Clear()
{
    // The buckets must be emptied along with the events; indices left behind would point at
    // entries that no longer exist.
    m_axEvents.Clear();
    for (DynArray<int32_t>& rvBucket : m_aiBuckets) {
        rvBucket.Clear();
    }
}

bool CSoundEventMgr::Init(const YStr& p_krRootPath)
{
    // A root path of one character or less keeps the folders from an earlier call.
    if (p_krRootPath.GetLength() > 1) {
        ms_sSoundFolder = p_krRootPath + "/Data/Base/Audio/Sound/";
        m_sRootPath = p_krRootPath;
    }
    // The second list is read only if the first one loaded. As the first definition of a name
    // wins, soundevents.txt takes precedence over UnitAcks.txt.
    return LoadList("soundevents.txt") && LoadList("UnitAcks.txt");
}

bool CSoundEventMgr::LoadList(const YStr& p_krListFile)
{
    const YStr ksFolder = m_sRootPath + kpkSoundInitFolder;
    CPropDB xList;
    if (xList.Load((ksFolder + p_krListFile).c_str()).IsFailed()) {
        return false;
    }
    CPropDB::CNode& rxRoot = *xList.GetRoot();
    for (int32_t i = 0; i < rxRoot.NumChildren(); ++i) {
        const YStr& krFile = rxRoot.GetChild(i)->Value();
        YStr sPath;
        // File names come from the list's text, so one that would lead out of the init folder is
        // skipped and the remaining ones are still loaded.
        if (!YConfinePath(ksFolder.c_str(), krFile.c_str(), sPath)) {
            LogPrint(kpkSoundMgrChannel, kiLogWarn, "Sound event file '%s' in '%s' leaves its folder, skipped",
                     krFile.c_str(), p_krListFile.c_str());
            continue;
        }
        // The result is ignored: a file that cannot be loaded does not fail the list.
        LoadFile(sPath);
    }
    return true;
}

bool CSoundEventMgr::LoadFile(const YStr& p_krPath)
{
    const YOK kxCheck = PropDBCheck(p_krPath.c_str());
    if (kxCheck.IsFailed()) {
        // A failed check is only logged; whether the file is used depends on Load below.
        LogPrint(kpkSoundMgrChannel, kiLogWarn, "%s", kxCheck.ToString().c_str());
    }
    CPropDB xFile;
    if (xFile.Load(p_krPath.c_str()).IsFailed()) {
        return false;
    }
    CPropDB::CNode& rxRoot = *xFile.GetRoot();
    YStr sSoundPath;
    rxRoot.GetValue("SoundPath", sSoundPath);
    for (int32_t i = 0; i < rxRoot.NumChildren(); ++i) {
        CPropDB::CNode& rxEntry = *rxRoot.GetChild(i);
        // SoundPath is a setting for the whole file and sits among the events, so it must not be
        // parsed as one.
        if (rxEntry.Name() == "SoundPath") {
            continue;
        }
        const YStr ksName = rxEntry.Name().ToLower();
        // A name already known is skipped before parsing, which also spares the warnings its
        // sounds might cause.
        if (GetEventIndex(ksName) >= 0) {
            continue;
        }
        CSoundEvent xEvent;
        xEvent.m_sName = ksName;
        if (ParseEvent(rxEntry, sSoundPath, p_krPath, xEvent)) {
            AddEvent(xEvent);
        }
    }
    return true;
}

bool CSoundEventMgr::ParseEvent(CPropDB::CNode& p_rxNode, const YStr& p_krSoundPath, const YStr& p_krFile,
                                CSoundEvent& po_rxEvent)
{
    // An event is global and not sequential unless its node says otherwise.
    po_rxEvent.m_bGlobal = p_rxNode.GetValueI("global", 1) != 0;
    po_rxEvent.m_bSequential = p_rxNode.GetValueI("sequential", 0) != 0;
    // Runs parallel to m_axSounds: a name found at index i here belongs to the sound at index i
    // there. Both grow only for accepted sounds, so a refused entry cannot be referred to by later
    // ones.
    DynArray<YStr> vsEntryNames;
    for (int32_t i = 0; i < p_rxNode.NumChildren(); ++i) {
        CPropDB::CNode& rxChild = *p_rxNode.GetChild(i);
        if (!SoundEvtNameStarts(rxChild.Name(), "sound", 5)) {
            continue;
        }
        CSoundDef xSound;
        if (ParseSound(rxChild, p_krSoundPath, p_krFile, vsEntryNames, po_rxEvent.m_axSounds, xSound)) {
            vsEntryNames.AddEntry(rxChild.Name());
            po_rxEvent.m_axSounds.AddEntry(xSound);
        }
    }
    po_rxEvent.UpdateTotalWeight();
    // An event left without a usable sound is reported as false, and LoadFile then does not add
    // it.
    return po_rxEvent.m_axSounds.NumEntries() > 0;
}

bool CSoundEventMgr::ParseSound(CPropDB::CNode& p_rxNode, const YStr& p_krSoundPath, const YStr& p_krFile,
                                const DynArray<YStr>& p_kvsEntryNames, const DynArray<CSoundDef>& p_kvxParsed,
                                CSoundDef& po_rxSound)
{
    // An entry's own value may name an earlier sound of the same event, whose settings are copied
    // and then overridden key by key. With "sound2" set to "sound1" and only a volume given, the
    // rest comes from sound1. If the name is not found, parsing goes on from the defaults.
    if (!p_rxNode.Value().IsEmpty()) {
        const int32_t kiSource = p_kvsEntryNames.FindEntry(p_rxNode.Value());
        if (kiSource >= 0) {
            po_rxSound = p_kvxParsed[kiSource];
        } else {
            LogPrint(kpkSoundMgrChannel, kiLogWarn, "Sound entry '%s' names no earlier sound '%s' in File: '%s'",
                     p_rxNode.Name().c_str(), p_rxNode.Value().c_str(), p_krFile.c_str());
        }
    }
    for (int32_t i = 0; i < p_rxNode.NumChildren(); ++i) {
        const CPropDB::CNode& krKey = *p_rxNode.GetChild(i);
        if (!SoundEvtApplyKey(krKey.Name(), krKey.Value(), p_krSoundPath, po_rxSound)) {
            LogPrint(kpkSoundMgrChannel, kiLogWarn, "Invalid Sound Node Parameter: '%s' in File: '%s'",
                     krKey.Name().c_str(), p_krFile.c_str());
            continue;
        }
        // Tested after each known key, so a weight below 1 refuses the sound at once and never
        // reaches the event's total.
        if (po_rxSound.m_iRandomWeight < 1) {
            LogPrint(kpkSoundMgrChannel, kiLogWarn, "randomweight must be at least 1: '%s' in File: '%s'",
                     po_rxSound.m_sFile.c_str(), p_krFile.c_str());
            return false;
        }
    }
    return CheckSound(po_rxSound, p_krFile);
}

// Repairs fade distances where it can and returns false for a sound that must be left out. It
// changes p_rxSound, so the corrected values are the ones stored.
bool CSoundEventMgr::CheckSound(CSoundDef& p_rxSound, const YStr& p_krFile) const
{
    if (p_rxSound.m_fMaxFadeDist < p_rxSound.m_fMinFadeDist) {
        LogPrint(kpkSoundMgrChannel, kiLogWarn,
                 "maxfadedistance must be greater or equal to minfadedistance: '%s' in File: '%s'",
                 p_rxSound.m_sFile.c_str(), p_krFile.c_str());
        // A minimum of 5 with a maximum of 3 makes the maximum 5, and the sound is kept.
        p_rxSound.m_fMaxFadeDist = p_rxSound.m_fMinFadeDist;
    }
    // Written as a negated comparison so that NaN, which atof can return, is refused as well as 0
    // and negative values.
    if (!(p_rxSound.m_fMinFadeDist > 0.0f)) {
        LogPrint(kpkSoundMgrChannel, kiLogWarn, "minfadedistance must be greater than 0: '%s' in File: '%s'",
                 p_rxSound.m_sFile.c_str(), p_krFile.c_str());
        return false;
    }
    if (p_rxSound.m_fMaxFadeDist > p_rxSound.m_fMaxHearingDist) {
        // Fading cannot reach past the hearing distance: a maximum of 80 with hearing distance 50
        // becomes 50.
        p_rxSound.m_fMaxFadeDist = p_rxSound.m_fMaxHearingDist;
    }
    // The comparison is with the complete name, including any SoundPath put in front of it.
    if (p_rxSound.m_sFile == "dummy_silence.wav") {
        return false;
    }
    const YStr ksWhere = "File: '" + p_krFile + "'";
    if (!SoundFileNameOk(p_rxSound.m_sFile, ksWhere.c_str())) {
        return false;
    }
    // The file is opened only when ms_bCheckFiles is set, and an empty name is exempt because
    // there is nothing to look for.
    if (ms_bCheckFiles && !p_rxSound.m_sFile.IsEmpty() && !SoundEvtFileExists(ms_sSoundFolder + p_rxSound.m_sFile)) {
        LogPrint(kpkSoundMgrChannel, kiLogWarn, "Missing Sound File: '%s' in File: '%s'", p_rxSound.m_sFile.c_str(),
                 p_krFile.c_str());
        return false;
    }
    return true;
}

bool CSoundEventMgr::AddEvent(const CSoundEvent& p_krEvent)
{
    if (GetEventIndex(p_krEvent.m_sName) >= 0) {
        return false;
    }
    // The event goes into the array first, and the index this returns is filed in the bucket.
    // m_sName is hashed as it stands, so callers must pass it in lower case, as LoadFile and
    // CSoundEvent::DoYArc do.
    m_aiBuckets[SoundEventBucket(p_krEvent.m_sName)].AddEntry(m_axEvents.AddEntry(p_krEvent));
    return true;
}

bool CSoundEventMgr::BuildEventTable(CEvtPointer& po_rxOut)
{
    // Events are written in index order through the same DoYArc that reads them in ReadEventTable.
    return BuildSSound0(
        po_rxOut, static_cast<uint32_t>(m_axEvents.NumEntries()),
        [&](YArc& p_rxArc, uint32_t p_iIndex) { m_axEvents[static_cast<int32_t>(p_iIndex)].DoYArc(p_rxArc); });
}

bool CSoundEventMgr::ReadEventTable(const CMsgBlock& p_krBlock)
{
    // The table is read into a separate array first, so a block that fails to read leaves the
    // present events in place.
    DynArray<CSoundEvent> axEvents;
    uint32_t iCount = 0;
    if (!ReadSSound0(p_krBlock, iCount,
                     [&](YArc& p_rxArc, uint32_t) { axEvents[axEvents.NewEntry()].DoYArc(p_rxArc); })) {
        return false;
    }
    Clear();
    for (const CSoundEvent& krEvent : axEvents) {
        // AddEvent files each event in its bucket again and refuses a name that is already there.
        if (!AddEvent(krEvent)) {
            LogPrint(kpkSoundMgrChannel, kiLogWarn, "sound event '%s' received twice, the first stays",
                     krEvent.m_sName.c_str());
        }
    }
    return true;
}

int32_t CSoundEventMgr::GetEventIndex(const YStr& p_krName) const
{
    const YStr ksName = p_krName.ToLower();
    // Only the name's own bucket is searched; the full comparison is still needed because
    // different names can share one.
    for (int32_t iIndex : m_aiBuckets[SoundEventBucket(ksName)]) {
        if (m_axEvents[iIndex].m_sName == ksName) {
            return iIndex;
        }
    }
    return -1;
}

const CSoundEvent* CSoundEventMgr::GetEvent(const YStr& p_krName) const
{
    // An unknown name gives index -1, which GetEventByIndex answers with nullptr.
    return GetEventByIndex(GetEventIndex(p_krName));
}

const CSoundEvent* CSoundEventMgr::GetEventByIndex(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= m_axEvents.NumEntries()) {
        return nullptr;
    }
    // Points into the event array, so it must not be kept across Clear or ReadEventTable.
    return &m_axEvents[p_iIndex];
}

int32_t CSoundEventMgr::GetSoundEvents(const YStr& p_krPrefix, DynArray<YStr>& po_rvsNames) const
{
    const YStr ksPrefix = p_krPrefix.ToLower();
    const int32_t kiLength = ksPrefix.GetLength();
    for (const DynArray<int32_t>& krvBucket : m_aiBuckets) {
        for (int32_t iIndex : krvBucket) {
            const YStr& krName = m_axEvents[iIndex].m_sName;
            // Both sides are lower case, so an exact comparison is enough. An empty prefix matches
            // each event.
            if (kiLength == 0 || (krName.GetLength() >= kiLength && krName.Compare(ksPrefix.c_str(), kiLength) == 0)) {
                po_rvsNames.AddEntry(krName);
            }
        }
    }
    // Names are appended in bucket order, not load order, and the count includes whatever the
    // caller's array already held.
    return po_rvsNames.NumEntries();
}

int32_t CSoundEventMgr::PickSound(const CSoundEvent& p_krEvent)
{
    // The mask gives a number from 0 to 32767, which PickSoundFor reduces to the event's range.
    return PickSoundFor(p_krEvent, g_xRandom.Rand() & 0x7FFFu);
}

int32_t CSoundEventMgr::PickSound(const CSoundEvent& p_krEvent, int32_t p_iCounter)
{
    const int32_t kiCount = p_krEvent.m_axSounds.NumEntries();
    if (p_krEvent.m_bSequential && kiCount > 1) {
        // With three sounds, counter 7 gives index 1. The unsigned casts keep the index in range
        // for a negative counter too: -1 becomes 4294967295, which gives 0.
        return static_cast<int32_t>(static_cast<uint32_t>(p_iCounter) % static_cast<uint32_t>(kiCount));
    }
    // Events that are not sequential, or have at most one sound, ignore the counter.
    return PickSound(p_krEvent);
}

}  // namespace ZEM
