/*
 * Picks the level of detail for an object from its type, distance and view depth. CLodBorders
 * blends a low and a high border set into active rows for characters and animals, while
 * CDetailLevelCtrl computes borders for the general row from a detail value and the lod-off
 * distance. ChooseLodLevel then counts how many borders of the object's row are passed. Loading
 * the sets leaves the active rows alone, so UpdateDetailLevel has to follow ReadSets.
 */
#include "clnObjects/clnObjLod.h"

#include "veskCore/veskConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cln {

namespace {

// The first letter sits in the lowest byte: 0x56 is V, 0x48 is H, 0x43 is C and 0x4C is L.
constexpr uint32_t kdwLodTypeVehicle = 0x4C434856;    // "VHCL"
constexpr uint32_t kdwLodTypeHero = 0x4F524548;       // "HERO"
constexpr uint32_t kdwLodTypeCharacter = 0x52544843;  // "CHTR"
constexpr uint32_t kdwLodTypeAnimal = 0x4C4D4E41;     // "ANML"
constexpr int32_t kiLodCoarsest = 4;
// The debug marks float above the object.
constexpr float kfLodDebugLift = 4.0f;

// clang-format off
// [row char/anml][low/high][border]
constexpr float kaaafLodSetDefaults[2][2][kiLodBorders] = {
    {{9.0f, 11.0f, 31.0f, 58.0f}, {11.0f, 20.0f, 35.0f, 115.0f}},
    {{11.0f, 21.0f, 30.0f, 60.0f}, {15.0f, 30.0f, 60.0f, 120.0f}},
};
// clang-format on

constexpr const char* kapkLodRowKeys[2] = {"Char", "Anml"};
constexpr const char* kapkLodSetKeys[2] = {"Low", "High"};

// The lower bound is applied last and wins if the bounds cross.
float LodClamp(float p_fValue, float p_fLow, float p_fHigh)
{
    return std::max(p_fLow, std::min(p_fValue, p_fHigh));
}

}  // namespace

ELodRow LodRowOfType(uint32_t p_dwType)
{
    switch (p_dwType) {
    case kdwLodTypeVehicle:
    case kdwLodTypeHero:
    case kdwLodTypeCharacter:
        return keLodRowChar;
    case kdwLodTypeAnimal:
        return keLodRowAnml;
    default:
        return keLodRowGeneral;
    }
}

// Starts from the built-in sets, so the first two rows are usable without any configuration. The
// general row gets just its lod-off entry here; its borders come through SetGeneralBorders.
CLodBorders::CLodBorders()
{
    for (int32_t iRow = 0; iRow < 2; ++iRow) {
        for (int32_t iSet = 0; iSet < 2; ++iSet) {
            for (int32_t k = 0; k < kiLodBorders; ++k) {
                m_aaafSets[iRow][iSet][k] = kaaafLodSetDefaults[iRow][iSet][k];
            }
        }
    }
    SetLodOff(kfLodOffDefault);
    UpdateDetailLevel(kfGeometryDetailDefault);
}

void CLodBorders::ReadSets()
{
    for (int32_t iRow = 0; iRow < 2; ++iRow) {
        for (int32_t iSet = 0; iSet < 2; ++iSet) {
            for (int32_t k = 0; k < kiLodBorders; ++k) {
                char acKey[40];
                // Builds keys such as LODBorderCharLow0 or LODBorderAnmlHigh3. The longest has 18
                // characters, so the buffer has ample room.
                std::snprintf(acKey, sizeof acKey, "LODBorder%s%s%d", kapkLodRowKeys[iRow], kapkLodSetKeys[iSet],
                              static_cast<int>(k));
                m_aaafSets[iRow][iSet][k] = static_cast<float>(
                    Vesk::CVeskConfig::GetFloat("Rendering", acKey, kaaafLodSetDefaults[iRow][iSet][k]));
            }
        }
    }
}

