// The map list for scripts: CMapInfoList over the client's map list, its
// entries (borrowed; the list owns them) and CGameWrap.GetMapInfoList, whose
// folder goes through the script file roots.
#include "bndGameModeNatives.h"
#include "yem/yLog.h"
#include "zem/zemLog.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslScriptPath.h"
#include "zsl/zslVMError.h"

#include <cstdint>

namespace {

// Channel of the lines about a refused preview size, an absent file listing and a preview that
// could not be copied.
constexpr const char* kpkMapInfoChannel = "Zem.Client.GameWrap";

#if defined(_WIN32)
// Set during static initialisation, so GetMapInfoFiles has to work before main runs. On other
// platforms the pointer starts as null, and GetMapInfoList leaves its list empty until
// SetMapInfoFiles has supplied a source.
cln::IMapInfoFiles* g_pxBndMapInfoFiles = &cln::GetMapInfoFiles();
#else
cln::IMapInfoFiles* g_pxBndMapInfoFiles = nullptr;
#endif

}  // namespace

namespace bnd {

// Replaces the source for later calls of GetMapInfoList. The pointer is borrowed: it is not
// deleted here and must stay valid until it is replaced. Null switches the listing off.
void SetMapInfoFiles(cln::IMapInfoFiles* p_pxFiles)
{
    g_pxBndMapInfoFiles = p_pxFiles;
}

}  // namespace bnd

// Fills the script's list in steps that can each end the call: size test, folder, file source,
// then the fill. No script error is raised for any of them; the script sees an empty list.
void ZslNative_CGameWrap_GetMapInfoList(const YStr& p_ksrDir, cln::CMapInfoList& po_rxList, int32_t p_iWidth,
                                        int32_t p_iHeight)
{
    // Cleared before the first test, so an early return leaves an empty list and not the entries
    // of an earlier call.
    po_rxList.Clear();
    // A side of 0 is accepted here, unlike in the level information's sized GetPreviewBitmap: 0 x
    // 0 passes, while -1 x 64 is refused before the folder is looked at.
    if (p_iWidth < 0 || p_iWidth > bnd::kiMaxPreviewSide || p_iHeight < 0 || p_iHeight > bnd::kiMaxPreviewSide) {
        ZEM::LogPrint(kpkMapInfoChannel, kiLogWarn, "GetMapInfoList: preview size %d x %d outside 0..%d", p_iWidth,
                      p_iHeight, bnd::kiMaxPreviewSide);
        return;
    }
    YStr sFolder;
    // What is listed below is the resolved folder, not the text the script gave. A folder that
    // does not resolve ends the call without a line from here.
    if (!CZslScriptPaths::ResolveFolder(p_ksrDir.c_str(), sFolder)) {
        return;
    }
    if (g_pxBndMapInfoFiles == nullptr) {
        ZEM::LogPrint(kpkMapInfoChannel, kiLogInfo, "GetMapInfoList: absent: the level file listing");
        return;
    }
    po_rxList.Fill(*g_pxBndMapInfoFiles, sFolder, p_iWidth, p_iHeight);
}

// The new list is not kept here, so whoever receives the pointer has to free it.
cln::CMapInfoList* ZslNative_CMapInfoList_constructor(CClassInstance*)
{
    return new cln::CMapInfoList();
}

// An answer of null goes to the script as it is; an unknown file is no script error, unlike a bad
// index in the overload below.
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo(cln::CMapInfoList* p_pxSelf, const YStr& p_ksrMapFile)
{
    return p_pxSelf->GetMapInfo(p_ksrMapFile);
}

// The list checks no range: an index outside it is the script's error.
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo_2(cln::CMapInfoList* p_pxSelf, CBindCall& p_rxCall, int32_t p_iIdx)
{
    // The list answers null for such an index, and that null is what raises the bounds error.
    // Raise does not leave the function, so the null is still returned after it.
    cln::CMapInfo* pxInfo = p_pxSelf->GetMapInfo(p_iIdx);
    if (pxInfo == nullptr) {
        p_rxCall.Raise(kiVMErrArrayBounds);
    }
    return pxInfo;
}

