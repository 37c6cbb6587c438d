// Window contents from ".srf" resource files: child windows by script
// class, box layouts, accelerators and attributes.
#include "wefa/wefaAccelerator.h"
#include "wefa/wefaLocalizer.h"
#include "wefa/wefaWindow.h"
#include "wefa/wefaWindowMgr.h"
#include "yem/yAssertHook.h"
#include "yem/yGuid.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

namespace Weve {

namespace {
using CResNode = CPropDB::CNode;

void ResLog(const char* p_pkFormat, const char* p_pkA, const char* p_pkB = "")
{
    YLogHook::Log(CWindow::kpkLogChannel, kiLogError, p_pkFormat, p_pkA, p_pkB);
}

// A node with children is a block; one without is a plain name and value entry.
bool ResIsBlock(const CResNode& p_krNode)
{
    return p_krNode.NumChildren() > 0;
}

// A "type" entry is what turns a block into a child window; its value names the script class.
bool ResHasType(const CResNode& p_krNode)
{
    return ResIsBlock(p_krNode) && p_krNode.Find("type") != nullptr;
}

bool ResIsLayoutBlock(const CResNode& p_krNode)
{
    return p_krNode.Name() == "Layout" || p_krNode.Name() == "LayoutBox";
}

// Each box needs a name because child windows and nested boxes are attached by it. A block without
// one gets a generated name, which nothing in the resource file can refer to.
YStr ResBoxName(const CResNode& p_krNode)
{
    YStr sName;
    if (p_krNode.GetValue("name", sName)) {
        return sName;
    }
#ifdef _WIN32
    CGuid xGuid;
    if (xGuid.Generate()) {
        return xGuid.ToString();
    }
#endif
    // Without the platform's generator a sequence keeps the names apart.
    static uint32_t s_iNextBox = 0;
    // The counter is raised before use, so the first generated name is box00000001.
    return YStr::Create("box%08x", static_cast<unsigned>(++s_iNextBox));
}

int32_t ResBoxStyle(const YStr& p_krStyle)
{
    // clang-format off
    if (p_krStyle == "fixed") { return BT_Fixed; }
    if (p_krStyle == "prop")  { return BT_Prop; }
    if (p_krStyle == "fill")  { return BT_Fill; }
    // clang-format on
    return -1;
}

// One InitFromNode pass over a node of a window.
class CResourceReader
{
public:
    // The constraint is the name of the layout box that a nested LayoutBox is added under.
    CResourceReader(CWindow& p_rxWindow, const YStr& p_krConstraint)
        : m_rxWindow(p_rxWindow), m_sConstraint(p_krConstraint)
    {
    }

    // Chooses the reading by the node's name. The fallback class is looked up first because
    // MakeChild uses it for unknown types; if it is missing, that is only logged and the reading
    // goes on.
    bool Read(const CResNode& p_krNode)
    {
        CWindowScriptSystem* pxSystem = CWindowMgr::Get().GetScriptSystem();
        if (pxSystem == nullptr || !pxSystem->FindClass("CWindow", m_iFallbackClass)) {
            ResLog("class CWindow not found in ZSL system!", "");
        }
        if (p_krNode.Name() == "Layout") {
            return ReadLayout(p_krNode);
        }
        if (p_krNode.Name() == "LayoutBox") {
            return ReadLayoutBox(p_krNode);
        }
        return ReadPart(p_krNode);
    }

private:
    bool ReadLayout(const CResNode& p_krNode)
    {
        const YStr sName = ResBoxName(p_krNode);
        YStr sDirection;
        p_krNode.GetValue("startdir", sDirection);
        int32_t iPadX = 0;
        int32_t iPadY = 0;
        p_krNode.GetValue("padding_x", iPadX);
        p_krNode.GetValue("padding_y", iPadY);
        // Only "y" gives direction 1; a missing or different startdir gives 0.
        CBoxLayout* pxLayout = new CBoxLayout(sName, sDirection == "y" ? 1 : 0);
        pxLayout->SetCellPadding(iPadX, iPadY);
        // The layout has to be in place before the children are read: nested LayoutBox blocks
        // fetch it from the window, and AddChildWithLayout attaches windows to it.
        m_rxWindow.SetLayoutMgr(pxLayout);
        return ReadLayoutChildren(p_krNode, sName, false);
    }

