/*
 * Shows a particle effect in the world from an item's Start to its End and supplies the editor
 * rows that set it up. The effect type is a path with slashes into a property tree that is shared
 * by the items; the value found there names the class from which Start creates an object, held in
 * m_xObj. Position, rotation and owner live in the item and are also passed to a live object,
 * whereas a new type takes effect at the next Start. The property control shows one row per path
 * level, and a choice in one row drops the levels below it.
 */
#include "clnSeq/clnItemParticle.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnItemLight.h"
#include "clnSeq/clnSeqActorObj.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSequence.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace {

// clang-format off
constexpr SeqItemWindowDesc kxParticleWindow = {
    "Particle", "Particle", 0xff370b0f, 0xff371118, true, 18, 8, true,
};
// clang-format on

constexpr const char* kpkSelectType = "select type";

// Joins the first p_iCount levels, or fewer if the list is shorter: "fire", "big", "blue" with a
// count of 2 gives "fire/big".
YStr SeqJoinLevels(const std::vector<YStr>& p_krvsLevels, size_t p_iCount)
{
    YStr sPath;
    for (size_t i = 0; i < p_iCount && i < p_krvsLevels.size(); ++i) {
        if (i > 0) {
            sPath += '/';
        }
        sPath += p_krvsLevels[i];
    }
    return sPath;
}

// Each name is followed by a tab, the last one too. A null node gives empty text, so a path that
// leads nowhere offers no choices.
YStr SeqChildNames(const CPropDB::CNode* p_pkNode)
{
    YStr sNames;
    for (int32_t i = 0; p_pkNode != nullptr && i < p_pkNode->NumChildren(); ++i) {
        sNames += p_pkNode->GetChild(i)->Name();
        sNames += '\t';
    }
    return sNames;
}

}  // namespace

namespace cln {

CSeqParticleData& CSeqParticleData::Get()
{
    static CSeqParticleData s_xData;
    return s_xData;
}

void CSeqParticleData::LoadOnce()
{
    if (m_bTried) {
        return;
    }
    // Set before loading, so a file that fails is not tried and logged again for each new item.
    // Forget clears the flag to allow another load.
    m_bTried = true;
    const YStr sPath = ISeqHost::Get().GetDataRoot() + kpkFile;
    if (!m_xDB.Load(sPath.c_str()).IsOk()) {
        YLogHook::Log(CItemParticle::kpkChannel, kiLogError, "can't load particle data file '%s'", sPath.c_str());
    }
}

void CSeqParticleData::Forget()
{
    m_xDB.Clear();
    m_bTried = false;
}

YStr CSeqParticleData::ClassOf(const YStr& p_krPath) const
{
    // The root has no path of its own, so its value is read directly. A path without a value gives
    // empty text, on which Start creates nothing.
    return p_krPath.IsEmpty() ? m_xDB.GetRoot()->Value() : m_xDB.GetValueS(p_krPath.c_str(), YStr());
}

}  // namespace cln

CItemParticle::CItemParticle() : m_vPos(cln::SeqViewLookAt())
{
    cln::CSeqParticleData::Get().LoadOnce();
    // Calls the base version directly, because a fresh item needs the default length but no
    // control update.
    CSeqGlobalItem::SetLength(1.0f, false);
}

CItemParticle::~CItemParticle()
{
    DeleteEffect();
}

const SeqItemWindowDesc& CItemParticle::WindowDesc()
{
    return kxParticleWindow;
}

const SeqItemWindowDesc& CItemParticle::GetWindowDesc() const
{
    return WindowDesc();
}

std::unique_ptr<CItemPropCtrl> CItemParticle::NewPropCtrl(cln::ISeqItemWindow* p_pxWindow)
{
    return std::make_unique<CItemPropCtrlParticle>(p_pxWindow, *this);
}

CObj* CItemParticle::GetActorObj() const
{
    // This is the control's marker, not the effect object in m_xObj.
    return GetCtrl() != nullptr ? GetCtrl()->GetMarkerObj() : nullptr;
}

// Can be called repeatedly: Start, End, Reset and the destructor all use it. The handle is cleared
// even if its object is already gone, so the item does not hold on to a stale one.
void CItemParticle::DeleteEffect()
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr != nullptr && m_xObj.GetObj() != nullptr) {
        pxMgr->DeleteObj(m_xObj);
    }
    m_xObj.Invalidate();
}

