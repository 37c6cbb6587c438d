// The natives of the script class "CLocalizer". File names from scripts
// stay below the roots scripts may read.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "zsl/zslScriptPath.h"

using Weve::CLocalizer;

namespace {

// The path to open for a script's file name; false (and a line) when refused.
bool LocalizerBindPath(const char* p_pkMethod, const YStr& p_krName, YStr& po_rsPath)
{
    // On true, callers must open po_rsPath and not the name the script gave. A refusal is logged
    // here without CLocalizer::Fail, so m_sLastError keeps its earlier value.
    if (CZslScriptPaths::ResolveFile(p_krName.c_str(), false, po_rsPath)) {
        return true;
    }
    YLogHook::Log(CLocalizer::kpkLogChannel, kiLogWarn, "%s: '%s' refused", p_pkMethod, p_krName.c_str());
    return false;
}

}  // namespace

// Hands out the shared instance, made on the first call. CLocalizer owns it and deletes it in
// ShutStatic.
CLocalizer* ZslNative_CLocalizer_Get()
{
    return &CLocalizer::Get();
}
int32_t ZslNative_CLocalizer_GetCurrentEncodingType(CLocalizer* p_pxSelf)
{
    return p_pxSelf->GetCurrentEncodingType();
}
YStr ZslNative_CLocalizer_GetCurrentLanguageID(CLocalizer* p_pxSelf)
{
    return p_pxSelf->GetCurrentLanguageID();
}
int32_t ZslNative_CLocalizer_GetEncodingOverride(CLocalizer* p_pxSelf)
{
    return p_pxSelf->GetEncodingOverride();
}
bool ZslNative_CLocalizer_GetKey(CLocalizer* p_pxSelf, int32_t p_iIdx, YStr* po_srKey)
{
    // The null check must stand first, so that a call without a target returns false before the
    // pointer is followed.
    return po_srKey != nullptr && p_pxSelf->GetKey(p_iIdx, *po_srKey);
}
YStr ZslNative_CLocalizer_GetLastError(CLocalizer* p_pxSelf)
{
    return p_pxSelf->GetLastError();
}
bool ZslNative_CLocalizer_LoadMasterFile(CLocalizer* p_pxSelf, const YStr& p_ksrFilename)
{
    YStr sPath;
    // The && keeps a refused name from being loaded. False can thus mean a refusal or a failed
    // load.
    return LocalizerBindPath("LoadMasterFile", p_ksrFilename, sPath) && p_pxSelf->LoadMasterFile(sPath);
}
bool ZslNative_CLocalizer_LoadTranslationFile(CLocalizer* p_pxSelf, const YStr& p_ksrFilename)
{
    YStr sPath;
    return LocalizerBindPath("LoadTranslationFile", p_ksrFilename, sPath) && p_pxSelf->LoadTranslationFile(sPath);
}
int32_t ZslNative_CLocalizer_NumKeys(CLocalizer* p_pxSelf)
{
    return p_pxSelf->NumKeys();
}
void ZslNative_CLocalizer_SetEncodingOverride(CLocalizer* p_pxSelf, int32_t p_iMode)
{
    p_pxSelf->SetEncodingOverride(p_iMode);
}
void ZslNative_CLocalizer_SetIDMode(CLocalizer* p_pxSelf)
{
    p_pxSelf->SetIDMode();
}
bool ZslNative_CLocalizer_SetLanguage(CLocalizer* p_pxSelf, const YStr& p_ksrLanguageID)
{
    // False also comes back when "ww" or "id" has switched the mode, so a script cannot take it as
    // a plain failure.
    return p_pxSelf->SetLanguage(p_ksrLanguageID);
}
void ZslNative_CLocalizer_SetNormalMode(CLocalizer* p_pxSelf)
{
    p_pxSelf->SetNormalMode();
}
void ZslNative_CLocalizer_SetRulerMode(CLocalizer* p_pxSelf)
{
    p_pxSelf->SetRulerMode();
}
YStr ZslNative_CLocalizer_Translate(CLocalizer* p_pxSelf, const YStr& p_ksrTextID)
{
    // An id the master does not know comes back as it is, so the script gets the id itself and no
    // error.
    return p_pxSelf->Translate(p_ksrTextID);
}