    // Adds one box to the layout the window already has, then reads the block's children into it.
    // Each refusal is logged and returns false, which the callers pass up until InitFromResource
    // fails as a whole.
    bool ReadLayoutBox(const CResNode& p_krNode)
    {
        // The cast gives null when no layout is set and also when the layout is of another kind.
        CBoxLayout* pxLayout = dynamic_cast<CBoxLayout*>(m_rxWindow.GetLayoutMgr());
        if (pxLayout == nullptr) {
            ResLog("no layout manager set, box not added, all children ignored", "");
            return false;
        }
        const YStr sName = ResBoxName(p_krNode);
        YStr sStyle;
        if (!p_krNode.GetValue("style", sStyle)) {
            ResLog("no style given for LayoutBox '%s', all children ignored", sName.c_str());
            return false;
        }
        const int32_t iStyle = ResBoxStyle(sStyle);
        if (iStyle < 0) {
            ResLog("no acceptable style given for LayoutBox '%s', all children ignored", sName.c_str());
            return false;
        }
        // A fill box without a scale takes one share of what is left.
        double fScale = 1.0;
        // The scale is read for each style, but only fixed and prop boxes are refused without one;
        // a fill box keeps the 1.0 set above.
        if (!p_krNode.GetValue("scale", fScale) && iStyle != BT_Fill) {
            ResLog("no scale given for LayoutBox '%s', all children ignored", sName.c_str());
            return false;
        }
        if (pxLayout->AddBox(m_sConstraint, iStyle, static_cast<float>(fScale), sName) == nullptr) {
            ResLog("LayoutBox '%s' not added under '%s', all children ignored", sName.c_str(), m_sConstraint.c_str());
            return false;
        }
        return ReadLayoutChildren(p_krNode, sName, true);
    }

    // Typed blocks become windows in this box, and layout blocks go back through InitFromNode with
    // this box as their constraint. Plain entries and other blocks are passed over, since the
    // caller has already read the box's own values.
    bool ReadLayoutChildren(const CResNode& p_krNode, const YStr& p_krBox, bool p_bInBox)
    {
        for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
            const CResNode& rkChild = *p_krNode.GetChild(i);
            if (ResHasType(rkChild)) {
                if (!AddChildWindow(rkChild, p_krBox, true, p_bInBox)) {
                    return false;
                }
            } else if (ResIsBlock(rkChild) && ResIsLayoutBlock(rkChild) && !m_rxWindow.InitFromNode(rkChild, p_krBox)) {
                return false;
            }
        }
        return true;
    }

    // Works through the children in file order: typed blocks become child windows, layout blocks
    // recurse, other blocks are skipped and plain entries are applied to the window. Order
    // matters, as a LayoutBox needs an earlier Layout. The first failure ends the reading, and
    // what was applied before it stays.
    bool ReadPart(const CResNode& p_krNode)
    {
        // Without master entries the localizer is not asked, and values starting with an
        // underscore are set as they stand.
        const bool bTranslate = CLocalizer::Get().NumMasterEntries() > 0;
        for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
            const CResNode& rkChild = *p_krNode.GetChild(i);
            if (ResHasType(rkChild)) {
                if (!AddChildWindow(rkChild, m_sConstraint, false, false)) {
                    return false;
                }
            } else if (ResIsBlock(rkChild)) {
                if (ResIsLayoutBlock(rkChild) && !m_rxWindow.InitFromNode(rkChild, m_sConstraint)) {
                    return false;
                }
            } else {
                SetEntry(rkChild, bTranslate);
            }
        }
        return true;
    }

    // Applies one plain entry. Accelerators are added rather than set as an attribute, and leave
    // before the translation step. A child block's own "type" entry also arrives here and is
    // passed to SetAttrib.
    void SetEntry(const CResNode& p_krEntry, bool p_bTranslate)
    {
        YStr sValue = UnescapeLineBreaks(p_krEntry.Value());
        if (p_krEntry.Name() == "Accelerator") {
            m_rxWindow.AddAccelerator(sValue);
            return;
        }
        // A leading underscore marks a text key: "_ok" is looked up with its underscore, while
        // "ok" is used literally.
        if (p_bTranslate && sValue.GetLength() > 0 && sValue.GetAt(0) == '_') {
            sValue = CLocalizer::Get().Translate(sValue);
        }
        m_rxWindow.SetAttrib(p_krEntry.Name(), sValue);
    }

