#pragma once
// CFogWorld: the program's fog world for the sight update: the engine's
// fog-of-war map, the object manager's live objects and the diplomacy's
// relations. Without a map there is no grid and every cell is bright.
#include "clnApp/clnFogSight.h"

class CObj;
class CObjMgr;

namespace Vesk {
class CFOWMap;
}  // namespace Vesk

namespace cln {

class CDiplomacyClnMgr;
class IModeView;

class CFogWorld : public IFogWorld
{
public:
    CFogWorld(CObjMgr& p_rxObjects, const CDiplomacyClnMgr& p_rkDiplomacy)
        : m_rxObjects(p_rxObjects), m_rkDiplomacy(p_rkDiplomacy)
    {
    }

    // Null while the engine has no fog-of-war map.
    void SetMap(Vesk::CFOWMap* p_pxMap) { m_pxMap = p_pxMap; }
    Vesk::CFOWMap* GetMap() const { return m_pxMap; }

    bool HasFogGrid() const override;
    void ClearInSight() override;
    void SetCircle(float p_fRadius, const Vec3& p_krvPos, uint8_t p_iValue) override;
    void Fade(int32_t p_iRise, int32_t p_iFall) override;
    int32_t GetBrightness(int32_t p_iColumn, int32_t p_iRow) const override;
    // The manager's registered objects in its list order; an index outside
    // reads as an object of no owner without sight.
    int32_t GetObjectCount() const override;
    CFogObjectView GetObject(int32_t p_iIndex) const override;
    // Only the two state bits change: they are the client's own display
    // state, nothing the server or the change list hears of.
    void SetObjectFogState(int32_t p_iIndex, bool p_bVisible, bool p_bFogged) override;
    // The owner's relation towards the local player is "allied"; the
    // diplomacy knows no other viewer.
    bool IsAlly(int32_t p_iViewer, int32_t p_iOwner) const override;

    // A newly registered object at p_iIndex of the manager's list: outside
    // the level editor the local player's own are shown and the others take
    // the fog of their cell. An index not naming the object leaves it alone.
    void NoteNewObject(const CObj& p_krObj, int32_t p_iIndex, const IModeView* p_pkMode);

private:
    CObjMgr& m_rxObjects;
    const CDiplomacyClnMgr& m_rkDiplomacy;
    Vesk::CFOWMap* m_pxMap = nullptr;
};

}  // namespace cln
