// The client's own file forms: the map-info cache, the user profile list
// as it is stored and sent, the camera key path of sequence files and the
// atmosphere sets with their playlists. The first byte picks the form (the
// remainder by 4).
#include "clnApp/clnMapInfoList.h"
#include "clnApp/clnUserProfile.h"
#include "clnWorld/clnAtmoEntry.h"
#include "clnWorld/clnCameraPath.h"
#include "qor/qorMemChannel.h"
#include "tlFuzzInput.h"
#include "yem/yConfig.h"
#include "yem/yPropDB.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

// One pass of an entry's step machine and event list: the wave stays one of
// the first three and the cursor on the list.
void FuzzAtmoPlay(cln::CAtmoSoundEntry& p_rxEntry)
{
    const int32_t iSteps = static_cast<int32_t>(p_rxEntry.m_vxPlaylist.size());
    int64_t iNow = 0;
    for (int32_t i = 0; i <= 2 * iSteps + 1; ++i, iNow += 700) {
        p_rxEntry.m_xPlay.Ask(p_rxEntry.m_vxPlaylist, iNow);
        const cln::SAtmoPlayState& krState = p_rxEntry.m_xPlay;
        if (krState.m_iWave < 0 || krState.m_iWave > 2 || krState.m_iCursor < 0 || krState.m_iCursor > iSteps) {
            __builtin_trap();
        }
        cln::SAtmoEventPlay xPlay;
        if (p_rxEntry.m_xEvents.Tick(p_rxEntry.m_vxEvents, iNow * 100, xPlay) &&
            (xPlay.m_iWave < 0 || xPlay.m_iWave > 65535 || xPlay.m_iVolume < 0 || xPlay.m_iPitch < 0)) {
            __builtin_trap();
        }
    }
}

// An atmosphere set as property text: every node fills an entry as the
// manager's load does; a playlist that did not parse is empty.
void FuzzAtmoSet(tlfuzz::CInput& p_rxInput)
{
    const std::string sText(reinterpret_cast<const char*>(p_rxInput.Rest()), p_rxInput.RestSize());
    CPropDB xSet;
    if (xSet.LoadFromString(sText.c_str()).IsFailed()) {
        return;
    }
    const CPropDB::CNode* pkRoot = xSet.GetRoot();
    for (int32_t i = 0; i < pkRoot->NumChildren(); ++i) {
        const CPropDB::CNode* pkNode = pkRoot->GetChild(i);
        cln::CAtmoSoundEntry xEntry;
        bool bEventsBad = false;
        const bool bList = xEntry.Fill(
            [pkNode](const char* p_pkKey, YStr& po_rsValue) { return pkNode->GetValue(YStr(p_pkKey), po_rsValue); },
            &bEventsBad);
        if ((!bList && !xEntry.m_vxPlaylist.empty()) || (bEventsBad && !xEntry.m_vxEvents.empty())) {
            __builtin_trap();
        }
        FuzzAtmoPlay(xEntry);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    const uint8_t iForm = xInput.Byte() % 4;
    if (iForm == 2) {
        FuzzCameraPath(xInput);
        return 0;
    }
    if (iForm == 3) {
        FuzzAtmoSet(xInput);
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
