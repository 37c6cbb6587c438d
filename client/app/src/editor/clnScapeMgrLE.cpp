/*
 * Carries out the level editor's terrain edits and queues its brush and highlight drawing. A brush
 * edit is checked, stored as the current brush, applied to the local terrain and then sent as a
 * command. The brush itself travels only when it differs from the stored one, so the edit command
 * needs just a position, and for heights a mode. Settings go to the server as one whole message
 * built from the terrain's present state. Drawing requests are held until Update passes them to
 * the drawing interface.
 */
#include "editor/clnScapeMgrLE.h"

#include "veskGfx/veskTerrain.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemLog.h"
#include "zemCmdScape.h"
#include "zsl/zslScriptPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cln {

namespace {

constexpr const char* kpkScapeLEChannel = "Zem.Client.ScapeMgrLE";
constexpr float kfScapeLEBlockUnits = 32.0f;
// Material brush cells are 4, 8, 16 or 32 units: 1 to 8 terrain cells.
constexpr int32_t kiScapeLEMaxCellFactor = 8;

// The wire carries positions as int32.
int32_t ScapeLEWireInt(float p_fValue)
{
    // Casting a float outside the int32 range is undefined, so the value is clamped to 2.0e9, just
    // inside the limit, and NaN or infinity becomes 0. The fraction is cut toward zero: -3.7 is
    // sent as -3.
    return std::isfinite(p_fValue) ? static_cast<int32_t>(std::clamp(p_fValue, -2.0e9f, 2.0e9f)) : 0;
}

bool ScapeLEBrushSideOk(int32_t p_iWidth, int32_t p_iHeight)
{
    return ZEM::ScapeBrushSizeOk(p_iWidth, p_iHeight) && p_iWidth >= 1 && p_iHeight >= 1 &&
           p_iWidth <= Vesk::CTerrainBrush::kiMaxSide && p_iHeight <= Vesk::CTerrainBrush::kiMaxSide;
}

// Compares exactly, without a tolerance: any difference counts as a new brush and makes
// StoreHeightBrush send it again.
bool ScapeLESameBrush(const Vesk::CTerrainBrush& p_krA, const Vesk::CTerrainBrush& p_krB)
{
    return p_krA.GetWidth() == p_krB.GetWidth() && p_krA.GetHeight() == p_krB.GetHeight() &&
           p_krA.GetFactor() == p_krB.GetFactor() && p_krA.GetShape() == p_krB.GetShape() &&
           p_krA.GetCurve() == p_krB.GetCurve() && p_krA.GetStrength() == p_krB.GetStrength() &&
           p_krA.GetFalloff() == p_krB.GetFalloff() && p_krA.GetValues() == p_krB.GetValues();
}

// Terrain cells per brush cell; 0 for a cell size the terrain has no form of.
int32_t ScapeLECellFactor(float p_fCellSize)
{
    if (!std::isfinite(p_fCellSize)) {
        return 0;
    }
    // Rounds to the nearest whole factor: 16 units give 4, and 33 units give 8.25 and so 8. A size
    // of 1 gives 0.25, rounds to 0 and is refused.
    const long iFactor = std::lround(p_fCellSize / 4.0f);
    return iFactor >= 1 && iFactor <= kiScapeLEMaxCellFactor ? static_cast<int32_t>(iFactor) : 0;
}

// Besides judging the brush, hands back the factor the callers scale with. The limit applies to
// the size in terrain cells, so a grid of 10 cells at factor 8 counts as 80; the product is 64-bit
// so that it can't overflow.
bool ScapeLEMaterialOk(const ZEM::CScapeMaterialBrush& p_krBrush, int32_t& po_riFactor)
{
    const Vesk::CByteMap& krGrid = p_krBrush.GetGrid();
    po_riFactor = ScapeLECellFactor(krGrid.GetCellSize());
    return po_riFactor > 0 && krGrid.GetWidth() >= 1 && krGrid.GetHeight() >= 1 &&
           static_cast<int64_t>(krGrid.GetWidth()) * po_riFactor <= Vesk::CTerrainBrush::kiMaxSide &&
           static_cast<int64_t>(krGrid.GetHeight()) * po_riFactor <= Vesk::CTerrainBrush::kiMaxSide;
}

// The cell size is part of the comparison, since the same bytes at another size cover another
// area. memcmp is kept away from an empty grid, whose data pointer may be null.
bool ScapeLESameMaterial(const ZEM::CScapeMaterialBrush& p_krA, const ZEM::CScapeMaterialBrush& p_krB)
{
    const Vesk::CByteMap& krA = p_krA.GetGrid();
    const Vesk::CByteMap& krB = p_krB.GetGrid();
    return krA.GetWidth() == krB.GetWidth() && krA.GetHeight() == krB.GetHeight() &&
           krA.GetCellSize() == krB.GetCellSize() && krA.GetByteCount() == krB.GetByteCount() &&
           (krA.GetByteCount() == 0 ||
            std::memcmp(krA.GetData(), krB.GetData(), static_cast<size_t>(krA.GetByteCount())) == 0);
}

}  // namespace

