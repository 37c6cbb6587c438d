// The script shell's input handling: joining continued lines, cutting out
// and storing procedure definitions, and the base class check. Variables:
// zslShellVars.cpp; the shell file and the run: zslShellRun.cpp.
#include "zsl/zslShell.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslSystem.h"
#include "zsl/zslTypeMgr.h"

namespace {

constexpr const char* kpkShellChannel = "Zsl.Shell";

bool ShellIsWhite(char p_cChar)
{
    return p_cChar == ' ' || p_cChar == '\t' || p_cChar == '\n';
}

// Outside the text a character is neither white nor ";".
char ShellCharAt(const YStr& p_krText, int32_t p_iIndex)
{
    return p_iIndex >= 0 && p_iIndex < p_krText.GetLength() ? p_krText.GetAt(p_iIndex) : '\0';
}

// The 4 is the length of "proc". The word must stand alone: "endproc" fails on the character
// before it, "process" on the one after, and a "proc" that ends the text fails too.
bool ShellIsProcStart(const YStr& p_krText, int32_t p_iAt)
{
    return (p_iAt == 0 || ShellIsWhite(ShellCharAt(p_krText, p_iAt - 1))) &&
           ShellIsWhite(ShellCharAt(p_krText, p_iAt + 4));
}

// The 7 is the length of "endproc". A ";" may follow directly, which also covers the one Execute
// appends to the input.
bool ShellIsProcEnd(const YStr& p_krText, int32_t p_iAt)
{
    const char cAfter = ShellCharAt(p_krText, p_iAt + 7);
    return ShellIsWhite(ShellCharAt(p_krText, p_iAt - 1)) && (ShellIsWhite(cAfter) || cAfter == ';');
}

// Line ends become "\n" alone; a backslash right before one is dropped.
YStr ShellJoinLines(const YStr& p_krInput)
{
    YStr sText(p_krInput);
    // Carriage returns go first, otherwise a backslash before "\r\n" would not be found below.
    sText.Remove('\r');
    // Only the backslash is deleted; the line end stays, so the joined text keeps its line count.
    for (int32_t i = sText.Find("\\\n"); i >= 0; i = sText.Find("\\\n", i)) {
        sText.Delete(i, 1);
    }
    return sText;
}

// "int p_i" gives "int"; "ref string s" gives "string".
YStr ShellParamType(YStr p_sPiece)
{
    p_sPiece.TrimLeft(' ');
    p_sPiece.TrimRight(' ');
    // The last blank separates type and name. A piece without one has no type and gives an empty
    // text.
    const int32_t iBlank = p_sPiece.FindRev(' ');
    YStr sType = iBlank > 0 ? p_sPiece.Left(iBlank) : YStr();
    if (sType.Compare("ref ", 4) == 0) {
        sType = sType.Mid(4);
    }
    // Blanks inside the type are dropped, so different spacing still leads to the same procedure
    // key.
    sType.Remove(' ');
    return sType;
}

}  // namespace

CShellBase::CShellBase() : m_sBaseClass("CShellBase") {}

CShellBase::~CShellBase()
{
    ClearVariables();
    m_vxProcs.Clear();
}

bool CShellBase::Init(CZSLSystem* p_pxSystem, const char* p_pkName, const char* p_pkFolder)
{
    m_pxSystem = p_pxSystem;
    m_sName = p_pkName != nullptr ? p_pkName : "";
    // A leading "C" is not part of the file name: shell "CTools" uses "Tools.zsl".
    const YStr sFile = (m_sName.GetAt(0) == 'C' ? m_sName.Mid(1) : m_sName) + ".zsl";
    const bool bHasFolder = p_pkFolder != nullptr && *p_pkFolder != '\0';
    if (!YConfinePath(bHasFolder ? p_pkFolder : ".", sFile.c_str(), m_sFilePath)) {
        YLogHook::Log(kpkShellChannel, kiLogError, "shell file name refused: '%s'", sFile.c_str());
        m_sFilePath.Empty();
        return false;
    }
    return true;
}

// Returns true even when neither form compiles; the outcome reaches RunShell through its argument
// instead.
bool CShellBase::Execute(const YStr& p_krInput)
{
    YStr sText = ShellJoinLines(p_krInput);
    if (sText.IsEmpty() || sText.GetAt(sText.GetLength() - 1) != ';') {
        sText += ';';
    }
    // Definitions are cut out before variables are looked for, so declarations inside a procedure
    // body are not taken as shell variables. Input made up of definitions alone leaves no text,
    // and nothing is compiled or run.
    ExtractProcs(sText);
    DeclareVariables(sText);
    sText.TrimLeft("\n\t ");
    sText.TrimRight("\n\t ");
    if (sText.IsEmpty()) {
        return true;
    }
    DropStaleVariables();
    // The print form first; a statement that has no value compiles only bare.
    WriteShellFile(sText, true);
    bool bCompiled = CompileShellFile();
    if (!bCompiled) {
        WriteShellFile(sText, false);
    }
    if (m_pxSystem != nullptr && m_pxSystem->GetProcess() != nullptr) {
        // Cleared between the two compile attempts, so an error from the print form does not
        // remain when the bare statement compiles.
        m_pxSystem->GetProcess()->SetLastErrorText(YStr(""));
    }
    if (!bCompiled) {
        bCompiled = CompileShellFile();
    }
    RunShell(bCompiled);
    return true;
}

