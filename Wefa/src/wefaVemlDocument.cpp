/*
 * Holds the node tree of a VEML document and the indexes and searches built on it. Nodes own their
 * children and keep the words after a tag as arguments, from which names and titles are derived.
 * IndexTree walks the finished tree, collects the title and the headings in document order and
 * numbers them. AddTopicsToTree then uses those numbers to rebuild the nesting, so it needs
 * IndexTree to have run since the last ReplaceRoot or change to the tree. Searches and indexing
 * stop at a depth limit.
 */
#include "wefa/wefaVemlDocument.h"

#include "wefa/wefaVemlParser.h"

#include <cstring>

namespace Weve {

namespace {
// One row of kaxVemlKinds. The row's position is the kind number, so rows must stay in the order
// of the VT_ values.
struct SVemlKindEntry
{
    const char* m_pkName;
    EVemlClass m_eClass;
};

// clang-format off
constexpr SVemlKindEntry kaxVemlKinds[VT_NumKinds] = {
    {"invalid", VC_OpenUntilReplaced}, {"root", VC_OpenUntilReplaced}, {"text", VC_Leaf}, {"document", VC_Leaf},
    {"version", VC_Leaf}, {"date", VC_Leaf}, {"comment", VC_Leaf}, {"history", VC_Leaf},
    {"chapter", VC_OpenUntilReplaced}, {"section", VC_OpenUntilReplaced}, {"subsection", VC_OpenUntilReplaced},
    {"subsubsection", VC_OpenUntilReplaced}, {"subsubsubsection", VC_OpenUntilReplaced}, {"label", VC_Leaf},
    {"fixed", VC_OpenUntilClosed}, {"pre", VC_OpenUntilClosed}, {"code", VC_OpenUntilClosed},
    {"i", VC_OpenUntilClosed}, {"u", VC_OpenUntilClosed}, {"x", VC_OpenUntilClosed}, {"color", VC_OpenUntilClosed},
    {"p", VC_Leaf}, {"br", VC_Leaf}, {"list", VC_OpenUntilClosed}, {"nlist", VC_OpenUntilClosed},
    {"table", VC_OpenUntilClosed}, {"tr", VC_OpenUntilClosed}, {"td", VC_OpenUntilClosed}, {"img", VC_Leaf},
    {"ref", VC_OpenUntilClosed}, {"helpitem", VC_OpenUntilClosed}, {"helptext", VC_OpenUntilClosed},
};
// clang-format on

constexpr const char* kapkVemlHelpTextNames[] = {"tooltip", "tooltipshort", "tooltipmedium", "tooltiplong"};

// Joins the words from p_iFirst on with single spaces. A start beyond the end gives an empty
// string.
YStr VemlJoinWords(const std::vector<YStr>& p_krWords, size_t p_iFirst)
{
    YStr sJoined;
    for (size_t i = p_iFirst; i < p_krWords.size(); ++i) {
        if (i > p_iFirst) {
            sJoined += ' ';
        }
        sJoined += p_krWords[i];
    }
    return sJoined;
}

// Depth-first, and the first match wins. With p_bSectionsOnly a node that is no topic cannot
// match, but its children are still searched, unlike in FindTopicAt.
const CVemlNode* VemlFindNode(const CVemlNode& p_krNode, const YStr& p_krName, bool p_bSectionsOnly, int32_t p_iDepth)
{
    if (p_iDepth > CVemlNode::kiMaxDepth) {
        return nullptr;
    }
    if ((!p_bSectionsOnly || p_krNode.IsTopic()) && p_krNode.GetName() == p_krName) {
        return &p_krNode;
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        if (const CVemlNode* pxFound = VemlFindNode(*p_krNode.GetChild(i), p_krName, p_bSectionsOnly, p_iDepth + 1)) {
            return pxFound;
        }
    }
    return nullptr;
}

// Help items directly below the node that have a topic name.
void VemlAddHelpItems(const CVemlNode& p_krNode, CPropDB::CNode& p_rxParent)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        const CVemlNode& krItem = *p_krNode.GetChild(i);
        YStr sName;
        YStr sTitle;
        krItem.GetTopicName(sName, sTitle);
        // The name is empty just when the item has no usable words at all, because GetTopicName
        // falls back to the title.
        if (krItem.GetKind() == VT_HelpItem && !sName.IsEmpty()) {
            p_rxParent.AddChild(new CPropDB::CNode(sTitle, sName));
        }
    }
}

// The depth is the position of the last non-zero counter: 2 gives 0, 2.1 gives 1 and 2.0.1 gives
// 2. A heading without any number keeps the depth of the one before.
int32_t VemlHeadingDepth(const CVemlNode& p_krHeading, int32_t p_iPrevious)
{
    for (int32_t i = CVemlNode::kiLevels - 1; i >= 0; --i) {
        if (p_krHeading.GetNumber(i) != 0) {
            return i;
        }
    }
    return p_iPrevious;
}
}  // namespace