void CMatNoise::SetSteps(int32_t p_iSteps)
{
    m_iSteps = std::clamp(p_iSteps, kiMinSteps, kiMaxSteps);
}

CScapeMgrLE::CScapeMgrLE(IScapeLandscape& p_rxLandscape, const SPaths& p_krPaths, SettingStep p_xStep,
                         CEvtSource* p_pxScapeEvents)
    : CScapeMgrCln(p_rxLandscape, p_krPaths, std::move(p_xStep), p_pxScapeEvents), m_xHistory(*this)
{
    ClearHighlightBlocks();
}

CScapeMgrLE::~CScapeMgrLE() = default;

// Keeps the pointer, not a copy: the brush must live until the next Update, which draws it once
// and forgets it. A later call before that replaces the request.
void CScapeMgrLE::DrawHeightBrush(const ZEM::CScapeHeightBrush* p_pkBrush, const Vec3& p_krvColor, int32_t p_iAlpha)
{
    m_pkHeightShown = p_pkBrush;
    m_vHeightColor = p_krvColor;
    m_iHeightAlpha = p_iAlpha;
}

void CScapeMgrLE::DrawMaterialBrush(const ZEM::CScapeMaterialBrush* p_pkBrush, const Vec3& p_krvColor, int32_t p_iAlpha)
{
    m_pkMaterialShown = p_pkBrush;
    m_vMaterialColor = p_krvColor;
    m_iMaterialAlpha = static_cast<uint8_t>(p_iAlpha);
}

// The corners may come in any order. Left 5 and right 2 give a box from x 64 to 160; the right and
// bottom values are edges, not included blocks. Unlike the brushes, the highlight stays over many
// updates until it is cleared or replaced.
void CScapeMgrLE::HighlightBlocks(uint32_t p_iColor, const YRct& p_krBlocks)
{
    m_iHighlightColor = p_iColor;
    const Vec3 vA(static_cast<float>(std::min(p_krBlocks.left, p_krBlocks.right)) * kfScapeLEBlockUnits,
                  static_cast<float>(std::min(p_krBlocks.top, p_krBlocks.bottom)) * kfScapeLEBlockUnits, 0.0f);
    const Vec3 vB(static_cast<float>(std::max(p_krBlocks.left, p_krBlocks.right)) * kfScapeLEBlockUnits,
                  static_cast<float>(std::max(p_krBlocks.top, p_krBlocks.bottom)) * kfScapeLEBlockUnits,
                  kfHighlightTop);
    m_xHighlight.SetFromCorners(vA, vB);
}

void CScapeMgrLE::ClearHighlightBlocks()
{
    m_iHighlightColor = 0xFFFFFFFFu;
    m_xHighlight = Vesk::CAABox(Vec3(kfNoBox, kfNoBox, kfNoBox), Vec3(0.0f, 0.0f, 0.0f));
}

