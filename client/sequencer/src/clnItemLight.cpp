/*
 * Puts a light object into the world when the item starts and removes it on end, reset or
 * destruction. The item holds the settings, and ApplyTo copies them into the attributes of an
 * object, which may be the running light or the marker of the editor window. Setters store a value
 * first and then pass it to the running light if there is one. The light type decides which
 * property rows appear and is kept in step with the window's light_type attribute.
 */
#include "clnSeq/clnItemLight.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zem/zemAttribs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxLightWindow = {
    "Light", "Light", 0xff370b0f, 0xff371118, true, 19, 8, true,
};
// clang-format on

constexpr const char* kapkColorKeys[] = {"diffuse", "specular", "ambient"};
// The index here is also the index into m_afValues and kaxValueRows, so the three orders must
// agree. Index 0 is the range and index 5 the outer cone.
constexpr const char* kapkValueKeys[] = {"range",      "attenuation_const", "attenuation_linear", "attenuation_squared",
                                         "inner_cone", "outer_cone"};

// A row: a colour (0-2) or a number (kiValueRow + the number's index).
constexpr int32_t kiValueRow = 10;
struct SeqLightValueRow
{
    const char* m_pkLabel;
    double m_fMax;
    double m_fStep;
};
constexpr SeqLightValueRow kaxValueRows[] = {
    {"range:", 100.0, 1.0},        {"attn. const:", 0.5, 0.01}, {"attn. linear:", 0.5, 0.01},
    {"attn. squared:", 0.5, 0.01}, {"inner cone:", 0.5, 0.01},  {"outer cone:", 0.5, 0.01},
};
// Maps a visible row to its meaning: for a point light, row 4 holds kiValueRow + 1, which is value
// 1, attenuation_const. Point lights have no cone rows.
constexpr int32_t kaiPointRows[] = {0, 1, 2, kiValueRow + 0, kiValueRow + 1, kiValueRow + 2, kiValueRow + 3};
// Spot lights leave out colour 2, ambient, so their row 2 is already the range.
constexpr int32_t kaiSpotRows[] = {
    0, 1, kiValueRow + 0, kiValueRow + 1, kiValueRow + 2, kiValueRow + 3, kiValueRow + 4, kiValueRow + 5};
constexpr int32_t kaiOtherRows[] = {0, 1};

// The rows of a light type.
template <size_t N>
constexpr std::pair<const int32_t*, int32_t> SeqRows(const int32_t (&p_kaiRows)[N])
{
    // The length comes from the array type, so a list and its count cannot drift apart.
    return {p_kaiRows, static_cast<int32_t>(N)};
}

// Types other than point and spot, an unset one included, get just the two colour rows.
std::pair<const int32_t*, int32_t> SeqLightRows(int32_t p_iType)
{
    return p_iType == CItemLight::kiPoint  ? SeqRows(kaiPointRows)
           : p_iType == CItemLight::kiSpot ? SeqRows(kaiSpotRows)
                                           : SeqRows(kaiOtherRows);
}

// The light attribute takes red, green and blue; alpha is left out here, though the property row
// shows it.
YStr SeqColorText(const YColor& p_krColor)
{
    return YStr::Create("%d %d %d", p_krColor.GetRed(), p_krColor.GetGreen(), p_krColor.GetBlue());
}

}  // namespace

namespace cln {

const char* SeqLightTypeName(int32_t p_iType)
{
    return p_iType == CItemLight::kiPoint ? "pos" : p_iType == CItemLight::kiSpot ? "spot" : "dir";
}

// Text other than "spot" and "dir" gives kiPoint, whereas SeqLightTypeName names unknown numbers
// "dir".
int32_t SeqLightTypeOf(const YStr& p_krName)
{
    return p_krName == YStr("spot")  ? CItemLight::kiSpot
           : p_krName == YStr("dir") ? CItemLight::kiDirectional
                                     : CItemLight::kiPoint;
}

YStr SeqLightLabel(int32_t p_iType)
{
    return YStr("Light ") + SeqLightTypeName(p_iType);
}

}  // namespace cln

CItemLight::CItemLight() : m_vPos(cln::SeqViewLookAt())
{
    CSeqGlobalItem::SetLength(1.0f, false);
}

CItemLight::~CItemLight()
{
    DeleteLight();
}

const SeqItemWindowDesc& CItemLight::WindowDesc()
{
    return kxLightWindow;
}

