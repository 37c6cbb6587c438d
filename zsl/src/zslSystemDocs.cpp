// The script reference documents (the linked HTML pages and the one-page
// quick reference) and the method usage report.
#include "zsl/zslClassDesc.h"
#include "zsl/zslInterp.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"

#include "yem/yFileOpen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Where links of a document point: anchors in the one-page quick
// reference, pages named prefix + class + ".html" in the HTML set.
struct CDocsLinks
{
    // Also selects the layout: the row writers add blank spacer rows only when this is set. A
    // default-constructed object therefore means the quick reference.
    bool m_bAnchors = true;
    YStr m_sPrefix;
};

// For the name "Actor" this gives "#Actor" with anchors, or "doc_Actor.html" with the prefix
// "doc_". Targets exist only for collected classes, so callers test DocsListed before linking to a
// type.
YStr DocsHref(const CDocsLinks& p_krLinks, const YStr& p_krBare)
{
    return p_krLinks.m_bAnchors ? "#" + p_krBare : p_krLinks.m_sPrefix + p_krBare + ".html";
}

struct CDocsClass
{
    YStr m_sName;
    // Null for types without a class description, so every reader tests it. The description
    // belongs to the type manager, so the list must not be used after the process is gone.
    const CClassDesc* m_pkDesc = nullptr;
};

// The two limits split the type ids into three ranges: built-in types at 0 to 255, wrapper classes
// from 256 and script classes from 8192. They must agree with the numbering of the type manager,
// or types land under the wrong switch.
constexpr int32_t kiDocsBuiltinIds = 256;
constexpr int32_t kiDocsFirstScriptId = 8192;

// Empty entries of a table are skipped.
void DocsCollectRange(const CTypeMgr& p_krTypes, int32_t p_iFirst, int32_t p_iCount, DynArray<CDocsClass>& po_rvxOut)
{
    for (int32_t i = 0; i < p_iCount; ++i) {
        const CTypeEntry* pkEntry = p_krTypes.GetType(p_iFirst + i);
        if (pkEntry != nullptr) {
            po_rvxOut.AddEntry(CDocsClass{pkEntry->m_sName, pkEntry->m_pxDesc});
        }
    }
}

// Neighbour swaps until a pass swaps nothing; bytes compare unsigned.
void DocsSort(DynArray<CDocsClass>& p_rvxClasses)
{
    // The names "b", "a", "C" become "a", "C", "b" in the first pass and "C", "a", "b" in the
    // second; the third swaps nothing and ends the loop. Capitals come before small letters.
    for (bool bSwapped = true; bSwapped;) {
        bSwapped = false;
        for (int32_t i = 0; i + 1 < p_rvxClasses.NumEntries(); ++i) {
            const YStr& krLeft = p_rvxClasses[i].m_sName;
            // Only a strictly greater left name moves. Equal names keep their order, and swapping
            // them would keep the loop running forever.
            if (!krLeft.IsEmpty() && std::strcmp(krLeft.c_str(), p_rvxClasses[i + 1].m_sName.c_str()) > 0) {
                // The entry is copied whole because krLeft refers into the array and names the
                // other class after the next assignment.
                const CDocsClass xLeft = p_rvxClasses[i];
                p_rvxClasses[i] = p_rvxClasses[i + 1];
                p_rvxClasses[i + 1] = xLeft;
                bSwapped = true;
            }
        }
    }
}

// The result serves both as the contents of a document and as the set of names that may be linked:
// a type left out by its switch still appears in signatures, but as plain text. The sort keeps
// equal names in the order of the ranges.
DynArray<CDocsClass> DocsCollect(const CTypeMgr& p_krTypes, bool p_bBuiltin, bool p_bNative, bool p_bScript)
{
    DynArray<CDocsClass> vxClasses;
    if (p_bBuiltin) {
        DocsCollectRange(p_krTypes, 0, kiDocsBuiltinIds, vxClasses);
    }
    if (p_bNative) {
        DocsCollectRange(p_krTypes, kiDocsBuiltinIds, p_krTypes.NumWrapperSlots(), vxClasses);
    }
    if (p_bScript) {
        DocsCollectRange(p_krTypes, kiDocsFirstScriptId, p_krTypes.NumScriptSlots(), vxClasses);
    }
    DocsSort(vxClasses);
    return vxClasses;
}

