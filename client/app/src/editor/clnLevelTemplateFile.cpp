/*
 * Turns a level template into a file's bytes and back through an archive that uses the same calls
 * in both directions, so the order of calls is the file format. The writer puts down the version,
 * the terrain part, the object count and the objects, and the reader must take them in that order.
 * Reading stops at the first fault, whose text travels up as a plain string to be logged once. The
 * archive's open state serves as the error flag after reads and writes.
 */
#include "editor/clnLevelTemplateFile.h"

#include "qor/qorMemChannel.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <cmath>
#include <cstring>
#include <string>

namespace cln {

namespace {

int32_t TemplateBytesLeft(const CMemChannel& p_krIn)
{
    return p_krIn.GetSize() - p_krIn.Tell();
}

bool TemplateFinite(const float* p_pkfValues, int32_t p_iCount)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        if (!std::isfinite(p_pkfValues[i])) {
            return false;
        }
    }
    return true;
}

// Count n, then n bytes of which only the last is zero.
bool ReadTemplateName(YArc& p_rxArc, const CMemChannel& p_krIn, YStr& po_rsName)
{
    int32_t iCount = 0;
    DoYArc(p_rxArc, iCount);
    // The count is checked against the remaining bytes before the string is allocated, so a
    // damaged count can't ask for a huge buffer. At least 1 is needed because the closing zero is
    // counted.
    if (!p_rxArc.IsOpen() || iCount < 1 || iCount > TemplateBytesLeft(p_krIn)) {
        return false;
    }
    std::string sBytes(static_cast<size_t>(iCount), '\0');
    p_rxArc.DoData(sBytes.data(), static_cast<uint32_t>(iCount));
    // A name with count 5 must have length 4: an earlier zero gives a shorter length, and a
    // missing last zero gives 5.
    if (!p_rxArc.IsOpen() || std::strlen(sBytes.c_str()) != static_cast<size_t>(iCount - 1)) {
        return false;
    }
    po_rsName = sBytes.c_str();
    return true;
}

bool ReadTemplateObj(YArc& p_rxArc, const CMemChannel& p_krIn, SLevelTemplateObj& po_rxObj)
{
    int32_t iReserved = 0;
    DoYArc(p_rxArc, iReserved);
    if (!ReadTemplateName(p_rxArc, p_krIn, po_rxObj.m_sClassName)) {
        return false;
    }
    // Position x, y, z, then rotation x, y, z, w, the order in which WriteLevelTemplate puts them.
    float afValues[7] = {};
    for (float& rfValue : afValues) {
        DoYArc(p_rxArc, rfValue);
    }
    DoYArc(p_rxArc, po_rxObj.m_iOwner);
    po_rxObj.m_vPos = Vec3(afValues[0], afValues[1], afValues[2]);
    po_rxObj.m_xRot = Quat(afValues[3], afValues[4], afValues[5], afValues[6]);
    return p_rxArc.IsOpen() && TemplateFinite(afValues, 7);
}

const char* ReadTemplateObjs(YArc& p_rxArc, const CMemChannel& p_krIn, std::vector<SLevelTemplateObj>& po_rvObjs)
{
    int32_t iCount = -1;
    DoYArc(p_rxArc, iCount);
    if (!p_rxArc.IsOpen()) {
        return "the file ends before the object count";
    }
    // Dividing the bytes left avoids an overflowing product. With 100 bytes left and at least 41
    // an object, a count of 3 is refused before the list is allocated.
    if (iCount < 0 || iCount > TemplateBytesLeft(p_krIn) / SLevelTemplateFile::kiMinObjBytes) {
        return "object count beyond the file";
    }
    po_rvObjs.assign(static_cast<size_t>(iCount), SLevelTemplateObj());
    for (SLevelTemplateObj& rxObj : po_rvObjs) {
        if (!ReadTemplateObj(p_rxArc, p_krIn, rxObj)) {
            return "object damaged";
        }
    }
    return nullptr;
}

}  // namespace

bool WriteLevelTemplate(YArc& p_rxArc, Vesk::CScapeTemplate& p_rxTerrain,
                        const std::vector<SLevelTemplateObj>& p_krvObjs)
{
    int32_t iVersion = SLevelTemplateFile::kiVersion;
    DoYArc(p_rxArc, iVersion);
    p_rxTerrain.Serialize(p_rxArc);
    int32_t iCount = static_cast<int32_t>(p_krvObjs.size());
    DoYArc(p_rxArc, iCount);
    for (const SLevelTemplateObj& krObj : p_krvObjs) {
        // The archive calls take references that a reading archive would fill, so the const
        // object's values go through local copies.
        int32_t iReserved = 0;
        YStr sName = krObj.m_sClassName;
        float afValues[7] = {krObj.m_vPos.x, krObj.m_vPos.y, krObj.m_vPos.z, krObj.m_xRot.x,
                             krObj.m_xRot.y, krObj.m_xRot.z, krObj.m_xRot.w};
        int32_t iOwner = krObj.m_iOwner;
        DoYArc(p_rxArc, iReserved);
        DoYArc(p_rxArc, sName);
        for (float& rfValue : afValues) {
            DoYArc(p_rxArc, rfValue);
        }
        DoYArc(p_rxArc, iOwner);
    }
    return p_rxArc.IsOpen();
}

bool ReadLevelTemplate(CMemChannel& p_rxIn, SLevelTemplateFile& po_rxFile)
{
    YArc xArc;
    xArc.OpenRead(&p_rxIn);
    po_rxFile.m_iVersion = -1;
    DoYArc(xArc, po_rxFile.m_iVersion);
    const char* pkFault = nullptr;
    if (!xArc.IsOpen()) {
        pkFault = "the file ends before the version";
    } else if (po_rxFile.m_iVersion < 0 || po_rxFile.m_iVersion > SLevelTemplateFile::kiVersion) {
        pkFault = "unknown version";
    } else if (!po_rxFile.m_xTerrain.Serialize(xArc)) {
        pkFault = "terrain part damaged";
    } else if (po_rxFile.m_iVersion > 0) {
        // Version 0 ends after the terrain part, so the object list stays as the caller passed it.
        pkFault = ReadTemplateObjs(xArc, p_rxIn, po_rxFile.m_vxObjs);
    }
    if (pkFault != nullptr) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "template file: %s (version %d)", pkFault,
                      po_rxFile.m_iVersion);
        return false;
    }
    return true;
}

}  // namespace cln
