/*
 * Draws the trees and bushes of forest cells, choosing a model level or a billboard by distance
 * from the eye. DrawCell joins each entry's pattern word and offset with the cell's state and the
 * terrain height, drops what cannot show, and passes the rest to DrawTreeModel, DrawBushModel or
 * AddFakeTree. Both model paths test a rough box first and meet in DrawModel, which tests the
 * model's own box and sets the pass words for shadows. CollectShownTrees walks the same cells but
 * only lists positions, without drawing.
 */
#include "veskGfx/landscape/veskForestDraw.h"

#include "veskCore/veskCamera.h"
#include "veskCore/veskDXGStream.h"
#include "veskGfx/landscape/veskScapeBlocks.h"
#include "veskGfx/veskForestMgr.h"
#include "veskGfx/veskTerrain.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

namespace {

// Plants whose ground is at or below this height are skipped.
constexpr float kfForestSeaLevel = 16.0f;
// DrawTreeModel multiplies this by 0.2, so tree models are drawn at scale 1.
constexpr float kfForestModelScale = 5.0f;
// "Unlimited" for the view tests: the frustum's far plane is not asked.
constexpr float kfForestNoLimit = 1.0e9f;
// Bushes are drawn at levels 0 to 2 only; beyond that they vanish, as they have no billboard.
constexpr int32_t kiForestBushLevels = 3;

// Default sizes (width, depth, height) of the tree kinds.
constexpr float kafForestTreeSizes[CForestDraw::kiTreeKinds][3] = {
    {7.0f, 7.0f, 9.0f}, {7.0f, 7.0f, 8.0f}, {10.0f, 10.0f, 8.0f}, {9.0f, 9.0f, 13.0f}, {6.0f, 6.0f, 17.0f}};

// Piecewise linear through the keys, held at both ends.
template <int32_t N>
float ForestCurve(const float (&p_krafT)[N], const float (&p_krafV)[N], float p_fT)
{
    // Written as a negated comparison so that a NaN also ends here and yields the first value.
    if (!(p_fT > p_krafT[0])) {
        return p_krafV[0];
    }
    for (int32_t i = 1; i < N; ++i) {
        if (p_fT <= p_krafT[i]) {
            // The keys must rise strictly, or this divides by zero. For SideFade at 0.9, the step
            // from 0.8 to 1 is half done, so the value falls from 1 to 0.5.
            const float fF = (p_fT - p_krafT[i - 1]) / (p_krafT[i] - p_krafT[i - 1]);
            return p_krafV[i - 1] + fF * (p_krafV[i] - p_krafV[i - 1]);
        }
    }
    return p_krafV[N - 1];
}

// The nearest integer, halves away from zero; exact for every float.
int32_t ForestNearest(float p_fValue)
{
    // In double the added half is exact; in float, the largest value below 0.5 would round up to
    // 1. For -2.5, floor(3.0) is negated to -3.
    const double fValue = static_cast<double>(p_fValue);
    return static_cast<int32_t>(fValue < 0.0 ? -std::floor(0.5 - fValue) : std::floor(fValue + 0.5));
}

Mat4 ForestModelMatrix(float p_fAngle, float p_fScale, const Vec3& p_krvPos)
{
    Mat4 xMatrix;
    const float fC = std::cos(p_fAngle) * p_fScale;
    const float fS = std::sin(p_fAngle) * p_fScale;
    // Row vectors: rotation about z, scaled, then moved to the position.
    xMatrix.At(0, 0) = fC;
    xMatrix.At(0, 1) = fS;
    // With row vectors, the x axis goes to (fC, fS, 0) and the y axis to (-fS, fC, 0), a turn from
    // x towards y for positive angles.
    xMatrix.At(1, 0) = -fS;
    xMatrix.At(1, 1) = fC;
    xMatrix.At(2, 2) = p_fScale;
    xMatrix.At(3, 0) = p_krvPos.x;
    xMatrix.At(3, 1) = p_krvPos.y;
    xMatrix.At(3, 2) = p_krvPos.z;
    xMatrix.At(3, 3) = 1.0f;
    return xMatrix;
}

}  // namespace