bool DocsListed(const DynArray<CDocsClass>& p_krClasses, const YStr& p_krName)
{
    for (int32_t i = 0; i < p_krClasses.NumEntries(); ++i) {
        if (p_krClasses[i].m_sName == p_krName) {
            return true;
        }
    }
    return false;
}

// The macro arguments are positions counted from 1: the format is parameter 2 and the values start
// at 3. They have to change together with the parameter list.
void DocsPrintf(FILE* p_pxFile, const char* p_pkFormat, ...) YSTR_PRINTF_FORMAT(2, 3);

void DocsPrintf(FILE* p_pxFile, const char* p_pkFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, p_pkFormat);
    std::vfprintf(p_pxFile, p_pkFormat, xArgs);
    va_end(xArgs);
}

// Removes the prefix at most once and returns other text unchanged, so calls can be nested to try
// several prefixes: "^Actor" passes a "ref " strip untouched and then loses its "^".
YStr DocsStripPrefix(const YStr& p_krText, const char* p_pkPrefix)
{
    const size_t iLen = std::strlen(p_pkPrefix);
    return std::strncmp(p_krText.c_str(), p_pkPrefix, iLen) == 0 ? YStr(p_krText.c_str() + iLen) : p_krText;
}

// A type cell: linked when the bare name is listed.
void DocsTypeCell(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks,
                  const YStr& p_krBare, const YStr& p_krShown)
{
    if (DocsListed(p_krClasses, p_krBare)) {
        DocsPrintf(p_pxFile, "<a href=\"%s\">%s</a>&nbsp;", DocsHref(p_krLinks, p_krBare).c_str(), p_krShown.c_str());
    } else {
        DocsPrintf(p_pxFile, "%s&nbsp;", p_krShown.c_str());
    }
}

// Writes one row per member: export mark, static mark, type and name. The marks are "X" and "S",
// with "-" for no.
void DocsMemberRows(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks,
                    const CClassDesc& p_krDesc)
{
    const CTypeMgr& krTypes = p_krDesc.GetProcess()->GetTypeMgr();
    // The blank row separates the members from the class heading in the single big table of the
    // quick reference; a class without members gets none.
    if (p_krLinks.m_bAnchors && p_krDesc.m_vxMembers.NumEntries() > 0) {
        std::fputs("<tr><td> &nbsp; </td></tr>", p_pxFile);
    }
    for (int32_t i = 0; i < p_krDesc.m_vxMembers.NumEntries(); ++i) {
        const CClassMember& krMember = p_krDesc.m_vxMembers[i];
        std::fputs("<tr><td align=left>", p_pxFile);
        DocsPrintf(p_pxFile, "%s</td><td>%s</td><td>", krMember.m_iExported != 0 ? "X" : "-",
                   krMember.m_iStatic != 0 ? "S" : "-");
        const CTypeEntry* pkType = krTypes.GetType(krMember.m_xType.m_iTypeId);
        // An id without a type entry leaves the type name blank, and the member keeps its row.
        const YStr sBare = pkType != nullptr ? pkType->m_sName : YStr();
        const char* pkRef = p_krLinks.m_bAnchors ? "ref " : "ref&nbsp";
        const char* pkQual = krMember.m_xType.m_iQualifier == kiQualPointer
                                 ? "^"
                                 : (krMember.m_xType.m_iQualifier == kiQualReference ? pkRef : "");
        // The bare name is looked up and linked while the qualifier goes only into the shown text:
        // a pointer to Actor reads "^Actor" but leads to the target of "Actor".
        DocsTypeCell(p_pxFile, p_krClasses, p_krLinks, sBare, YStr(pkQual) + sBare);
        DocsPrintf(p_pxFile, "</td><td>%s</td>", krMember.m_sName.c_str());
        std::fputs("</tr>\n", p_pxFile);
    }
}

