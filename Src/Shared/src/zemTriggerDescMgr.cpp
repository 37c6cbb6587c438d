/*
 * Owns the triggers and the folder tree that lists them, and carries out the edits on both.
 * Triggers live in m_vpxTriggers while folders hold plain pointers to them, so a trigger must
 * leave its folders before it is freed, which RemoveTriggerAt sees to. Lookups return the first
 * match, in the tree a folder before its children. New triggers take their guid from a source
 * shared by all managers, which has to be set beforehand, and their default name from
 * m_viFreeNumbers or, if that is empty, from the names in use.
 */
#include "zem/zemTriggerDescMgr.h"

#include "yem/yLexer.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace ZEM {

namespace {

const char* const kpkTrigMgrChannel = "Zem.Shared.Trigger";

// While this is null, MakeGuid fails and new triggers get a null guid.
CTriggerDescMgr::GuidSource g_pfTrigMgrGuidSource = nullptr;

// Leading decimal digits, saturating at INT32_MAX; 0 without any.
int32_t TrigMgrParseNumber(const char* p_pkText, int32_t p_iLength)
{
    int64_t iValue = 0;
    for (int32_t i = 0; i < p_iLength && p_pkText[i] >= '0' && p_pkText[i] <= '9'; ++i) {
        iValue = std::min<int64_t>(iValue * 10 + (p_pkText[i] - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(iValue);
}

// Collects the tokens the expression scanner hands out.
class CTrigMgrExprTokens final : public YLexer
{
public:
    // Judges each token alone and keeps no state on their order. One token that isn't allowed
    // clears m_bValid, and nothing sets it again.
    int32_t AddToken(uint32_t p_iKind, const char* p_pkText, int32_t /*p_iLine*/, int32_t /*p_iColumn*/) override
    {
        // The end token has to leave early: its kind isn't in iAllowed, so it would mark every
        // text as invalid.
        if (p_iKind == kiEOF) {
            return 0;
        }
        const bool bWord = p_iKind == kiIdent;
        const bool bOperatorWord = bWord && (std::strcmp(p_pkText, "or") == 0 || std::strcmp(p_pkText, "logor") == 0 ||
                                             std::strcmp(p_pkText, "and") == 0 || std::strcmp(p_pkText, "logand") == 0);
        const uint32_t iAllowed = kiWhitespace | kiNumber | kiOpenParen | kiCloseParen | kiOp | kiEOL;
        if (!bOperatorWord && (bWord || (p_iKind & iAllowed) == 0)) {
            m_bValid = false;
        }
        return 0;
    }

    bool m_bValid = true;
};

}  // namespace

CTriggerDescMgr::GuidSource CTriggerDescMgr::SetGuidSource(GuidSource p_pfSource)
{
    const GuidSource pfOld = g_pfTrigMgrGuidSource;
    g_pfTrigMgrGuidSource = p_pfSource;
    return pfOld;
}

// The root exists from here on, and the tree methods dereference m_pxRoot without a check.
// FindNodeByPath relies on the literal name Root.
CTriggerDescMgr::CTriggerDescMgr() : m_pxRoot(std::make_unique<CTriggerNode>(YStr("Root"))) {}

CTriggerDescMgr::~CTriggerDescMgr() = default;

bool CTriggerDescMgr::LoadKeyMgr(const char* p_pkConditionFile, const char* p_pkActionFile)
{
    Load(p_pkConditionFile);
    return m_xActionKeys.Load(p_pkActionFile);
}

bool CTriggerDescMgr::MakeGuid(CGuid& po_rxGuid) const
{
    if (g_pfTrigMgrGuidSource != nullptr && g_pfTrigMgrGuidSource(po_rxGuid)) {
        return true;
    }
    LogPrint(kpkTrigMgrChannel, kiLogError, "no GUID for a new trigger");
    po_rxGuid = CGuid();
    return false;
}

CGuid CTriggerDescMgr::CreateTrigger(const YStr& p_krName)
{
    auto pxTrigger = std::make_unique<CTriggerDesc>(this);
    // A failure here doesn't stop the creation: the trigger is added with a null guid, which the
    // caller gets back.
    MakeGuid(pxTrigger->m_xGuid);
    pxTrigger->m_sName = p_krName.IsEmpty() ? MakeDefaultName() : p_krName;
    CTriggerDesc* pxAdded = AdoptTrigger(std::move(pxTrigger));
    m_pxRoot->AddTrigger(pxAdded);
    return pxAdded->m_xGuid;
}

// Takes ownership but lists the trigger in no folder; that is left to the caller. The returned
// pointer survives growth of the vector, which moves the unique_ptrs and not the triggers.
CTriggerDesc* CTriggerDescMgr::AdoptTrigger(std::unique_ptr<CTriggerDesc> p_pxTrigger)
{
    p_pxTrigger->m_pxMgr = this;
    m_vpxTriggers.push_back(std::move(p_pxTrigger));
    return m_vpxTriggers.back().get();
}

YStr CTriggerDescMgr::MakeDefaultName()
{
    int32_t iNumber = 0;
    if (!m_viFreeNumbers.empty()) {
        iNumber = m_viFreeNumbers.front();
        // The last entry fills the hole, so nothing shifts but the order is lost: {2, 3, 5} gives
        // 2 and leaves {5, 3}, and the next name takes 5.
        m_viFreeNumbers.front() = m_viFreeNumbers.back();
        m_viFreeNumbers.pop_back();
    } else {
        for (const std::unique_ptr<CTriggerDesc>& krpxTrigger : m_vpxTriggers) {
            // A name shorter than three characters gives what it has.
            const int32_t iLength = krpxTrigger->m_sName.GetLength();
            const int32_t iFrom = std::max(0, iLength - 3);
            // Reads the last three characters, in step with the %03i below: with Trigger_007 as
            // the highest, the new name is Trigger_008. A name such as Gate counts as 0.
            iNumber = std::max(iNumber, TrigMgrParseNumber(krpxTrigger->m_sName.c_str() + iFrom, iLength - iFrom));
        }
        iNumber = iNumber < INT32_MAX ? iNumber + 1 : iNumber;
    }
    return YStr::Create("Trigger_%03i", iNumber);
}

int32_t CTriggerDescMgr::DeleteTrigger(const CGuid& p_krGuid)
{
    const int32_t iIndex = FindTriggerIndex(p_krGuid);
    if (iIndex < 0) {
        return -1;
    }
    m_viFreeNumbers.push_back(iIndex);
    RemoveTriggerAt(iIndex);
    return iIndex;
}

// Needs a valid index. The search repeats because more than one folder may list the trigger, and a
// listing left over would point at freed memory after the erase. Indexes above p_iIndex drop by
// one.
void CTriggerDescMgr::RemoveTriggerAt(int32_t p_iIndex)
{
    CTriggerDesc* pxTrigger = m_vpxTriggers[p_iIndex].get();
    for (CTriggerNode* pxNode = FindTriggerNode(pxTrigger); pxNode != nullptr; pxNode = FindTriggerNode(pxTrigger)) {
        pxNode->RemTrigger(pxTrigger);
    }
    m_vpxTriggers.erase(m_vpxTriggers.begin() + p_iIndex);
}

CTriggerDesc* CTriggerDescMgr::GetTrigger(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < NumTrigger() ? m_vpxTriggers[p_iIndex].get() : nullptr;
}

CTriggerDesc* CTriggerDescMgr::FindTrigger(const CGuid& p_krGuid) const
{
    return GetTrigger(FindTriggerIndex(p_krGuid));
}

int32_t CTriggerDescMgr::FindTriggerIndex(const CGuid& p_krGuid) const
{
    for (int32_t i = 0; i < NumTrigger(); ++i) {
        if (m_vpxTriggers[i]->m_xGuid == p_krGuid) {
            return i;
        }
    }
    return -1;
}

namespace {

// Tests the folder itself before going down, so a trigger listed in both a folder and its
// subfolder is reported in the outer one.
CTriggerNode* TrigMgrFindListing(CTriggerNode& p_rxNode, const CTriggerDesc* p_pkTrigger)
{
    if (p_rxNode.FindTrigger(p_pkTrigger) >= 0) {
        return &p_rxNode;
    }
    for (std::unique_ptr<CTriggerNode>& rpxChild : p_rxNode.m_vpxChildren) {
        if (CTriggerNode* pxFound = TrigMgrFindListing(*rpxChild, p_pkTrigger)) {
            return pxFound;
        }
    }
    return nullptr;
}

CTriggerNode* TrigMgrFindNamed(CTriggerNode& p_rxNode, const YStr& p_krName)
{
    if (p_rxNode.m_sName == p_krName) {
        return &p_rxNode;
    }
    for (std::unique_ptr<CTriggerNode>& rpxChild : p_rxNode.m_vpxChildren) {
        if (CTriggerNode* pxFound = TrigMgrFindNamed(*rpxChild, p_krName)) {
            return pxFound;
        }
    }
    return nullptr;
}

}  // namespace

CTriggerNode* CTriggerDescMgr::FindTriggerNode(const CTriggerDesc* p_pkTrigger) const
{
    return p_pkTrigger == nullptr ? nullptr : TrigMgrFindListing(*m_pxRoot, p_pkTrigger);
}

CTriggerNode* CTriggerDescMgr::FindNodeByName(const YStr& p_krName) const
{
    return TrigMgrFindNamed(*m_pxRoot, p_krName);
}

// Returns the trigger's index in the target folder, or -1 if p_pxFrom doesn't list it. If both
// folders are the same the removal is skipped, as it would undo the listing.
int32_t CTriggerDescMgr::MoveTrigger(CTriggerDesc* p_pxTrigger, CTriggerNode* p_pxFrom, CTriggerNode* p_pxTo)
{
    if (p_pxTrigger == nullptr || p_pxFrom == nullptr || p_pxTo == nullptr) {
        return -1;
    }
    if (p_pxFrom->FindTrigger(p_pxTrigger) < 0) {
        return -1;
    }
    p_pxTo->AddTrigger(p_pxTrigger);
    if (p_pxFrom != p_pxTo) {
        p_pxFrom->RemTrigger(p_pxTrigger);
    }
    return p_pxTo->FindTrigger(p_pxTrigger);
}

void CTriggerDescMgr::DeleteTriggersIn(CTriggerNode& p_rxNode)
{
    for (std::unique_ptr<CTriggerNode>& rpxChild : p_rxNode.m_vpxChildren) {
        DeleteTriggersIn(*rpxChild);
    }
    // By identity: guids need not be unique (a null one when none could be
    // made), and a guid could name another trigger than the listed one.
    const std::vector<CTriggerDesc*> vpxListed = p_rxNode.m_vpxTriggers;
    // RemoveTriggerAt edits the folder's own list, so the loop runs over a copy. A trigger listed
    // twice is gone by its second turn; the search compares addresses only and then finds nothing.
    for (CTriggerDesc* pxTrigger : vpxListed) {
        const auto it = std::find_if(
            m_vpxTriggers.begin(), m_vpxTriggers.end(),
            [&](const std::unique_ptr<CTriggerDesc>& p_krpxTrigger) { return p_krpxTrigger.get() == pxTrigger; });
        if (it != m_vpxTriggers.end()) {
            const int32_t iIndex = static_cast<int32_t>(it - m_vpxTriggers.begin());
            m_viFreeNumbers.push_back(iIndex);
            RemoveTriggerAt(iIndex);
        }
    }
}

void CTriggerDescMgr::DeleteNodeAndSubs(CTriggerNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return;
    }
    // Triggers go first, while the subtree still leads to them. The detached folder is freed at
    // the end, so p_pxNode is no longer valid for the caller unless it is the root, which stays
    // and only loses its contents.
    DeleteTriggersIn(*p_pxNode);
    if (p_pxNode == m_pxRoot.get()) {
        p_pxNode->m_vpxChildren.clear();
        return;
    }
    CTriggerNode* pxParent = p_pxNode->GetParent();
    pxParent->DetachChild(pxParent->IndexOfChild(p_pxNode));
}

CTriggerNode* CTriggerDescMgr::AddChildNode(CTriggerNode* p_pxParent, const YStr& p_krName)
{
    if (p_pxParent == nullptr) {
        return nullptr;
    }
    return p_pxParent->AddChild(std::make_unique<CTriggerNode>(p_krName));
}

bool CTriggerDescMgr::MoveChildNode(CTriggerNode* p_pxNode, int32_t p_iIndex, bool p_bUp)
{
    if (p_pxNode == nullptr) {
        return false;
    }
    // Index 0 moved up gives -1 and the last index moved down gives iCount; both are refused
    // below.
    const int32_t iOther = p_bUp ? p_iIndex - 1 : p_iIndex + 1;
    const int32_t iCount = p_pxNode->NumChildren();
    if (p_iIndex < 0 || p_iIndex >= iCount || iOther < 0 || iOther >= iCount) {
        return false;
    }
    std::swap(p_pxNode->m_vpxChildren[p_iIndex], p_pxNode->m_vpxChildren[iOther]);
    return true;
}

bool CTriggerDescMgr::MoveNode(CTriggerNode* p_pxNode, CTriggerNode* p_pxNewParent)
{
    // A folder can't move below one it contains: the subtree would be cut off from the root and
    // own itself.
    if (p_pxNode == nullptr || p_pxNewParent == nullptr || p_pxNode == m_pxRoot.get() ||
        p_pxNode->Contains(p_pxNewParent)) {
        LogPrint(kpkTrigMgrChannel, kiLogWarn, "trigger folder move refused");
        return false;
    }
    // The folder itself moves with what it holds: the same outcome as a copy
    // at the end of the new parent, and pointers to it stay good.
    CTriggerNode* pxOldParent = p_pxNode->GetParent();
    p_pxNewParent->AddChild(pxOldParent->DetachChild(pxOldParent->IndexOfChild(p_pxNode)));
    return true;
}

bool CTriggerDescMgr::DeleteNode(CTriggerNode* p_pxNode)
{
    if (p_pxNode == nullptr || p_pxNode == m_pxRoot.get()) {
        return false;
    }
    CTriggerNode* pxParent = p_pxNode->GetParent();
    // pxOwned keeps the folder alive while its children move up to the parent, and frees it on
    // return. Taking child 0 each time hands them over in their old order. Unlike
    // DeleteNodeAndSubs, no trigger is deleted.
    std::unique_ptr<CTriggerNode> pxOwned = pxParent->DetachChild(pxParent->IndexOfChild(p_pxNode));
    while (pxOwned->NumChildren() > 0) {
        pxParent->AddChild(pxOwned->DetachChild(0));
    }
    return true;
}

// Walks up to the root and puts each name in front: folder B in A gives Root/A/B/, with a slash at
// the end. Null gives an empty path.
YStr CTriggerDescMgr::GetNodePath(const CTriggerNode* p_pkNode)
{
    YStr sPath;
    for (const CTriggerNode* pkWalk = p_pkNode; pkWalk != nullptr; pkWalk = pkWalk->GetParent()) {
        sPath = pkWalk->m_sName + "/" + sPath;
    }
    return sPath;
}

// Empty pieces are dropped, so the closing slash from GetNodePath does no harm, and a leading Root
// is optional: Root/A/B/ and A/B lead to the same folder.
CTriggerNode* CTriggerDescMgr::FindNodeByPath(const YStr& p_krPath) const
{
    std::vector<std::string> vsPieces;
    std::string sPiece;
    for (const char* pkChar = p_krPath.c_str(); *pkChar != 0; ++pkChar) {
        if (*pkChar == '/') {
            if (!sPiece.empty()) {
                vsPieces.push_back(sPiece);
            }
            sPiece.clear();
        } else {
            sPiece += *pkChar;
        }
    }
    if (!sPiece.empty()) {
        vsPieces.push_back(sPiece);
    }
    if (vsPieces.empty()) {
        return nullptr;
    }
    CTriggerNode* pxNode = m_pxRoot.get();
    for (size_t i = vsPieces[0] == "Root" ? 1 : 0; i < vsPieces.size(); ++i) {
        const int32_t iChild = pxNode->GetChildIdx(YStr(vsPieces[i].c_str()));
        // A piece without a matching child leaves the walk where it is: with no X in A, A/X ends
        // at A. Null comes back if the walk never left the root and the last piece isn't Root.
        pxNode = iChild >= 0 ? pxNode->GetChild(iChild) : pxNode;
    }
    if (vsPieces.back() == "Root" || pxNode != m_pxRoot.get()) {
        return pxNode;
    }
    return nullptr;
}

// Both tests are needed: the scan has to reach its end, and each token on the way has to be
// allowed. A word such as foo clears m_bValid even if the scan itself succeeds.
bool CTriggerDescMgr::ValidateExpression(const YStr& p_krText)
{
    CTrigMgrExprTokens xTokens;
    return xTokens.Tokenize(p_krText.c_str()) == YLexer::kiTokenizeDone && xTokens.m_bValid;
}

void CTriggerDescMgr::Clear()
{
    FreeClipboard();
    // The listings go before the triggers, so no folder is left pointing at a freed one. The root
    // object itself stays.
    m_pxRoot->m_vpxChildren.clear();
    m_pxRoot->ClearTrigger();
    m_vpxTriggers.clear();
}

}  // namespace ZEM