CForestDraw::CForestDraw()
{
    for (int32_t i = 0; i < kiTreeKinds; ++i) {
        // The billboards scale these: at scale 5, a width of 7 becomes 7 x 5 x 0.15 = 5.25 and a
        // height of 9 stays 9 x 5 x 0.2 = 9.
        m_axTrees[i].m_fWidth = kafForestTreeSizes[i][0];
        m_axTrees[i].m_fDepth = kafForestTreeSizes[i][1];
        m_axTrees[i].m_fHeight = kafForestTreeSizes[i][2];
    }
}

uint32_t CForestDraw::InstanceKey(int32_t p_iX, int32_t p_iY, int32_t p_iEntry)
{
    // Unsigned: X << 12 leaves the int range from X = 2,048 on.
    const uint32_t iCell = (static_cast<uint32_t>(p_iY) & 0xFFFu) | (static_cast<uint32_t>(p_iX) << 12);
    // From the top: 12 bits of X, 12 of Y, 7 of the entry, and a final 1 that keeps the key from
    // being 0. X = 1, Y = 2, entry 3 gives 0x100207. Positions 4,096 units apart share a key.
    return ((iCell << 7) | (static_cast<uint32_t>(p_iEntry) & 0x7Fu)) * 2u + 1u;
}

// p_fT is the downward part of the view direction: 0 when level, 1 straight down. The side views
// stay full up to 0.8 and are gone at 1.
float CForestDraw::SideFade(float p_fT)
{
    static const float s_afT[3] = {0.0f, 0.8f, 1.0f};
    static const float s_afV[3] = {1.0f, 1.0f, 0.0f};
    return ForestCurve(s_afT, s_afV, p_fT);
}

float CForestDraw::TopFade(float p_fT)
{
    static const float s_afT[4] = {0.0f, 0.85f, 0.95f, 1.0f};
    static const float s_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    return ForestCurve(s_afT, s_afV, p_fT);
}

// Returns the first limit that reaches the distance, limits included, so m_afLOD must ascend. 5
// means beyond all model levels.
int32_t CForestDraw::LevelOf(float p_fDistance) const
{
    for (int32_t i = 0; i < 5; ++i) {
        if (m_xSettings.m_afLOD[i] >= p_fDistance) {
            return i;
        }
    }
    return 5;
}

