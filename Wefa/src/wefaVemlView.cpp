// The help browser's node paths, navigation, redirection and link clicks.
#include "wefa/wefaVemlView.h"

#include "wefa/wefaVisualization.h"
#include "wefa/wefaWindowMgr.h"
#include "wefa/wefaWindowMsg.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <cstdio>

namespace Weve {

CVemlView::CVemlView()
{
    SetScrollType(SB_Horz, ST_NEVER);
    SetScrollType(SB_Vert, ST_AUTO);
    SetFrame(true);
}

CVemlView::~CVemlView()
{
    // The qualified name picks this class's own version; any derived part of the object is already
    // destroyed at this point.
    CVemlView::FreeDocument(m_pxDocument);
    m_pxDocument = nullptr;
}

CVemlDocument* CVemlView::LoadDocument(const YStr& p_krFileName)
{
    return CVemlDocument::LoadFile(p_krFileName);
}

// Counterpart of LoadDocument, whose result the view owns. Null is allowed, as delete ignores it.
void CVemlView::FreeDocument(CVemlDocument* p_pxDocument)
{
    delete p_pxDocument;
}

// Hands the name on in lower case. The node belongs to the loaded document and is gone once that
// is freed.
const CVemlNode* CVemlView::FindSection(const YStr& p_krName)
{
    return m_pxDocument != nullptr ? m_pxDocument->GetRoot().FindTopic(p_krName.ToLower(), true) : nullptr;
}

// The built-in answer to a link click, used by DispatchMessage when no script method takes it.
void CVemlView::OnClickNavigate(int32_t, const YStr& p_krLink)
{
    Navigate(p_krLink);
}

int32_t CVemlView::BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const
{
    return m_pxDocument != nullptr ? m_pxDocument->BuildTopicTree(po_rxTopics) : 0;
}

void CVemlView::AddTopicsToTree(CPropDB::CNode& p_rxParent) const
{
    if (m_pxDocument != nullptr) {
        m_pxDocument->AddTopicsToTree(p_rxParent);
    }
}

bool CVemlView::UpdateVisualization()
{
    return CTextFloatBox::UpdateVisualization();
}

// The file is confined to the document root; a name that leaves it is
// refused and shows as a missing document.
CVemlView::SNodePath CVemlView::SplitNodePath(const YStr& p_krPath) const
{
    SNodePath xPath;
    // The last # divides the path: help/map.txt#city gives the file help/map.txt and the node
    // city. A path such as #city has an empty file part, which Navigate takes as the current
    // document.
    const int32_t iHash = p_krPath.FindRev('#');
    YStr sFile = iHash >= 0 ? p_krPath.Left(iHash) : p_krPath;
    if (iHash >= 0) {
        xPath.m_sNode = p_krPath.Mid(iHash + 1);
        xPath.m_sNode.TrimRight();
    }
    // Done before the path is confined and before the folder is cut off, as both steps then deal
    // with one kind of slash.
    sFile.Replace('\\', '/');
    if (sFile.IsEmpty()) {
        return xPath;
    }
    if (!YConfinePath(m_sRoot.c_str(), sFile.c_str(), xPath.m_sFile)) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Help view: document '%s' lies outside the root '%s'",
                      sFile.c_str(), m_sRoot.c_str());
        // This path serves for the message alone: Navigate and GetRedirectedNodePath test
        // m_bRefused before they load anything.
        xPath.m_sFile = m_sRoot + sFile;
        xPath.m_bRefused = true;
        return xPath;
    }
    const int32_t iSlash = xPath.m_sFile.FindRev('/');
    // The folder keeps its closing slash, so RenderImage can put a file name straight behind it.
    xPath.m_sFolder = iSlash >= 0 ? xPath.m_sFile.Left(iSlash + 1) : YStr();
    return xPath;
}