// Writes the same leading columns as a member row, then the method name and the parameters in
// brackets. The slot must have a signature; DocsMethodRows skips slots without a name before
// calling this.
void DocsMethodRow(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks,
                   const CMethodTable& p_krTable, int32_t p_iSlot)
{
    const CTypeMgr& krTypes = p_krTable.GetProcess()->GetTypeMgr();
    const CMethodSignature& krSig = p_krTable.GetSignature(p_iSlot);
    std::fputs("<tr><td align=left>", p_pxFile);
    DocsPrintf(p_pxFile, "%s</td><td>%s</td><td>", p_krTable.IsExported(p_iSlot) ? "X" : "-",
               p_krTable.IsStatic(p_iSlot) ? "S" : "-");
    const YStr sReturn = krTypes.FormatTypeRef(p_krTable.GetReturnType(p_iSlot));
    // The formatted type has its qualifier in front, so the bare name for the lookup is cut out of
    // the text: "ref Actor" is shown in full and looked up as "Actor".
    DocsTypeCell(p_pxFile, p_krClasses, p_krLinks, DocsStripPrefix(DocsStripPrefix(sReturn, "ref "), "^"), sReturn);
    DocsPrintf(p_pxFile, "</td><td align=left>%s</td> <td align=left >(\n", krSig.m_sName.c_str());
    for (int32_t i = 0; i < krSig.m_vxParams.NumEntries(); ++i) {
        if (i > 0) {
            std::fputs(" , ", p_pxFile);
        }
        const YStr sBare = DocsStripPrefix(DocsStripPrefix(krTypes.FormatTypeRef(krSig.m_vxParams[i]), "^"), "ref ");
        // The link is chosen by the bare type name, but the text shown is the full declaration.
        const YStr sDecl = krTypes.FormatDeclaration(krSig.m_vxParams[i]);
        if (DocsListed(p_krClasses, sBare)) {
            DocsPrintf(p_pxFile, " <a href=\"%s\">%s</a> ", DocsHref(p_krLinks, sBare).c_str(), sDecl.c_str());
        } else {
            DocsPrintf(p_pxFile, " %s ", sDecl.c_str());
        }
    }
    std::fputs(") </td></tr>", p_pxFile);
}

// Every slot with a signature name, inherited ones and constructors too.
void DocsMethodRows(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks,
                    const CClassDesc& p_krDesc)
{
    const CMethodTable& krTable = p_krDesc.m_xMethods;
    // Starting as true turns the spacer off for the separate pages. In the quick reference it
    // waits for the first named slot, so a class without any gets no empty row.
    bool bSpacer = !p_krLinks.m_bAnchors;
    for (int32_t i = 0; i < krTable.GetSlotCount(); ++i) {
        if (krTable.GetSignature(i).m_sName.IsEmpty()) {
            continue;
        }
        if (!bSpacer) {
            std::fputs("<tr><td> &nbsp; </td></tr>", p_pxFile);
            bSpacer = true;
        }
        DocsMethodRow(p_pxFile, p_krClasses, p_krLinks, krTable, i);
    }
}

void DocsQuickRefIndex(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses)
{
    std::fputs("<table style=\"font-size:70%; font-family:Verdana\">\n", p_pxFile);
    // Rounds up to full rows of four: five classes give (5 + 3) / 4 = 2 rows, and no classes give
    // none.
    const int32_t iRows = (p_krClasses.NumEntries() + 3) / 4;
    for (int32_t iRow = 0; iRow < iRows; ++iRow) {
        std::fputs("<tr>\n", p_pxFile);
        for (int32_t iCell = 0; iCell < 4; ++iCell) {
            std::fputs("<td width=25%>\n", p_pxFile);
            const int32_t iIndex = iRow * 4 + iCell;
            // Cells past the last class are still written, but empty, so the last row keeps its
            // four columns: with five classes, indexes 5 to 7 stay blank.
            if (iIndex < p_krClasses.NumEntries()) {
                const char* pkName = p_krClasses[iIndex].m_sName.c_str();
                DocsPrintf(p_pxFile, "<a href=\"#%s\">%s</a>", pkName, pkName);
            }
            std::fputs("</td>\n", p_pxFile);
        }
        std::fputs("</tr>\n", p_pxFile);
    }
    std::fputs("</table>\n", p_pxFile);
}

