// Turning help document nodes into formatting commands. A table cell shows
// its children.
#include "wefa/wefaVemlView.h"
#include "wefa/wefaWindow.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Weve {

namespace {
// Attribute text placed inside a group: "," and "}" would end the command
// and open others, so they are left out.
YStr VemlGroupParam(const YStr& p_krText)
{
    YStr sParam = p_krText;
    sParam.Remove(',');
    sParam.Remove('}');
    return sParam;
}

// Compares in lower case, so both candidates must be given in lower case. The last argument is the
// one that counts because OpenTag appends "type:" and the tag word behind the written ones.
bool VemlLastArgIs(const CVemlNode& p_krNode, const char* p_pkFirst, const char* p_pkSecond)
{
    const std::vector<YStr>& krArgs = p_krNode.GetArgs();
    if (krArgs.empty()) {
        return false;
    }
    const YStr sLast = krArgs.back().ToLower();
    return sLast == p_pkFirst || (p_pkSecond != nullptr && sLast == p_pkSecond);
}

// RenderHeading puts the name behind "\{us", so a section gives \{ush2}. Chapters and help items
// take the default.
const char* VemlHeadingStyle(int32_t p_iKind)
{
    switch (p_iKind) {
    case VT_Section:
        return "h2";
    case VT_Subsection:
        return "h3";
    case VT_Subsubsection:
        return "h4";
    case VT_Subsubsubsection:
        return "h5";
    default:
        return "h1";
    }
}
}  // namespace

// Restoring the text style restores its link id (none) too: inside a link
// the link is set again, so the link's words stay clickable.
void CVemlView::AppendTextStyle()
{
    Append("\\{ustext}");
    if (m_iOpenLink != 0) {
        Append(YStr::Create("\\{su%d}", static_cast<int32_t>(m_iOpenLink & 0xFFFFFFFF)));
    }
}

// Passes the depth on one higher, which is how the bound in RenderNode sees the nesting of the
// whole tree.
void CVemlView::RenderChildren(const CVemlNode& p_krNode, int32_t p_iDepth)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        RenderNode(*p_krNode.GetChild(i), p_iDepth + 1);
    }
}

void CVemlView::RenderNode(const CVemlNode& p_krNode, int32_t p_iDepth)
{
    // Bounds the recursion by itself, whatever the tree looks like: the node is left out with its
    // children and the rest of the document still renders.
    if (p_iDepth > CVemlNode::kiMaxDepth) {
        YLogHook::Log(CWindow::kpkLogChannel, kiLogError, "Help view: nodes nested deeper than %d left out",
                      CVemlNode::kiMaxDepth);
        return;
    }
    const int32_t iKind = p_krNode.GetKind();
    switch (iKind) {
    case VT_Root:
        RenderChildren(p_krNode, p_iDepth);
        break;
    case VT_Text:
        // The style is set again before each text node, because a heading or link in front of it
        // may have left another one active.
        AppendTextStyle();
        for (const YStr& krText : p_krNode.GetArgs()) {
            Append(krText);
        }
        RenderChildren(p_krNode, p_iDepth);
        break;
    case VT_P:
        Append("\\{p}");
        break;
    case VT_Br:
        Append("\\{br}");
        break;
    case VT_Color: {
        const std::vector<YStr>& krArgs = p_krNode.GetArgs();
        // Without an argument the command still goes out, with an empty parameter, so that it
        // stays paired with the \{cp} after the children.
        Append("\\{co" + VemlGroupParam(krArgs.empty() ? YStr() : krArgs.front()) + "}");
        RenderChildren(p_krNode, p_iDepth);
        Append("\\{cp}");
        break;
    }
    case VT_Img:
        RenderImage(p_krNode);
        break;
    case VT_Ref:
        RenderRef(p_krNode, p_iDepth);
        break;
    case VT_List:
        RenderList(p_krNode, false, p_iDepth);
        break;
    case VT_NList:
        RenderList(p_krNode, true, p_iDepth);
        break;
    case VT_Table:
        RenderTable(p_krNode, p_iDepth);
        break;
    case VT_Chapter:
    case VT_Section:
    case VT_Subsection:
    case VT_Subsubsection:
    case VT_Subsubsubsection:
    case VT_HelpItem:
        RenderHeading(p_krNode, p_iDepth);
        break;
    case VT_HelpText:
        // Short and medium tooltip texts are left out of the page with all their children; other
        // help texts show as a paragraph.
        if (!VemlLastArgIs(p_krNode, "type:tooltipshort", "type:tooltipmedium")) {
            AppendTextStyle();
            RenderChildren(p_krNode, p_iDepth);
            Append("\\{p}");
        }
        break;
    default:
        // A kind without a case puts out nothing, and its children are not visited.
        break;
    }
}