void CVemlView::Navigate(const YStr& p_krNodePath)
{
    // Rendering fills this table anew. The path passed in must not be a reference to one of its
    // entries, since it is read after the clear.
    m_axLinks.clear();
    const SNodePath xPath = SplitNodePath(p_krNodePath);
    const YStr sFile = xPath.m_sFile.IsEmpty() ? m_sFile : xPath.m_sFile;
    // A link within the same file reuses the loaded document. A refused path drops the document,
    // so the page shows as missing instead of keeping the old content.
    if (xPath.m_bRefused || sFile != m_sFile || m_pxDocument == nullptr) {
        FreeDocument(m_pxDocument);
        m_pxDocument = nullptr;
        if (!xPath.m_bRefused && !sFile.IsEmpty()) {
            m_pxDocument = LoadDocument(sFile);
        }
        // After a failed load both names are emptied, so they do not describe a document that is
        // not there.
        m_sFile = m_pxDocument != nullptr ? sFile : YStr();
        m_sFolder = m_pxDocument != nullptr ? xPath.m_sFolder : YStr();
    }
    ScrollToV(0);
    FindSection(xPath.m_sNode);
    // Set anew on each call, because the old pointer may lead into the document just freed.
    m_pxShown = m_pxDocument != nullptr ? &m_pxDocument->GetRoot() : nullptr;
    if (m_pxDocument != nullptr && m_bShowOnlyActive && !xPath.m_sNode.IsEmpty()) {
        // A node that cannot be found leaves the whole document on show.
        if (const CVemlNode* pxNode = m_pxDocument->FindNode(xPath.m_sNode, false)) {
            m_pxShown = pxNode;
        }
    }
    // Both must be reset before rendering: RenderRef numbers links from 1, and a leftover open
    // link would make plain text clickable.
    m_iLinkCounter = 1;
    m_iOpenLink = 0;
    Clear();
    // ResetStyles appends the opening commands to the content, so it has to follow Clear and come
    // before the first node.
    ResetStyles();
    if (m_pxShown == nullptr) {
        ShowMissing(sFile);
        return;
    }
    RenderNode(*m_pxShown, 0);
    Append("\\{p}");
    InvalidateContent();
}

// The file name comes from outside: escaped, so it shows as typed.
void CVemlView::ShowMissing(const YStr& p_krFile)
{
    Append("Document not found: " + CTextFloatDocument::EscapeText(p_krFile) + "\\{p}");
    YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Error: Document not found '%s'", p_krFile.c_str());
    std::printf("Error: Document not found '%s'\n", p_krFile.c_str());
}

void CVemlView::ResetStyles()
{
    ClearFonts();
    CDevAbstraction* pxDevice = GetDevice();
    const CVisualization* pxSkin =
        pxDevice != nullptr ? CVisualizationMgr::Get().GetVisualization(pxDevice, GetVisualizationId()) : nullptr;
    // Without a device there is no skin, the loop does not run, and the fallback fonts below are
    // used.
    for (int32_t i = 0; pxSkin != nullptr && i < 6; ++i) {
        if (CFont* pxFont = pxSkin->GetFont(FONT_Veml0 + i)) {
            SetFontObject(i, pxFont);
        }
    }
    // The fallback applies when the font table is empty; a skin that supplies some of the six
    // fonts is not filled up.
    if (GetFontTable().NumFonts() == 0) {
        static constexpr int32_t kaiVemlFallbackSizes[6] = {16, 19, 20, 21, 22, 24};
        for (int32_t i = 5; i >= 0; --i) {
            DefineFont(i, "Trebuchet MS", kaiVemlFallbackSizes[i], false, false);
        }
    }
    // Fonts 0 to 5 are paired with the styles text and h1 to h5. AppendTextStyle and
    // VemlHeadingStyle use the same names, so a renamed style has to change there too.
    Append("\\{ml10}\\{mr10}\\{al}\\{if0}\\{ps6}\\{ls1}\\{is5}\\{fn0}\\{dstext}\\{fn1}\\{dsh1}\\{fn2}\\{dsh2}\\{fn3}"
           "\\{dsh3}\\{fn4}\\{dsh4}\\{fn5}\\{dsh5}");
    ClearColors();
    SetStandardColors();
}

