/*
 * Derives a selection radius from a box, decodes a class code from an entry name, and climbs from
 * an object to the root of its group. The climb looks up each parent through the object manager
 * and is bounded, so a cycle of parents cannot hang the client.
 */
#include "clnObjBinding.h"

#include "clnObj.h"
#include "clnObjLog.h"
#include "clnObjMgr.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace cln {

float ObjBoxRadius(const Vec3& p_krvSize)
{
    const float fWidth = p_krvSize.x;
    const float fDepth = p_krvSize.y;
    // A 4 by 1 box gives 1.0, 1.32 and 0.33, so its long side decides; a 4 by 4 box gives 2.0 from
    // the root.
    return std::max({std::sqrt(fWidth * fDepth) * 0.5f, fWidth * 0.33f, fDepth * 0.33f, 1.0f});
}

int32_t ObjClassCode(const YStr& p_krEntryName)
{
    const std::string_view ksName(p_krEntryName.c_str());
    const size_t iLast = ksName.rfind('_');
    // Exactly two characters must follow the last underscore.
    if (iLast == std::string_view::npos || ksName.size() != iLast + 3) {
        return -1;
    }
    const char cDigit = ksName.back();
    // A last character that is not a digit has no numeric value.
    if (cDigit < '0' || cDigit > '9' || ksName.substr(0, ksName.find('_')) != "Hu") {
        return -1;
    }
    const int32_t iDigit = cDigit - '0';
    constexpr std::string_view kaxKinds[] = {"Nature", "Resource", "Technics"};
    for (int32_t iKind = 0; iKind < 3; ++iKind) {
        if (ksName.find(kaxKinds[iKind]) != std::string_view::npos) {
            // "Hu_Technics_a3" gives 0x02010300: kind 2, the bit for a digit above 2, and digit 3.
            return (iKind << 24) | (iDigit > 2 ? 0x10000 : 0) | (iDigit << 8);
        }
    }
    return -1;
}

}  // namespace cln

float CObj::GetRadius() const
{
    return cln::ObjBoxRadius(m_vLocalBoxSize);
}

const CObj* CObj::GetGroupedRootParentObj() const
{
    constexpr int32_t kiMaxSteps = 101;
    constexpr int32_t kiReported = 100;
    const CObj* pkAt = this;
    CObjMgr* pxMgr = CObjMgr::Get();
    for (int32_t iStep = 0; iStep < kiMaxSteps; ++iStep) {
        if (!pkAt->HasGroupedParent()) {
            return pkAt;
        }
        // A parent the client does not know leaves the search where it is.
        if (const CObj* pkParent = pxMgr != nullptr ? pxMgr->GetObj(pkAt->GetGroupedParent()) : nullptr) {
            pkAt = pkParent;
        }
    }
    // A root up to 100 parents up is found. An unknown parent also ends here, as the remaining
    // steps repeat at the same object.
    ZEM::LogPrint(cln::kpkObjChannel, kiLogWarn,
                  "CObj::GetGroupedRootParentObj break search for parent: potential endless loop in group containing "
                  "obj '%s' (%d cyles)",
                  m_sName.c_str(), kiReported);
    return this;
}
