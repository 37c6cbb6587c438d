/*
 * Opens a script source by name for reading line by line and offers this to scripts as the native
 * functions of CSourceFileLineSplitter.
 */
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zslBaseLib.zslbind.h"
#include "zsl/zslScriptPath.h"

bool CZslLineSplitter::Open(const YStr& p_krName)
{
    // Closing first means that a failed open leaves no text of the previous file to read.
    Close();
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_krName.c_str(), false, sPath)) {
        return false;
    }
    if (!OpenResolved(sPath)) {
        YLogHook::Log("Zsl", kiLogWarn, "CSourceFileLineSplitter: can't open \"%s\"", sPath.c_str());
        return false;
    }
    return true;
}

CZslLineSplitter* ZslNative_CSourceFileLineSplitter_constructor(CClassInstance*)
{
    // Nothing here deletes the splitter; responsibility for it passes on with the returned
    // pointer.
    return new CZslLineSplitter();
}
void ZslNative_CSourceFileLineSplitter_Close(CZslLineSplitter* p_pxSelf)
{
    p_pxSelf->Close();
}
bool ZslNative_CSourceFileLineSplitter_GetLine(CZslLineSplitter* p_pxSelf, int32_t p_iLine, YStr* po_rsLine)
{
    YStr sLine;
    bool bFound = p_pxSelf->GetLine(p_iLine, sLine);
    // Scripts read until false: a file's closing line break ends its last
    // line and starts none.
    if (bFound && p_pxSelf->IsPastLastBreak()) {
        sLine = "<invalidline>";
        bFound = false;
    }
    // The text is handed out even when the result is false, so callers must go by the result and
    // not by the text.
    if (po_rsLine != nullptr) {
        *po_rsLine = sLine;
    }
    return bFound;
}
bool ZslNative_CSourceFileLineSplitter_Open(CZslLineSplitter* p_pxSelf, const YStr& p_krsFileName)
{
    return p_pxSelf->Open(p_krsFileName);
}
