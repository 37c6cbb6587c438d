/*
 * Shakes the sequence's active camera with up to three sine waves, one for each view axis, and
 * shows their settings as editor rows. Presets and row edits write the axis bits and the three
 * axis records; Update reads them for the time it is given and moves eye and look-at point
 * together. DoYArc sends the same bits and records through the archive, in one order for reading
 * and writing. Update adds its shift to the camera in place and keeps no copy of the old view, so
 * it counts on the view being written afresh before each call.
 */
#include "clnSeq/clnItemCamEffect.h"

#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSequence.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"

#include <cmath>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxCamEffectWindow = {
    "CamEffect", "CameraEffect", 0xff804000, 0xffb95cf2, true, 1, 8, false,
};
// clang-format on

constexpr int32_t kaiCamFxAxes[3] = {CItemCamEffect::kiAxisLeftRight, CItemCamEffect::kiAxisUpDown,
                                     CItemCamEffect::kiAxisFwdBwd};
// Runs parallel to kaiCamFxAxes: the same index must mean the same axis in both tables and in
// m_axAxes.
constexpr const char* kapkCamFxAxisLabels[3] = {"LeftRight:", "UpDown:", "FwdBwd:"};
// A separator, amplitude, frequency and damping, in this order. GetKindRow and SetKindRow both
// split row numbers by this count.
constexpr int32_t kiCamFxRowsPerAxis = 4;

CItemCamEffect::SPreset CamFxPreset(const char* p_pkName, float p_fAmplitude, float p_fFrequency)
{
    CItemCamEffect::SPreset xPreset;
    xPreset.m_sName = p_pkName;
    xPreset.m_iAxes = CItemCamEffect::kiAxisUpDown;
    // Slot 1 has to match the place of kiAxisUpDown in kaiCamFxAxes and in UseAxis. The other two
    // slots keep the defaults of SAxis, and their bits stay off.
    xPreset.m_axAxes[1] = CItemCamEffect::SAxis{p_fAmplitude, p_fFrequency, false};
    return xPreset;
}

// The order of the arguments matters: swapping them turns the result round. Parallel inputs give a
// zero vector.
Vec3 CamFxCross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

void CamFxArcAxis(YArc& p_rxArc, CItemCamEffect::SAxis& p_rxAxis)
{
    uint32_t iVersion = 0;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, p_rxAxis.m_fAmplitude);
    ::DoYArc(p_rxArc, p_rxAxis.m_fFrequency);
    // The flag travels as one byte. On reading, any value but zero counts as true; on writing, the
    // flag just gets its own value back.
    uint8_t byFade = p_rxAxis.m_bFadeOut ? 1 : 0;
    ::DoYArc(p_rxArc, byFade);
    p_rxAxis.m_bFadeOut = byFade != 0;
}

PropRowDesc CamFxRow(int32_t p_iKind, const char* p_pkLabel, YStr p_sChoices, YStr p_sValue, bool p_bEnabled)
{
    PropRowDesc xRow;
    xRow.m_iKind = p_iKind;
    xRow.m_sLabel = p_pkLabel;
    xRow.m_sChoices = p_sChoices;
    xRow.m_sValue = p_sValue;
    xRow.m_bEnabled = p_bEnabled;
    return xRow;
}

const char* CamFxBool(bool p_bOn)
{
    return p_bOn ? "true" : "false";
}

}  // namespace

CItemCamEffect::CItemCamEffect()
    : m_vxPresets{CamFxPreset("Preset1", 0.15f, 12.0f), CamFxPreset("Preset2", 0.1f, 22.0f),
                  CamFxPreset("Preset3", 0.3f, 5.0f)}
{
    // Calls the base directly, past the comparison and the window update in this class's own
    // SetLength.
    CSeqGlobalItem::SetLength(1.0f, false);
}

const SeqItemWindowDesc& CItemCamEffect::WindowDesc()
{
    return kxCamEffectWindow;
}

const SeqItemWindowDesc& CItemCamEffect::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemCamEffect::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlCamEffect>(p_pxWindow, *this);
}

// Takes an axis bit, not an index. Any value other than the left-right or up-down bit, a combined
// mask included, lands in slot 2.
CItemCamEffect::SAxis& CItemCamEffect::UseAxis(int32_t p_iAxis)
{
    return m_axAxes[p_iAxis == kiAxisLeftRight ? 0 : (p_iAxis == kiAxisUpDown ? 1 : 2)];
}

const CItemCamEffect::SAxis& CItemCamEffect::GetAxis(int32_t p_iAxis) const
{
    // The cast is sound because UseAxis only picks a slot and writes nothing, and the result goes
    // out as const again.
    return const_cast<CItemCamEffect*>(this)->UseAxis(p_iAxis);
}