void CItemParticle::Start(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    const YStr sClass = cln::CSeqParticleData::Get().ClassOf(m_sType);
    if (sClass.IsEmpty()) {
        return;
    }
    // Starting again replaces the effect of an earlier run instead of adding a second.
    DeleteEffect();
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    if (!rxObjs.FindGfxEntry(sClass, iSet, iEntry)) {
        YLogHook::Log(kpkChannel, kiLogError,
                      "Sequence Particle has no GFX. GraphicSetEntry for Class: '%s' not found!", sClass.c_str());
        return;
    }
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        return;
    }
    CObj* pxObj = new CObj();
    pxObj->SetGuid(cln::SeqNewGuid());
    m_xObj = pxMgr->AddObj(pxObj);
    // Without a handle the manager has not taken the object, so it must be destroyed here.
    if (m_xObj.AsInt() == CClntHndl::kiNone) {
        pxObj->Destroy();
        return;
    }
    pxObj->SetGraphicSetEntry(iSet, iEntry);
    pxObj->SetPos(m_vPos.x, m_vPos.y, m_vPos.z);
    pxObj->SetRot(m_qRot.x, m_qRot.y, m_qRot.z, m_qRot.w);
    pxObj->SetOwner(m_iOwner);
    // The animation is started only if the class has it; otherwise the object stays as placed.
    if (rxObjs.FindAliasAnim(sClass, YStr(kpkAnim)) >= 0) {
        rxObjs.SetAnim(m_xObj, YStr(kpkAnim), kiAnimMode, 0);
    }
}

void CItemParticle::End(CSequence& p_rxSequence)
{
    (void)p_rxSequence;
    DeleteEffect();
}

void CItemParticle::Reset()
{
    DeleteEffect();
}

void CItemParticle::SetStart(float p_fStart, bool p_bClamp)
{
    CSeqGlobalItem::SetStart(p_fStart, p_bClamp);
    AfterPlace();
}

void CItemParticle::SetLength(float p_fLength, bool p_bClamp)
{
    // An unchanged length skips the base call and the control's Replace.
    if (p_fLength == GetLength()) {
        return;
    }
    CSeqGlobalItem::SetLength(p_fLength, p_bClamp);
    AfterPlace();
}

void CItemParticle::AfterPlace() const
{
    if (GetCtrl() != nullptr) {
        GetCtrl()->Replace();
    }
}

void CItemParticle::Dirty() const
{
    if (CSequence* pxSequence = GetSequence()) {
        pxSequence->MarkDirty();
    }
}

void CItemParticle::SetPos(const Vec3& p_krvPos)
{
    // The member is what the next Start uses; the live object is moved as well if there is one.
    // SetRot and SetOwner work in the same way.
    m_vPos = p_krvPos;
    if (CObj* pxObj = m_xObj.GetObj()) {
        pxObj->SetPos(m_vPos.x, m_vPos.y, m_vPos.z);
    }
    Dirty();
}

void CItemParticle::SetRot(const Quat& p_krxRot)
{
    m_qRot = p_krxRot;
    if (CObj* pxObj = m_xObj.GetObj()) {
        pxObj->SetRot(m_qRot.x, m_qRot.y, m_qRot.z, m_qRot.w);
    }
    Dirty();
}

void CItemParticle::SetOwner(int32_t p_iOwner)
{
    m_iOwner = p_iOwner;
    if (CObj* pxObj = m_xObj.GetObj()) {
        pxObj->SetOwner(m_iOwner);
    }
    Dirty();
}

// Only stores the path. ChooseType is the full step for a user's choice, which also updates the
// marker and the length.
void CItemParticle::SetType(const YStr& p_krType)
{
    m_sType = p_krType;
    Dirty();
}

void CItemParticle::ChooseType(const YStr& p_krType)
{
    SetType(p_krType);
    if (GetCtrl() != nullptr) {
        GetCtrl()->UpdateMarker();
    }
    const YStr sClass = cln::CSeqParticleData::Get().ClassOf(m_sType);
    cln::ISeqActorObj& rxObjs = cln::SeqActorObj();
    int32_t iSet = -1;
    int32_t iEntry = -1;
    // The graphic lookup serves only as a test here, so iSet and iEntry go unused. An empty class
    // is ruled out first and skips both lookups.
    const int32_t iAnim = !sClass.IsEmpty() && rxObjs.FindGfxEntry(sClass, iSet, iEntry)
                              ? rxObjs.FindAliasAnim(sClass, YStr(kpkAnim))
                              : -1;
    const int32_t iFrames = iAnim >= 0 ? rxObjs.GetAliasAnimFrames(sClass, iAnim) : -1;
    // The item becomes as long as the effect's animation. A missing class, graphic or animation,
    // or one without frames, falls back to 1.0.
    SetLength(iFrames > 0 ? cln::SeqFrameTime(iFrames) : 1.0f, false);
}

std::vector<YStr> CItemParticle::GetLevels() const
{
    std::vector<YStr> vsLevels;
    // An empty type must give no levels instead of one empty level, since the row count and NodeAt
    // build on the number of levels.
    if (m_sType.IsEmpty()) {
        return vsLevels;
    }
    int32_t iFrom = 0;
    for (;;) {
        const int32_t iSlash = m_sType.Find('/', iFrom);
        if (iSlash < 0) {
            vsLevels.push_back(m_sType.Mid(iFrom));
            return vsLevels;
        }
        // Empty parts are kept, so "fire//big" gives three levels and a trailing slash gives an
        // empty last one.
        vsLevels.push_back(m_sType.Mid(iFrom, iSlash - iFrom));
        iFrom = iSlash + 1;
    }
}

