#pragma once
// CEffectMaterialMgr: the material effect table, "MaterialEffects.txt": the
// impact sound and graphic of a weapon material on an object material
// (keys weapon + "/" + object + "/SFX" or "/GFX"), and the impacts played
// from it.
#include "yem/yPropDB.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

class CObj;

namespace cln {

class IEffectSound;
class IObjServices;

class CEffectMaterialMgr
{
public:
    static constexpr const char* kpkFile = "/Data/Base/Scripts/Server/Init/MaterialEffects.txt";
    // Ground below this height counts as water.
    static constexpr float kfWaterHeight = 16.0f;

    CEffectMaterialMgr(IObjServices& p_rxServices, IEffectSound& p_rxSound, bool p_bLogFX)
        : m_rxServices(p_rxServices), m_rxSound(p_rxSound), m_bLogFX(p_bLogFX)
    {
    }

    // The table of the data root; a file that does not read leaves it empty
    // (logged).
    bool Load(const YStr& p_krDataRoot);

    // Empty when the table has no such key.
    YStr GetEffectSFX(const YStr& p_krWeapon, const YStr& p_krObject) const;
    YStr GetEffectGFX(const YStr& p_krWeapon, const YStr& p_krObject) const;

    // The impact of a weapon material on the target (null: on the water or
    // ground at the position, nothing at x 0); nothing for an empty weapon
    // material or a negative x.
    void DoEffect(const YStr& p_krWpnMatClass, CObj* p_pxTarget, const Vec3& p_krvPos);
    // The object's weapon material against the target.
    void DoEffect(CObj& p_rxObject, CObj* p_pxTarget, const Vec3& p_krvPos);
    // Against the object named by its "CurEnemy"; nothing without one.
    void DoEffect(CObj& p_rxObject);

private:
    YStr Lookup(const YStr& p_krWeapon, const YStr& p_krObject, const char* p_pkKind) const;

    IObjServices& m_rxServices;
    IEffectSound& m_rxSound;
    bool m_bLogFX;
    CPropDB m_xTable;
};

}  // namespace cln