void DocsQuickRefClass(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsClass& p_krClass)
{
    const char* pkName = p_krClass.m_sName.c_str();
    std::fputs("<tr><td colspan=7><hr></td></tr>\n", p_pxFile);
    std::fputs("<tr><td colspan=4 style=\"font-size:medium;\">", p_pxFile);
    // This name is the target of the links from the index and from type cells, so it has to be
    // spelled exactly as in the class list.
    DocsPrintf(p_pxFile, "<a name=\"%s\">%s", pkName, pkName);
    const CClassDesc* pkBase = p_krClass.m_pkDesc != nullptr ? p_krClass.m_pkDesc->GetBaseClass(1) : nullptr;
    if (pkBase != nullptr && !pkBase->m_sName.IsEmpty()) {
        DocsPrintf(p_pxFile, "</td><td align=left><a href=\"#%s\">%s</a></td>", pkBase->m_sName.c_str(),
                   pkBase->m_sName.c_str());
    } else {
        std::fputs("</td><td align=left> </td>", p_pxFile);
    }
    std::fputs("<td align=left>  </td>", p_pxFile);
    std::fputs("<td align=right width=10%><a href=\"#top\">TOP</a></td></tr>\n", p_pxFile);
    if (p_krClass.m_pkDesc != nullptr) {
        // The defaults of CDocsLinks select anchors, which is what sends the shared row writers to
        // places within this page.
        const CDocsLinks xAnchors;
        DocsMemberRows(p_pxFile, p_krClasses, xAnchors, *p_krClass.m_pkDesc);
        DocsMethodRows(p_pxFile, p_krClasses, xAnchors, *p_krClass.m_pkDesc);
    }
}

void DocsIndexPage(const YStr& p_krPath, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks)
{
    FILE* pxFile = yfopen(p_krPath.c_str(), "w");
    // A page that cannot be opened is passed over silently, and the export goes on with the class
    // pages.
    if (pxFile == nullptr) {
        return;
    }
    std::fputs("<html><head><title>ZSLDoc index</title></head><body style=\"font-size:70%; font-family:Tahoma\">\n",
               pxFile);
    std::fputs("<h1>ZSLDoc index</h1>\n", pxFile);
    std::fputs("<table>\n", pxFile);
    const int32_t iCount = p_krClasses.NumEntries();
    for (int32_t i = 0; i < iCount; ++i) {
        // A row opens at every fourth class and closes at the fourth one or at the last: six
        // classes open rows at 0 and 4 and close them at 3 and 5. The short last row is not filled
        // up, and only the first row sets the widths.
        if (i % 4 == 0) {
            std::fputs("<tr>", pxFile);
        }
        const char* pkName = p_krClasses[i].m_sName.c_str();
        DocsPrintf(pxFile, "<td%s><a href=\"%s%s.html\">%s</a></td>", i < 4 ? " width='23%'" : "",
                   p_krLinks.m_sPrefix.c_str(), pkName, pkName);
        if (i % 4 == 3 || i == iCount - 1) {
            std::fputs("</tr>", pxFile);
        }
    }
    std::fputs("</table>\n", pxFile);
    std::fputs("</body></html>\n", pxFile);
    yfclose(pxFile);
}

