/*
 * Serves a set of named root nodes and turns a node with its descendants into indented text, which
 * can be written to a file. The text is built by recursion through GetChild, which locks each
 * child the first time it is met and records it in a shared list. UnlockTree releases the recorded
 * nodes and empties that list.
 */
#include "zsl/zslIntrospectionHost.h"

#include "yem/yFileOpen.h"

#include <cstdio>

CIntrospectionHost& CIntrospectionHost::Get()
{
    static CIntrospectionHost s_xHost;
    return s_xHost;
}

bool CIntrospectionHost::LockTree()
{
    // The tree lock doesn't nest. False tells the caller that someone else holds it and that it
    // must not call UnlockTree itself.
    if (m_bLocked) {
        return false;
    }
    m_bLocked = true;
    for (int32_t i = 0; i < m_vxRoots.NumEntries(); ++i) {
        m_vxRoots[i].m_pxNode->Lock();
    }
    return true;
}

void CIntrospectionHost::UnlockTree()
{
    if (!m_bLocked) {
        return;
    }
    // Nodes are released in reverse order of recording, so a child recorded after its parent is
    // unlocked before it.
    for (int32_t i = m_vpxLocked.NumEntries() - 1; i >= 0; --i) {
        m_vpxLocked[i]->Unlock();
    }
    m_vpxLocked.Clear();
    m_bLocked = false;
}

CIntrospectionNode* CIntrospectionHost::GetChild(CIntrospectionNode& p_rxNode, int32_t p_iIndex)
{
    CIntrospectionNode* pxChild = p_rxNode.GetChild(p_iIndex);
    if (pxChild == nullptr) {
        return nullptr;
    }
    // A node reached again, through another parent or a second dump, must not be locked twice,
    // because UnlockTree unlocks each entry once. The search is linear, so large trees get slower
    // with each new node.
    for (int32_t i = 0; i < m_vpxLocked.NumEntries(); ++i) {
        if (m_vpxLocked[i] == pxChild) {
            return pxChild;
        }
    }
    m_vpxLocked.AddEntry(pxChild);
    pxChild->Lock();
    return pxChild;
}

YStr CIntrospectionHost::GetDumpText(CIntrospectionNode& p_rxNode, int32_t p_iDepth)
{
    const int32_t iCount = p_rxNode.NumChildren();
    // A pointer node stays on one line even if it has children, since they are not dumped.
    const bool bMultiLine = iCount > 0 && !p_rxNode.IsPointer();
    YStr sText = p_rxNode.GetName() + ": ";
    if (bMultiLine) {
        sText += "\n";
    }
    if (p_rxNode.HasValue()) {
        sText += p_rxNode.GetValueText();
        if (bMultiLine) {
            sText += "\n";
        }
    }
    // Stopping at pointers keeps the dump from following objects that refer back to each other.
    if (p_rxNode.IsPointer()) {
        return sText + "pointer";
    }
    // Deeper levels are cut: a chain of objects has no depth limit of its own.
    if (p_iDepth >= kiMaxDumpDepth) {
        return sText;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        CIntrospectionNode* pxChild = GetChild(p_rxNode, i);
        if (pxChild == nullptr) {
            continue;
        }
        YStr sLine = YStr::Create("%i: ", static_cast<int>(i)) + p_rxNode.GetChildName(i) + ": " +
                     GetDumpText(*pxChild, p_iDepth + 1);
        // Each level indents the whole text of its child, so a line three levels down collects
        // three tabs. This must happen before the separating break is added below, or the next
        // sibling would be indented too.
        sLine.Replace("\n", "\n\t");
        if (i != iCount - 1) {
            sLine += "\n";
        }
        sText += sLine;
    }
    return sText;
}

bool CIntrospectionHost::DumpToFile(CIntrospectionNode& p_rxNode, const char* p_pkPath)
{
    FILE* pxFile = yfopen(p_pkPath, "w");
    if (pxFile == nullptr) {
        return false;
    }
    const bool bLocked = LockTree();
    const YStr sText = GetDumpText(p_rxNode);
    if (bLocked) {
        UnlockTree();
    }
    const bool bWritten = std::fputs(sText.c_str(), pxFile) >= 0;
    // The close stands first so that it runs even when the write failed.
    return yfclose(pxFile) == 0 && bWritten;
}

CIntrospectionNode* CIntrospectionHost::GetChild(int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < m_vxRoots.NumEntries() ? m_vxRoots[p_iIndex].m_pxNode : nullptr;
}

YStr CIntrospectionHost::GetChildName(int32_t p_iIndex) const
{
    return p_iIndex >= 0 && p_iIndex < m_vxRoots.NumEntries() ? m_vxRoots[p_iIndex].m_sName : YStr();
}
