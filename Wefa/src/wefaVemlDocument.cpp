#include "wefa/wefaVemlDocument.h"

#include "wefa/wefaWindow.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
const CVemlNode* VemlFind(const CVemlNode& p_krNode, const YStr& p_krName, bool p_bSectionsOnly, int32_t p_iDepth)
{
    if (p_iDepth > CVemlNode::kiMaxDepth) {
        return nullptr;
    }
    if ((!p_bSectionsOnly || p_krNode.IsSection()) && p_krNode.GetName() == p_krName) {
        return &p_krNode;
    }
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        if (const CVemlNode* pxFound = VemlFind(*p_krNode.GetChild(i), p_krName, p_bSectionsOnly, p_iDepth + 1)) {
            return pxFound;
        }
    }
    return nullptr;
}
}  // namespace

CVemlNode* CVemlNode::AddChild(int32_t p_iTag)
{
    m_axChildren.push_back(std::make_unique<CVemlNode>(p_iTag));
    return m_axChildren.back().get();
}

CVemlNode* CVemlNode::AddAttribs(std::initializer_list<const char*> p_axAttribs)
{
    for (const char* pkAttrib : p_axAttribs) {
        m_asAttribs.emplace_back(pkAttrib);
    }
    return this;
}

CVemlNode* CVemlNode::AddText(const YStr& p_krText)
{
    m_asTexts.push_back(p_krText);
    return this;
}

YStr CVemlNode::GetName() const
{
    const YStr sName = GetOption("-name");
    if (!sName.IsEmpty()) {
        return sName;
    }
    return m_asAttribs.empty() ? YStr() : m_asAttribs.front();
}

YStr CVemlNode::GetOption(const char* p_pkOption) const
{
    for (size_t i = 0; i + 1 < m_asAttribs.size(); ++i) {
        if (m_asAttribs[i] == p_pkOption) {
            return m_asAttribs[i + 1];
        }
    }
    return YStr();
}

bool CVemlNode::IsSection() const
{
    return m_iTag == VT_Root || (m_iTag >= VT_Chapter && m_iTag <= VT_Subsubsubsection) || m_iTag == VT_HelpItem;
}

CVemlDocument* CVemlDocument::LoadFile(const YStr& p_krFileName)
{
    YLogHook::Log(CWindow::kpkLogChannel, kiLogInfo, "Help document reader absent: '%s' not loaded",
                  p_krFileName.c_str());
    return nullptr;
}

const CVemlNode* CVemlDocument::FindNode(const YStr& p_krName, bool p_bSectionsOnly) const
{
    return VemlFind(m_xRoot, p_krName, p_bSectionsOnly, 0);
}

int32_t CVemlDocument::BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const
{
    int32_t iCount = 0;
    for (int32_t i = 0; i < m_xRoot.NumChildren(); ++i) {
        const CVemlNode& krItem = *m_xRoot.GetChild(i);
        const YStr sName = krItem.GetName();
        if (krItem.GetTag() != VT_HelpItem || sName.IsEmpty()) {
            continue;
        }
        YStr sTitle;
        const std::vector<YStr>& krAttribs = krItem.GetAttribs();
        for (size_t k = 0; k < krAttribs.size(); ++k) {
            if (krAttribs[k] == "-name") {
                ++k;
                continue;
            }
            sTitle += sTitle.IsEmpty() ? krAttribs[k] : " " + krAttribs[k];
        }
        po_rxTopics.emplace_back(sName, sTitle);
        ++iCount;
    }
    return iCount;
}

}  // namespace Weve
