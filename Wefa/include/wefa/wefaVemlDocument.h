#pragma once
// The tree of a help markup document: nodes with a tag kind, attributes
// (options written with a leading "-", such as "-name" and its value), text
// strings and child nodes. The file reader comes with the game interface.
#include "yem/yStr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Weve {

// clang-format off
enum EVemlTag : int32_t
{
    VT_Root = 1, VT_Text, VT_Document, VT_Version, VT_Date, VT_Comment, VT_History, VT_Chapter, VT_Section,
    VT_Subsection, VT_Subsubsection, VT_Subsubsubsection, VT_Label, VT_Fixed, VT_Pre, VT_Code, VT_I, VT_U, VT_X,
    VT_Color, VT_P, VT_Br, VT_List, VT_NList, VT_Table, VT_Tr, VT_Td, VT_Img, VT_Ref, VT_HelpItem, VT_HelpText
};
// clang-format on

class CVemlNode
{
public:
    static constexpr int32_t kiMaxDepth = 256;

    explicit CVemlNode(int32_t p_iTag) : m_iTag(p_iTag) {}
    CVemlNode* AddChild(int32_t p_iTag);
    CVemlNode* AddAttribs(std::initializer_list<const char*> p_axAttribs);
    CVemlNode* AddText(const YStr& p_krText);

    int32_t GetTag() const { return m_iTag; }
    const std::vector<YStr>& GetAttribs() const { return m_asAttribs; }
    const std::vector<YStr>& GetTexts() const { return m_asTexts; }
    int32_t NumChildren() const { return static_cast<int32_t>(m_axChildren.size()); }
    const CVemlNode* GetChild(int32_t p_iIndex) const { return m_axChildren[static_cast<size_t>(p_iIndex)].get(); }
    // The value after "-name", else the first attribute, else empty.
    YStr GetName() const;
    // The value after the first occurrence of the option, empty without it.
    YStr GetOption(const char* p_pkOption) const;
    bool IsSection() const;

private:
    int32_t m_iTag;
    std::vector<YStr> m_asAttribs;
    std::vector<YStr> m_asTexts;
    std::vector<std::unique_ptr<CVemlNode>> m_axChildren;
};

using CVemlTopic = std::pair<YStr, YStr>;

class CVemlDocument
{
public:
    CVemlDocument() : m_xRoot(VT_Root) {}
    // Null while the document reader is not part of the program.
    static CVemlDocument* LoadFile(const YStr& p_krFileName);

    CVemlNode& GetRoot() { return m_xRoot; }
    const CVemlNode& GetRoot() const { return m_xRoot; }
    // Depth-first; with p_bSectionsOnly only root, chapter to subsubsubsection
    // and helpitem nodes count.
    const CVemlNode* FindNode(const YStr& p_krName, bool p_bSectionsOnly) const;
    // One (name, title) entry per named "helpitem" child of the root.
    int32_t BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const;

private:
    CVemlNode m_xRoot;
};

}  // namespace Weve