// Reads the terrain's heights at the position into a brush whose size the caller has chosen. A
// size the terrain can't take leaves the brush untouched.
void CScapeMgrLE::FillHeightBrush(float p_fWorldX, float p_fWorldY, ZEM::CScapeHeightBrush& po_rxBrush) const
{
    if (!ScapeLEBrushSideOk(po_rxBrush.GetWidth(), po_rxBrush.GetHeight())) {
        return;
    }
    Vesk::CTerrainBrush xRead(po_rxBrush.GetWidth(), po_rxBrush.GetHeight());
    // The terrain accessor is not const, hence the cast; the call only reads heights.
    const_cast<CScapeMgrLE*>(this)->GetTerrain().ReadHeights(p_fWorldX, p_fWorldY, xRead);
    for (int32_t i = 0; i < xRead.GetHeight(); ++i) {
        for (int32_t j = 0; j < xRead.GetWidth(); ++j) {
            po_rxBrush.Set(j, i, xRead.GetValue(j, i));
        }
    }
}

// Reads the cell classes at the terrain's own resolution and then thins them out to the brush's
// cells. An unusable size or cell size leaves the brush as it was.
void CScapeMgrLE::FillMaterialBrush(float p_fWorldX, float p_fWorldY, ZEM::CScapeMaterialBrush& po_rxBrush) const
{
    int32_t iFactor = 0;
    if (!ScapeLEMaterialOk(po_rxBrush, iFactor)) {
        return;
    }
    Vesk::CByteMap& rxGrid = po_rxBrush.GetGrid();
    const int32_t iW = rxGrid.GetWidth() * iFactor;
    const int32_t iH = rxGrid.GetHeight() * iFactor;
    std::vector<uint8_t> viCells(static_cast<size_t>(iW) * static_cast<size_t>(iH));
    const_cast<CScapeMgrLE*>(this)->GetTerrain().GetCellClasses(p_fWorldX, p_fWorldY, viCells.data(), iW, iH);
    for (int32_t i = 0; i < rxGrid.GetHeight(); ++i) {
        for (int32_t j = 0; j < rxGrid.GetWidth(); ++j) {
            // Takes the first terrain cell of each brush cell, with no averaging. For a brush 8
            // wide at factor 4 a row holds 32 cells, so brush cell (2, 1) reads index 4 * 32 + 8 =
            // 136.
            rxGrid.Set(j, i, viCells[static_cast<size_t>(i * iFactor) * static_cast<size_t>(iW) + j * iFactor]);
        }
    }
}

// Returns false only when the input is refused or the brush can't be stored. Without a sender the
// local edit still counts as done.
bool CScapeMgrLE::SetHeightBrush(int32_t p_iMode, float p_fWorldX, float p_fWorldY,
                                 const ZEM::CScapeHeightBrush& p_krBrush)
{
    if (!std::isfinite(p_fWorldX) || !std::isfinite(p_fWorldY) ||
        !ScapeLEBrushSideOk(p_krBrush.GetWidth(), p_krBrush.GetHeight())) {
        ZEM::LogPrint(kpkScapeLEChannel, kiLogWarn, "SetHeightBrush: brush %d x %d at (%g, %g) refused",
                      p_krBrush.GetWidth(), p_krBrush.GetHeight(), static_cast<double>(p_fWorldX),
                      static_cast<double>(p_fWorldY));
        return false;
    }
    // Must come first: ApplyBrushTool is given no brush and the edit command carries none, so both
    // rely on the one stored here.
    if (!StoreHeightBrush(p_krBrush)) {
        return false;
    }
    GetTerrain().ApplyBrushTool(p_iMode, p_fWorldX, p_fWorldY);
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd6(xMsg, p_iMode, ScapeLEWireInt(p_fWorldX), ScapeLEWireInt(p_fWorldY))) {
        SendEdit(xMsg);
    }
    return true;
}

