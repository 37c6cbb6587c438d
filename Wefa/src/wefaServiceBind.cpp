// The natives of the script classes "CBitmap", "CBitmapPtr" (its static
// makers), "CLayoutMgr", "CBoxLayout" and "CAcceleratorTable", and
// CWindow.SetLayoutMgr.
#include "wefaToolkit.zslbind.h"
#include "wefaToolkitNatives.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "zsl/zslScriptPath.h"

namespace {

// The outermost instance of a constructor's instance.
CClassInstance* ServiceBindOuter(CClassInstance* p_pxSelf)
{
    // Without a root holder the instance is itself the outermost one.
    return p_pxSelf->m_pxRootHolder != nullptr ? p_pxSelf->m_pxRootHolder : p_pxSelf;
}

// Attaches a new layout to the outermost script instance before it is returned, so a script class
// derived from the layout is bound as a whole. The template keeps the concrete type, which lets
// the CBoxLayout makers return it without a cast.
template <class TLayout>
TLayout* ServiceBindAttached(CClassInstance* p_pxSelf, TLayout* p_pxLayout)
{
    p_pxLayout->AttachScriptObject(ServiceBindOuter(p_pxSelf));
    return p_pxLayout;
}

}  // namespace

// A drive, rooted, UNC or climbing name would be read as it stands.
bool WefaScriptResFileAllowed(const char* p_pkMethod, const YStr& p_krName)
{
    YStr sConfined;
    // Registry tree names are judged by CheckRegistryTree alone. Other names must hold no colon
    // and must pass YConfinePath; the colon test comes first, so a name like "C:\a.res" is turned
    // down without reaching it.
    const bool bAllowed = CZslScriptPaths::IsRegistryTree(p_krName.c_str())
                              ? CZslScriptPaths::CheckRegistryTree(p_krName.c_str(), false)
                              : p_krName.Find(':') < 0 && YConfinePath("", p_krName.c_str(), sConfined);
    // A refusal is logged with the calling method's name as prefix, so the log shows which script
    // call was turned down.
    if (!bAllowed) {
        YLogHook::Log(Weve::CWindow::kpkLogChannel, kiLogWarn, "%s: '%s' refused", p_pkMethod, p_krName.c_str());
    }
    return bAllowed;
}

// The script instance is not used: unlike the layouts below, a bitmap is not attached to its
// script object here.
Weve::CBitmap* ZslNative_CBitmap_constructor(CClassInstance*, const YStr& p_sFilename, bool p_bNoErrors)
{
    return new Weve::CBitmap(p_sFilename, p_bNoErrors);
}
// Leaves the choice about error reporting to the default of the CBitmap constructor.
Weve::CBitmap* ZslNative_CBitmap_constructor_2(CClassInstance*, const YStr& p_sFilename)
{
    return new Weve::CBitmap(p_sFilename);
}
// Makes a bitmap from a size instead of a file; p_bClear is handed on as given.
Weve::CBitmap* ZslNative_CBitmap_constructor_3(CClassInstance*, int32_t p_iXSize, int32_t p_iYSize, bool p_bClear)
{
    return new Weve::CBitmap(p_iXSize, p_iYSize, p_bClear);
}
int32_t ZslNative_CBitmap_GetHeight(Weve::CBitmap* p_pxSelf)
{
    return p_pxSelf->GetHeight();
}
int32_t ZslNative_CBitmap_GetWidth(Weve::CBitmap* p_pxSelf)
{
    return p_pxSelf->GetWidth();
}

// Each call makes a bitmap of its own, held only by the new pointer.
Weve::CBitmapPtr ZslNative_CBitmapPtr_Create(const YStr& p_sFileName)
{
    Weve::CBitmapPtr xNew;
    xNew.Create(p_sFileName);
    return xNew;
}
// Differs from Create just in the call that loads the file; the result is again a separate pointer
// returned by value.
Weve::CBitmapPtr ZslNative_CBitmapPtr_CreateNoErrors(const YStr& p_sFileName)
{
    Weve::CBitmapPtr xNew;
    xNew.CreateNoErrors(p_sFileName);
    return xNew;
}
Weve::CBitmap* ZslNative_CBitmapPtr_GetBitmap(Weve::CBitmapPtr* p_pxSelf)
{
    return p_pxSelf->GetBitmap();
}