float CLodBorders::UpdateDetailLevel(float p_fDetail)
{
    // NaN would pass through the comparisons of a clamp unpredictably, so it is replaced first.
    // The caller gets back the detail that was really used.
    const float fDetail =
        std::isnan(p_fDetail) ? kfGeometryDetailDefault : LodClamp(p_fDetail, kfGeometryDetailMin, kfGeometryDetailMax);
    // Maps detail -1 to 0, the low set, and 2 to 1, the high set. Detail 0.5 gives 0.5, so the
    // default first character borders 9 and 11 blend to 10.
    const float fT = (fDetail + 1.0f) / 3.0f;
    for (int32_t iRow = 0; iRow < 2; ++iRow) {
        for (int32_t k = 0; k < kiLodBorders; ++k) {
            const float fLow = m_aaafSets[iRow][0][k];
            const float fHigh = m_aaafSets[iRow][1][k];
            m_axRows[iRow][k] = fLow + (fHigh - fLow) * fT;
        }
    }
    return fDetail;
}

void CLodBorders::SetLodOff(float p_fDistance)
{
    // The lod-off distance sits behind the borders, at index kiLodBorders, and is the same in each
    // row.
    for (TLodRow& rxRow : m_axRows) {
        rxRow[kiLodBorders] = p_fDistance;
    }
}

// Applies a running maximum, lod-off entry included: 10, 8, 12 becomes 10, 10, 12. Borders that
// fell would make the level count skip steps.
void CLodBorders::MakeRowsRising()
{
    for (TLodRow& rxRow : m_axRows) {
        for (int32_t k = 1; k < kiLodRowEntries; ++k) {
            rxRow[k] = std::max(rxRow[k], rxRow[k - 1]);
        }
    }
}

void CLodBorders::SetGeneralBorders(const TLodBorders& p_krBorders)
{
    std::copy(p_krBorders.begin(), p_krBorders.end(), m_axRows[keLodRowGeneral].begin());
}

float CLodBorders::GetSetBorder(ELodRow p_eRow, int32_t p_iSet, int32_t p_iBorder) const
{
    if (p_eRow < keLodRowChar || p_eRow > keLodRowAnml || p_iSet < 0 || p_iSet > 1 || p_iBorder < 0 ||
        p_iBorder >= kiLodBorders) {
        return 0.0f;
    }
    return m_aaafSets[p_eRow][p_iSet][p_iBorder];
}

// Reads the lod-off distance at the time of the call, so after SetLodOff this has to run again for
// the borders to follow. With detail 1 and a lod-off of 100 the last border computes to about 133
// and is capped to 100; the others come out near 83, 53 and 43.
void CDetailLevelCtrl::SetDetail(float p_fDetail)
{
    constexpr float kfThird = 0.33333f;
    constexpr float kafOffsets[kiLodBorders] = {0.1f, 0.2f, 0.5f, 1.0f};
    const float fDetail = std::isfinite(p_fDetail) ? p_fDetail : kfGeometryDetailDefault;
    const float fA = fDetail * 0.66666f;
    const float fL = m_rkBorders.GetLodOff();
    float fCeiling = fL;
    // From the last border down: each is capped by the one above it.
    for (int32_t k = kiLodBorders - 1; k >= 0; --k) {
        m_xBorders[static_cast<size_t>(k)] = LodClamp((fA + kafOffsets[k] - kfThird) * fL, 0.0f, fCeiling);
        fCeiling = m_xBorders[static_cast<size_t>(k)];
    }
}

int32_t GeneralLodLevel(const TLodRow& p_krRow, float p_fDistance)
{
    int32_t iLevel = 0;
    // A distance that is no number counts as beyond every border.
    for (int32_t k = 0; k < kiLodBorders; ++k) {
        // A distance equal to a border still belongs to the finer level. The depth test in
        // ChooseLodLevel goes the other way: there equality already counts as passed.
        iLevel += !(p_fDistance <= p_krRow[static_cast<size_t>(k)]) ? 1 : 0;
    }
    return iLevel;
}

