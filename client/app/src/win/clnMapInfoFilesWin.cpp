/*
 * Gives the map list its access to the disk: which level files exist, when a file was written and
 * where a cache file goes. GetMapInfoList hands the one shared file object to the list's Fill,
 * which does the rest through the interface.
 */
#include "clnApp/clnMapInfoList.h"
#include "yem/yConfig.h"
#include "yem/yFileScan.h"
#include "yem/yPathFuncs.h"
#include "zem/zemAddOnMgr.h"

// A source before this one in its batch may bring windows.h, whose macro
// would rename the settings' member.
#undef GetTempFileName

namespace cln {

namespace {

class CMapInfoMachineFiles final : public IMapInfoFiles
{
public:
    void ListLevels(const YStr& p_krFolder, DynArray<YStr>& po_rasFiles) override
    {
        po_rasFiles.Clear();
        DynArray<YStr> asFolders;
        ZEM::CAddOnMgr::Get().MapDirScan(p_krFolder.c_str(), asFolders);
        for (const YStr& krFolder : asFolders) {
            DynArray<YStr> asFound;
            FindFiles(asFound, krFolder.c_str(), false, "*.zuz", nullptr);
            for (const YStr& krFile : asFound) {
                // One folder name can map to several scanned folders, so a path that turns up
                // twice is kept once.
                po_rasFiles.AddUniqueValue(krFile);
            }
        }
    }

    uint64_t GetWriteTime(const YStr& p_krFile) override
    {
        return static_cast<uint64_t>(GetFileWriteTime(p_krFile.c_str()));
    }

    YStr GetCacheFile(const YStr& p_krName) override { return YConfig::GetGlobal().GetTempFileName(p_krName.c_str()); }
};

}  // namespace

IMapInfoFiles& GetMapInfoFiles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static CMapInfoMachineFiles s_xFiles;
    return s_xFiles;
}

void GetMapInfoList(const YStr& p_krDir, CMapInfoList& po_rxMapInfoList, int32_t p_iPreviewPicWidth,
                    int32_t p_iPreviewPicHeight)
{
    po_rxMapInfoList.Fill(GetMapInfoFiles(), p_krDir, p_iPreviewPicWidth, p_iPreviewPicHeight);
}

}  // namespace cln