void CVemlView::RenderHeading(const CVemlNode& p_krNode, int32_t p_iDepth)
{
    const std::vector<YStr>& krArgs = p_krNode.GetArgs();
    if (p_krNode.GetKind() == VT_HelpItem) {
        bool bHidden = VemlLastArgIs(p_krNode, "type:tooltipshort", nullptr);
        for (const YStr& krArg : krArgs) {
            bHidden = bHidden || krArg == "-nodisplay";
        }
        if (bHidden) {
            // Returning here drops the item's children along with its title.
            return;
        }
    }
    YStr sTitle;
    for (size_t i = 0; i < krArgs.size(); ++i) {
        // Skips the option and its value: Big, Map, -name, map1 gives the title "Big Map ". If
        // -name comes last, the extra step just ends the loop.
        if (krArgs[i] == "-name") {
            ++i;
            continue;
        }
        sTitle += krArgs[i] + " ";
    }
    Append(YStr("\\{us") + VemlHeadingStyle(p_krNode.GetKind()) + "}");
    Append(sTitle);
    Append("\\{br}");
    // Switches back from the heading style before the children, which may put out something other
    // than text first.
    AppendTextStyle();
    RenderChildren(p_krNode, p_iDepth);
    Append("\\{p}");
}

void CVemlView::RenderList(const CVemlNode& p_krNode, bool p_bNumbered, int32_t p_iDepth)
{
    for (int32_t i = 0; i < p_krNode.NumChildren(); ++i) {
        // The number comes from the child's position, so the first child is "1. " and each direct
        // child of the list takes a number.
        Append(p_bNumbered ? YStr::Create("%d. ", i + 1) : YStr("- "));
        RenderNode(*p_krNode.GetChild(i), p_iDepth + 1);
        Append("\\{p}");
    }
    Append("\\{p}");
}

// The first row fixes the column count; later rows put their first cells
// at the same tabs and drop the rest.
void CVemlView::RenderTable(const CVemlNode& p_krNode, int32_t p_iDepth)
{
    Append("\\{p}");
    const int32_t iColumns = p_krNode.NumChildren() > 0 ? p_krNode.GetChild(0)->NumChildren() : 0;
    // A table without rows, or with an empty first row, ends here, before the division below could
    // divide by zero.
    if (iColumns == 0) {
        return;
    }
    const float fStep = 100.0f / static_cast<float>(iColumns);
    for (int32_t iRow = 0; iRow < p_krNode.NumChildren(); ++iRow) {
        const CVemlNode& krRow = *p_krNode.GetChild(iRow);
        for (int32_t k = 0; k < iColumns && k < krRow.NumChildren(); ++k) {
            // Tabs are whole percentages, rounded down: three columns have a step of 33.33 and
            // stand at 0, 33 and 66.
            Append(YStr::Create("\\{tb%d}", static_cast<int32_t>(static_cast<float>(k) * fStep)));
            // Row and cell are walked here without RenderNode, so their two levels are added by
            // hand to keep the depth count right.
            RenderChildren(*krRow.GetChild(k), p_iDepth + 2);
        }
        Append("\\{p}");
    }
}

void CVemlView::RenderImage(const CVemlNode& p_krNode)
{
    const char* pkCode = "ii";
    YStr sFile;
    // The last alignment option wins, and so does the last argument without a leading dash, which
    // is the file. With folder help/, the arguments -ralign and map.png give \{irhelp/map.png}.
    for (const YStr& krArg : p_krNode.GetArgs()) {
        const YStr sLower = krArg.ToLower();
        if (sLower == "-ralign") {
            pkCode = "ir";
        } else if (sLower == "-lalign") {
            pkCode = "il";
        }
        if (krArg.GetAt(0) != '-') {
            sFile = krArg;
        }
    }
    Append(YStr("\\{") + pkCode + VemlGroupParam(m_sFolder + sFile) + "}");
}

void CVemlView::RenderRef(const CVemlNode& p_krNode, int32_t p_iDepth)
{
    // Ids start at 1, since 0 means no link. The first link puts out \{su1}, then its text as
    // \{ustext}\{su1}here, then \{su0}.
    Append(YStr::Create("\\{su%d}", static_cast<int32_t>(m_iLinkCounter & 0xFFFFFFFF)));
    if (!p_krNode.GetArgs().empty()) {
        // The id stored here is the one DispatchMessage looks up after a click. A link without a
        // target gets no entry, so a click on it goes to the base class.
        m_axLinks.push_back({p_krNode.GetArgs().front(), m_iLinkCounter});
    }
    const int64_t iOuterLink = m_iOpenLink;
    // While this is set, AppendTextStyle repeats the link id after each change of style.
    m_iOpenLink = m_iLinkCounter;
    RenderChildren(p_krNode, p_iDepth);
    m_iOpenLink = iOuterLink;
    Append("\\{su0}");
    ++m_iLinkCounter;
}

}  // namespace Weve
