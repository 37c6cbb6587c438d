/*
 * Lets an actor's flags, links, start placement and object query be read and edited as numbered
 * rows of text. GetProperty formats the actor's current state into a row, and SetProperty parses
 * text for the same row number back into it. Flag, link and scale edits also act on the running
 * actor at once, while owner and start link only change the stored placement. The actor creates
 * each control on first request and owns it.
 */
#include "clnSeq/clnActorCtrls.h"

#include "clnObjects/clnObjLinks.h"
#include "clnSeq/clnActor.h"
#include "clnSeq/clnItemFlags.h"
#include "clnSeq/clnItemLink.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

PropRowDesc ActorCtrlRow(int32_t p_iKind, const char* p_pkLabel, const YStr& p_krChoices, const YStr& p_krValue)
{
    PropRowDesc xRow;
    xRow.m_iKind = p_iKind;
    xRow.m_sLabel = p_pkLabel;
    xRow.m_sChoices = p_krChoices;
    xRow.m_sValue = p_krValue;
    return xRow;
}

YStr ActorCodeText(uint32_t p_dwCode)
{
    char acText[5];
    cln::ObjLinkIdText(p_dwCode, acText);
    return YStr(acText);
}

// "Any" for the query's wildcard, else the number.
YStr ActorAnyText(int32_t p_iValue, int32_t p_iAny)
{
    return p_iValue == p_iAny ? YStr("Any") : YStr::Create("%d", p_iValue);
}

// Inverse of ActorAnyText: with -2 as the wildcard, -2 shows as "Any" and reads back as -2, while
// -1 stays a plain number.
int32_t ActorAnyValue(const YStr& p_krText, int32_t p_iAny)
{
    return p_krText == YStr("Any") ? p_iAny : cln::PropTextInt(p_krText);
}

}  // namespace

// ---- flags ----

int32_t CActorPropCtrlFlags::GetNumProperties()
{
    return m_rxActor.GetFlagsItem().FlagRowCount(CItemFlags::ERows::Actor);
}

PropRowDesc CActorPropCtrlFlags::GetProperty(int32_t p_iRow)
{
    return m_rxActor.GetFlagsItem().GetFlagRow(p_iRow, CItemFlags::ERows::Actor);
}

// Start follows the edit so that it runs with the new value, without waiting for playback to
// begin. The result is true even when the text changed nothing.
bool CActorPropCtrlFlags::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    CItemFlags& rxFlags = m_rxActor.GetFlagsItem();
    rxFlags.SetFlagRow(p_iRow, p_krText, CItemFlags::ERows::Actor);
    rxFlags.Start(*m_rxActor.GetSequence());
    return true;
}

// ---- links ----

int32_t CActorPropCtrlLinks::GetNumProperties()
{
    return m_rxActor.GetLinkItem().LinkRowCount();
}

PropRowDesc CActorPropCtrlLinks::GetProperty(int32_t p_iRow)
{
    return m_rxActor.GetLinkItem().GetLinkRow(p_iRow);
}

// Unlike the flags, the link item is started again only when SetLinkRow reports a change, and that
// report is also the result.
bool CActorPropCtrlLinks::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    CItemLink& rxLink = m_rxActor.GetLinkItem();
    const bool bChanged = rxLink.SetLinkRow(p_iRow, p_krText);
    if (bChanged) {
        rxLink.Start(*m_rxActor.GetSequence());
    }
    return bChanged;
}

// ---- start placement ----

PropRowDesc CActorPropCtrlMisc::GetProperty(int32_t p_iRow)
{
    const SeqStartPlacement& krPlace = m_rxActor.GetPlacement();
    switch (p_iRow) {
    case 0:
        return ActorCtrlRow(kiPropInt, "owner:", YStr::Create("%d\t%d\t%d", -1, 7, 1),
                            YStr::Create("%d", krPlace.m_iOwner));
    case 1:
        return ActorCtrlRow(kiPropReal, "scale:", YStr::Create("%.2f\t%.2f\t%.2f", 0.01, 10.0, 0.01),
                            YStr::Create("%.2f", static_cast<double>(krPlace.m_fScale)));
    case 2:
        return ActorCtrlRow(kiPropButton, "Assume Transform", YStr(), YStr());
    case 3:
        return StartLinkRow();
    default:
        return PropRowDesc();
    }
}

// Offers the links of the sequence's base position object by their codes, with "None" first. If
// that object does not exist, "None" is both the only choice and the value.
PropRowDesc CActorPropCtrlMisc::StartLinkRow() const
{
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    const CClntHndl xRef = m_rxActor.GetSequence()->GetBasePosHandle();
    YStr sChoices("None");
    YStr sValue("None");
    if (rxObjs.Exists(xRef)) {
        for (int32_t i = 0; i < rxObjs.GetNumLinks(xRef); ++i) {
            Vec3 vPos;
            Quat xRot;
            uint32_t dwCode = 0;
            if (rxObjs.GetLinkLocal(xRef, i, vPos, xRot, dwCode)) {
                sChoices += '\t';
                sChoices += ActorCodeText(dwCode);
            }
        }
        // A stored code that this object has no link for is shown as "None". The stored code is
        // left alone, so it shows again once the base object has such a link.
        const uint32_t dwStart = m_rxActor.GetPlacement().m_dwStartLink;
        if (rxObjs.GetLinkID(xRef, dwStart) >= 0) {
            sValue = ActorCodeText(dwStart);
        }
    }
    return ActorCtrlRow(kiPropText, "StartPos Link", sChoices, sValue);
}