// The instance passed in may be an inner part of a derived script object, which is why the
// attaching goes through ServiceBindOuter.
Weve::CLayoutMgr* ZslNative_CLayoutMgr_constructor(CClassInstance* p_pxSelf)
{
    return ServiceBindAttached(p_pxSelf, new Weve::CLayoutMgr());
}
Weve::CBoxLayout* ZslNative_CBoxLayout_constructor(CClassInstance* p_pxSelf, const YStr& p_sName, int32_t p_iStartDir)
{
    return ServiceBindAttached(p_pxSelf, new Weve::CBoxLayout(p_sName, p_iStartDir));
}
// Without a start direction from the script, the default of the CBoxLayout constructor applies.
Weve::CBoxLayout* ZslNative_CBoxLayout_constructor_2(CClassInstance* p_pxSelf, const YStr& p_sName)
{
    return ServiceBindAttached(p_pxSelf, new Weve::CBoxLayout(p_sName));
}
void ZslNative_CBoxLayout_AddBox(Weve::CBoxLayout* p_pxSelf, const YStr& p_sRootName, int32_t p_iType, float p_fScale,
                                 const YStr& p_sName)
{
    p_pxSelf->AddBox(p_sRootName, p_iType, p_fScale, p_sName);
}
void ZslNative_CBoxLayout_SetCellPadding(Weve::CBoxLayout* p_pxSelf, int32_t p_iPadX, int32_t p_iPadY)
{
    p_pxSelf->SetCellPadding(p_iPadX, p_iPadY);
}

void ZslNative_CWindow_SetLayoutMgr(Weve::CWindow* p_pxSelf, Weve::CLayoutMgr* p_pxLayout)
{
    // The check must come before the window is changed: on a refusal the script gets an error in
    // the log and the window keeps the layout it had.
    if (!p_pxSelf->CanTakeLayout(p_pxLayout)) {
        YLogHook::Log(Weve::CWindow::kpkLogChannel, kiLogError, "SetLayoutMgr: the layout belongs to another window");
        return;
    }
    p_pxSelf->SetLayoutMgr(p_pxLayout);
}

bool ZslNative_CAcceleratorTable_AddAccelerator(Weve::CAcceleratorTable* p_pxSelf, const YStr& p_ksrValue)
{
    return p_pxSelf->AddAccelerator(p_ksrValue);
}
// The file name is resolved first and the loader gets the resolved sPath, not the script's own
// text. A refused name returns false with a warning; the table name is passed on unchanged.
bool ZslNative_CAcceleratorTable_LoadAcceleratorsFromFile(Weve::CAcceleratorTable* p_pxSelf,
                                                          const YStr& p_ksrAccTableName,
                                                          const YStr& p_ksrAcceleratorFile)
{
    YStr sPath;
    if (!CZslScriptPaths::ResolveFile(p_ksrAcceleratorFile.c_str(), false, sPath)) {
        YLogHook::Log(Weve::CWindow::kpkLogChannel, kiLogWarn, "LoadAcceleratorsFromFile: '%s' refused",
                      p_ksrAcceleratorFile.c_str());
        return false;
    }
    return p_pxSelf->LoadAcceleratorsFromFile(p_ksrAccTableName, sPath);
}
bool ZslNative_CAcceleratorTable_LoadAcceleratorsFromResFile(Weve::CAcceleratorTable* p_pxSelf, const YStr& p_ksrPart,
                                                             const YStr& p_ksrRessourceFile)
{
    // The && keeps a refused name from reaching the loader. The check yields just a verdict, so
    // the loader receives the name as the script wrote it.
    return WefaScriptResFileAllowed("LoadAcceleratorsFromResFile", p_ksrRessourceFile) &&
           p_pxSelf->LoadAcceleratorsFromResFile(p_ksrPart, p_ksrRessourceFile);
}
