// Loading the graphic sets and the three indices over their entries.
#include "zem/zemGfxMgrBase.h"

#include "yem/yArc.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemLog.h"
#include "zemCmdStreams.h"

#include <algorithm>
#include <cstdio>

namespace ZEM {

namespace {

// Set files beyond this are refused rather than read whole into memory.
constexpr long kiGfxMgrMaxFileBytes = 0x40000000;

// The low 8 bits of the hash choose the bucket, so both alias indices need 256 of them.
int32_t GfxMgrBucket(const YStr& p_krsAlias)
{
    return static_cast<int32_t>(p_krsAlias.Hash() & 0xFFu);
}

// The whole file, read-only, or false.
bool GfxMgrReadFile(const YStr& p_krsPath, std::vector<uint8_t>& po_rviBytes)
{
    FILE* pxFile = yfopen(p_krsPath.c_str(), "rb");
    if (pxFile == nullptr) {
        return false;
    }
    bool bRead = std::fseek(pxFile, 0, SEEK_END) == 0;
    // A failed seek or ftell gives -1, which the range test below refuses together with files that
    // are too large.
    const long iSize = bRead ? std::ftell(pxFile) : -1;
    bRead = iSize >= 0 && iSize <= kiGfxMgrMaxFileBytes && std::fseek(pxFile, 0, SEEK_SET) == 0;
    if (bRead) {
        po_rviBytes.resize(static_cast<size_t>(iSize));
        // An empty file counts as read, while a short read counts as a failure.
        bRead = iSize == 0 || std::fread(po_rviBytes.data(), 1, po_rviBytes.size(), pxFile) == po_rviBytes.size();
    }
    yfclose(pxFile);
    return bRead;
}

// Brings a list line to one spelling: Sub\Units.GSF becomes sub/units.gsf.
YStr GfxMgrCleanLine(YStr p_sLine)
{
    p_sLine.Replace('\\', '/');
    while (p_sLine.Replace("//", "/") > 0) {
    }
    p_sLine.MakeLower();
    return p_sLine;
}

}  // namespace

// This version loads nothing and accepts the set, so with it the data step in LoadSetFile fails
// only for an offset beyond the end of the file.
bool CGfxMgrBase::LoadSetData(CGfxSet& /*p_rxSet*/, const YStr& /*p_krsPath*/, uint32_t /*p_iOffset*/,
                              int32_t /*p_iAlign*/, int32_t /*p_iReserve*/)
{
    return true;
}

// Sets and indices go together, because the slots hold handles built from set positions. Entry
// pointers given out earlier end here too, as the sets own the entries.
void CGfxMgrBase::Reset()
{
    m_axSets.clear();
    for (int32_t i = 0; i < kiBuckets; ++i) {
        m_axAliasIndex[i].clear();
        m_axSortedAliasIndex[i].clear();
        m_axHandleIndex[i].clear();
    }
}

// Appends one path per usable line. Refused lines are logged and left out, so false means only
// that the list file could not be opened.
bool CGfxMgrBase::ReadList(DynArray<YStr>& po_rasPaths) const
{
    const YStr sFolder = m_sGfxRoot + "GSF/";
    const YStr sListPath = sFolder + "_gsfs.txt";
    FILE* pxList = yfopen(sListPath.c_str(), "rb");
    if (pxList == nullptr) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "graphic set list '%s' not found", sListPath.c_str());
        return false;
    }
    char acLine[1024];
    while (std::fgets(acLine, sizeof acLine, pxList) != nullptr) {
        YStr sLine(acLine);
        sLine.TrimLeft(" \r\n\t");
        sLine.TrimRight(" \r\n\t");
        if (sLine.IsEmpty()) {
            continue;
        }
        YStr sPath;
        if (!YConfinePath(sFolder.c_str(), GfxMgrCleanLine(sLine).c_str(), sPath)) {
            LogPrint(kpkGfxMgrChannel, kiLogError, "graphic set list line '%s' refused", sLine.c_str());
            continue;
        }
        po_rasPaths.AddEntry(sPath);
    }
    yfclose(pxList);
    return true;
}

// Starts from nothing on each call. A missing list or a failed set file is logged but does not
// stop the load, and with no sets at all the result is still true; false means that an alias
// occurred twice.
bool CGfxMgrBase::LoadGraphicSets()
{
    Reset();
    DynArray<YStr> asPaths;
    ReadList(asPaths);
    for (const YStr& krsPath : asPaths) {
        LoadSetFile(krsPath);
    }
    return NumberEntries();
}