// Looks an entry up by its checksum text; as with the file name, null is passed on without an
// error.
cln::CMapInfo* ZslNative_CMapInfoList_GetMapInfo_CheckSumme(cln::CMapInfoList* p_pxSelf, const YStr& p_ksrSum)
{
    return p_pxSelf->GetMapInfo_CheckSumme(p_ksrSum);
}

int32_t ZslNative_CMapInfoList_NumEntries(cln::CMapInfoList* p_pxSelf)
{
    return p_pxSelf->NumEntries();
}

// Sorting changes the order behind the index overload of GetMapInfo, so an index taken before the
// sort may name another entry after it.
void ZslNative_CMapInfoList_SortByFile(cln::CMapInfoList* p_pxSelf, bool p_bAscending)
{
    p_pxSelf->SortByFile(p_bAscending);
}

void ZslNative_CMapInfoList_SortByLastWriteTime(cln::CMapInfoList* p_pxSelf, bool p_bAscending)
{
    p_pxSelf->SortByLastWriteTime(p_bAscending);
}

YStr ZslNative_CMapInfoList_CMapInfo_GetDescription(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetDescription();
}

YStr ZslNative_CMapInfoList_CMapInfo_GetFile(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetFile();
}

YStr ZslNative_CMapInfoList_CMapInfo_GetGameType(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetGameType();
}

// Points at the entry's own level information, so it is borrowed like the entry and ends with it.
ZEM::CLevelInfo* ZslNative_CMapInfoList_CMapInfo_GetLevelInfo(cln::CMapInfo* p_pxSelf)
{
    return &p_pxSelf->GetLevelInfo();
}

YStr ZslNative_CMapInfoList_CMapInfo_GetMapName(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetMapName();
}

YStr ZslNative_CMapInfoList_CMapInfo_GetMapType(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetMapType();
}

int32_t ZslNative_CMapInfoList_CMapInfo_GetMaxPlayers(cln::CMapInfo* p_pxSelf)
{
    return p_pxSelf->GetMaxPlayers();
}

// A write time past the signed range (a damaged cache) reads as the null time.
CTime ZslNative_CMapInfoList_CMapInfo_GetLastWriteTime(cln::CMapInfo* p_pxSelf)
{
    const uint64_t iTime = p_pxSelf->GetLastWriteTime();
    // The comparison is made unsigned, before the cast: 2^63 - 1 still passes, while 2^63, which
    // the cast would turn negative, gives CTime().
    return iTime <= static_cast<uint64_t>(INT64_MAX) ? CTime(static_cast<int64_t>(iTime)) : CTime();
}

Vesk::CGameTimeSpan ZslNative_CMapInfoList_CMapInfo_GetPlayedTime(cln::CMapInfo* p_pxSelf)
{
    return Vesk::CGameTimeSpan(p_pxSelf->GetPlayedTime());
}

// A new bitmap of the preview's size with one reference, the caller's; a
// record without a preview, or one the bitmap store refuses, gives none.
Weve::CBitmapPtr ZslNative_CMapInfoList_CMapInfo_GetPreviewBitmap(cln::CMapInfo* p_pxSelf)
{
    const YImage& krPreview = p_pxSelf->GetPreviewBitmap();
    // Tested before a bitmap is made, so a preview without pixels does not lead to a bitmap with a
    // side of 0.
    if (krPreview.GetPixelCount() <= 0) {
        return Weve::CBitmapPtr();
    }
    // The smart pointer holds the bitmap from the start, so the refusal below frees it just by
    // returning.
    Weve::CBitmapPtr xBitmap(new Weve::CBitmap(krPreview.GetWidth(), krPreview.GetHeight(), false));
    if (!xBitmap->CopyFromImage(krPreview)) {
        ZEM::LogPrint(kpkMapInfoChannel, kiLogWarn, "GetPreviewBitmap: %d x %d preview refused", krPreview.GetWidth(),
                      krPreview.GetHeight());
        return Weve::CBitmapPtr();
    }
    return xBitmap;
}
