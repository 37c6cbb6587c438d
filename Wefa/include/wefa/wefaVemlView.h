/*
 * Turns a node of a help document into markup and feeds it to the text window it derives from,
 * with one render method for each group of tags. A node path is split into file, node and folder,
 * and the node found in the loaded document is the one shown. The document, the shown node and the
 * link list belong together, since the node points into the document. The root path has to be set
 * before the Navigate call that should use it.
 */
#pragma once
// The help browser: a formatted text window that shows one node of a help
// markup document, addressed by a node path ("file#node"), and follows links.
#include "wefa/wefaTextFloatBox.h"
#include "wefa/wefaVemlDocument.h"

#include <vector>

namespace Weve {

// One link of the shown text. Its id is separate from its position in the view's list, which is
// what OnClickNavigate receives.
struct SVemlLink
{
    YStr m_sTarget;
    int64_t m_iId = 0;
};

class CVemlView : public CTextFloatBox
{
public:
    CVemlView();
    ~CVemlView() override;
    YStr GetClassDescription() const override { return "CVemlView"; }
    bool DispatchMessage(const CEvtPointer& p_krMsg) override;
    bool UpdateVisualization() override;
    int32_t GetImageIndex(const YStr& p_krName) override;
    void DrawImageItem(const CTextFloatItem& p_krItem, CPaintContext& p_rxContext, const YRct& p_krRect) override;
    YPnt GetImageSize(const CTextFloatItem& p_krItem) override;

    // Overridable as a pair with FreeDocument: the view keeps a bare pointer, so a class that
    // obtains documents differently has to release them to match. A virtual call made from
    // ~CVemlView no longer reaches such an override.
    virtual CVemlDocument* LoadDocument(const YStr& p_krFileName);
    virtual void FreeDocument(CVemlDocument* p_pxDocument);
    virtual const CVemlNode* FindSection(const YStr& p_krName);
    virtual void ResetStyles();
    virtual void OnClickNavigate(int32_t p_iLinkIndex, const YStr& p_krLink);

    int32_t BuildTopicTree(std::vector<CVemlTopic>& po_rxTopics) const;
    // The shown document's topics below the node; nothing without a document.
    void AddTopicsToTree(CPropDB::CNode& p_rxParent) const;
    // The root as it was set; documents load from its resolved form.
    const YStr& GetDocRootPath() const { return m_sRootText; }
    YStr GetRedirectedNodePath(const YStr& p_ksrNodePath);
    bool GetShowOnlyActiveNode() const { return m_bShowOnlyActive; }
    void Navigate(const YStr& p_krNodePath);
    void SetDocRootPath(const YStr& p_krRoot) { SetDocRootPath(p_krRoot, p_krRoot); }
    // Nothing is reloaded: the next Navigate reads from the new root.
    void SetDocRootPath(const YStr& p_krText, const YStr& p_krResolved)
    {
        // Both forms change together. With "docs/" as text and "data/docs/" as resolved form,
        // GetDocRootPath still returns "docs/". The one-argument overload uses the same string for
        // both.
        m_sRootText = p_krText;
        m_sRoot = p_krResolved;
    }
    // Stores the flag only; text already on display stays as it is.
    void SetShowOnlyActiveNode(bool p_bOn) { m_bShowOnlyActive = p_bOn; }

    // The live list, not a copy, so entries needed after another Navigate should be copied first.
    const std::vector<SVemlLink>& GetLinks() const { return m_axLinks; }
    const YStr& GetCurrentFile() const { return m_sFile; }
    const YStr& GetCurrentFolder() const { return m_sFolder; }
    // Borrowed from the document: it must not be used once that document is freed or its root
    // replaced.
    const CVemlNode* GetShownNode() const { return m_pxShown; }

private:
    struct SNodePath
    {
        YStr m_sFile;
        YStr m_sNode;
        YStr m_sFolder;
        bool m_bRefused = false;
    };
    SNodePath SplitNodePath(const YStr& p_krPath) const;
    void ShowMissing(const YStr& p_krFile);
    int32_t FindLinkAt(const CEvtPointer& p_krMsg);
    void Append(const YStr& p_krMarkup) { AppendFromNativeString(p_krMarkup, false); }
    void AppendTextStyle();
    // The depth travels with the recursion. The parser keeps nesting within CVemlNode::kiMaxDepth
    // (256), which bounds the walk of a parsed tree.
    void RenderNode(const CVemlNode& p_krNode, int32_t p_iDepth);
    void RenderChildren(const CVemlNode& p_krNode, int32_t p_iDepth);
    void RenderHeading(const CVemlNode& p_krNode, int32_t p_iDepth);
    void RenderList(const CVemlNode& p_krNode, bool p_bNumbered, int32_t p_iDepth);
    void RenderTable(const CVemlNode& p_krNode, int32_t p_iDepth);
    void RenderImage(const CVemlNode& p_krNode);
    void RenderRef(const CVemlNode& p_krNode, int32_t p_iDepth);

    std::vector<SVemlLink> m_axLinks;
    // Null while no document is loaded, so users of it have to check first.
    CVemlDocument* m_pxDocument = nullptr;
    YStr m_sRoot;
    YStr m_sRootText;
    YStr m_sFolder;
    YStr m_sFile;
    const CVemlNode* m_pxShown = nullptr;
    bool m_bShowOnlyActive = true;
    std::vector<STextFloatImage> m_axViewImages;
    int64_t m_iLinkCounter = 0;
    int64_t m_iOpenLink = 0;
};

}  // namespace Weve