// Makes the brush the terrain's current one and sends it, or does neither when it is already
// current. Repeated strokes with one brush thus cost a single brush message.
bool CScapeMgrLE::StoreHeightBrush(const ZEM::CScapeHeightBrush& p_krBrush)
{
    Vesk::CTerrainBrush xNew = p_krBrush.ToTerrainBrush();
    Vesk::CTerrainBrush& rxCurrent = GetTerrain().GetHeightBrush();
    if (ScapeLESameBrush(xNew, rxCurrent)) {
        return true;
    }
    ZEM::CHeightBrushMsg xBrushMsg;
    xBrushMsg.m_iWidth = xNew.GetWidth();
    xBrushMsg.m_iHeight = xNew.GetHeight();
    xBrushMsg.m_fValue = xNew.GetFactor();
    for (float fValue : xNew.GetValues()) {
        xBrushMsg.m_vfWeights.AddEntry(fValue);
    }
    // The message has to be filled before this move, which gives the brush's values away.
    rxCurrent = std::move(xNew);
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd4(xMsg, xBrushMsg)) {
        SendEdit(xMsg);
    }
    return true;
}

// Stores the brush, spreads it over the terrain's finer cells, sets them locally and then sends
// the position.
bool CScapeMgrLE::SetMaterialBrush(float p_fWorldX, float p_fWorldY, const ZEM::CScapeMaterialBrush& p_krBrush)
{
    int32_t iFactor = 0;
    if (!std::isfinite(p_fWorldX) || !std::isfinite(p_fWorldY) || !ScapeLEMaterialOk(p_krBrush, iFactor)) {
        ZEM::LogPrint(kpkScapeLEChannel, kiLogWarn, "SetMaterialBrush: brush %d x %d of cell size %g refused",
                      p_krBrush.GetGrid().GetWidth(), p_krBrush.GetGrid().GetHeight(),
                      static_cast<double>(p_krBrush.GetCellSize()));
        return false;
    }
    if (!StoreMaterialBrush(p_krBrush)) {
        return false;
    }
    // The terrain's cells are 4 units: a coarser brush cell covers several.
    const Vesk::CByteMap& krGrid = m_xMaterialBrush.GetGrid();
    const int32_t iW = krGrid.GetWidth() * iFactor;
    const int32_t iH = krGrid.GetHeight() * iFactor;
    std::vector<uint8_t> viCells(static_cast<size_t>(iW) * static_cast<size_t>(iH));
    for (int32_t i = 0; i < iH; ++i) {
        for (int32_t j = 0; j < iW; ++j) {
            // Whole division repeats each brush cell over a square of factor by factor terrain
            // cells: at factor 2, columns 0 and 1 take brush column 0, columns 2 and 3 take column
            // 1.
            viCells[static_cast<size_t>(i) * static_cast<size_t>(iW) + j] = krGrid.Get(j / iFactor, i / iFactor, 0);
        }
    }
    GetTerrain().SetCellClasses(p_fWorldX, p_fWorldY, viCells.data(), iW, iH);
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd7(xMsg, ScapeLEWireInt(p_fWorldX), ScapeLEWireInt(p_fWorldY))) {
        SendEdit(xMsg);
    }
    return true;
}

// Copies the grid into the stored brush and sends it, unless both are equal already.
// SetMaterialBrush reads the stored copy afterwards, so this must have succeeded before it goes
// on.
bool CScapeMgrLE::StoreMaterialBrush(const ZEM::CScapeMaterialBrush& p_krBrush)
{
    if (ScapeLESameMaterial(p_krBrush, m_xMaterialBrush)) {
        return true;
    }
    const Vesk::CByteMap& krGrid = p_krBrush.GetGrid();
    Vesk::CByteMap& rxCurrent = m_xMaterialBrush.GetGrid();
    // Sizes the stored grid for the copy below. On failure nothing is copied or sent and the
    // caller drops the edit.
    if (!rxCurrent.Init(krGrid.GetWidth(), krGrid.GetHeight())) {
        return false;
    }
    rxCurrent.SetCellSize(krGrid.GetCellSize());
    std::memcpy(rxCurrent.GetData(), krGrid.GetData(), static_cast<size_t>(krGrid.GetByteCount()));
    ZEM::CMaterialBrushMsg xBrushMsg;
    // The message holds the cell size as a whole number, so it is rounded here: 7.9 is sent as 8.
    xBrushMsg.m_iValue = static_cast<int32_t>(std::lround(krGrid.GetCellSize()));
    xBrushMsg.m_iWidth = krGrid.GetWidth();
    xBrushMsg.m_iHeight = krGrid.GetHeight();
    for (int32_t i = 0; i < krGrid.GetByteCount(); ++i) {
        xBrushMsg.m_viWeights.AddEntry(krGrid.GetData()[i]);
    }
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd5(xMsg, xBrushMsg)) {
        SendEdit(xMsg);
    }
    return true;
}