// A file refused before its set is pushed leaves no gap: set numbers follow the sets taken in, not
// the lines of the list.
void CGfxMgrBase::LoadSetFile(const YStr& p_krsPath)
{
    std::vector<uint8_t> viBytes;
    if (!GfxMgrReadFile(p_krsPath, viBytes)) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "Load graphicsetfile '%s' failed! (1)", p_krsPath.c_str());
        return;
    }
    if (NumSets() >= kiMaxSets) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "graphic set '%s' skipped: more than %d sets", p_krsPath.c_str(),
                 kiMaxSets);
        return;
    }
    // The cast loses nothing, since GfxMgrReadFile refuses files above kiGfxMgrMaxFileBytes.
    const uint32_t iSize = static_cast<uint32_t>(viBytes.size());
    CMsgPayloadCursor xCursor = CMsgPayloadCursor::ForReading(viBytes.data(), iSize);
    YArc xArc;
    xArc.OpenRead(&xCursor);
    auto pxSet = std::make_unique<CGfxSet>();
    if (!pxSet->DoYArc(xArc, iSize)) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "Load graphicsetfile '%s' failed! (1)", p_krsPath.c_str());
        return;
    }
    // NumberEntries puts the entry index into the low 16 bits of a handle; a larger index would
    // spill into the set number.
    if (static_cast<int32_t>(pxSet->m_axEntries.size()) > kiMaxEntries) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "graphic set '%s' skipped: %d entries", p_krsPath.c_str(),
                 static_cast<int32_t>(pxSet->m_axEntries.size()));
        return;
    }
    // Still valid after the move below, which hands over the pointer and leaves the set where it
    // is.
    CGfxSet& rxSet = *pxSet;
    m_axSets.push_back(std::move(pxSet));
    // The offset is tested first, so LoadSetData is not called with one beyond the file. The set
    // is already in the list by now: a failure here is logged, and its entries are still numbered
    // and found.
    if (rxSet.GetDataOffset() > iSize ||
        !LoadSetData(rxSet, p_krsPath, rxSet.GetDataOffset(), kiDataAlign, kiDataReserve)) {
        LogPrint(kpkGfxMgrChannel, kiLogError, "Load graphicsetfile '%s' failed! (2)", p_krsPath.c_str());
    }
}

// Gives each entry its handle and files it three times: by alias in load order, by alias sorted,
// and by handle sorted. The indices must be empty, as Reset leaves them, or a second run would
// meet its own aliases as duplicates. A repeated alias stops it at once, with the entries before
// it indexed and those after it not.
bool CGfxMgrBase::NumberEntries()
{
    const auto kfByAlias = [](const CAliasSlot& p_krA, const YStr& p_krsAlias) {
        return p_krA.m_sAlias.Compare(p_krsAlias.c_str()) < 0;
    };
    for (int32_t s = 0; s < NumSets(); ++s) {
        std::vector<CGfxSetEntry>& rxEntries = m_axSets[static_cast<size_t>(s)]->m_axEntries;
        for (size_t e = 0; e < rxEntries.size(); ++e) {
            CGfxSetEntry& rxEntry = rxEntries[e];
            // Replaces the handle read from the file: entry 5 of set 2 gets 0x00020005.
            rxEntry.m_hHandle = static_cast<CGfxHandle>((static_cast<uint32_t>(s) << 16) | static_cast<uint32_t>(e));
            std::vector<CAliasSlot>& rxSorted = m_axSortedAliasIndex[GfxMgrBucket(rxEntry.m_sAlias)];
            // One search does two jobs: it finds a duplicate, and it gives the insert position
            // that keeps the bucket sorted for FindHandle.
            const auto xAt = std::lower_bound(rxSorted.begin(), rxSorted.end(), rxEntry.m_sAlias, kfByAlias);
            if (xAt != rxSorted.end() && xAt->m_sAlias == rxEntry.m_sAlias.c_str()) {
                LogPrint(kpkGfxMgrChannel, kiLogError, "redefinition of GraphicSet Entry '%s'",
                         rxEntry.m_sAlias.c_str());
                return false;
            }
            const CAliasSlot xSlot{rxEntry.m_sAlias, rxEntry.m_hHandle};
            rxSorted.insert(xAt, xSlot);
            m_axAliasIndex[GfxMgrBucket(rxEntry.m_sAlias)].push_back(xSlot);
            // The low byte of a handle is that of the entry index, so entries 5 and 261 of a set
            // share bucket 5. The order by handle is what GetAliasByHandle searches on.
            std::vector<CAliasSlot>& rxByHandle = m_axHandleIndex[rxEntry.m_hHandle & 0xFF];
            rxByHandle.insert(std::upper_bound(rxByHandle.begin(), rxByHandle.end(), rxEntry.m_hHandle,
                                               [](CGfxHandle p_hHandle, const CAliasSlot& p_krSlot) {
                                                   return p_hHandle < p_krSlot.m_hHandle;
                                               }),
                              xSlot);
        }
    }
    return true;
}

