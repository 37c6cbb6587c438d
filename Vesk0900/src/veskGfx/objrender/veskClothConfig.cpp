// The cloth's settings: stored values times their scale factors, in single
// precision, and the two copies of each collision switch.
#include "veskCore/veskModule.h"
#include "veskGfx/objrender/veskClothSim.h"
#include "veskGfx/veskTerrain.h"

namespace Vesk {

namespace {

// The value is narrowed to float before the multiply, so the product is rounded in single
// precision. A null node gives the default, which is scaled the same way: a WindAmp of 0.35 ends
// up as 0.00035.
float ClothScaled(CPropDB::CNode* p_pxNode, const char* p_pkKey, double p_fDefault, float p_fScale)
{
    const double fValue = p_pxNode != nullptr ? p_pxNode->GetValueR(p_pkKey, p_fDefault) : p_fDefault;
    return static_cast<float>(fValue) * p_fScale;
}

bool ClothSwitch(CPropDB::CNode* p_pxNode, const char* p_pkKey)
{
    return (p_pxNode != nullptr ? p_pxNode->GetValueI(p_pkKey, 1) : 1) != 0;
}

}  // namespace

void CClothSim::ReadConfig(const CModuleMgr* p_pkMgr)
{
    // With no manager, or with a module of another type, the cast below yields null and the
    // settings hold no terrain.
    CModule* pxTerrain = p_pkMgr != nullptr ? p_pkMgr->FindModuleByID(CTerrain::ModuleID(), -1) : nullptr;
    ReadConfigFrom(CModuleMgr::GetModuleConfigNode("ClothSim"), CModuleMgr::GetModuleConfigNode("ScapeSeaRenderer"),
                   dynamic_cast<CTerrain*>(pxTerrain));
}

void CClothSim::ReadConfigFrom(CPropDB::CNode* p_pxCloth, CPropDB::CNode* p_pxSea, const IFOWTerrain* p_pkTerrain)
{
    // The same settings feed BuildConstraints, which copies the stiffness into each constraint it
    // adds; constraints already built keep their old values after a new read.
    SClothSettings& rxSet = Settings();
    rxSet.m_fWindAmp = ClothScaled(p_pxCloth, "WindAmp", 0.35, 0.001f);
    rxSet.m_fWindFreq = ClothScaled(p_pxCloth, "WindFreq", 0.1, 0.04f);
    rxSet.m_fGravity = ClothScaled(p_pxCloth, "Gravity", 3.0, -0.001f);
    rxSet.m_fDamping = ClothScaled(p_pxCloth, "Damping", 22.0, -0.001f);
    rxSet.m_fStiffness1 = ClothScaled(p_pxCloth, "Stiffness1", 0.3, 1.0f);
    rxSet.m_fStiffness2 = ClothScaled(p_pxCloth, "Stiffness2", 0.5, 1.0f);
    // One read sets both copies, so reading the configuration again also resets the active one.
    rxSet.m_bWaterConfigured = rxSet.m_bWaterActive = ClothSwitch(p_pxCloth, "WaterCollision");
    rxSet.m_fWaterOffset = ClothScaled(p_pxCloth, "WaterCollisionOffset", 0.2, 1.0f);
    rxSet.m_bScapeConfigured = rxSet.m_bScapeActive = ClothSwitch(p_pxCloth, "ScapeCollision");
    rxSet.m_fScapeOffset = ClothScaled(p_pxCloth, "ScapeCollisionOffset", 0.1, 1.0f);
    // The cloth's water plane never lies below the waves.
    const float fWave = ClothScaled(p_pxSea, "WaveOffset", 0.2, 1.0f);
    // A sea offset of 0.5 raises a cloth offset of 0.2 to 0.5, while one of 0.1 leaves it alone.
    if (fWave > rxSet.m_fWaterOffset) {
        rxSet.m_fWaterOffset = fWave;
    }
    rxSet.m_pkTerrain = p_pkTerrain;
}

}  // namespace Vesk