void CScapeMgrLE::ImportHMap(const YStr& p_krFileName, float p_fScale)
{
    YLogHook::Log(YLogHook::kpkDebugger, kiLogInfo, "CScapeMgrLE::ImportHMap(%s)", p_krFileName.c_str());
    YStr sPath;
    if (CZslScriptPaths::ResolveFile(p_krFileName.c_str(), false, sPath)) {
        GetTerrain().ImportHMap(sPath.c_str(), p_fScale);
    } else {
        ZEM::LogPrint(kpkScapeLEChannel, kiLogWarn, "ImportHMap: file name '%s' refused", p_krFileName.c_str());
    }
    CEvtPointer xMsg;
    // The message carries the caller's file name cut to the limit, not the resolved path, which
    // has meaning only on this machine.
    if (ZEM::BuildSScapCmd14(xMsg, p_krFileName.Left(kiMaxNameChars), p_fScale)) {
        SendEdit(xMsg);
    }
}

// A local refusal is only logged; the command goes out in both cases.
void CScapeMgrLE::ResizeMap(int32_t p_iLeft, int32_t p_iTop, int32_t p_iRight, int32_t p_iBottom)
{
    if (!GetTerrain().Resize(p_iLeft, p_iTop, p_iRight, p_iBottom)) {
        ZEM::LogPrint(kpkScapeLEChannel, kiLogWarn, "ResizeMap %d %d %d %d: the map keeps its size", p_iLeft, p_iTop,
                      p_iRight, p_iBottom);
    }
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd10(xMsg, p_iLeft, p_iTop, p_iRight, p_iBottom)) {
        SendEdit(xMsg);
    }
}

// Only sends: the local terrain is not renamed here. The message replaces all settings at once, so
// the current setting index goes along unchanged.
void CScapeMgrLE::SetMapName(const YStr& p_krName)
{
    SendSettings(GetTerrain().GetSettingIndex(), p_krName);
}

// The counterpart of SetMapName: a new index is sent with the terrain's present name, and the
// local terrain is left alone.
void CScapeMgrLE::SetTerrainSetting(int32_t p_iTerrain)
{
    SendSettings(p_iTerrain, GetTerrain().GetMapName());
}

// Collects the noise of every class from the local terrain on each call, so changes made through
// SetMatNoise reach the server with the next name or setting change.
void CScapeMgrLE::SendSettings(int32_t p_iSetting, const YStr& p_krName)
{
    ZEM::CTerrainSettingsMsg xSettings;
    xSettings.m_iSetting = p_iSetting;
    xSettings.m_sMapName = p_krName.Left(kiMaxNameChars);
    Vesk::STerrainNoiseParams axParams[Vesk::CTerrain::kiClasses];
    GetTerrain().GetAllClassNoiseParams(axParams);
    for (int32_t i = 0; i < Vesk::CTerrain::kiClasses; ++i) {
        // Each class takes 16 bytes, four values of 4 bytes in the machine's byte order. Class 2
        // starts at byte 32 and its X scale at byte 40. memcpy is used because the byte array need
        // not be aligned for these types.
        uint8_t* pRecord = xSettings.m_viRecords.data() + 16 * i;
        std::memcpy(pRecord, &axParams[i].m_iOctaves, 4);
        std::memcpy(pRecord + 4, &axParams[i].m_fPersistence, 4);
        std::memcpy(pRecord + 8, &axParams[i].m_fScaleX, 4);
        std::memcpy(pRecord + 12, &axParams[i].m_fScaleY, 4);
    }
    CEvtPointer xMsg;
    if (ZEM::BuildSScapCmd11(xMsg, xSettings)) {
        SendEdit(xMsg);
    }
}