    // An unknown class is logged and replaced by the fallback class, so one bad type need not stop
    // the whole window. The result can still be null, which AddChildWindow checks.
    CWindow* MakeChild(const CResNode& p_krBlock, bool p_bInBox)
    {
        YStr sType;
        p_krBlock.GetValue("type", sType);
        CWindowScriptSystem* pxSystem = CWindowMgr::Get().GetScriptSystem();
        int32_t iClass = -1;
        if (pxSystem == nullptr || !pxSystem->FindClass(sType, iClass)) {
            ResLog(p_bInBox ? "ERROR: InitFromResource: class %s not found!" : "InitFromResource: class %s not found!",
                   sType.c_str());
            iClass = m_iFallbackClass;
        }
        // Without a script system the toolkit's own window stands in.
        return pxSystem != nullptr ? pxSystem->CreateWindowInstance(iClass) : new CWindow();
    }

    // The child joins the tree before its own block is read, so its attributes and children are
    // applied to a window that already has its parent. A child that could not be added is deleted
    // here, as nothing else would take it over.
    bool AddChildWindow(const CResNode& p_krBlock, const YStr& p_krBox, bool p_bWithLayout, bool p_bInBox)
    {
        CWindow* pxChild = MakeChild(p_krBlock, p_bInBox);
        if (pxChild == nullptr) {
            ResLog("InitFromResource: no window made for '%s'", p_krBlock.Name().c_str());
            return false;
        }
        const CWindowHandle iChild = pxChild->GetHandle();
        const bool bAdded = p_bWithLayout ? m_rxWindow.AddChildWithLayout(iChild, p_krBox, p_krBlock.Name())
                                          : m_rxWindow.AddChild(iChild, p_krBlock.Name());
        if (!bAdded) {
            pxChild->Delete();
            return false;
        }
        return pxChild->InitFromNode(p_krBlock, p_krBox);
    }

    CWindow& m_rxWindow;
    YStr m_sConstraint;
    int32_t m_iFallbackClass = -1;
};
}  // namespace

// The steps form one chain in which each runs only if the one before it succeeded. The first
// failing step leaves its reason; when InitFromNode fails the reason stays empty, because the
// reader has already logged the details.
bool CWindow::InitFromResource(const YStr& p_krFile, const YStr& p_krPart)
{
    YStr sName = p_krFile;
    sName += ".srf";
    YStr sPath;
    YStr sReason;
    CPropDB xDb;
    const CResNode* pkPart = nullptr;
    // The path is built and checked before anything is loaded, so a refused name never reaches
    // Load.
    if (!YConfinePath(CWindowMgr::Get().GetResourcePath().c_str(), sName.c_str(), sPath)) {
        sReason = YStr::Create("file name '%s' refused", sName.c_str());
    } else if (YOK xLoaded = xDb.Load(sPath.c_str()); xLoaded.IsFailed()) {
        sReason = xLoaded.ToString();
    } else if (pkPart = xDb.GetRoot()->Find(p_krPart); pkPart == nullptr) {
        sReason = YStr::Create("part '%s' not found", p_krPart.c_str());
    } else if (InitFromNode(*pkPart, YStr())) {
        return true;
    }
    ResLog("CWindow::InitFromResource(%s,%s) failed!", p_krFile.c_str(), p_krPart.c_str());
    if (!sReason.IsEmpty()) {
        ResLog("Reason of Error: %s", sReason.c_str());
    }
    YAssertHook::Report(__FILE__, __LINE__, "Fatal Error", true, "InitFromResource failed - see logger for details :)");
    return false;
}

// Each call makes a reader of its own, so nested blocks carry their own constraint without
// disturbing the one outside.
bool CWindow::InitFromNode(const CPropDB::CNode& p_krNode, const YStr& p_krConstraint)
{
    return CResourceReader(*this, p_krConstraint).Read(p_krNode);
}

}  // namespace Weve
