/*
 * Shows the contents of a file in a read-only edit field with a fixed font. The path constructor
 * sets the field up and calls LoadFile, which resolves the path by the script path rules, checks
 * the opened file, reads it into memory and sets it as the text. A file that cannot be resolved,
 * opened or measured, or that is too large, leaves an error text in the field instead.
 */
#include "wefa/wefaScriptView.h"

#include "wefaControlAttrib.h"
#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Weve {

CScriptView::CScriptView()
{
    SetMultiLine(true);
    SetReadOnly(true);
    SetForceFixedFont(true);
    SetText("CScriptView");
}

CScriptView::CScriptView(const YPnt& p_krPos, const YStr& p_krPath) : CEdit(p_krPos, YStr(), true)
{
    SetReadOnly(true);
    SetForceFixedFont(true);
    SetWordWrap(false);
    LoadFile(p_krPath);
}

void CScriptView::LoadFile(const YStr& p_krPath)
{
    const YStr sError = YStr("error: could not open file ") + p_krPath;
    YStr sName;
    std::FILE* pxFile =
        CZslScriptPaths::ResolveFile(p_krPath.c_str(), false, sName) ? yfopen(sName.c_str(), "rb") : nullptr;
    // Resolving and opening are separate steps, so the file that was really opened is checked as
    // well.
    if (pxFile != nullptr && !CZslScriptPaths::CheckOpenedFile(pxFile, false, p_krPath.c_str())) {
        yfclose(pxFile);
        pxFile = nullptr;
    }
    if (pxFile == nullptr) {
        SetText(sError);
        return;
    }
    long iSize = -1;
    if (std::fseek(pxFile, 0, SEEK_END) == 0) {
        iSize = std::ftell(pxFile);
    }
    // The size stays -1 if the first seek or ftell fails. The last test also rewinds the file for
    // reading.
    if (iSize < 0 || iSize > kiMaxFileBytes || std::fseek(pxFile, 0, SEEK_SET) != 0) {
        YLogHook::Log(kpkControlsLogChannel, kiLogWarn, "CScriptView: '%s' is larger than %ld bytes or unreadable",
                      p_krPath.c_str(), kiMaxFileBytes);
        yfclose(pxFile);
        SetText(sError);
        return;
    }
    // The extra byte keeps the buffer non-empty for an empty file.
    std::vector<char> acBytes(static_cast<size_t>(iSize) + 1, '\0');
    const size_t iRead = std::fread(acBytes.data(), 1, static_cast<size_t>(iSize), pxFile);
    yfclose(pxFile);
    // The limit goes up before the text is set, so that the file fits.
    SetTextLimit(static_cast<int32_t>(iSize));
    // The text ends at the first zero byte.
    SetText(YStr::OfChars(acBytes.data(), strnlen(acBytes.data(), iRead)));
}

}  // namespace Weve
