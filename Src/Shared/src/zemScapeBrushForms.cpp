// The brushes' text forms, mirror, turns and weight grid, all through the
// terrain's brush, which holds the rules for them.
#include "veskGfx/veskTerrainBrush.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zemScapeBrush.h"

#include <algorithm>
#include <cmath>

namespace ZEM {

namespace {

constexpr const char* kpkScapeFormsChannel = "Zem.Shared.ScapeBrush";

int32_t ScapeTerrainFalloff(float p_fWidth)
{
    // NaN would pass through std::clamp unchanged and has no meaningful integer result, so
    // non-finite widths become 0 first.
    const float fWidth = std::isfinite(p_fWidth) ? p_fWidth : 0.0f;
    // Rounds to the nearest whole number, halves upward here: 2.4 gives 2 and 2.5 gives 3. A width
    // that goes through the text form therefore comes back whole.
    return static_cast<int32_t>(std::lround(std::clamp(fWidth, 0.0f, float(kiScapeBrushMaxSide))));
}

bool ScapeFormSizeOk(const Vesk::CTerrainBrush& p_krBrush, const char* p_pkClass)
{
    // The importers run this on a temporary brush, before their own cells or fields are touched.
    if (ScapeBrushSizeOk(p_krBrush.GetWidth(), p_krBrush.GetHeight())) {
        return true;
    }
    LogPrint(kpkScapeFormsChannel, kiLogError, "%s: text of size %d x %d refused", p_pkClass, p_krBrush.GetWidth(),
             p_krBrush.GetHeight());
    return false;
}

}  // namespace

// The starting point for export, mirror, turn and weights: each works on this copy, and the caller
// decides what to take back from it.
Vesk::CTerrainBrush CScapeHeightBrush::ToTerrainBrush() const
{
    Vesk::CTerrainBrush xBrush(m_iWidth, m_iHeight);
    xBrush.SetShape(m_iBrushType);
    xBrush.SetCurve(m_iFalloffType);
    xBrush.SetFalloff(ScapeTerrainFalloff(m_fFalloffWidth));
    xBrush.SetFactor(m_fScale);
    xBrush.SetStrength(m_fHeightValue);
    for (int32_t i = 0; i < m_iHeight; ++i) {
        for (int32_t j = 0; j < m_iWidth; ++j) {
            xBrush.SetValue(j, i, Get(j, i));
        }
    }
    return xBrush;
}

// Takes over the size and heights only. The shape fields and the weights stay, so callers have to
// bring the weights in line afterwards.
void CScapeHeightBrush::TakeTerrainCells(const Vesk::CTerrainBrush& p_krBrush)
{
    m_iWidth = p_krBrush.GetWidth();
    m_iHeight = p_krBrush.GetHeight();
    // The product fits 32 bits because both sides passed the size limit before they got here, and
    // a turn only swaps them.
    m_vfData.SetArraySize(m_iWidth * m_iHeight);
    std::copy(p_krBrush.GetValues().begin(), p_krBrush.GetValues().end(), m_vfData.begin());
}

void CScapeHeightBrush::RebuildWeightsIfAny()
{
    if (m_vfWeights.NumEntries() > 0) {
        // A turn keeps the cell count, so BuildWeights alone would see a matching size and start
        // from weights laid out for the old orientation. Clearing first makes it start from zeros.
        m_vfWeights.Clear();
        BuildWeights();
    }
}

void CScapeHeightBrush::BuildWeights()
{
    // Weights that already match the cell count are kept, since they are the fallback for an
    // unknown curve.
    if (m_vfWeights.NumEntries() != m_vfData.NumEntries()) {
        m_vfWeights.SetArraySize(m_vfData.NumEntries());
        std::fill(m_vfWeights.begin(), m_vfWeights.end(), 0.0f);
    }
    if (m_vfData.NumEntries() == 0) {
        return;
    }
    // A curve the terrain does not know keeps the weights as they were.
    Vesk::CTerrainBrush xBrush = ToTerrainBrush();
    for (int32_t i = 0; i < m_vfWeights.NumEntries(); ++i) {
        // The temporary brush's heights are replaced by the current weights, so whatever the
        // terrain leaves untouched is copied back unchanged. With width 4, index 6 is cell (2, 1).
        xBrush.SetValue(i % m_iWidth, i / m_iWidth, m_vfWeights[i]);
    }
    xBrush.BuildWeights();
    std::copy(xBrush.GetValues().begin(), xBrush.GetValues().end(), m_vfWeights.begin());
}

YStr CScapeHeightBrush::ToString() const
{
    return m_vfData.NumEntries() == 0 ? YStr() : ToTerrainBrush().ExportHeightText();
}

bool CScapeHeightBrush::FromString(const char* p_pkText)
{
    // Parsing into a temporary is what leaves this brush unchanged when the text or its size is
    // refused.
    Vesk::CTerrainBrush xBrush;
    if (!xBrush.ImportHeightText(p_pkText) || !ScapeFormSizeOk(xBrush, "CScapeHeightBrush")) {
        return false;
    }
    TakeTerrainCells(xBrush);
    m_fScale = xBrush.GetFactor();
    m_iBrushType = xBrush.GetShape();
    m_iFalloffType = xBrush.GetCurve();
    m_fFalloffWidth = static_cast<float>(xBrush.GetFalloff());
    m_fHeightValue = xBrush.GetStrength();
    // Has to come after the cells and shape fields are set, because ToTerrainBrush reads them to
    // compute the weights.
    BuildWeights();
    return true;
}

void CScapeHeightBrush::Mirror(bool p_bVertical)
{
    if (m_vfData.NumEntries() == 0) {
        return;
    }
    Vesk::CTerrainBrush xBrush = ToTerrainBrush();
    xBrush.Mirror(p_bVertical);
    // Only cells are taken back, so the falloff width rounded for the terrain's brush does not
    // overwrite m_fFalloffWidth.
    TakeTerrainCells(xBrush);
    RebuildWeightsIfAny();
}

void CScapeHeightBrush::Rotate90DegreesCW(int32_t p_iSteps)
{
    if (m_vfData.NumEntries() == 0) {
        return;
    }
    Vesk::CTerrainBrush xBrush = ToTerrainBrush();
    xBrush.Rotate(p_iSteps);
    TakeTerrainCells(xBrush);
    RebuildWeightsIfAny();
}

Vesk::CTerrainBrush CScapeMaterialBrush::ToTerrainBrush() const
{
    Vesk::CTerrainBrush xBrush(m_xGrid.GetWidth(), m_xGrid.GetHeight());
    // The factor slot carries the cell size into the text, and FromString reads it back from
    // there.
    xBrush.SetFactor(m_xGrid.GetCellSize());
    for (int32_t i = 0; i < m_xGrid.GetHeight(); ++i) {
        for (int32_t j = 0; j < m_xGrid.GetWidth(); ++j) {
            xBrush.SetByte(j, i, m_xGrid.Get(j, i, 0));
        }
    }
    return xBrush;
}

void CScapeMaterialBrush::TakeTerrainBytes(const Vesk::CTerrainBrush& p_krBrush)
{
    // Init has to precede the copy, which writes straight into the grid's storage and relies on it
    // having the source's size.
    m_xGrid.Init(p_krBrush.GetWidth(), p_krBrush.GetHeight());
    std::copy(p_krBrush.GetBytes().begin(), p_krBrush.GetBytes().end(), m_xGrid.GetData());
}

YStr CScapeMaterialBrush::ToString() const
{
    return NumCells() == 0 ? YStr() : ToTerrainBrush().ExportMaterialText();
}

bool CScapeMaterialBrush::FromString(const char* p_pkText)
{
    Vesk::CTerrainBrush xBrush;
    if (!xBrush.ImportMaterialText(p_pkText) || !ScapeFormSizeOk(xBrush, "CScapeMaterialBrush")) {
        return false;
    }
    TakeTerrainBytes(xBrush);
    // TakeTerrainBytes moves only size and bytes, so the cell size is set separately.
    m_xGrid.SetCellSize(xBrush.GetFactor());
    return true;
}

void CScapeMaterialBrush::Mirror(bool p_bVertical)
{
    // A grid without cells has nothing to turn or flip, and returning here avoids building a
    // terrain brush with a zero side.
    if (NumCells() == 0) {
        return;
    }
    Vesk::CTerrainBrush xBrush = ToTerrainBrush();
    xBrush.Mirror(p_bVertical);
    TakeTerrainBytes(xBrush);
}

void CScapeMaterialBrush::Rotate90DegreesCW(int32_t p_iSteps)
{
    if (NumCells() == 0) {
        return;
    }
    Vesk::CTerrainBrush xBrush = ToTerrainBrush();
    xBrush.Rotate(p_iSteps);
    TakeTerrainBytes(xBrush);
}

}  // namespace ZEM