// Row numbers must stay in step with GetProperty. True comes back only for a scale that was
// stored; the other rows return false even when they change something.
bool CActorPropCtrlMisc::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    SeqStartPlacement& rxPlace = m_rxActor.GetPlacement();
    switch (p_iRow) {
    case 0: {
        const int32_t iOwner = cln::PropTextInt(p_krText);
        if (iOwner != rxPlace.m_iOwner) {
            rxPlace.m_iOwner = iOwner;
            m_rxActor.GetSequence()->MarkDirty();
        }
        return false;
    }
    case 1: {
        // Beyond the float range counts as not finite.
        const double fText = cln::PropTextReal(p_krText);
        // The test also fails for NaN, since a comparison with NaN is false, so NaN and a text
        // such as 1e39 both become HUGE_VAL for SeqFiniteOk to turn down. This keeps the cast to
        // float below in range.
        const double fScale = std::fabs(fText) <= FLT_MAX ? fText : HUGE_VAL;
        if (!cln::SeqFiniteOk(fScale, "actor scale")) {
            return false;
        }
        rxPlace.m_fScale = static_cast<float>(fScale);
        // Without a valid object the scale is still kept in the placement, and PlaceAtStart and
        // Step apply it later.
        if (m_rxActor.IsValid()) {
            cln::SeqActorObj().SetScale(m_rxActor.GetObjHandle(), rxPlace.m_fScale);
        }
        return true;
    }
    case 2:
        AssumeTransform();
        return false;
    case 3:
        rxPlace.m_dwStartLink = cln::SeqCodeOf(p_krText.c_str());
        return false;
    default:
        return false;
    }
}

// Takes the object's present position and rotation as its start placement; scale and owner are not
// copied. The placement is stored before the rebuild so that the items are laid out from the new
// values.
void CActorPropCtrlMisc::AssumeTransform()
{
    if (!m_rxActor.IsValid()) {
        return;
    }
    const cln::SeqObjPlace xPlace = cln::SeqActorObj().GetPlace(m_rxActor.GetObjHandle());
    m_rxActor.GetPlacement().m_vPos = xPlace.m_vPos;
    m_rxActor.GetPlacement().m_xRot = xPlace.m_xRot;
    m_rxActor.RebuildAnims(m_rxActor.GetSequence()->GetStartTime());
}

// ---- object query ----

PropRowDesc CActorPropCtrlObjQuery::GetProperty(int32_t p_iRow)
{
    const SeqActorQuery& krQuery = m_rxActor.GetQuery();
    switch (p_iRow) {
    case 0: {
        YStr sChoices("UniqueWorldRegion");
        if (cln::ISeqRegions* pxRegions = cln::SeqRegions()) {
            for (const YStr& krName : pxRegions->GetRegionNames()) {
                sChoices += '\t';
                sChoices += krName;
            }
        }
        return ActorCtrlRow(kiPropText, "Region", sChoices, krQuery.m_sRegion);
    }
    case 1: {
        PropRowDesc xRow = ActorCtrlRow(kiPropText, "Class", krQuery.m_sClass, YStr());
        // The class is shown but not editable: the row is disabled, and SetProperty has no case
        // for row 1.
        xRow.m_bEnabled = false;
        return xRow;
    }
    case 2:
        // The wildcard is -2 here because -1 is a choice of its own; for the level, -1 is free to
        // mean "Any".
        return ActorCtrlRow(kiPropText, "Owner", YStr("Any\t-1\t0\t1\t2\t3\t4\t5\t6\t7"),
                            ActorAnyText(krQuery.m_iOwner, -2));
    case 3:
        return ActorCtrlRow(kiPropText, "Level", YStr("Any\t1\t2\t3\t4\t5"), ActorAnyText(krQuery.m_iLevel, -1));
    case 4:
        return ActorCtrlRow(kiPropText, "Name", krQuery.m_sName, YStr());
    default:
        return PropRowDesc();
    }
}

bool CActorPropCtrlObjQuery::SetProperty(int32_t p_iRow, const YStr& p_krText)
{
    SeqActorQuery& rxQuery = m_rxActor.GetQuery();
    switch (p_iRow) {
    case 0:
        rxQuery.m_sRegion = p_krText;
        return true;
    case 2:
        rxQuery.m_iOwner = ActorAnyValue(p_krText, -2);
        return true;
    case 3:
        rxQuery.m_iLevel = ActorAnyValue(p_krText, -1);
        return true;
    case 4:
        rxQuery.m_sName = p_krText;
        return false;
    default:
        return false;
    }
}

// ---- the actor's controls ----

namespace {

// Creates the control in the actor's own member on the first call and hands back the same object
// afterwards, so the reference holds only as long as that member does.
template <class T>
CPropCtrl& ActorCtrlOnce(std::unique_ptr<CPropCtrl>& p_rpxCtrl, CActor& p_rxActor)
{
    if (p_rpxCtrl == nullptr) {
        p_rpxCtrl = std::make_unique<T>(p_rxActor);
    }
    return *p_rpxCtrl;
}

}  // namespace

CPropCtrl& CActor::GetPropCtrlFlags()
{
    return ActorCtrlOnce<CActorPropCtrlFlags>(m_pxCtrlFlags, *this);
}

CPropCtrl& CActor::GetPropCtrlLinks()
{
    return ActorCtrlOnce<CActorPropCtrlLinks>(m_pxCtrlLinks, *this);
}

CPropCtrl& CActor::GetPropCtrlMisc()
{
    return ActorCtrlOnce<CActorPropCtrlMisc>(m_pxCtrlMisc, *this);
}

CPropCtrl& CActor::GetPropCtrlObjQuery()
{
    return ActorCtrlOnce<CActorPropCtrlObjQuery>(m_pxCtrlObjQuery, *this);
}
