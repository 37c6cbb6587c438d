#pragma once
// CSpiritMgrClient: the spirits the server places ("SGameCmd" 59, removed
// by 60, all dropped when the game closes). While scripts have them shown,
// each spirit its owner or an ally (relation 2) of the owner may see is a
// ghost object that rises slowly from its base since its time.
#include "clnObjects/clnClntHndl.h"
#include "yem/DynArray.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CObj;

struct CSpiritInfo
{
    int32_t m_iId = -1;
    YStr m_sDescription;
    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    int32_t m_iOwner = 0;
    // Game time the spirit appeared at.
    double m_fTime = 0.0;
    CClntHndl m_xGhost;
};

class CSpiritMgrClient
{
public:
    // Units a ghost rises per second.
    static constexpr double kfRiseSpeed = 30.0 / 120.0;

    // Appended without ghost.
    void AddSpirit(const CSpiritInfo& p_krSpirit);
    // The first spirit with the id, its ghost deleted first; an unknown id
    // does nothing.
    void RemoveSpirit(int32_t p_iId);
    // The game closed: every spirit goes and they are hidden.
    void Clear();
    void ShowSpirits(bool p_bShow);
    bool AreSpiritsShown() const { return m_bShown; }
    // Of the spirit whose ghost the object is: empty and -1 for none.
    YStr GetSpiritDescription(const CObj* p_pkGhost) const;
    int32_t GetSpiritHandle(const CObj* p_pkGhost) const;
    // The ghosts rise with the game time.
    void Update();
    int32_t NumSpirits() const { return m_vxSpirits.NumEntries(); }
    const CSpiritInfo& GetSpirit(int32_t p_iIndex) const { return m_vxSpirits[p_iIndex]; }

private:
    const CSpiritInfo* FindByGhost(const CObj* p_pkGhost) const;
    void ShowGhost(CSpiritInfo& p_rxSpirit);
    static void DeleteGhost(CSpiritInfo& p_rxSpirit);

    DynArray<CSpiritInfo> m_vxSpirits;
    bool m_bShown = false;
};