// Each page carries links to all collected classes in its left column, so the size of the whole
// set grows with the square of the class count.
void DocsClassPage(FILE* p_pxFile, const DynArray<CDocsClass>& p_krClasses, const CDocsLinks& p_krLinks,
                   const CDocsClass& p_krClass)
{
    const char* pkName = p_krClass.m_sName.c_str();
    const char* pkPrefix = p_krLinks.m_sPrefix.c_str();
    // This text goes through a printf format, so the percent sign of the style is doubled; texts
    // written with fputs carry a single one.
    DocsPrintf(p_pxFile,
               "<html><head><title>ZSLDoc %s</title></head><body style=\"font-size:70%%; font-family:Tahoma\">\n",
               pkName);
    std::fputs("<table height='100%'>\n<tr valign='top'>\n<td>", p_pxFile);
    for (int32_t i = 0; i < p_krClasses.NumEntries(); ++i) {
        const char* pkOther = p_krClasses[i].m_sName.c_str();
        DocsPrintf(p_pxFile, "<a href=\"%s%s.html\">%s</a><br>", pkPrefix, pkOther, pkOther);
    }
    std::fputs("</td><td style='background-color:black'> </td><td>", p_pxFile);
    const CClassDesc* pkBase = p_krClass.m_pkDesc != nullptr ? p_krClass.m_pkDesc->GetBaseClass(1) : nullptr;
    // The base is named only if it has a page of its own in this export; otherwise the heading
    // shows the class name alone.
    if (pkBase != nullptr && !pkBase->m_sName.IsEmpty() && DocsListed(p_krClasses, pkBase->m_sName)) {
        const char* pkBaseName = pkBase->m_sName.c_str();
        DocsPrintf(p_pxFile, "<h1>%s (Base: <a href=\"%s%s.html\">%s</a>)</h1>\n", pkName, pkPrefix, pkBaseName,
                   pkBaseName);
    } else {
        DocsPrintf(p_pxFile, "<h1>%s</h1>\n", pkName);
    }
    std::fputs("<table width=100%>\n", p_pxFile);
    std::fputs("<th><td> </td><td>Type</td><td>Name</td><td>Arguments</td></th>", p_pxFile);
    if (p_krClass.m_pkDesc != nullptr) {
        DocsMemberRows(p_pxFile, p_krClasses, p_krLinks, *p_krClass.m_pkDesc);
        DocsMethodRows(p_pxFile, p_krClasses, p_krLinks, *p_krClass.m_pkDesc);
    }
    std::fputs("</table>\n</td></tr></table>\n</body></html>\n", p_pxFile);
}

// Whether the method of the slot, or the same slot's own method of a base,
// carries the used mark.
bool DocsSlotUsed(const CClassDesc& p_krDesc, int32_t p_iSlot)
{
    const CClassDesc* pkAt = &p_krDesc;
    // The walk goes up one base at a time, starting at the class itself, and the depth limit ends
    // it after kiMaxBaseDepth + 1 classes whatever the chain looks like.
    for (int32_t i = 0; pkAt != nullptr && i <= CClassDesc::kiMaxBaseDepth; ++i) {
        const CMethodEntry* pkEntry = pkAt->m_xMethods.GetOwnEntry(p_iSlot);
        // A class without an entry of its own ends the search as unused; bases farther up are not
        // looked at.
        if (pkEntry == nullptr) {
            return false;
        }
        if ((pkEntry->m_iFlags & kiMethodUsed) != 0) {
            return true;
        }
        pkAt = pkAt->GetBaseClass(1);
    }
    return false;
}

}  // namespace

void CZSLSystem::ExportHtmlDoc(const char* p_pkFolder, const char* p_pkIndexFile, const char* p_pkPrefix,
                               bool p_bNativeClasses, bool p_bScriptClasses, bool p_bBuiltin) const
{
    if (m_pxProcess == nullptr) {
        return;
    }
    // The switches change places here: this method takes native, script, built-in, while
    // DocsCollect expects built-in, native, script. All three are bool, so the compiler would not
    // notice a mix-up.
    const DynArray<CDocsClass> vxClasses =
        DocsCollect(m_pxProcess->GetTypeMgr(), p_bBuiltin, p_bNativeClasses, p_bScriptClasses);
    std::error_code xError;
    const std::filesystem::path xFolder(p_pkFolder);
    // The result is not looked at, because it is also false for a folder that already exists. The
    // directory test that follows decides, and both calls use the error code instead of throwing.
    std::filesystem::create_directories(xFolder, xError);
    if (!std::filesystem::is_directory(xFolder, xError)) {
        return;
    }
    CDocsLinks xLinks;
    xLinks.m_bAnchors = false;
    xLinks.m_sPrefix = YStr(p_pkPrefix);
    DocsIndexPage(YStr((xFolder / p_pkIndexFile).string().c_str()), vxClasses, xLinks);
    for (int32_t i = 0; i < vxClasses.NumEntries(); ++i) {
        // Must build the same name as DocsHref and the links in the pages, prefix + class +
        // ".html", or those links lead nowhere.
        const YStr sFile = xLinks.m_sPrefix + vxClasses[i].m_sName + ".html";
        FILE* pxFile = yfopen((xFolder / sFile.c_str()).string().c_str(), "w");
        // A class whose file cannot be opened is skipped, and the remaining pages are still
        // written.
        if (pxFile != nullptr) {
            DocsClassPage(pxFile, vxClasses, xLinks, vxClasses[i]);
            yfclose(pxFile);
        }
    }
}