void CItemCamEffect::SetAxis(int32_t p_iAxis, const SAxis& p_krAxis)
{
    UseAxis(p_iAxis) = p_krAxis;
}

// All three records are replaced, also those whose bit the preset leaves off, so settings made by
// hand on the other axes are lost.
void CItemCamEffect::ApplyPreset(const SPreset& p_krPreset)
{
    m_iAxes = p_krPreset.m_iAxes;
    for (int32_t i = 0; i < 3; ++i) {
        m_axAxes[i] = p_krPreset.m_axAxes[i];
    }
}

void CItemCamEffect::Update(CSequence& p_rxSequence, float p_fTime)
{
    Vesk::CCameraParams* pxCamera = p_rxSequence.GetActiveCamera();
    // Time counts from the item's start. Both ends belong to the effect: an elapsed time of
    // exactly 0 or exactly the length still plays.
    const float fElapsed = p_fTime - GetStart();
    // A length of 0 or less has no progress (0 / 0 would reach the view).
    if (pxCamera == nullptr || m_iType != 0 || !(GetLength() > 0.0f) || fElapsed < 0.0f || fElapsed > GetLength()) {
        return;
    }
    const float fProgress = fElapsed / GetLength();
    Vec3& rvEye = pxCamera->m_vEye;
    Vec3& rvAt = pxCamera->m_vLookAt;
    for (int32_t i = 0; i < 3; ++i) {
        if ((m_iAxes & kaiCamFxAxes[i]) == 0) {
            continue;
        }
        const SAxis& krAxis = m_axAxes[i];
        // Damping falls in a straight line to zero at the item's end. Amplitude 0.3 in an item of
        // length 2 is down to 0.225 at elapsed time 0.5, where progress is 0.25.
        const float fAmplitude = krAxis.m_bFadeOut ? krAxis.m_fAmplitude * (1.0f - fProgress) : krAxis.m_fAmplitude;
        // The frequency multiplies time straight inside the sine, so it is in radians per second:
        // 12 makes about 1.9 swings a second.
        const float fOffset = fAmplitude * std::sin(fElapsed * krAxis.m_fFrequency);
        const Vec3 vView(rvAt.x - rvEye.x, rvAt.y - rvEye.y, rvAt.z - rvEye.z);
        // Slot 0 moves sideways along view cross up, slot 1 along the camera's up vector, slot 2
        // along the view. Normalizing makes the amplitude a plain distance, whatever the gap
        // between eye and look-at point.
        Vec3 vDir = i == 0 ? CamFxCross(vView, pxCamera->m_vUp) : (i == 1 ? pxCamera->m_vUp : vView);
        vDir.Normalize();
        // Eye and look-at point get the same offset, so the camera slides without turning and the
        // next axis finds the same view direction.
        rvEye = Vec3(rvEye.x + fOffset * vDir.x, rvEye.y + fOffset * vDir.y, rvEye.z + fOffset * vDir.z);
        rvAt = Vec3(rvAt.x + fOffset * vDir.x, rvAt.y + fOffset * vDir.y, rvAt.z + fOffset * vDir.z);
    }
}