// General objects are graded by distance alone and skip the cut-off, the override and the debug
// record. The others return -1 beyond the lod-off distance or the view depth, and in both early
// exits the record stays unwritten.
int32_t ChooseLodLevel(const CLodBorders& p_krBorders, const TLodQuery& p_krQuery, const TLodView& p_krView,
                       TLodDebugRecord* po_pxRecord)
{
    const ELodRow eRow = LodRowOfType(p_krQuery.m_dwType);
    const TLodRow& krRow = p_krBorders.Row(eRow);
    const float fDistance = p_krQuery.m_fDistance;
    if (eRow == keLodRowGeneral) {
        return GeneralLodLevel(krRow, fDistance);
    }
    int32_t iLevel = 0;
    // The comparisons are negated so that a NaN distance is rejected too.
    if (!(fDistance <= krRow[kiLodBorders]) || !(fDistance <= p_krView.m_fViewDepth)) {
        return -1;
    }
    const Vec3& krvPos = p_krQuery.m_vPos;
    const Mat4& krxView = p_krView.m_xView;
    // The third column of the view matrix, with its translation in row 3, gives the depth along
    // the view axis. Without a valid view the plain distance stands in.
    const float fDepth = p_krView.m_bValid ? krvPos.x * krxView.At(0, 2) + krvPos.y * krxView.At(1, 2) +
                                                 krvPos.z * krxView.At(2, 2) + krxView.At(3, 2)
                                           : fDistance;
    for (int32_t k = 0; k < kiLodBorders; ++k) {
        iLevel += fDepth >= krRow[static_cast<size_t>(k)] ? 1 : 0;
    }
    // -1 means no override. Other values are clamped, so 9 becomes 4 and -3 becomes 0. An object
    // rejected above is not brought back by an override.
    if (p_krQuery.m_iOverride != -1) {
        iLevel = std::clamp(p_krQuery.m_iOverride, 0, kiLodCoarsest);
    }
    if (po_pxRecord != nullptr) {
        // An object at or behind the eye plane has no projected size.
        const float fSize = fDepth > 0.0f ? p_krQuery.m_fRadius * p_krView.m_fProjScale * 0.5f / fDepth : 0.0f;
        po_pxRecord->m_vPos = Vec3(krvPos.x, krvPos.y, krvPos.z + kfLodDebugLift);
        po_pxRecord->m_fPixels = fSize * p_krView.m_fViewportHeight;
        po_pxRecord->m_fSize = fSize;
        po_pxRecord->m_fRadius = p_krQuery.m_fRadius;
        po_pxRecord->m_fDepth = fDepth;
        po_pxRecord->m_iLevel = iLevel;
    }
    return iLevel;
}

// Mode 2 adds pixels, size in percent, radius and size per radius; any other mode prints depth and
// level alone.
void FormatLodDebugText(const TLodDebugRecord& p_krRecord, int32_t p_iMode, char (&po_racText)[160])
{
    if (p_iMode != 2) {
        std::snprintf(po_racText, sizeof po_racText, "%.2f, %d", static_cast<double>(p_krRecord.m_fDepth),
                      static_cast<int>(p_krRecord.m_iLevel));
        return;
    }
    // A zero radius would divide by zero, so it prints as 0.
    const float fPerRadius = p_krRecord.m_fRadius > 0.0f ? p_krRecord.m_fSize / p_krRecord.m_fRadius * 100.0f : 0.0f;
    std::snprintf(po_racText, sizeof po_racText, "%.2f, %d, %.0f %.0f%% %.1f %f",
                  static_cast<double>(p_krRecord.m_fDepth), static_cast<int>(p_krRecord.m_iLevel),
                  static_cast<double>(p_krRecord.m_fPixels), static_cast<double>(p_krRecord.m_fSize * 100.0f),
                  static_cast<double>(p_krRecord.m_fRadius), static_cast<double>(fPerRadius));
}

}  // namespace cln