// Removes each complete definition from the text and stores it through AddProc. Words that merely
// contain "proc" are stepped over.
void CShellBase::ExtractProcs(YStr& p_rsText)
{
    int32_t iPos = 0;
    while (!p_rsText.IsEmpty() && iPos < p_rsText.GetLength()) {
        const int32_t iStart = p_rsText.Find("proc", iPos);
        if (iStart < 0) {
            return;
        }
        if (!ShellIsProcStart(p_rsText, iStart)) {
            iPos = iStart + 4;
            continue;
        }
        // The end lies behind the start, so the cut never runs backwards.
        int32_t iEnd = p_rsText.Find("endproc", iPos > iStart + 4 ? iPos : iStart + 4);
        // An "endproc" that is only part of a longer word does not close the definition; the
        // search goes on behind it.
        while (iEnd >= 0 && !ShellIsProcEnd(p_rsText, iEnd)) {
            iPos = iEnd + 7;
            iEnd = p_rsText.Find("endproc", iPos);
        }
        // A definition without an end stays in the text and is compiled with the rest.
        if (iEnd < 0) {
            return;
        }
        YStr sDefinition = p_rsText.Mid(iStart, iEnd + 7 - iStart);
        p_rsText.Delete(iStart, iEnd + 7 - iStart);
        // Drops the ";" and white space a cut at the front leaves behind: "proc void f() ...
        // endproc; f();" becomes "f();".
        p_rsText.TrimLeft(" \t\n;");
        sDefinition.Replace("\n", "\n\t");
        AddProc(sDefinition);
        // The text before the cut has been scanned already.
        iPos = iStart < iPos ? iStart : iPos;
    }
}

// Files the definition under its name and parameter types: "proc void Add(int a, ref string s)"
// gets the key "Add@int@string". The same key replaces the earlier definition, while other
// parameter types stand beside it. The return type is not part of the key.
void CShellBase::AddProc(const YStr& p_krDefinition)
{
    YStr sWork(p_krDefinition);
    // The searches below look for blanks only. This changes the working copy; the stored
    // definition keeps its tabs.
    sWork.Replace('\t', ' ');
    const int32_t iOpen = sWork.Find('(');
    const int32_t iClose = sWork.Find(')');
    // A missing ")" gives -1 and is caught by the second test.
    if (iOpen < 0 || iClose < iOpen) {
        YLogHook::LogText(kpkShellChannel, kiLogWarn, "procedure without parameter list dropped");
        return;
    }
    const int32_t iBlank = sWork.FindRevFrom(' ', iOpen);
    YStr sKey = sWork.Mid(iBlank + 1, iOpen - iBlank - 1);
    DynArray<YStr> vsPieces;
    sWork.Mid(iOpen + 1, iClose - iOpen - 1).Split(vsPieces, ",", true);
    for (const YStr& rkPiece : vsPieces) {
        sKey += "@";
        sKey += ShellParamType(rkPiece);
    }
    for (CProcEntry& rxEntry : m_vxProcs) {
        if (rxEntry.m_sKey == sKey) {
            rxEntry.m_sDefinition = p_krDefinition;
            return;
        }
    }
    CProcEntry xEntry;
    xEntry.m_sKey = sKey;
    xEntry.m_sDefinition = p_krDefinition;
    m_vxProcs.AddEntry(xEntry);
}

void CShellBase::OnError(const YStr& p_krText)
{
    YLogHook::Log(kpkShellChannel, kiLogError, "%s", p_krText.c_str());
}

// The base shell discards printed text.
void CShellBase::OnPrint(const YStr&) {}

// The name is taken over only after every check has passed; on an error the previous base class
// stays in force.
void CShellBase::SetBaseShellClass(const YStr& p_krName)
{
    CZSLProcess* pxProcess = m_pxSystem != nullptr ? m_pxSystem->GetProcess() : nullptr;
    if (pxProcess == nullptr) {
        OnError(YStr("invalid class '") + p_krName + "'");
        return;
    }
    const CTypeMgr& rkTypes = pxProcess->GetTypeMgr();
    const CClassDesc* pkClass = rkTypes.GetClassDesc(rkTypes.FindTypeByName(p_krName));
    if (pkClass == nullptr) {
        OnError(YStr("invalid class '") + p_krName + "'");
        return;
    }
    // The base is looked up among the script types of the current process, so the check fails for
    // every class while CShellBase is not registered there.
    const CClassDesc* pkShellBase = rkTypes.GetClassDesc(rkTypes.FindTypeByName(YStr("CShellBase")));
    if (pkShellBase == nullptr || !pkShellBase->IsBaseOf(pkClass)) {
        OnError(YStr("base class mus't be 'CShellBase' or inherited from 'CShellBase'"));
        return;
    }
    m_sBaseClass = p_krName;
}
