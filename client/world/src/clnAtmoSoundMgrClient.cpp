// CAtmoSoundMgrClient: set-up, the "SAtmo" channel, the atmosphere sets and
// the terrain events.
#include "clnWorld/clnAtmoSoundMgrClient.h"
#include "clnObjects/clnScapeMgrCln.h"
#include "clnWorldLog.h"

#include "veskGfx/veskTerrain.h"
#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdTable.h"
#include "zem/zemCmdWorld.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstdio>

namespace cln {

// The sink's lambda holds this, so the object must stay at its address while subscribed.
CAtmoSoundMgrClient::CAtmoSoundMgrClient()
    : m_pxSink(std::make_unique<CScapeEvtSink>(
          kpkSinkName, [this](const CEvtPointer& p_krEvent) { return OnTerrainEvent(p_krEvent); }))
{
}

CAtmoSoundMgrClient::~CAtmoSoundMgrClient()
{
    // Comes first, since the terrain source was given a raw pointer to m_pxSink, whose handler
    // calls into this object.
    Unsubscribe();
    Clear();
}

void CAtmoSoundMgrClient::Init(CEvtSource* p_pxTerrainEvents, const YConfig* p_pkConfig)
{
    // Leaves the earlier source, so a second Init does not subscribe the sink twice. The new
    // source is stored after a successful Subscribe, and Unsubscribe does nothing without one.
    Unsubscribe();
    if (p_pxTerrainEvents != nullptr && p_pxTerrainEvents->Subscribe(m_pxSink.get())) {
        m_pxTerrainEvents = p_pxTerrainEvents;
    }
    // Without a config these defaults stand, and m_bAutoUpdate keeps its former value.
    m_xSettings = SAtmoSettings();
    if (p_pkConfig == nullptr) {
        return;
    }
    YConfig& rxConfig = const_cast<YConfig&>(*p_pkConfig);
    m_xSettings.m_fHeightBreak =
        std::min(std::max(rxConfig.GetF("Vesk/Sound/Atmo/HeightBreakPoint", 12.0f), 0.1f), 100.0f);
    m_xSettings.m_iFadeSpeed = std::min(std::max(rxConfig.GetI("Vesk/Sound/Atmo/FadeSpeed", 2), 1), 25);
    m_xSettings.m_iFadeDelay = rxConfig.GetI("Vesk/Sound/Atmo/FadeDelay", 500);
    m_xSettings.m_iFadeDelayHeight = rxConfig.GetI("Vesk/Sound/Atmo/FadeDelayHeight", -1);
    m_bAutoUpdate = rxConfig.GetB("Vesk/Sound/AutoUpdateAtmos", false);
}

void CAtmoSoundMgrClient::Unsubscribe()
{
    if (m_pxTerrainEvents != nullptr) {
        m_pxTerrainEvents->Unsubscribe(m_pxSink.get());
        m_pxTerrainEvents = nullptr;
    }
}

// Stop clears the atmospheres yet answers false, as for a foreign message; a template message
// answers true even when its payload is refused.
bool CAtmoSoundMgrClient::HandleAtmoMsg(const CEvtPointer& p_krMsg)
{
    if (!p_krMsg || !p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SAtmo))) {
        return false;
    }
    switch (ZEM::GetCmdNumber(*p_krMsg)) {
    case ZEM::kiSAtmoStop:
        ClearAtmos();
        return false;
    case ZEM::kiSAtmoTemplate: {
        YStr sName;
        if (!ZEM::ReadSAtmo1(*p_krMsg, sName)) {
            ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "SAtmo 1: payload refused, atmospheres cleared");
            ClearAtmos();
            return true;
        }
        LoadAtmos(sName);
        return true;
    }
    default:
        return false;
    }
}

void CAtmoSoundMgrClient::StopAmbient(SAmbient& p_rxSound)
{
    if (p_rxSound.m_iHandle >= 0 && m_pxSound != nullptr) {
        m_pxSound->Stop(p_rxSound.m_iHandle);
    }
    p_rxSound = SAmbient();
}

// Stops both ambient voices and leaves no class current or pending. The name and path stay, so
// ReloadIfChanged keeps watching the last file.
void CAtmoSoundMgrClient::ClearAtmos()
{
    StopAmbient(m_xCurrent);
    StopAmbient(m_xFading);
    for (CAtmoSoundEntry& rxEntry : m_axEntries) {
        rxEntry.Clear();
    }
    m_bFading = false;
    m_iPending = -1;
    m_iCurrentClass = -1;
}

