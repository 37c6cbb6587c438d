// The client's own file forms: the map-info cache, the user profile list
// as it is stored and sent, and the camera key path of sequence files. The
// first byte picks the form (the remainder by 3).
#include "clnApp/clnMapInfoList.h"
#include "clnApp/clnUserProfile.h"
#include "clnWorld/clnCameraPath.h"
#include "qor/qorMemChannel.h"
#include "tlFuzzInput.h"
#include "yem/yConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A camera path at the archive version of the second byte: what is read
// evaluates everywhere and writes back to the bytes it came from.
void FuzzCameraPath(tlfuzz::CInput& p_rxInput)
{
    const int32_t iVersion = p_rxInput.Byte() % 24;
    tlfuzz::CArcInput xArc(p_rxInput.Rest(), p_rxInput.RestSize());
    xArc.Arc().SetVersion(iVersion);
    cln::CCameraPath xPath;
    if (!xPath.DoYArc(xArc.Arc())) {
        if (!xPath.GetPosKeys().empty() || !xPath.GetRotKeys().empty() || !xPath.GetValueKeys().empty()) {
            __builtin_trap();
        }
        return;
    }
    const int32_t iRead = xArc.Arc().GetByteCount();
    for (double dTime : {xPath.GetStartTime(), xPath.GetStartTime() + 0.5, xPath.GetEndTime()}) {
        Vec3 vPos;
        Quat xRot;
        float fValue = 0.0f;
        xPath.EvalPos(dTime, vPos);
        xPath.EvalRot(dTime, xRot);
        xPath.EvalValue(dTime, fValue);
    }
    CMemChannel xOut;
    YArc xWrite;
    xWrite.OpenWrite(&xOut);
    xWrite.SetVersion(iVersion);
    // Evaluating may store a spline's in-scale; read afresh for the compare.
    cln::CCameraPath xAgain;
    tlfuzz::CArcInput xArc2(p_rxInput.Rest(), p_rxInput.RestSize());
    xArc2.Arc().SetVersion(iVersion);
    xAgain.DoYArc(xArc2.Arc());
    if (!xAgain.DoYArc(xWrite) || xOut.GetSize() != iRead ||
        std::memcmp(xOut.GetData(), p_rxInput.Rest(), static_cast<size_t>(iRead)) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    const uint8_t iForm = xInput.Byte() % 3;
    if (iForm == 2) {
        FuzzCameraPath(xInput);
        return 0;
    }
    tlfuzz::CArcInput xArc(xInput.Rest(), xInput.RestSize());
    if (iForm == 0) {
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
