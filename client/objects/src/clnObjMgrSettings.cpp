/*
 * Reads object manager settings from the Vesk configuration and keeps a small table that maps
 * object types to colours. The renderer distances and biases come from the configuration node of a
 * module, the other values from global sections. A number that is not finite is replaced by its
 * default with a warning, so the code that uses it need not test for it. The colour table is
 * separate and shares no state with the settings.
 */
#include "clnObjects/clnObjMgrSettings.h"

#include "clnObjects/clnObjLod.h"
#include "clnObjects/clnObjLog.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskModule.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>

namespace cln {

namespace {

// A module's own configuration node ("Vesk/Config/<name>").
float SettingsModuleValue(const char* p_pkModule, const char* p_pkKey, float p_fDefault)
{
    CPropDB::CNode* pxNode = Vesk::CModuleMgr::GetModuleConfigNode(p_pkModule);
    return pxNode != nullptr ? static_cast<float>(pxNode->GetValueR(p_pkKey, p_fDefault)) : p_fDefault;
}

// The returned default is also the value named in the warning, so the log shows what is in force.
float SettingsFinite(float p_fValue, float p_fDefault, const char* p_pkKey)
{
    if (std::isfinite(p_fValue)) {
        return p_fValue;
    }
    ZEM::LogPrint(kpkObjMgrChannel, kiLogWarn, "%s is no number: %g kept", p_pkKey, static_cast<double>(p_fDefault));
    return p_fDefault;
}

}  // namespace

void TObjMgrSettings::ReadCulling()
{
    m_bNoCulling = Vesk::CVeskConfig::GetBool("Global", "NoObjectCulling", false);
}

void TObjMgrSettings::ReadRendering()
{
    // Two fallbacks apply: a missing module node gives the default silently, a value that is not
    // finite gives it with a warning.
    m_fClipDist = SettingsFinite(SettingsModuleValue("OcclusionRenderer", "ClipDist", kfClipDistDefault),
                                 kfClipDistDefault, "ClipDist");
    m_fMipMapBias =
        SettingsFinite(SettingsModuleValue("ObjectRenderer", "ObjectMipMapLODBias", 0.0f), 0.0f, "ObjectMipMapLODBias");
    m_bShowWalkPaths = Vesk::CVeskConfig::GetBool("Rendering", "ShowWalkPaths", false);
    m_bDynamicLOD = Vesk::CVeskConfig::GetBool("Rendering", "DynamicLOD", true);
    m_fTargetLoad = SettingsFinite(
        static_cast<float>(Vesk::CVeskConfig::GetFloat("Rendering", "TargetMaxRenderingLoad", kfTargetLoadDefault)),
        kfTargetLoadDefault, "TargetMaxRenderingLoad");
}

float ReadLodOff()
{
    const float fValue = static_cast<float>(Vesk::CVeskConfig::GetFloat("Rendering", "LODOff", kfLodOffDefault));
    // Zero is accepted as a distance; negative values, infinities and NaN fall through to the
    // default.
    if (std::isfinite(fValue) && fValue >= 0.0f) {
        return fValue;
    }
    ZEM::LogPrint(kpkObjMgrChannel, kiLogWarn, "LODOff is no distance: %g kept", static_cast<double>(kfLodOffDefault));
    return kfLodOffDefault;
}

float ReadGeometryDetail()
{
    return static_cast<float>(Vesk::CVeskConfig::GetFloat("Global", "GeometryDetail", kfGeometryDetailDefault));
}

// The old entry is erased before the new one is added, so a type has at most one entry and
// disabling it is the erase alone.
void CObjNameTable::SetType(uint32_t p_dwType, bool p_bEnable, uint32_t p_dwColor)
{
    m_vxEntries.erase(std::remove_if(m_vxEntries.begin(), m_vxEntries.end(),
                                     [p_dwType](const TEntry& p_krEntry) { return p_krEntry.m_dwType == p_dwType; }),
                      m_vxEntries.end());
    if (p_bEnable) {
        // The caller's top byte is dropped: 0x80FF0000 keeps 0x00FF0000, to which kdwNameAlpha is
        // added.
        m_vxEntries.push_back(TEntry{p_dwType, (p_dwColor & 0x00FFFFFFu) | kdwNameAlpha});
    }
}

bool CObjNameTable::GetType(uint32_t p_dwType, uint32_t& po_rdwColor) const
{
    for (const TEntry& krEntry : m_vxEntries) {
        if (krEntry.m_dwType == p_dwType) {
            po_rdwColor = krEntry.m_dwColor;
            return true;
        }
    }
    // The colour is written on a miss too, so the caller never reads an old value.
    po_rdwColor = 0;
    return false;
}

}  // namespace cln