void CForestDraw::DrawCell(const SFrame& p_krFrame, int32_t p_iX, int32_t p_iY)
{
    const CForestCell* pkCell = p_krFrame.m_pkForest != nullptr ? p_krFrame.m_pkForest->GetCell(p_iX, p_iY) : nullptr;
    if (pkCell == nullptr || p_krFrame.m_pkView == nullptr || p_krFrame.m_pkTerrain == nullptr) {
        return;
    }
    const SForestPattern& krPattern = p_krFrame.m_pkForest->GetPattern(p_iX, p_iY);
    const Vec3& krvEye = p_krFrame.m_pkView->GetEye();
    // Plants are drawn up to a fifth beyond the last limit: if that is 100, billboards fill the
    // range from 100 to 120.
    const float fFar = 1.2f * m_xSettings.m_afLOD[4];
    for (int32_t k = 0; k < CForestCell::kiEntries; ++k) {
        const uint32_t iWord = krPattern.m_aiWord[k];
        if (!MayDraw(*pkCell, k, iWord)) {
            continue;
        }
        const int32_t iState = pkCell->GetTreeState(k);
        const float fX = static_cast<float>(CForestMgr::kiCellUnits * p_iX) + krPattern.m_afX[k];
        const float fY = static_cast<float>(CForestMgr::kiCellUnits * p_iY) + krPattern.m_afY[k];
        const Vec3 vPos(fX, fY, p_krFrame.m_pkTerrain->GetHeight(fX, fY, false));
        const float fDistance = Length(vPos - krvEye);
        // The negated range test also drops a NaN distance and a plant exactly at the eye, which
        // would give no view direction.
        if (vPos.z <= kfForestSeaLevel || !(fDistance > 0.0f && fDistance < fFar)) {
            continue;
        }
        const int32_t iLevel = LevelOf(fDistance);
        if (k >= CForestCell::kiTreeEntries) {
            if (iLevel < kiForestBushLevels) {
                DrawBushModel(p_krFrame, static_cast<int32_t>(iWord & 7u), vPos, iLevel,
                              InstanceKey(ForestNearest(fX), ForestNearest(fY), k), fDistance);
            }
            continue;
        }
        // Kind and rotation come from overlapping bits of the same word, so a plant looks the same
        // in every frame. With five kinds, the word 53 gives 26 % 5 = 1 as kind and 3 as rotation.
        const int32_t iKind = static_cast<int32_t>(((iWord >> 1) & 0x3FFFFFFFu) % kiTreeKinds);
        const int32_t iRotation = static_cast<int32_t>((iWord >> 4) & 7u);
        const bool bState1 = iState == 1;
        const int32_t iModel = bState1 ? m_axTrees[iKind].m_iModelState1 : m_axTrees[iKind].m_iModel;
        // Keys only for models: billboards, most of the trees, need none.
        if (iLevel < 5 && iModel >= 0) {
            DrawTreeModel(p_krFrame, bState1, iKind, iRotation, vPos, kfForestModelScale, iLevel,
                          InstanceKey(ForestNearest(fX), ForestNearest(fY), k));
        } else if (p_krFrame.m_bShadowPass) {
            // Billboards are not used in the shadow pass, so far trees cast with their model at
            // level 4. A tree without a model is turned away in DrawModel and casts nothing.
            DrawTreeModel(p_krFrame, bState1, iKind, iRotation, vPos, kfForestModelScale, 4,
                          InstanceKey(ForestNearest(fX), ForestNearest(fY), k));
        } else if (p_krFrame.m_pxWriter != nullptr) {
            // AddFakeTree refuses trees in state 1 and fails when the writer has no room; the
            // result is not used, so such a tree is left out of this frame.
            AddFakeTree(*p_krFrame.m_pxWriter, bState1, iKind, vPos, vPos - krvEye, kfForestModelScale,
                        kfForestModelScale);
        }
    }
}

// Appends to po_rvxTrees without clearing it. Every entry with a non-zero state is listed, bushes
// included, with no test of size, sea level or distance.
void CForestDraw::CollectShownTrees(const CTerrain& p_krTerrain, const CForestMgr& p_krForest,
                                    const std::vector<CVisibleBlock>& p_krvxBlocks,
                                    std::vector<SForestShownTree>& po_rvxTrees)
{
    for (const CVisibleBlock& krBlock : p_krvxBlocks) {
        const CForestCell* pkCell = p_krForest.GetCell(krBlock.m_iX, krBlock.m_iY);
        if (pkCell == nullptr) {
            continue;
        }
        const SForestPattern& krPattern = p_krForest.GetPattern(krBlock.m_iX, krBlock.m_iY);
        for (int32_t k = 0; k < CForestCell::kiEntries; ++k) {
            const int32_t iState = pkCell->GetTreeState(k);
            if (iState == 0) {
                continue;
            }
            const float fX = static_cast<float>(CForestMgr::kiCellUnits * krBlock.m_iX) + krPattern.m_afX[k];
            const float fY = static_cast<float>(CForestMgr::kiCellUnits * krBlock.m_iY) + krPattern.m_afY[k];
            po_rvxTrees.push_back({Vec3(fX, fY, p_krTerrain.GetHeight(fX, fY, false)), k, iState});
        }
    }
}

// Trees of size 0 and bushes without a model draw nothing, wherever they
// stand; they are passed over before their position is looked up.
bool CForestDraw::MayDraw(const CForestCell& p_krCell, int32_t p_iEntry, uint32_t p_iWord) const
{
    if (p_krCell.GetTreeState(p_iEntry) == 0) {
        return false;
    }
    if (p_iEntry >= CForestCell::kiTreeEntries) {
        return m_axBushes[p_iWord & 7u].m_iModel >= 0;
    }
    return p_krCell.GetTreeSize(p_iEntry) != 0;
}