void CItemCamEffect::SetStart(float p_fStart, bool p_bClamp)
{
    // A start before the sequence is held to 0 before the base sees it.
    CSeqGlobalItem::SetStart(p_fStart < 0.0f ? 0.0f : p_fStart, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemCamEffect::SetLength(float p_fLength, bool p_bClamp)
{
    if (p_fLength == GetLength()) {
        return;
    }
    // The base handles the new length first; the window is placed again only afterwards.
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemCamEffect::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    // Version 0 carries nothing more, so type, axis bits and axis records keep the values they
    // had.
    if (iVersion < 1) {
        return;
    }
    ::DoYArc(p_rxArc, m_iType);
    ::DoYArc(p_rxArc, m_iAxes);
    for (SAxis& rxAxis : m_axAxes) {
        CamFxArcAxis(p_rxArc, rxAxis);
        // A shake that is not finite would move the view to NaN.
        if (p_rxArc.Reading() && !(std::isfinite(rxAxis.m_fAmplitude) && std::isfinite(rxAxis.m_fFrequency))) {
            p_rxArc.Drop();
        }
    }
}

// ---- rows ----

int32_t CItemPropCtrlCamEffect::NumKindRows()
{
    // Rows exist only for type 0, the one type that Update plays.
    if (m_rxEffect.GetType() != 0) {
        return 0;
    }
    // Preset buttons come first, then three axis switches, then the field rows. Three presets give
    // 3 + 3 + 12 = 18 rows.
    return static_cast<int32_t>(m_rxEffect.GetPresets().size()) + 3 + 3 * kiCamFxRowsPerAxis;
}

// Undoes the layout counted in NumKindRows. With three presets, row 8 is 5 after the presets and 2
// after the switches, so axis 0 and field 2: the left-right frequency.
PropRowDesc CItemPropCtrlCamEffect::GetKindRow(int32_t p_iRow)
{
    const int32_t iPresets = static_cast<int32_t>(m_rxEffect.GetPresets().size());
    if (p_iRow < iPresets) {
        const YStr& krName = m_rxEffect.GetPresets()[static_cast<size_t>(p_iRow)].m_sName;
        return CamFxRow(kiPropButton, krName.c_str(), YStr(), YStr(), true);
    }
    const int32_t iRow = p_iRow - iPresets;
    if (iRow < 3) {
        const bool bOn = (m_rxEffect.GetAxes() & kaiCamFxAxes[iRow]) != 0;
        // A check row carries its state in the choices text and leaves the value empty.
        return CamFxRow(kiPropCheck, kapkCamFxAxisLabels[iRow], YStr(CamFxBool(bOn)), YStr(), true);
    }
    const int32_t iAxis = (iRow - 3) / kiCamFxRowsPerAxis;
    const int32_t iField = (iRow - 3) % kiCamFxRowsPerAxis;
    const CItemCamEffect::SAxis& krAxis = m_rxEffect.GetAxis(kaiCamFxAxes[iAxis]);
    // Fields of an axis that is switched off are shown disabled, but their values stay stored.
    const bool bOn = (m_rxEffect.GetAxes() & kaiCamFxAxes[iAxis]) != 0;
    switch (iField) {
    case 0:
        return CamFxRow(kiPropSeparator, "", YStr(), YStr(), true);
    case 1:
        return CamFxRow(kiPropReal, "amplitude:", YStr::Create("%.2f\t%.2f\t%.2f", 0.0, 10.0, 0.05),
                        YStr::Create("%.2f", static_cast<double>(krAxis.m_fAmplitude)), bOn);
    case 2:
        return CamFxRow(kiPropReal, "frequency:", YStr::Create("%.2f\t%.2f\t%.2f", 0.0, 50.0, 0.05),
                        YStr::Create("%.2f", static_cast<double>(krAxis.m_fFrequency)), bOn);
    default:
        return CamFxRow(kiPropCheck, "DampDown:", YStr(CamFxBool(krAxis.m_bFadeOut)), YStr(), bOn);
    }
}

// Returns true for presets and axis switches, which change what other rows show: values, or
// whether fields are enabled. A field edit touches its own row alone and returns false, as does
// refused text.
bool CItemPropCtrlCamEffect::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    const int32_t iPresets = static_cast<int32_t>(m_rxEffect.GetPresets().size());
    if (p_iRow < iPresets) {
        m_rxEffect.ApplyPreset(m_rxEffect.GetPresets()[static_cast<size_t>(p_iRow)]);
        return true;
    }
    const int32_t iRow = p_iRow - iPresets;
    // Only the exact text "true" switches something on; any other text switches it off.
    const bool bTrue = p_krText == YStr("true");
    if (iRow < 3) {
        const int32_t iBit = kaiCamFxAxes[iRow];
        m_rxEffect.SetAxes(bTrue ? (m_rxEffect.GetAxes() | iBit) : (m_rxEffect.GetAxes() & ~iBit));
        return true;
    }
    const int32_t iAxis = kaiCamFxAxes[(iRow - 3) / kiCamFxRowsPerAxis];
    // Edits a copy and writes it back whole at the end, so the early returns leave the item as it
    // was.
    CItemCamEffect::SAxis xAxis = m_rxEffect.GetAxis(iAxis);
    const float fValue = static_cast<float>(cln::PropTextReal(p_krText));
    // Keeps the rule that DoYArc applies on loading: no amplitude or frequency that is not finite.
    // Testing after the cast to float also catches numbers such as 1e39, which become infinite in
    // IEEE floats.
    if (!std::isfinite(fValue)) {
        return false;
    }
    switch ((iRow - 3) % kiCamFxRowsPerAxis) {
    case 1:
        xAxis.m_fAmplitude = fValue;
        break;
    case 2:
        xAxis.m_fFrequency = fValue;
        break;
    case 3:
        xAxis.m_bFadeOut = bTrue;
        break;
    default:
        return false;
    }
    m_rxEffect.SetAxis(iAxis, xAxis);
    return false;
}