CGfxHandle CGfxMgrBase::FindHandle(const YStr& p_krsAlias) const
{
    // Lowering the key lets callers use any case for aliases stored in lower case; the stored ones
    // are compared as they are.
    const YStr sAlias = p_krsAlias.ToLower();
    const std::vector<CAliasSlot>& krSorted = m_axSortedAliasIndex[GfxMgrBucket(sAlias)];
    const auto xAt =
        std::lower_bound(krSorted.begin(), krSorted.end(), sAlias, [](const CAliasSlot& p_krA, const YStr& p_krsKey) {
            return p_krA.m_sAlias.Compare(p_krsKey.c_str()) < 0;
        });
    if (xAt == krSorted.end() || xAt->m_sAlias != sAlias.c_str()) {
        return -1;
    }
    return xAt->m_hHandle;
}

bool CGfxMgrBase::FindGraphicSetEntry(const YStr& p_krsAlias, int32_t& po_riSet, int32_t& po_riEntry) const
{
    const CGfxHandle hHandle = FindHandle(p_krsAlias);
    if (hHandle < 0) {
        return false;
    }
    // Undoes the packing of NumberEntries: 0x00020005 gives set 2 and entry 5. For an unknown
    // alias neither output is touched.
    po_riSet = static_cast<int32_t>(static_cast<uint32_t>(hHandle) >> 16);
    const int32_t iEntry = hHandle & 0xFFFF;
    po_riEntry = iEntry == 0xFFFF ? -1 : iEntry;
    return true;
}

bool CGfxMgrBase::HasGraphicSetEntry(const YStr& p_krsAlias) const
{
    return FindHandle(p_krsAlias) >= 0;
}

const CGfxSetEntry* CGfxMgrBase::GetGraphicSetEntry(const YStr& p_krsAlias) const
{
    const CGfxHandle hHandle = FindHandle(p_krsAlias);
    return hHandle < 0 ? nullptr : GetEntryByHandle(hHandle);
}

const CGfxSetEntry* CGfxMgrBase::GetEntryByHandle(CGfxHandle p_hHandle) const
{
    // Unsigned, so that a negative handle splits cleanly: -1 asks for set 65535, which the size
    // test refuses unless that many sets are loaded.
    const uint32_t iSet = static_cast<uint32_t>(p_hHandle) >> 16;
    const uint32_t iEntry = static_cast<uint32_t>(p_hHandle) & 0xFFFFu;
    if (iSet >= m_axSets.size()) {
        return nullptr;
    }
    const std::vector<CGfxSetEntry>& krEntries = m_axSets[iSet]->m_axEntries;
    return iEntry < krEntries.size() ? &krEntries[iEntry] : nullptr;
}

// Compares the names one by one; if two sets share a name, the one loaded first is returned.
int32_t CGfxMgrBase::FindSet(const YStr& p_krsName) const
{
    for (int32_t i = 0; i < NumSets(); ++i) {
        if (m_axSets[static_cast<size_t>(i)]->m_sName == p_krsName.c_str()) {
            return i;
        }
    }
    return -1;
}

// Searches the index and not the sets, so it knows only entries that NumberEntries has filed;
// other handles give an empty text.
YStr CGfxMgrBase::GetAliasByHandle(CGfxHandle p_hHandle) const
{
    const std::vector<CAliasSlot>& krBucket = m_axHandleIndex[p_hHandle & 0xFF];
    const auto xAt =
        std::lower_bound(krBucket.begin(), krBucket.end(), p_hHandle,
                         [](const CAliasSlot& p_krSlot, CGfxHandle p_hKey) { return p_krSlot.m_hHandle < p_hKey; });
    return xAt != krBucket.end() && xAt->m_hHandle == p_hHandle ? xAt->m_sAlias : YStr();
}

}  // namespace ZEM