void CForestDraw::DrawTreeModel(const SFrame& p_krFrame, bool p_bState1, int32_t p_iKind, int32_t p_iRotation,
                                const Vec3& p_krvPos, float p_fScale, int32_t p_iLevel, uint32_t p_iKey)
{
    if (p_iLevel > 4 || p_krFrame.m_pkView == nullptr) {
        return;
    }
    // A loose box around the foot of the tree, given as minimum corner and sizes: at scale 5 it is
    // 40 x 40 wide and 100 high. A negative answer from the view means out of sight.
    const CAABox xBox(Vec3(p_krvPos.x - 4.0f * p_fScale, p_krvPos.y - 4.0f * p_fScale, p_krvPos.z),
                      Vec3(8.0f * p_fScale, 8.0f * p_fScale, 20.0f * p_fScale));
    if (p_krFrame.m_pkView->TestAABoxVisible(xBox, kfForestNoLimit) < 0.0f) {
        return;
    }
    // Each rotation step is about an eighth of a turn, so the values 0 to 7 go once around.
    const Mat4 xMatrix = ForestModelMatrix(static_cast<float>(p_iRotation) * -0.785375f, 0.2f * p_fScale, p_krvPos);
    const int32_t iKind = std::clamp(p_iKind, 0, kiTreeKinds - 1);
    const int32_t iModel = p_bState1 ? m_axTrees[iKind].m_iModelState1 : m_axTrees[iKind].m_iModel;
    // Records are laid out as trees, then trees in state 1, then bushes: with five kinds, 0 to 4,
    // 5 to 9, and from 10 on.
    DrawModel(p_krFrame, iModel, iKind + (p_bState1 ? kiTreeKinds : 0), xMatrix, p_iLevel, p_iKey,
              Length(p_krvPos - p_krFrame.m_pkView->GetEye()));
}

void CForestDraw::DrawBushModel(const SFrame& p_krFrame, int32_t p_iKind, const Vec3& p_krvPos, int32_t p_iLevel,
                                uint32_t p_iKey, float p_fDistance)
{
    const int32_t iKind = std::clamp(p_iKind, 0, kiBushKinds - 1);
    if (p_iLevel > 2 || p_krFrame.m_pkView == nullptr) {
        return;
    }
    const CAABox xBox(Vec3(p_krvPos.x - 1.0f, p_krvPos.y - 1.0f, p_krvPos.z), Vec3(2.0f, 2.0f, 1.0f));
    if (p_krFrame.m_pkView->TestAABoxVisible(xBox, kfForestNoLimit) < 0.0f) {
        return;
    }
    DrawModel(p_krFrame, m_axBushes[iKind].m_iModel, 2 * kiTreeKinds + iKind, ForestModelMatrix(0.0f, 1.0f, p_krvPos),
              p_iLevel, p_iKey, p_fDistance);
}

// Relies on the callers having checked m_pkView. The finer box test is possible only once the
// record has its model; until then the model is drawn on the strength of the rough box alone.
void CForestDraw::DrawModel(const SFrame& p_krFrame, int32_t p_iModel, int32_t p_iRecord, const Mat4& p_krxMatrix,
                            int32_t p_iLevel, uint32_t p_iKey, float p_fDistance)
{
    IForestModels* pxModels = p_krFrame.m_pxModels;
    if (pxModels == nullptr || p_iModel < 0) {
        return;
    }
    pxModels->SetRenderMode(std::max(p_iLevel, 0));
    SForestGfxRecord& rxRecord = m_axRecords[p_iRecord];
    COBox xBox;
    if (rxRecord.m_bHasModel && pxModels->GetModelBox(p_iModel, xBox)) {
        xBox.Transform(p_krxMatrix);
        if (p_krFrame.m_pkView->TestOBoxVisible(xBox, kfForestNoLimit) < 0.0f) {
            return;
        }
    }
    // The caster bit is added for this one draw and the old words are put back, so the next model
    // does not inherit it.
    const uint32_t iPassWords = pxModels->GetPassWords();
    if (p_krFrame.m_bShadowPass && !p_krFrame.m_bNormalCasters) {
        pxModels->SetPassWords(iPassWords | IForestModels::kiShadowCasterPass);
    }
    pxModels->DrawModel(p_iModel, p_krxMatrix, rxRecord, 1.0f, p_iKey, p_fDistance);
    pxModels->SetPassWords(iPassWords);
}

}  // namespace Vesk