void CAtmoSoundMgrClient::LoadAtmos(const YStr& p_krName)
{
    ClearAtmos();
    m_sAtmoName = p_krName;
    const YStr sFolder = m_sDataRoot + kpkFolder;
    YStr sPath;
    if (!YConfinePath(sFolder.c_str(), p_krName.c_str(), sPath)) {
        ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "Atmosphere set refused: %s", p_krName.c_str());
        // The empty path makes ReloadIfChanged do nothing after a refused name.
        m_sAtmoName = YStr();
        m_sAtmoPath = YStr();
        return;
    }
    m_sAtmoPath = sPath;
    if (m_pxWorld != nullptr) {
        // Remembered now, so only a later write reloads it.
        (void)m_pxWorld->HasFileChanged(sPath);
    }
    CPropDB xSet;
    // The path is kept when loading fails, so with auto update on a later change to the file can
    // still bring the set in.
    if (xSet.Load(sPath.c_str()).IsFailed()) {
        return;
    }
    int32_t iFilled = 0;
    for (int32_t w = 0; w < 2; ++w) {
        for (int32_t h = 0; h < 2; ++h) {
            for (int32_t m = 0; m < kiClasses; ++m) {
                char acNode[24];
                std::snprintf(acNode, sizeof(acNode), "mat%d:%d:%d", w, h, m);
                const CPropDB::CNode* pkNode = xSet.GetRoot()->Find(YStr(acNode));
                // A class without a node keeps the entry that ClearAtmos emptied above.
                if (pkNode == nullptr) {
                    continue;
                }
                // The four w and h pairs are blocks of kiClasses entries: mat1:0:3 lands at 3 + 2
                // * kiClasses.
                CAtmoSoundEntry& rxEntry = m_axEntries[static_cast<size_t>(m + (h + w * 2) * kiClasses)];
                bool bEventsBad = false;
                // The reader borrows pkNode from the local xSet, so it must not outlive this call;
                // Fill is done with it on return.
                const bool bList =
                    rxEntry.Fill([pkNode](const char* p_pkKey,
                                          YStr& po_rsValue) { return pkNode->GetValue(YStr(p_pkKey), po_rsValue); },
                                 &bEventsBad);
                // A bad list is reported, but the entry is kept and counted in iFilled.
                if (!bList) {
                    ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "Invalid Token in PlayList in %s mat%d:%d:%d\n",
                                  p_krName.c_str(), w, h, m);
                }
                if (bEventsBad) {
                    ZEM::LogPrint(kpkAtmoChannel, kiLogWarn, "Invalid Token in EventPlayList in %s mat%d:%d:%d\n",
                                  p_krName.c_str(), w, h, m);
                }
                ++iFilled;
            }
        }
    }
    ZEM::LogPrint(kpkAtmoChannel, kiLogInfo, "atmosphere set %s loaded: %d entries", p_krName.c_str(), iFilled);
}

void CAtmoSoundMgrClient::ReloadIfChanged()
{
    // The file check comes last, so with auto update off the file is not looked at.
    if (m_bAutoUpdate && m_pxWorld != nullptr && !m_sAtmoPath.IsEmpty() && m_pxWorld->HasFileChanged(m_sAtmoPath)) {
        // Passes a copy, because LoadAtmos assigns m_sAtmoName while it still reads its argument.
        LoadAtmos(YStr(m_sAtmoName));
    }
}

bool CAtmoSoundMgrClient::OnTerrainEvent(const CEvtPointer& p_krEvent)
{
    if (!p_krEvent) {
        return false;
    }
    if (p_krEvent->HasTag(Vesk::CTerrain::EvtMapLoaded())) {
        OnMapLoaded();
        return true;
    }
    if (p_krEvent->HasTag(Vesk::CTerrain::EvtMapClosed())) {
        // Drops the emitters; with the block counts zeroed as well, GetClassAt answers 0 until the
        // next map.
        Clear();
        m_iMapWidth = m_iMapHeight = m_iBlocksX = m_iBlocksY = 0;
        m_viMaterials.clear();
        return true;
    }
    return p_krEvent->HasTag(Vesk::CTerrain::EvtRectChanged());
}

void CAtmoSoundMgrClient::OnMapLoaded()
{
    // Emitters added before this event are dropped too, so the objects of the new map have to be
    // added after it. The sizes are zeroed before the lookup, so a failed one leaves no map
    // instead of the old one.
    Clear();
    m_iMapWidth = m_iMapHeight = m_iBlocksX = m_iBlocksY = 0;
    m_viMaterials.clear();
    int32_t iW = 0, iH = 0, iBX = 0, iBY = 0;
    // The product is taken in 64 bits because two large int32_t counts could overflow. The limit
    // is 16777216 blocks, which 4096 by 4096 just meets.
    if (m_pxWorld == nullptr || !m_pxWorld->GetMapSize(iW, iH, iBX, iBY) || iBX <= 0 || iBY <= 0 ||
        static_cast<int64_t>(iBX) * iBY > (1 << 24)) {
        return;
    }
    m_iMapWidth = iW;
    m_iMapHeight = iH;
    m_iBlocksX = iBX;
    m_iBlocksY = iBY;
    m_viMaterials.resize(static_cast<size_t>(iBX) * static_cast<size_t>(iBY));
    for (int32_t y = 0; y < iBY; ++y) {
        for (int32_t x = 0; x < iBX; ++x) {
            const int32_t iMat = m_pxWorld->GetPredominantMaterial(x, y);
            // Stored row by row, the order GetClassAt reads. The clamp to 0..7 keeps a negative
            // material from wrapping round in uint8_t.
            m_viMaterials[static_cast<size_t>(y) * iBX + x] = static_cast<uint8_t>(std::min(std::max(iMat, 0), 7));
        }
    }
}

int32_t CAtmoSoundMgrClient::GetClassAt(float p_fX, float p_fY)
{
    // Without a map m_viMaterials is empty and must not be indexed.
    if (m_iBlocksX <= 0 || m_iBlocksY <= 0) {
        return 0;
    }
    // A block is 32 units wide: x = 100 gives 3.125, so block 3. Positions off the map use the
    // nearest edge block, and a value that is not finite counts as 0.
    const float fBX = std::isfinite(p_fX) ? p_fX / 32.0f : 0.0f;
    const float fBY = std::isfinite(p_fY) ? p_fY / 32.0f : 0.0f;
    const int32_t iX = static_cast<int32_t>(std::min(std::max(fBX, 0.0f), static_cast<float>(m_iBlocksX - 1)));
    const int32_t iY = static_cast<int32_t>(std::min(std::max(fBY, 0.0f), static_cast<float>(m_iBlocksY - 1)));
    // Forest above half density wins over the ground material of the block.
    if (m_pxWorld != nullptr && m_pxWorld->GetForestDensity(iX, iY) > 0.5f) {
        return kiForestClass;
    }
    return m_viMaterials[static_cast<size_t>(iY) * m_iBlocksX + iX];
}

}  // namespace cln
