// CGfxMgr's material pre-cache: every graphic the objects of a started game
// show is visited once, so the first frames do not stall on loading.
#include "clnObjects/clnGfxMgr.h"

#include "veskCore/veskConfig.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yRandLcg.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>

namespace cln {

namespace {

// The steady clock does not jump when the system time is set, so differences are true durations.
int64_t PrecacheNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Without a configuration the defaults hold: pre-cache on, no logging.
void CGfxMgr::ReadPrecacheSettings()
{
    YConfig* pxConfig = Vesk::CVeskConfig::GetConfig();
    // In both settings 0 means not read yet, 1 off and 2 on. Each is settled once, so a later
    // change in the configuration has no effect on this manager.
    if (m_iPrecache == 0) {
        m_iPrecache = pxConfig == nullptr || pxConfig->GetSetB("Client/PrecacheGFXData", true) ? 2 : 1;
    }
    if (m_iPrecache == 2 && m_iLogLoading == 0) {
        m_iLogLoading = pxConfig != nullptr && pxConfig->GetSetB("Server/LogLoading", false) ? 2 : 1;
    }
}

// Reads the first four bytes of each component, which forces that memory to be present. The sum
// ends up in the random seed, so the reads have a use and cannot be optimised away.
void CGfxMgr::TouchEntry(const Vesk::CGeneralObject& p_krEntry, uint32_t& p_riSum, std::vector<int32_t>& po_rviMats)
{
    for (int32_t i = 0; i < p_krEntry.NumComponents(); ++i) {
        if (const uint8_t* pkPart = p_krEntry.Component(i)) {
            uint32_t iWord = 0;
            std::memcpy(&iWord, pkPart, sizeof iWord);
            p_riSum += iWord;
        }
    }
    const auto* pkList = reinterpret_cast<const Vesk::SMaterialList*>(p_krEntry.m_xMaterials.Get());
    if (pkList == nullptr || pkList->m_iOk == 0 || pkList->m_xIndices.m_xFirst.IsNone()) {
        return;
    }
    for (int32_t i = 0; i < pkList->m_xIndices.m_iCount; ++i) {
        // Materials are touched whether or not logging is on; only the list of numbers depends on
        // it.
        const int32_t iMaterial = m_pxMaterials->TouchMaterial(*pkList, i);
        if (m_iLogLoading == 2 && iMaterial != -1) {
            po_rviMats.push_back(iMaterial);
        }
    }
}

void CGfxMgr::TouchAllMaterials()
{
    ReadPrecacheSettings();
    if (m_iPrecache != 2) {
        return;
    }
    const int64_t iStart = PrecacheNowMs();
    // TouchEntry uses the material manager without a test, so this return must come before the
    // loops.
    if (m_pxMaterials == nullptr) {
        return;
    }
    // Keyed by address, so an entry shown by many objects is visited once.
    std::set<const Vesk::CGeneralObject*> xEntries;
    const std::vector<int32_t> viObjects = m_fnObjects ? m_fnObjects() : std::vector<int32_t>();
    for (const int32_t iId : viObjects) {
        // An object without a usable graphic of its own shows entry 0 of set 0.
        if (IsUsableEntry(iId)) {
            xEntries.insert(&GetEntry(iId));
        } else if (IsUsableEntry(0)) {
            xEntries.insert(&GetEntry(0));
        }
    }
    const std::vector<int32_t> viScenery = m_fnScenery ? m_fnScenery() : std::vector<int32_t>();
    for (const int32_t iId : viScenery) {
        // Scenery needs only a valid entry, without the usable flag, and has no fallback to entry
        // 0.
        if (IsValidEntry(iId)) {
            xEntries.insert(&GetEntry(iId));
        }
    }
    uint32_t iSum = 0;
    std::vector<int32_t> viMats;
    for (const Vesk::CGeneralObject* pkEntry : xEntries) {
        TouchEntry(*pkEntry, iSum, viMats);
    }
    std::sort(viMats.begin(), viMats.end());
    // Counting with unique needs the sort above: 3, 3, 7 gives 2. With logging off the list is
    // empty and the count is 0.
    const int32_t iNumMats = static_cast<int32_t>(std::unique(viMats.begin(), viMats.end()) - viMats.begin());
    const int32_t iNumGods = static_cast<int32_t>(xEntries.size());
    // The generator is reseeded on each full run, so this has to stay above the logging return.
    YRandLcgSeed(static_cast<uint32_t>(PrecacheNowMs()) + static_cast<uint32_t>(iNumMats) +
                 static_cast<uint32_t>(iNumGods) + iSum);
    if (m_iLogLoading != 2) {
        return;
    }
    char acLine[256];
    // NumObjs counts the ids as delivered, repeats included, while NumGODs counts distinct
    // entries.
    std::snprintf(acLine, sizeof acLine, "TouchAllMaterials: Dur: %i ms   NumObjs: %i  NumGODs: %i  NumMats: %i\n",
                  static_cast<int>(PrecacheNowMs() - iStart), static_cast<int>(viObjects.size() + viScenery.size()),
                  static_cast<int>(iNumGods), static_cast<int>(iNumMats));
    if (m_fnDebugOutput) {
        m_fnDebugOutput(acLine);
    } else {
        ZEM::LogPrint(kpkGfxMgrChannel, kiLogInfo, "%s", acLine);
    }
}

}  // namespace cln
