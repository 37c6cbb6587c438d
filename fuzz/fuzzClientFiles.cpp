// The client's own file forms: the map-info cache and the user profile list
// as it is stored and sent. The first byte picks the form.
#include "clnApp/clnMapInfoList.h"
#include "clnApp/clnUserProfile.h"
#include "tlFuzzInput.h"
#include "yem/yConfig.h"

#include <cstddef>
#include <cstdint>

namespace {

class CFuzzProfileFiles final : public cln::IUserProfileFiles
{
public:
    bool MakeFolder(const YStr&) override { return false; }
    int32_t RemoveFile(const YStr&) override { return kiMissing; }
    void ListFiles(const YStr&, const char*, DynArray<YStr>& po_rasNames) override { po_rasNames.Clear(); }
};

YConfig::CBaseFolders FuzzProfileFolders()
{
    YConfig::CBaseFolders xFolders;
    xFolders.m_sUserAppData = "/nonexistent/user";
    xFolders.m_sDocuments = "/nonexistent/docs";
    xFolders.m_sTemp = "/nonexistent/temp";
    return xFolders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    const uint8_t iForm = xInput.Byte();
    tlfuzz::CArcInput xArc(xInput.Rest(), xInput.RestSize());
    if ((iForm & 1) == 0) {
        cln::CMapInfoList xList;
        if (xList.DoYArc(xArc.Arc())) {
            xList.SortByFile(true);
            xList.SortByLastWriteTime(false);
        }
    } else {
        static YConfig s_xConfig(FuzzProfileFolders(), "Co", "Prod");
        static CFuzzProfileFiles s_xFiles;
        cln::CUserProfileList xList(s_xConfig, s_xFiles, "Fuzz");
        xList.DoYArc(xArc.Arc());
        xList.GetSaveGamePath();
    }
    return 0;
}