// An index the terrain doesn't accept leaves the caller's values as they were.
void CScapeMgrLE::GetMatNoise(int32_t p_iMatIdx, CMatNoise& po_rxNoise) const
{
    Vesk::STerrainNoiseParams xParams;
    if (!const_cast<CScapeMgrLE*>(this)->GetTerrain().GetClassNoiseParams(p_iMatIdx, xParams)) {
        return;
    }
    po_rxNoise.m_iSteps = xParams.m_iOctaves;
    po_rxNoise.m_fExponent = xParams.m_fPersistence;
    po_rxNoise.m_fStretchX = xParams.m_fScaleX;
    po_rxNoise.m_fStretchY = xParams.m_fScaleY;
}

// The terrain takes the noise of all classes together, so the full set is read, one entry changed
// and the set written back. This is a local change; nothing is sent from here.
void CScapeMgrLE::SetMatNoise(int32_t p_iMatIdx, const CMatNoise& p_krNoise)
{
    Vesk::STerrainNoiseParams axParams[Vesk::CTerrain::kiClasses];
    GetTerrain().GetAllClassNoiseParams(axParams);
    // An index outside the range lands on the nearest class: -3 changes class 0. Without the clamp
    // it would reach past the array.
    Vesk::STerrainNoiseParams& rxParams = axParams[std::clamp(p_iMatIdx, 0, Vesk::CTerrain::kiClasses - 1)];
    rxParams.m_iOctaves = p_krNoise.m_iSteps;
    rxParams.m_fPersistence = p_krNoise.m_fExponent;
    rxParams.m_fScaleX = p_krNoise.m_fStretchX;
    rxParams.m_fScaleY = p_krNoise.m_fStretchY;
    GetTerrain().SetClassNoiseParams(axParams);
}

// Each limit is held to a byte's range by itself. Neither setter compares it with the other, so a
// minimum above the maximum is kept as given.
void CScapeMgrLE::SetWaterMinAlpha(int32_t p_iAlpha)
{
    m_iWaterMinAlpha = std::clamp(p_iAlpha, 0, 255);
}

void CScapeMgrLE::SetWaterMaxAlpha(int32_t p_iAlpha)
{
    m_iWaterMaxAlpha = std::clamp(p_iAlpha, 0, 255);
}

// Hands the waiting requests to the drawing interface and then runs the base class's update.
void CScapeMgrLE::Update()
{
    if (m_pkHeightShown != nullptr) {
        if (m_pxDraw != nullptr) {
            m_pxDraw->DrawHeightBrush(*m_pkHeightShown, m_vHeightColor, m_iHeightAlpha);
        } else {
            DrawAbsent("brush");
        }
        // Dropped even when there was nothing to draw with, because the caller's brush is not
        // promised to live past this update.
        m_pkHeightShown = nullptr;
    }
    if (m_pkMaterialShown != nullptr) {
        if (m_pxDraw != nullptr) {
            m_pxDraw->DrawMaterialBrush(*m_pkMaterialShown, m_vMaterialColor, m_iMaterialAlpha);
        } else {
            DrawAbsent("brush");
        }
        m_pkMaterialShown = nullptr;
    }
    if (HasHighlight()) {
        if (m_pxDraw != nullptr) {
            m_pxDraw->AddHighlightShape(m_xHighlight, m_iHighlightColor);
        } else {
            DrawAbsent("highlight");
        }
    }
    CScapeMgrCln::Update();
}

// Without a sender the message is dropped silently, so the edits also work on a purely local
// terrain.
void CScapeMgrLE::SendEdit(const CEvtPointer& p_krMsg)
{
    if (IScapeCmdSender* pxSender = GetSender()) {
        pxSender->SendToServer(p_krMsg);
    }
}

// Logs once for each manager, since Update would otherwise repeat the line continually. Brush and
// highlight share the flag, so only the first one missing is named.
void CScapeMgrLE::DrawAbsent(const char* p_pkWhat)
{
    if (!m_bDrawAbsentLogged) {
        m_bDrawAbsentLogged = true;
        ZEM::LogPrint(kpkScapeLEChannel, kiLogInfo, "absent: the editor's %s drawing", p_pkWhat);
    }
}

}  // namespace cln
