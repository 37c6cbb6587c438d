// The natives of "CCardBitmapMgr" and "CCardBitmap": the card-bitmap
// composer reads its files below its base path, and a script's base path is
// one of the script read roots' folders.
#include "bndClient.zslbind.h"

#include "zsl/zslScriptPath.h"

// A new manager already has the script data root as its base path, so it can look for files before
// the script calls SetBasePath.
cln::CCardBitmapMgr* ZslNative_CCardBitmapMgr_constructor(CClassInstance*)
{
    auto* pxMgr = new cln::CCardBitmapMgr();
    pxMgr->SetBasePath(CZslScriptPaths::DataRoot());
    return pxMgr;
}

void ZslNative_CCardBitmapMgr_AllocBlendSource(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->AllocBlendSource(p_ksrName);
}

bool ZslNative_CCardBitmapMgr_BlendSourceExists(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrName)
{
    return p_pxSelf->BlendSourceExists(p_ksrName);
}

// The rectangle and offset arrive as untyped addresses and are dereferenced straight away. The
// binding must therefore pass a real YRct and a real YPnt, in that order.
bool ZslNative_CCardBitmapMgr_DefineBlendSource(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrName, int32_t p_iLevel,
                                                const YStr& p_ksrFilename, const void* p_kxrRect,
                                                const void* p_kxrOffset)
{
    return p_pxSelf->DefineBlendSource(p_ksrName, p_iLevel, p_ksrFilename, *static_cast<const YRct*>(p_kxrRect),
                                       *static_cast<const YPnt*>(p_kxrOffset));
}

void ZslNative_CCardBitmapMgr_FreeBlendSource(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrName)
{
    p_pxSelf->FreeBlendSource(p_ksrName);
}

cln::CCardBitmap* ZslNative_CCardBitmapMgr_GetBlendBitmap(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrSpec)
{
    // The manager's own pointer is passed on without a copy, and nothing here frees it.
    return p_pxSelf->GetKeptBlendBitmap(p_ksrSpec);
}

bool ZslNative_CCardBitmapMgr_LoadBlendSourcesFromDefFile(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrFilename)
{
    return p_pxSelf->LoadBlendSourcesFromDefFile(p_ksrFilename);
}

void ZslNative_CCardBitmapMgr_SetBasePath(cln::CCardBitmapMgr* p_pxSelf, const YStr& p_ksrPath)
{
    // A folder outside the read roots is refused (the paths log it); the
    // base path stays.
    YStr sFolder;
    // The manager gets the resolved sFolder, never the text the script passed. sFolder is used
    // only when ResolveFolder succeeds, so a refused call leaves the earlier folder or the
    // constructor's data root in force.
    if (CZslScriptPaths::ResolveFolder(p_ksrPath.c_str(), sFolder)) {
        p_pxSelf->SetBasePath(sFolder);
    }
}

cln::CCardBitmap* ZslNative_CCardBitmap_constructor(CClassInstance*)
{
    return new cln::CCardBitmap();
}

cln::CCardBitmap* ZslNative_CCardBitmap_op_Assign(cln::CCardBitmap* p_pxSelf, cln::CCardBitmap& p_kxrA)
{
    *p_pxSelf = p_kxrA;
    // Returning the target itself lets a script chain assignments; no new object is made, unlike
    // in the copy constructor below.
    return p_pxSelf;
}

cln::CCardBitmap* ZslNative_CCardBitmap_constructor_2(CClassInstance*, cln::CCardBitmap& p_kxrA)
{
    return new cln::CCardBitmap(p_kxrA);
}

Weve::CBitmapPtr ZslNative_CCardBitmap_GetBitmap(cln::CCardBitmap* p_pxSelf)
{
    return p_pxSelf->GetBitmap();
}