// Exact, case-sensitive match. The tooltip names are aliases that all map to VT_HelpText; anything
// unknown is VT_Invalid.
int32_t CVemlNode::KindOfName(const char* p_pkName)
{
    for (int32_t i = VT_Root; i < VT_NumKinds; ++i) {
        if (std::strcmp(kaxVemlKinds[i].m_pkName, p_pkName) == 0) {
            return i;
        }
    }
    for (const char* pkName : kapkVemlHelpTextNames) {
        if (std::strcmp(pkName, p_pkName) == 0) {
            return VT_HelpText;
        }
    }
    return VT_Invalid;
}

const char* CVemlNode::NameOfKind(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < VT_NumKinds ? kaxVemlKinds[p_iKind].m_pkName : "invalid";
}

EVemlClass CVemlNode::ClassOfKind(int32_t p_iKind)
{
    return p_iKind >= 0 && p_iKind < VT_NumKinds ? kaxVemlKinds[p_iKind].m_eClass : VC_OpenUntilReplaced;
}

// Chapter is 1 and each deeper heading adds one, 0 means no heading. This needs the heading kinds
// to be consecutive.
int32_t CVemlNode::HeadingLevel(int32_t p_iKind)
{
    return p_iKind >= VT_Chapter && p_iKind <= VT_Subsubsubsection ? p_iKind - VT_Chapter + 1 : 0;
}

CVemlNode* CVemlNode::AddChild(int32_t p_iKind)
{
    return AdoptChild(std::make_unique<CVemlNode>(p_iKind));
}

// Takes ownership. The returned pointer stays valid when more children are added, because the
// vector moves the unique_ptrs and not the nodes.
CVemlNode* CVemlNode::AdoptChild(std::unique_ptr<CVemlNode> p_pxChild)
{
    m_axChildren.push_back(std::move(p_pxChild));
    return m_axChildren.back().get();
}

CVemlNode* CVemlNode::AddArgs(std::initializer_list<const char*> p_axArgs)
{
    for (const char* pkArg : p_axArgs) {
        m_asArgs.emplace_back(pkArg);
    }
    return this;
}

void CVemlNode::SetNumber(const int32_t (&p_kraiNumber)[kiLevels])
{
    std::memcpy(m_aiNumber, p_kraiNumber, sizeof(m_aiNumber));
}

// The value after -name, or else the first argument, in its original case. GetTopicName builds a
// different, lower-case name from the same words.
YStr CVemlNode::GetName() const
{
    const YStr sName = GetOption("-name");
    if (!sName.IsEmpty()) {
        return sName;
    }
    return m_asArgs.empty() ? YStr() : m_asArgs.front();
}

YStr CVemlNode::GetOption(const char* p_pkOption) const
{
    // Each position is tested, not just every second one. Stopping one short of the end means an
    // option that is the last word has no value and is not found.
    for (size_t i = 0; i + 1 < m_asArgs.size(); ++i) {
        if (m_asArgs[i] == p_pkOption) {
            return m_asArgs[i + 1];
        }
    }
    return YStr();
}

bool CVemlNode::IsTopic() const
{
    return m_iKind == VT_Root || HeadingLevel(m_iKind) != 0 || m_iKind == VT_HelpItem;
}

// "-name Intro Getting Started" gives name "intro" and title "Getting Started"; plain "Getting
// Started" gives "getting_started". The first form needs at least three words. Names come out in
// lower case, so FindTopic must be given a lower-case name.
void CVemlNode::GetTopicName(YStr& po_rsName, YStr& po_rsTitle) const
{
    po_rsName.Empty();
    if (m_asArgs.size() >= 3 && m_asArgs[0] == "-name") {
        po_rsName = m_asArgs[1].ToLower();
        po_rsTitle = VemlJoinWords(m_asArgs, 2);
    } else {
        po_rsTitle = VemlJoinWords(m_asArgs, 0);
    }
    if (po_rsName.IsEmpty()) {
        po_rsName = po_rsTitle.ToLower();
        po_rsName.Replace(' ', '_');
    }
}

const CVemlNode* CVemlNode::FindTopic(const YStr& p_krName, bool p_bTopicsOnly) const
{
    return FindTopicAt(p_krName, p_bTopicsOnly, 0);
}

const CVemlNode* CVemlNode::FindTopicAt(const YStr& p_krName, bool p_bTopicsOnly, int32_t p_iDepth) const
{
    // With p_bTopicsOnly a node that is no topic ends the search of its whole branch, so a topic
    // nested inside a table, for example, is not found.
    if ((p_bTopicsOnly && !IsTopic()) || p_iDepth > kiMaxDepth) {
        return nullptr;
    }
    YStr sName;
    YStr sTitle;
    GetTopicName(sName, sTitle);
    if (sName == p_krName) {
        return this;
    }
    for (const std::unique_ptr<CVemlNode>& krChild : m_axChildren) {
        if (const CVemlNode* pxFound = krChild->FindTopicAt(p_krName, p_bTopicsOnly, p_iDepth + 1)) {
            return pxFound;
        }
    }
    return nullptr;
}

CVemlDocument* CVemlDocument::LoadFile(const YStr& p_krFileName)
{
    CVemlParser xParser;
    return xParser.LoadFile(p_krFileName);
}

