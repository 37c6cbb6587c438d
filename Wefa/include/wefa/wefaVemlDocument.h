#pragma once
// The tree of a help markup document: nodes with a kind, arguments (the
// words after the tag name, or a text node's one text run), five section
// number components and child nodes; the document's headings and title.
#include "yem/yPropDB.h"
#include "yem/yStr.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace Weve {

// clang-format off
enum EVemlTag : int32_t
{
    VT_Invalid = 0, VT_Root, VT_Text, VT_Document, VT_Version, VT_Date, VT_Comment, VT_History, VT_Chapter,
    VT_Section, VT_Subsection, VT_Subsubsection, VT_Subsubsubsection, VT_Label, VT_Fixed, VT_Pre, VT_Code, VT_I,
    VT_U, VT_X, VT_Color, VT_P, VT_Br, VT_List, VT_NList, VT_Table, VT_Tr, VT_Td, VT_Img, VT_Ref, VT_HelpItem,
    VT_HelpText, VT_NumKinds
};
// clang-format on

enum EVemlClass : int32_t
{
    VC_Leaf,
    VC_OpenUntilClosed,
    VC_OpenUntilReplaced
};

class CVemlNode
{
public:
    // Open nodes a document may nest; the parser keeps to it, so walks of a
    // parsed tree stay within this depth.
    static constexpr int32_t kiMaxDepth = 256;
    static constexpr int32_t kiLevels = 5;

    explicit CVemlNode(int32_t p_iKind) : m_iKind(p_iKind) {}
    CVemlNode(const CVemlNode&) = delete;
    CVemlNode& operator=(const CVemlNode&) = delete;

    // Kind of a tag name (exact); 0 for names the table does not hold.
    static int32_t KindOfName(const char* p_pkName);
    // The name messages print: "invalid" for 0, "helptext" for the help texts.
    static const char* NameOfKind(int32_t p_iKind);
    static EVemlClass ClassOfKind(int32_t p_iKind);
    // 1-5 for the headings, else 0.
    static int32_t HeadingLevel(int32_t p_iKind);

    CVemlNode* AddChild(int32_t p_iKind);
    CVemlNode* AdoptChild(std::unique_ptr<CVemlNode> p_pxChild);
    CVemlNode* AddArgs(std::initializer_list<const char*> p_axArgs);
    void AddArg(const YStr& p_krArg) { m_asArgs.push_back(p_krArg); }
    std::vector<YStr>& EditArgs() { return m_asArgs; }

    int32_t GetKind() const { return m_iKind; }
    const std::vector<YStr>& GetArgs() const { return m_asArgs; }
    int32_t NumChildren() const { return static_cast<int32_t>(m_axChildren.size()); }
    const CVemlNode* GetChild(int32_t p_iIndex) const { return m_axChildren[static_cast<size_t>(p_iIndex)].get(); }
    CVemlNode* EditChild(int32_t p_iIndex) { return m_axChildren[static_cast<size_t>(p_iIndex)].get(); }
    int32_t GetNumber(int32_t p_iLevel) const { return m_aiNumber[p_iLevel]; }
    void SetNumber(const int32_t (&p_kraiNumber)[kiLevels]);

    // The view's node name: the value after "-name", else the first argument.
    YStr GetName() const;
    // The value after the first occurrence of the option, empty without it.
    YStr GetOption(const char* p_pkOption) const;
    // Root, headings and help items.
    bool IsTopic() const;
    // "-name" with at least three arguments names the topic (lower case) and
    // the rest is the title; else the title is all arguments, and the topic
    // its lower-case form with blanks as "_".
    void GetTopicName(YStr& po_rsName, YStr& po_rsTitle) const;
    // Depth first, the node before its children; with p_bTopicsOnly only
    // topic nodes are considered and searched into.
    const CVemlNode* FindTopic(const YStr& p_krName, bool p_bTopicsOnly) const;

private:
    const CVemlNode* FindTopicAt(const YStr& p_krName, bool p_bTopicsOnly, int32_t p_iDepth) const;

    int32_t m_iKind;
    std::vector<std::unique_ptr<CVemlNode>> m_axChildren;
    std::vector<YStr> m_asArgs;
    int32_t m_aiNumber[kiLevels] = {};
};

using CVemlTopic = std::pair<YStr, YStr>;

class CVemlDocument
{
public:
    CVemlDocument() : m_pxRoot(std::make_unique<CVemlNode>(VT_Root)) {}

    // Through the markup parser; null when the file cannot be read.
    static CVemlDocument* LoadFile(const YStr& p_krFileName);

    CVemlNode& GetRoot() { return *m_pxRoot; }
    const CVemlNode& GetRoot() const { return *m_pxRoot; }
    const std::vector<const CVemlNode*>& GetHeadings() const { return m_axHeadings; }
    const YStr& GetTitle() const { return m_sTitle; }

    // A new tree in place of the old one.
    void ReplaceRoot(std::unique_ptr<CVemlNode> p_pxRoot);
    // Title and headings from the tree in pre-order, then the headings'
    // section numbers.
    void IndexTree();

    // The view's search: the node whose view name (GetName) equals the name
    // exactly; with p_bSectionsOnly only topic nodes count.
    const CVemlNode* FindNode(const YStr& p_krName, bool p_bSectionsOnly) const;
    // One (topic name, title) entry per root help item with a topic name.
    int32_t BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const;
    // The root's help items, then the headings as a tree by their numbers,
    // each with its own help items: title as name, topic name as value.
    void AddTopicsToTree(CPropDB::CNode& p_rxParent) const;

private:
    void IndexNode(CVemlNode& p_rxNode, int32_t p_iDepth, std::vector<CVemlNode*>& po_rxHeadings);
    static void NumberHeadings(const std::vector<CVemlNode*>& p_krHeadings);

    std::unique_ptr<CVemlNode> m_pxRoot;
    std::vector<const CVemlNode*> m_axHeadings;
    YStr m_sTitle;
};

}  // namespace Weve
