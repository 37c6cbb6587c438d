/*
 * Holds a player's attribute set, script object and tech tree. The tree is derived from
 * m_xTechTreeDef and built only on demand: a tech-tree change clears m_bTreeValid, and the next
 * GetPlayerTechTree builds it again. Code that needs the tree must therefore go through that
 * method and not read m_xTechTree directly.
 */
#include "zem/zemPlayerBase.h"

#include "zem/zemObjBase.h"

namespace ZEM {

const char* const kpkPlayerBaseChannel = "Shared.PlayerBase";

namespace {

const char* const kpkAttackFactor = "AttackFactor";
const char* const kpkDefenseFactor = "DefenseFactor";

}  // namespace

CPlayerBase::CPlayerBase() : m_xTechTreeWatch(this)
{
    m_xTechTreeDef.SetOwner(&m_xTechTreeWatch);
}

CPlayerBase::~CPlayerBase() = default;

void CPlayerBase::OnChanged(uint32_t p_dwMask)
{
    // Only the flag is cleared here, so several changes in a row cost a single rebuild.
    if ((p_dwMask & UF_TechTree) != 0) {
        m_bTreeValid = false;
    }
}

void CPlayerBase::Init()
{
    InitAttribs();
    InitHook();
    // The script object is looked at last, when attributes and hook have been set up.
    if (m_pxScriptObject != nullptr) {
        m_pxScriptObject->OnInit();
    }
}

void CPlayerBase::SetAttribKeyMgr(CAttribKeyMgr* p_pxKeyMgr)
{
    if (m_pxAttribs != nullptr) {
        m_pxAttribs->SetKeyMgr(p_pxKeyMgr, m_pxAttribs->GetTypeCode());
    }
}

YStr CPlayerBase::GetClassName() const
{
    return m_pxScriptObject != nullptr ? m_pxScriptObject->GetClassName() : YStr("CPlayerBase");
}

float CPlayerBase::GetFactor(const char* p_pkKey) const
{
    // Without a set or key the factor is 1, which leaves a multiplied value unchanged. SetFactor
    // drops the value when there is no set, so reading it back then still gives 1.
    if (m_pxAttribs == nullptr || !m_pxAttribs->ContainsKey(p_pkKey)) {
        return 1.0f;
    }
    return m_pxAttribs->GetValueFloat(p_pkKey);
}

void CPlayerBase::SetFactor(const char* p_pkKey, float p_fFactor)
{
    if (m_pxAttribs != nullptr) {
        m_pxAttribs->SetValue(p_pkKey, p_fFactor);
    }
}

float CPlayerBase::GetPlayerAttackFactor() const
{
    return GetFactor(kpkAttackFactor);
}

void CPlayerBase::SetPlayerAttackFactor(float p_fFactor)
{
    SetFactor(kpkAttackFactor, p_fFactor);
}

float CPlayerBase::GetPlayerDefenseFactor() const
{
    return GetFactor(kpkDefenseFactor);
}

void CPlayerBase::SetPlayerDefenseFactor(float p_fFactor)
{
    SetFactor(kpkDefenseFactor, p_fFactor);
}

const Vesk::CTechTree& CPlayerBase::GetPlayerTechTree()
{
    if (!m_bTreeValid) {
        BuildTechTree(m_xTechTree);
        m_bTreeValid = true;
    }
    return m_xTechTree;
}

// The player's tree lists, below the object's class name, paths to look up in the object's own
// tree. One path whose node has a "visibility" above 0 is enough; a missing entry counts as 0.
bool CPlayerBase::CanProduceUnit(const CObjBase& p_krObj)
{
    const Vesk::CTechTree& krTree = GetPlayerTechTree();
    const Vesk::CTechTree xObjTree = p_krObj.GetTechTree();
    const Vesk::CTechTree::CNodeRef xBuildings = krTree.FindNodeRef("RevLookUp/BLDG/" + p_krObj.GetClassName());
    if (xBuildings.Get() == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < xBuildings->NumChildren(); ++i) {
        Vesk::CTechTree::CNode* pxChild = xBuildings->GetSub(i);
        if (pxChild == nullptr) {
            continue;
        }
        // The child belongs to the cached player tree, so values remembered from an earlier call
        // are dropped before GetValue.
        pxChild->ClearCachedValues();
        const Vesk::CTechTree::CNodeRef xNode = xObjTree.FindNodeRef(pxChild->GetValue());
        if (xNode.Get() != nullptr && xNode->GetSubValueI("visibility", 0) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace ZEM