YStr CVemlView::GetRedirectedNodePath(const YStr& p_ksrNodePath)
{
    const SNodePath xPath = SplitNodePath(p_ksrNodePath);
    if (xPath.m_sFile.IsEmpty() || xPath.m_bRefused) {
        return p_ksrNodePath;
    }
    YStr sNode = xPath.m_sNode;
    // Redirects are looked up for other files only; a path into the document on show keeps its
    // node.
    if (xPath.m_sFile != m_sFile) {
        CVemlDocument* pxTemp = LoadDocument(xPath.m_sFile);
        const CVemlNode* pxNode = pxTemp != nullptr && !sNode.IsEmpty() ? pxTemp->FindNode(sNode, false) : nullptr;
        const YStr sTarget = pxNode != nullptr ? pxNode->GetOption("-redirect") : YStr();
        // The target must exist in the same file, or the old node stays. With -redirect new on the
        // node old, a.txt#old becomes a.txt#new. A target that is not empty implies pxTemp is set,
        // since the node came from it.
        if (!sTarget.IsEmpty() && pxTemp->FindNode(sTarget, false) != nullptr) {
            sNode = sTarget;
        }
        // The nodes die with the temporary document, so the name was copied into sNode beforehand.
        FreeDocument(pxTemp);
    }
    const int32_t iHash = p_ksrNodePath.FindRev('#');
    // A path without # comes back unchanged.
    return iHash >= 0 ? p_ksrNodePath.Left(iHash) + "#" + sNode : p_ksrNodePath;
}

// Gives the index of the item under the pointer, not a link id; a negative value means none. The
// message holds screen coordinates, which are converted before the hit test.
int32_t CVemlView::FindLinkAt(const CEvtPointer& p_krMsg)
{
    const int32_t iWord = WefaWordA(p_krMsg);
    return HitTest(ScreenToWindow(YPnt(WefaPosX(iWord), WefaPosY(iWord))), 10);
}

bool CVemlView::DispatchMessage(const CEvtPointer& p_krMsg)
{
    if (p_krMsg && p_krMsg->HasTag(UIMsg::sMMove)) {
        const int32_t iItem = FindLinkAt(p_krMsg);
        // Link 0 clears the highlight when the pointer is over no item or over plain text.
        SetHighlightLink(iItem >= 0 ? GetDocument().GetItem(iItem).m_iLink : 0);
        return true;
    }
    if (!p_krMsg || !p_krMsg->HasTag(UIMsg::sMLUp)) {
        return CTextFloatBox::DispatchMessage(p_krMsg);
    }
    const int32_t iItem = FindLinkAt(p_krMsg);
    const int64_t iLink = iItem >= 0 ? GetDocument().GetItem(iItem).m_iLink : 0;
    int32_t iEntry = -1;
    // Stops at the first entry with the id. Link 0 skips the search, so a click beside the links
    // goes to the base class.
    for (size_t i = 0; iLink != 0 && i < m_axLinks.size() && iEntry < 0; ++i) {
        iEntry = m_axLinks[i].m_iId == iLink ? static_cast<int32_t>(i) : -1;
    }
    if (iEntry < 0) {
        return CTextFloatBox::DispatchMessage(p_krMsg);
    }
    // A copy: navigating rebuilds the link table.
    const YStr sTarget = m_axLinks[static_cast<size_t>(iEntry)].m_sTarget;
    CWindowMgr& rxMgr = CWindowMgr::Get();
    // Starts as "no method", so a view without a script object or a running script system falls
    // through to OnClickNavigate.
    int32_t iAnswer = kiScriptNoMethod;
    if (GetScriptObject() != nullptr && rxMgr.ScriptSystemRunning()) {
        SScriptArgs xArgs;
        xArgs.m_iValue = iEntry;
        xArgs.m_sText = sTarget;
        iAnswer = GetScriptObject()->CallMethod("OnClickNavigate", xArgs);
        // A failed script call is reported but still counts as handled: the view does not navigate
        // on its own afterwards.
        if (iAnswer == kiScriptFailed) {
            rxMgr.ShowScriptError();
        }
    }
    if (iAnswer == kiScriptNoMethod) {
        OnClickNavigate(iEntry, sTarget);
    }
    return true;
}

// DrawImageItem and GetImageSize both ask here by name, so the space laid out and the picture
// drawn come from the same list.
int32_t CVemlView::GetImageIndex(const YStr& p_krName)
{
    return FindOrLoadImage(m_axViewImages, p_krName, m_sFolder);
}

void CVemlView::DrawImageItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct& p_krRect)
{
    DrawListImage(m_axViewImages, GetImageIndex(p_krItem.m_sText), p_rxContext, p_krRect);
}

YPnt CVemlView::GetImageSize(const CTextFloatItem& p_krItem)
{
    return ListImageSize(m_axViewImages, GetImageIndex(p_krItem.m_sText));
}

}  // namespace Weve