void CItemParticle::DoYArc(YArc& p_rxArc)
{
    CSeqGlobalItem::DoYArc(p_rxArc);
    uint32_t iVersion = kiKindVersion;
    ::DoYArc(p_rxArc, iVersion);
    ::DoYArc(p_rxArc, m_sType);
    ::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_vPos.x), m_vPos.y), m_vPos.z);
    // Version 0 data ends after the type and position. Version 1 added the rotation and version 2
    // the owner; for older data those members keep their present values.
    if (iVersion >= 1) {
        ::DoYArc(::DoYArc(::DoYArc(::DoYArc(p_rxArc, m_qRot.x), m_qRot.y), m_qRot.z), m_qRot.w);
    }
    if (iVersion >= 2) {
        ::DoYArc(p_rxArc, m_iOwner);
    }
}

// Finds the node that the first p_iCount levels lead to, with the root for none. Both users of the
// result accept null.
CPropDB::CNode* CItemPropCtrlParticle::NodeAt(const std::vector<YStr>& p_krvsLevels, size_t p_iCount) const
{
    CPropDB& rxDB = cln::CSeqParticleData::Get().GetDB();
    // An empty path would name a child without a name.
    if (p_iCount == 0 || p_krvsLevels.empty()) {
        return rxDB.GetRoot();
    }
    return rxDB.GetNode(SeqJoinLevels(p_krvsLevels, p_iCount).c_str());
}

bool CItemPropCtrlParticle::HasNextRow() const
{
    const std::vector<YStr> vsLevels = m_rxParticle.GetLevels();
    const CPropDB::CNode* pkNode = NodeAt(vsLevels, vsLevels.size());
    if (pkNode == nullptr || pkNode->NumChildren() == 0) {
        return false;
    }
    // A node whose single child is "length" counts as the end of the path, so no further choice is
    // offered.
    return !(pkNode->NumChildren() == 1 && pkNode->GetChild(0)->Name() == YStr("length"));
}

int32_t CItemPropCtrlParticle::NumKindRows()
{
    // Two fixed rows, one per level and perhaps a prompt. "fire/big" with further children gives 2
    // + 2 + 1 = 5: rows 2 and 3 show the levels and row 4 the prompt.
    return 2 + static_cast<int32_t>(m_rxParticle.GetLevels().size()) + (HasNextRow() ? 1 : 0);
}

PropRowDesc CItemPropCtrlParticle::GetKindRow(int32_t p_iRow)
{
    PropRowDesc xRow;
    if (p_iRow == 0) {
        xRow.m_iKind = kiPropVector;
        xRow.m_sLabel = "Pos";
        xRow.m_sChoices = m_rxParticle.GetPos().ToYStr();
        return xRow;
    }
    if (p_iRow == 1) {
        xRow.m_iKind = kiPropInt;
        xRow.m_sLabel = "owner:";
        xRow.m_sChoices = YStr::Create("%d\t%d\t%d", -1, 7, 1);
        xRow.m_sValue = YStr::Create("%d", m_rxParticle.GetOwner());
        return xRow;
    }
    const std::vector<YStr> vsLevels = m_rxParticle.GetLevels();
    const size_t iLevel = static_cast<size_t>(p_iRow - 2);
    if (iLevel < vsLevels.size()) {
        // A level's choices are the children of the node above it, so row 2 lists the children of
        // the root and row 3 those of the first level.
        xRow.m_sChoices = SeqChildNames(NodeAt(vsLevels, iLevel));
        xRow.m_sValue = vsLevels[iLevel];
        return xRow;
    }
    // The prompt comes first in the list and is the selected value until a real child is picked.
    xRow.m_sChoices = YStr(kpkSelectType) + "\t" + SeqChildNames(NodeAt(vsLevels, vsLevels.size()));
    xRow.m_sValue = kpkSelectType;
    return xRow;
}

bool CItemPropCtrlParticle::SetKindRow(int32_t p_iRow, const YStr& p_krText)
{
    if (p_iRow == 0) {
        Vec3 vPos;
        (void)vPos.FromYStr(p_krText);
        m_rxParticle.SetPos(vPos);
        return true;
    }
    if (p_iRow == 1) {
        m_rxParticle.SetOwner(cln::PropTextInt(p_krText));
        return true;
    }
    // The prompt of the next level's row chooses nothing.
    if (p_krText == YStr(kpkSelectType) || p_krText.IsEmpty()) {
        return false;
    }
    std::vector<YStr> vsLevels = m_rxParticle.GetLevels();
    // Keeps only the levels above the changed row. With "fire/big/blue", picking "small" in row 3
    // keeps min(3, 1) = 1 level and gives "fire/small". In the prompt's row all levels stay and
    // the choice is appended; the minimum keeps resize from padding with empty levels.
    vsLevels.resize(std::min(vsLevels.size(), static_cast<size_t>(p_iRow - 2)));
    vsLevels.push_back(p_krText);
    m_rxParticle.ChooseType(SeqJoinLevels(vsLevels, vsLevels.size()));
    return true;
}