const SeqItemWindowDesc& CItemLight::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemLight::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlLight>(p_pxWindow, *this);
}

void CItemLight::SetCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    CSeqGlobalItem::SetCtrl(p_pxWindow);
    if (p_pxWindow == nullptr) {
        return;
    }
    // The type flows from whichever side has it. An unset item takes it from the window, and
    // otherwise the item's type is written to the window.
    if (m_iType == kiUnset) {
        YStr sType;
        (void)p_pxWindow->GetAttrib(YStr("light_type"), sType);
        m_iType = cln::SeqLightTypeOf(sType);
    } else {
        (void)p_pxWindow->SetAttrib(YStr("light_type"), YStr(cln::SeqLightTypeName(m_iType)));
    }
}

CObj* CItemLight::GetActorObj() const
{
    return GetCtrl() != nullptr ? GetCtrl()->GetMarkerObj() : nullptr;
}

// With a null object, or one without attributes, no settings are written, but the sequence is
// still marked dirty.
void CItemLight::ApplyTo(CObj* p_pxObj) const
{
    ZEM::CAttribs* pxAttribs = p_pxObj != nullptr ? p_pxObj->GetAttribs() : nullptr;
    if (pxAttribs != nullptr) {
        pxAttribs->SetValue(YStr("type"), YStr(cln::SeqLightTypeName(m_iType)));
        for (int32_t i = 0; i < kiColorCount; ++i) {
            pxAttribs->SetValue(YStr(kapkColorKeys[i]), SeqColorText(m_axColors[i]));
        }
        for (int32_t i = 0; i < kiValueCount; ++i) {
            pxAttribs->SetValue(YStr(kapkValueKeys[i]), m_afValues[i]);
        }
    }
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemLight::DeleteLight()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    // The object may already be gone, so the handle is resolved before deleting. It is invalidated
    // in either case, so a second call finds nothing to delete.
    if (pxMgr != nullptr && m_xLight.GetObj() != nullptr) {
        pxMgr->DeleteObj(m_xLight);
    }
    m_xLight.Invalidate();
}

void CItemLight::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    // Starting again without an end in between would otherwise leave the former light in the
    // world.
    DeleteLight();
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    CObj* pxLight = new CObj();
    pxLight->SetGuid(cln::SeqNewGuid());
    pxLight->SetType(CObjMgr::kdwTypeLight);
    m_xLight = pxMgr->AddObj(pxLight);
    // The manager did not take the object, so it has to be destroyed here.
    if (m_xLight.AsInt() == CClntHndl::kiNone) {
        pxLight->Destroy();
        return;
    }
    pxLight->SetPos(m_vPos.x, m_vPos.y, m_vPos.z);
    pxLight->SetRot(m_qRot.x, m_qRot.y, m_qRot.z, m_qRot.w);
    // Has to come before ApplyTo, which skips an object that has no attributes.
    pxLight->InitAttribs();
    ApplyTo(pxLight);
}

void CItemLight::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    DeleteLight();
}

void CItemLight::Reset()
{
    DeleteLight();
}

void CItemLight::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    AfterPlace();
}

void CItemLight::SetLength(float p_fLength, bool p_bClamp)
{
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    AfterPlace();
}

void CItemLight::AfterPlace() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

YColor CItemLight::GetColor(int32_t p_iWhich) const
{
    return p_iWhich >= 0 && p_iWhich < kiColorCount ? m_axColors[p_iWhich] : YColor();
}

float CItemLight::GetValue(int32_t p_iWhich) const
{
    return p_iWhich >= 0 && p_iWhich < kiValueCount ? m_afValues[p_iWhich] : 0.0f;
}

void CItemLight::SetColor(int32_t p_iWhich, const YColor& p_krColor)
{
    // Index range is checked first, since the comparison after it reads the array. An equal colour
    // returns without touching the light.
    if (p_iWhich < 0 || p_iWhich >= kiColorCount || m_axColors[p_iWhich] == p_krColor) {
        return;
    }
    m_axColors[p_iWhich] = p_krColor;
    if (CObj* pxLight = m_xLight.GetObj()) {
        ApplyTo(pxLight);
    }
}