void CVemlDocument::ReplaceRoot(std::unique_ptr<CVemlNode> p_pxRoot)
{
    m_pxRoot = std::move(p_pxRoot);
    // The headings are plain pointers into the old tree, which is gone now. They stay empty until
    // IndexTree runs again.
    m_axHeadings.clear();
    m_sTitle.Empty();
}

void CVemlDocument::IndexTree()
{
    m_axHeadings.clear();
    m_sTitle.Empty();
    // Collected through a local list of non-const pointers because numbering changes the nodes;
    // the member list is filled afterwards.
    std::vector<CVemlNode*> axHeadings;
    IndexNode(*m_pxRoot, 0, axHeadings);
    NumberHeadings(axHeadings);
    m_axHeadings.assign(axHeadings.begin(), axHeadings.end());
}

// Visits a node before its children, so the headings arrive in document order, which
// NumberHeadings depends on.
void CVemlDocument::IndexNode(CVemlNode& p_rxNode, int32_t p_iDepth, std::vector<CVemlNode*>& po_rxHeadings)
{
    if (p_iDepth > CVemlNode::kiMaxDepth + 1) {
        return;
    }
    if (p_rxNode.GetKind() == VT_Document) {
        // Each word is followed by a space, so the title ends with one, and several document tags
        // add up to one title.
        for (const YStr& krWord : p_rxNode.GetArgs()) {
            m_sTitle += krWord;
            m_sTitle += ' ';
        }
    }
    if (CVemlNode::HeadingLevel(p_rxNode.GetKind()) != 0) {
        po_rxHeadings.push_back(&p_rxNode);
    }
    for (int32_t i = 0; i < p_rxNode.NumChildren(); ++i) {
        IndexNode(*p_rxNode.EditChild(i), p_iDepth + 1, po_rxHeadings);
    }
}

// A skipped level keeps its counter: a subsection right under chapter 2 is
// 2.0.1.
void CVemlDocument::NumberHeadings(const std::vector<CVemlNode*>& p_krHeadings)
{
    int32_t aiCounters[CVemlNode::kiLevels] = {};
    int32_t iPrevious = 0;
    for (CVemlNode* pxHeading : p_krHeadings) {
        const int32_t iLevel = CVemlNode::HeadingLevel(pxHeading->GetKind());
        ++aiCounters[iLevel - 1];
        // Going back up resets the deeper counters: chapter, section, section, chapter, section
        // become 1, 1.1, 1.2, 2, 2.1. On the same or a deeper level the counters below are still
        // zero, so nothing needs resetting.
        if (iLevel < iPrevious) {
            for (int32_t i = iLevel; i < CVemlNode::kiLevels; ++i) {
                aiCounters[i] = 0;
            }
        }
        pxHeading->SetNumber(aiCounters);
        iPrevious = iLevel;
    }
}

const CVemlNode* CVemlDocument::FindNode(const YStr& p_krName, bool p_bSectionsOnly) const
{
    return VemlFindNode(*m_pxRoot, p_krName, p_bSectionsOnly, 0);
}

// Appends to the list without clearing it and returns how many were added. Just help items
// directly below the root count, not those inside chapters.
int32_t CVemlDocument::BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < m_pxRoot->NumChildren(); ++i) {
        const CVemlNode& krItem = *m_pxRoot->GetChild(i);
        YStr sName;
        YStr sTitle;
        krItem.GetTopicName(sName, sTitle);
        if (krItem.GetKind() == VT_HelpItem && !sName.IsEmpty()) {
            po_rxTopics.emplace_back(sName, sTitle);
            ++iCount;
        }
    }
    return iCount;
}

void CVemlDocument::AddTopicsToTree(CPropDB::CNode& p_rxParent) const
{
    VemlAddHelpItems(*m_pxRoot, p_rxParent);
    // pxPoint is the node under which the next heading goes, and iPointDepth is its distance from
    // p_rxParent. For headings 1, 1.1 and 2 it stays at the parent, steps down into 1, then climbs
    // back.
    CPropDB::CNode* pxPoint = &p_rxParent;
    int32_t iDepth = 0;
    int32_t iPointDepth = 0;
    for (const CVemlNode* pxHeading : m_axHeadings) {
        iDepth = VemlHeadingDepth(*pxHeading, iDepth);
        // Stepping down means entering the newest child. If there is none, the heading is attached
        // at the point reached, even when its number asks for a deeper level.
        while (iDepth > iPointDepth && pxPoint->NumChildren() > 0) {
            pxPoint = pxPoint->GetChild(pxPoint->NumChildren() - 1);
            ++iPointDepth;
        }
        while (iDepth < iPointDepth && pxPoint->GetParent() != nullptr) {
            pxPoint = pxPoint->GetParent();
            --iPointDepth;
        }
        YStr sName;
        YStr sTitle;
        pxHeading->GetTopicName(sName, sTitle);
        // Appended as a node: an empty title would make AddValue set the
        // point's own value.
        auto* pxNode = new CPropDB::CNode(sTitle, sName);
        pxPoint->AddChild(pxNode);
        VemlAddHelpItems(*pxHeading, *pxNode);
    }
}

}  // namespace Weve
