// CGfxMgr: start-up, entry ids and the description source.
#include "clnObjects/clnGfxMgr.h"

#include "clnObjects/clnObjMgrHost.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"

namespace cln {

namespace {

// An entry id carries the set above this shift and the entry below it: set 2, entry 5 is 0x20005.
// Description ids have the same layout with the bank in place of the set.
constexpr int32_t kiGfxSetShift = 16;
constexpr const char* kpkGfxSilence = "dummy_silence.wav";

}  // namespace

CGfxMgr::CGfxMgr() = default;

CGfxMgr::~CGfxMgr()
{
    m_xAdapters.m_vxRows.clear();
}

bool CGfxMgr::Register(CClientApp* p_pxApp, Vesk::CModuleMgr& p_rxMgr)
{
    m_pxApp = p_pxApp;
    if (!p_rxMgr.AddModule(this, true)) {
        return false;
    }
    // The registry's default capacity: with none it would have no arena.
    p_rxMgr.AddParam(new Vesk::CGfxObjMgrParam(&p_rxMgr, 0, kiDefaultArenaKB, ""));
    return true;
}

// The order matters: the paths are set before the sets load, and effects and sounds walk the
// loaded sets. Without a host the data root is empty and the adapter list is rebuilt with no rows.
bool CGfxMgr::Init()
{
    const YStr sBase = (m_pxHost != nullptr ? m_pxHost->GetDataRoot() : YStr()) + "/Data/Base/";
    SetGfxRoot(sBase);
    SetBasePath(sBase.c_str());
    m_viSetBanks.clear();
    if (!LoadGraphicSets()) {
        return false;
    }
    RegisterEffects();
    CheckSounds();
    std::vector<SGfxDeviceAdapter> vxAdapters;
    if (m_pxHost != nullptr) {
        m_pxHost->GetGfxAdapters(vxAdapters);
    }
    m_xAdapters.Rebuild(vxAdapters);
    return true;
}

bool CGfxMgr::LoadSetData(ZEM::CGfxSet& p_rxSet, const YStr& p_krsPath, uint32_t p_iOffset, int32_t /*p_iAlign*/,
                          int32_t /*p_iReserve*/)
{
    // Growing to NumSets() fills the gaps with -1, which stays for sets without graphic data or
    // with a failed mapping. The set being loaded must already be counted and be the last one,
    // since back() is taken as its slot. If set 0 has no data and set 1 gets bank 0, the table
    // reads -1, 0.
    m_viSetBanks.resize(static_cast<size_t>(NumSets()), -1);
    // The tables begin at offset 0, so a set without graphic data says 0.
    if (p_iOffset == 0) {
        return true;
    }
    const bool bAdded = AddBank(0, p_krsPath.c_str(), p_iOffset, kiObjects, kiAnims);
    if (bAdded) {
        m_viSetBanks.back() = NumBanks() - 1;
        ZEM::LogPrint(kpkGfxMgrChannel, kiLogInfo, "graphic set %s: %d entries, graphic data in bank %d",
                      p_rxSet.m_sName.c_str(), static_cast<int>(p_rxSet.m_axEntries.size()), NumBanks() - 1);
    } else {
        ZEM::LogPrint(kpkGfxMgrChannel, kiLogWarn, "graphic set %s: graphic data not mapped", p_rxSet.m_sName.c_str());
    }
    return bAdded;
}

// Returns -1 both for a set out of range and for a set that has no bank.
int32_t CGfxMgr::SetBank(int32_t p_iSet) const
{
    return p_iSet >= 0 && static_cast<size_t>(p_iSet) < m_viSetBanks.size() ? m_viSetBanks[static_cast<size_t>(p_iSet)]
                                                                            : -1;
}

void CGfxMgr::RegisterEffects()
{
    int32_t iUnregistered = 0;
    for (int32_t k = 0; k < NumSets(); ++k) {
        for (ZEM::CGfxObjDef& rxRecord : GetSetToEdit(k).m_axObjects) {
            // The set number is merged into the upper half, so value 7 in set 2 becomes 0x20007.
            // This happens whether or not there is an event table, and the unsigned casts keep the
            // shift well defined.
            rxRecord.m_iValueA = static_cast<int32_t>(static_cast<uint32_t>(rxRecord.m_iValueA) |
                                                      (static_cast<uint32_t>(k) << kiGfxSetShift));
            if (m_pxAnimEvents != nullptr) {
                m_pxAnimEvents->AddAnimEvent(rxRecord);
            } else {
                ++iUnregistered;
            }
        }
    }
    if (iUnregistered > 0) {
        ZEM::LogPrint(kpkGfxMgrChannel, kiLogInfo, "absent: the animation-event table (%d effect records)",
                      static_cast<int>(iUnregistered));
    }
}

// Opens each sound file just to see that it exists. A missing one has its name replaced in the
// set's own table, so later users of that table get the silent file.
void CGfxMgr::CheckSounds()
{
    const YStr sFolder = GetGfxRoot() + "Audio/Sound/";
    for (int32_t k = 0; k < NumSets(); ++k) {
        for (ZEM::CGfxSoundDef& rxSound : GetSetToEdit(k).m_axSounds) {
            YStr sPath;
            // A name that leaves the sound folder counts as missing.
            FILE* pxFile =
                YConfinePath(sFolder.c_str(), rxSound.m_sFile.c_str(), sPath) ? yfopen(sPath.c_str(), "rb") : nullptr;
            if (pxFile != nullptr) {
                yfclose(pxFile);
                continue;
            }
            ZEM::LogPrint(kpkGfxMgrChannel, kiLogWarn, "Soundfile misssing: %s", rxSound.m_sFile.c_str());
            rxSound.m_sFile = kpkGfxSilence;
        }
    }
}

// Valid means that the set's bank has an object table longer than the id's low half: with 10
// objects, 9 passes and 10 does not.
bool CGfxMgr::IsValidEntry(int32_t p_iId) const
{
    if (p_iId < 0) {
        return false;
    }
    const Vesk::SBankHeader* pkBank = GetBank(SetBank(p_iId >> kiGfxSetShift));
    return pkBank != nullptr && !pkBank->m_xObjects.m_xFirst.IsNone() && (p_iId & 0xFFFF) < pkBank->m_xObjects.m_iCount;
}

// Swaps the set for its bank. If set 2 lies in bank 1, id 0x20005 becomes 0x10005; an invalid id
// gives -1.
int32_t CGfxMgr::GetDescID(int32_t p_iId) const
{
    if (!IsValidEntry(p_iId)) {
        return -1;
    }
    return (SetBank(p_iId >> kiGfxSetShift) << kiGfxSetShift) | (p_iId & 0xFFFF);
}

// The id must be valid, because the object is dereferenced without a test. Callers check with
// IsValidEntry or IsUsableEntry first.
const Vesk::CGeneralObject& CGfxMgr::GetEntry(int32_t p_iId) const
{
    return *GetObject(GetDescID(p_iId));
}

// The validity test must stay on the left, as it keeps GetEntry from being called with a bad id.
bool CGfxMgr::IsUsableEntry(int32_t p_iId) const
{
    return IsValidEntry(p_iId) && (GetEntry(p_iId).m_iEntryFlags & 1u) != 0;
}

bool CGfxMgr::GetEntryBox(int32_t p_iSet, int32_t p_iEntry, Vesk::CAABox& po_rxBox) const
{
    // These limits let the two numbers be packed without loss: a set up to 0x7FFF keeps the sign
    // bit clear, and an entry up to 0xFFFF cannot spill into the set.
    if (p_iSet < 0 || p_iSet > 0x7FFF || p_iEntry < 0 || p_iEntry > 0xFFFF) {
        return false;
    }
    const IObjDesc* pkDesc = m_xDescs.GetDesc(GetDescID((p_iSet << kiGfxSetShift) | p_iEntry));
    if (pkDesc == nullptr || !pkDesc->IsLoaded()) {
        return false;
    }
    po_rxBox = Vesk::CAABox(pkDesc->GetBoxOrigin(), pkDesc->GetBoxSize());
    return true;
}

const ZEM::CGfxSetEntry* CGfxMgr::FindEntry(const YStr& p_krName) const
{
    return GetGraphicSetEntry(p_krName);
}

const ZEM::CGfxSetEntry* CGfxMgr::GetEntry(int32_t p_iSet, int32_t p_iEntry) const
{
    if (p_iSet < 0 || p_iSet >= NumSets() || p_iEntry < 0 ||
        static_cast<size_t>(p_iEntry) >= GetSet(p_iSet).m_axEntries.size()) {
        return nullptr;
    }
    return &GetSet(p_iSet).m_axEntries[static_cast<size_t>(p_iEntry)];
}

int32_t CGfxMgr::GetEntryGfxID(const ZEM::CGfxSetEntry& p_krEntry) const
{
    return GetDescID(p_krEntry.m_hHandle);
}

// Each set's graphic data has its own bank, so the id's bank names the set
// and its low half the entry.
YStr CGfxMgr::GetGfxAlias(int32_t p_iGfxID) const
{
    if (p_iGfxID < 0) {
        return YStr();
    }
    for (int32_t iSet = 0; iSet < NumSets(); ++iSet) {
        // The id is not negative here, so its bank is at least 0 and sets marked -1 can never
        // match.
        if (SetBank(iSet) != p_iGfxID >> kiGfxSetShift) {
            continue;
        }
        // Only an entry that leads to this very id (one with a description).
        const ZEM::CGfxSetEntry* pkEntry = GetEntryByHandle((iSet << kiGfxSetShift) | (p_iGfxID & 0xFFFF));
        return pkEntry != nullptr && GetEntryGfxID(*pkEntry) == p_iGfxID ? pkEntry->m_sAlias : YStr();
    }
    return YStr();
}

const std::vector<ZEM::CGfxSoundDef>* CGfxMgr::GetSetSounds(int32_t p_iSet) const
{
    // The pointer leads into the set itself, so it shows the names as CheckSounds left them.
    return p_iSet >= 0 && p_iSet < NumSets() ? &GetSet(p_iSet).m_axSounds : nullptr;
}

}  // namespace cln