void CItemLight::SetValue(int32_t p_iWhich, float p_fValue)
{
    if (p_iWhich < 0 || p_iWhich >= kiValueCount || m_afValues[p_iWhich] == p_fValue) {
        return;
    }
    // NaN compares unequal to everything and so gets past the test above. Refusing it here keeps
    // non-finite numbers out of the stored values and the light.
    if (!std::isfinite(p_fValue)) {
        YLogHook::Log(cln::kpkSeqChannel, kiLogWarn, "light value refused: %s", kapkValueKeys[p_iWhich]);
        return;
    }
    m_afValues[p_iWhich] = p_fValue;
    if (CObj* pxLight = m_xLight.GetObj()) {
        ApplyTo(pxLight);
    }
}

void CItemLight::SetPos(const Vec3& p_krvPos)
{
    m_vPos = p_krvPos;
    if (CObj* pxLight = m_xLight.GetObj()) {
        pxLight->SetPos(m_vPos.x, m_vPos.y, m_vPos.z);
    }
}

void CItemLight::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_iType);
    ::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_vPos.x), m_vPos.y), m_vPos.z);
    ::DoYArc(::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_qRot.x), m_qRot.y), m_qRot.z), m_qRot.w);
    for (YColor& rxColor : m_axColors) {
        // Each colour travels as one 32-bit ARGB word. When writing, the colour is set back to
        // itself; when reading, it takes the word just read, so the same steps serve both
        // directions.
        uint32_t dwColor = rxColor.GetARGB();
        ::DoYArc(p_rxArc, dwColor);
        rxColor = YColor(dwColor);
    }
    for (float& rfValue : m_afValues) {
        ::DoYArc(p_rxArc, rfValue);
    }
    // A window attached before loading still carries the earlier type, so it is given the one just
    // read.
    if (p_rxArc.Reading() && p_rxArc.IsOpen() && GetCtrl() != nullptr) {
        (void)GetCtrl()->SetAttrib(YStr("light_type"), YStr(cln::SeqLightTypeName(m_iType)));
    }
}

int32_t CItemPropCtrlLight::NumKindRows()
{
    return SeqLightRows(m_rxLight.GetType()).second;
}

PropRowDesc CItemPropCtrlLight::GetKindRow(int32_t p_iRow)
{
    // p_iRow must be below NumKindRows() for the current type, as the list is indexed without a
    // check.
    const int32_t iRow = SeqLightRows(m_rxLight.GetType()).first[p_iRow];
    PropRowDesc xRow;
    if (iRow < kiValueRow) {
        const YColor xColor = m_rxLight.GetColor(iRow);
        xRow.m_iKind = kiPropColor;
        xRow.m_sLabel = kapkColorKeys[iRow];
        xRow.m_sChoices =
            YStr::Create("%d %d %d %d", xColor.GetRed(), xColor.GetGreen(), xColor.GetBlue(), xColor.GetAlpha());
        return xRow;
    }
    // Removing the offset gives the value's index: an entry of 11 becomes 1, the constant
    // attenuation.
    const SeqLightValueRow& krValue = kaxValueRows[iRow - kiValueRow];
    xRow.m_iKind = kiPropReal;
    xRow.m_sLabel = krValue.m_pkLabel;
    xRow.m_sChoices = YStr::Create("%.2f\t%.2f\t%.2f", 0.0, krValue.m_fMax, krValue.m_fStep);
    xRow.m_sValue = YStr::Create("%.2f", static_cast<double>(m_rxLight.GetValue(iRow - kiValueRow)));
    return xRow;
}

bool CItemPropCtrlLight::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    const int32_t iRow = SeqLightRows(m_rxLight.GetType()).first[p_iRow];
    if (iRow < kiValueRow) {
        // Starts at zero so that missing parts count as 0. The text "255 300" becomes 255, 255, 0,
        // 0 after clamping.
        int32_t aiParts[4] = {};
        (void)std::sscanf(p_krText.c_str(), "%d %d %d %d", &aiParts[0], &aiParts[1], &aiParts[2], &aiParts[3]);
        for (int32_t& riPart : aiParts) {
            riPart = std::clamp(riPart, 0, 255);
        }
        m_rxLight.SetColor(iRow, YColor(aiParts[0], aiParts[1], aiParts[2], aiParts[3]));
    } else {
        m_rxLight.SetValue(iRow - kiValueRow, static_cast<float>(cln::PropTextReal(p_krText)));
    }
    // The setters reach only the running light, so the window's marker object is given the
    // settings here. ApplyTo also marks the sequence dirty, even when there is no marker object.
    if (GetWindow() != nullptr) {
        m_rxLight.ApplyTo(GetWindow()->GetMarkerObj());
    }
    return false;
}
