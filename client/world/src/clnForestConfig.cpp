// The forest configuration file: the tree and decoration classes and the
// fake tree texture as a property database, and resolving them afresh.
#include "clnWorld/clnForestClnMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "yem/yPropDB.h"

#include <cstdio>

namespace cln {

namespace {

YStr ForestSizeText(const Vec3& p_krvSize)
{
    // Four significant digits are kept, so a size of 12.3456 is saved as 12.35 and reads back as
    // that. The size (1.5, 2, 0.25) becomes "[1.5 2 0.25]".
    return YStr::Create("[%.4g %.4g %.4g]", static_cast<double>(p_krvSize.x), static_cast<double>(p_krvSize.y),
                        static_cast<double>(p_krvSize.z));
}

// Components that are missing stay 0.
Vec3 ForestSizeOf(const YStr& p_krsText)
{
    // The zeros must be set beforehand because sscanf leaves the rest untouched where parsing
    // stops: "[2 3]" gives (2, 3, 0), and an empty text gives (0, 0, 0). The closing bracket is
    // not checked.
    float afSize[3] = {0.0f, 0.0f, 0.0f};
    (void)std::sscanf(p_krsText.c_str(), " [%f %f %f", &afSize[0], &afSize[1], &afSize[2]);
    return Vec3(afSize[0], afSize[1], afSize[2]);
}

YStr ForestKey(const char* p_pkGroup, int32_t p_iIndex, const char* p_pkName)
{
    // Group "Tree", index 3 and name "Size" give "Tree3/Size". Loading and saving both build their
    // keys here, which keeps the two in step.
    return YStr::Create("%s%d/%s", p_pkGroup, static_cast<int>(p_iIndex), p_pkName);
}

}  // namespace

bool CForestClnMgr::ConfigPath(const YStr& p_krsFilename, const char* p_pkWhat, YStr& po_rsPath) const
{
    const YStr sBase = m_rxHost.GetDataRoot() + "/Data/Base/";
    // Loading and saving by file name both pass through here, so a name that YConfinePath rejects
    // against the base folder reaches neither. p_pkWhat only labels the log line.
    if (YConfinePath(sBase.c_str(), p_krsFilename.c_str(), po_rsPath)) {
        return true;
    }
    YLogHook::Log(kpkChannel, kiLogWarn, "%s: '%s' refused", p_pkWhat, p_krsFilename.c_str());
    return false;
}

bool CForestClnMgr::LoadForestConfig(const YStr& p_krsFilename)
{
    YStr sPath;
    if (!ConfigPath(p_krsFilename, "LoadForestConfig", sPath)) {
        return false;
    }
    CPropDB xDB;
    // The file is read into a local database first, so a failed load leaves the current classes as
    // they were.
    if (xDB.Load(sPath.c_str()).IsFailed()) {
        YLogHook::Log(kpkChannel, kiLogError, "Can't load config file %s", p_krsFilename.c_str());
        return false;
    }
    // ReadConfig fills in names and sizes only. UpdateObjInfos must follow, or the table would
    // keep the ids and sizes of the previous configuration.
    ReadConfig(xDB);
    UpdateObjInfos();
    return true;
}

void CForestClnMgr::ReadConfig(const CPropDB& p_krDB)
{
    // The order must match apsNames below, since the two arrays are paired by index.
    static const char* const s_apkTreeKeys[4] = {"Standard", "Stump", "Timber", "FallAnim"};
    for (int32_t i = 0; i < SForestClassTable::kiTrees; ++i) {
        YStr* apsNames[4] = {&m_axTrees[i].m_sStandard, &m_axTrees[i].m_sStump, &m_axTrees[i].m_sTimber,
                             &m_axTrees[i].m_sFallAnim};
        for (int32_t k = 0; k < 4; ++k) {
            *apsNames[k] = p_krDB.GetValueS(ForestKey("Tree", i, s_apkTreeKeys[k]).c_str(), YStr());
        }
        m_axTrees[i].m_vSize = ForestSizeOf(p_krDB.GetValueS(ForestKey("Tree", i, "Size").c_str(), YStr()));
    }
    // The texture name is kept in the host's table itself, unlike the alias names, which have
    // their own arrays. A key missing from the file clears the old value here as it does for the
    // classes, so a load replaces the configuration and does not merge it.
    m_xTable.m_sFakeTexture = p_krDB.GetValueS("FakeTreeTexture", YStr());
    for (int32_t i = 0; i < SForestClassTable::kiDecos; ++i) {
        m_axDecos[i].m_sStandard = p_krDB.GetValueS(ForestKey("Deco", i, "Standard").c_str(), YStr());
        m_axDecos[i].m_vSize = ForestSizeOf(p_krDB.GetValueS(ForestKey("Deco", i, "Size").c_str(), YStr()));
    }
}

bool CForestClnMgr::SaveForestConfig(const YStr& p_krsFilename) const
{
    YStr sPath;
    return ConfigPath(p_krsFilename, "SaveForestConfig", sPath) && SaveForestConfigTo(sPath);
}

bool CForestClnMgr::SaveForestConfigTo(const YStr& p_krsPath) const
{
    CPropDB xDB;
    for (int32_t i = 0; i < SForestClassTable::kiTrees; ++i) {
        const CForestObjInfo& krInfo = m_axTrees[i];
        // The alias names are saved, not the resolved ids, so a class whose graphic was not found
        // survives a save and a reload.
        xDB.SetValueS(ForestKey("Tree", i, "Standard").c_str(), krInfo.m_sStandard);
        xDB.SetValueS(ForestKey("Tree", i, "Stump").c_str(), krInfo.m_sStump);
        xDB.SetValueS(ForestKey("Tree", i, "Timber").c_str(), krInfo.m_sTimber);
        xDB.SetValueS(ForestKey("Tree", i, "FallAnim").c_str(), krInfo.m_sFallAnim);
        xDB.SetValueS(ForestKey("Tree", i, "Size").c_str(), ForestSizeText(krInfo.m_vSize));
    }
    xDB.SetValueS("FakeTreeTexture", m_xTable.m_sFakeTexture);
    for (int32_t i = 0; i < SForestClassTable::kiDecos; ++i) {
        xDB.SetValueS(ForestKey("Deco", i, "Standard").c_str(), m_axDecos[i].m_sStandard);
        xDB.SetValueS(ForestKey("Deco", i, "Size").c_str(), ForestSizeText(m_axDecos[i].m_vSize));
    }
    return xDB.Save(p_krsPath.c_str()).IsOk();
}

void CForestClnMgr::UpdateObjInfos()
{
    // Everything is looked up below, so the retry in Tick starts a new interval from here.
    m_iLastResolveMs = m_rxHost.GetTimeMs();
    if (m_xTable.m_sFakeTexture.IsEmpty()) {
        YLogHook::Log(kpkChannel, kiLogWarn, "ForestLoad FakeTexture undefined");
        // The old id must not remain when the new configuration names no texture.
        m_xTable.m_iFakeTexture = -1;
    } else {
        m_xTable.m_iFakeTexture = m_rxHost.LoadTexture(m_xTable.m_sFakeTexture);
    }
    for (int32_t i = 0; i < SForestClassTable::kiTrees; ++i) {
        m_xTable.m_axTrees[i].m_vSize = m_axTrees[i].m_vSize;
    }
    for (int32_t i = 0; i < SForestClassTable::kiDecos; ++i) {
        m_xTable.m_axDecos[i].m_vSize = m_axDecos[i].m_vSize;
    }
    // All ids are looked up again, because a known id may still belong to an alias that the
    // configuration has just replaced.
    Resolve(true);
    // Applied whatever Resolve returns: sizes or the texture may have changed while every id
    // stayed the same.
    m_rxHost.ApplyClasses(m_xTable);
}

}  // namespace cln