// The file is opened before the process is looked at, so an existing document is replaced even
// when there are no classes to list.
void CZSLSystem::WriteQuickRef(const char* p_pkPath, bool p_bSystemClasses, bool p_bScriptClasses,
                               bool p_bBuiltin) const
{
    FILE* pxFile = yfopen(p_pkPath, "w");
    if (pxFile == nullptr) {
        return;
    }
    std::fputs("<html><head><title>ZSL QuickRef</title></head>\n", pxFile);
    std::fputs("<body>\n", pxFile);
    if (m_pxProcess != nullptr) {
        const DynArray<CDocsClass> vxClasses =
            DocsCollect(m_pxProcess->GetTypeMgr(), p_bBuiltin, p_bSystemClasses, p_bScriptClasses);
        // The index and the sections below run over the same sorted list, so each index link has
        // its section.
        DocsQuickRefIndex(pxFile, vxClasses);
        std::fputs("<table style=\"font-size:70%; font-family:Verdana\" border=0>\n", pxFile);
        std::fputs("<tr><th align=left>X</th><th align=left>S</th><th align=left>Type</th><th align=left>Name</th>"
                   "<th align=left>Params</th><th width=*> </th></tr>\n",
                   pxFile);
        for (int32_t i = 0; i < vxClasses.NumEntries(); ++i) {
            DocsQuickRefClass(pxFile, vxClasses, vxClasses[i]);
        }
    }
    std::fputs("</table>\n\n\n\n\n\n</body></html>\n", pxFile);
    yfclose(pxFile);
}

void CZSLSystem::DumpFunctionUsage(bool p_bWrapper, bool p_bScript, bool p_bUsed, bool p_bUnused) const
{
    // Each pair of switches needs at least one set, or the report could not contain a line; the
    // message says which pair is at fault.
    if (!p_bWrapper && !p_bScript) {
        InterpPrint("DumpFunctionUsage one of p_bWrapper and p_bScript must be true!");
        return;
    }
    if (!p_bUsed && !p_bUnused) {
        InterpPrint("DumpFunctionUsage one of p_bUsed and p_bUnused must be true!");
        return;
    }
    if (m_pxProcess == nullptr) {
        return;
    }
    const CTypeMgr& krTypes = m_pxProcess->GetTypeMgr();
    // Built-in types are left out whatever the switches say, so the report covers wrapper and
    // script classes only.
    const DynArray<CDocsClass> vxClasses = DocsCollect(krTypes, false, p_bWrapper, p_bScript);
    for (int32_t i = 0; i < vxClasses.NumEntries(); ++i) {
        const CClassDesc* pkDesc = vxClasses[i].m_pkDesc;
        if (pkDesc == nullptr) {
            continue;
        }
        // Printed before the slots are filtered, so a class can appear with no methods under it.
        InterpPrint((vxClasses[i].m_sName + "\n").c_str());
        // Slots 0 to 2 are left out of the report.
        for (int32_t iSlot = 3; iSlot < pkDesc->m_xMethods.GetSlotCount(); ++iSlot) {
            // Slots without an entry of the class's own are skipped, so a method appears only
            // under classes that hold an entry for it.
            const CMethodEntry* pkEntry = pkDesc->m_xMethods.GetOwnEntry(iSlot);
            if (pkEntry == nullptr) {
                continue;
            }
            const bool bUsed = DocsSlotUsed(*pkDesc, iSlot);
            // The used state picks which switch applies: a used method needs p_bUsed, any other
            // needs p_bUnused. With both set, the leading 1 or 0 of the line tells them apart.
            if (bUsed ? p_bUsed : p_bUnused) {
                const YStr sLine = YStr::Create("\t%i %s\n", bUsed ? 1 : 0,
                                                pkEntry->m_xSignature.GetSignatureText(krTypes, false).c_str());
                InterpPrint(sLine.c_str());
            }
        }
    }
}
