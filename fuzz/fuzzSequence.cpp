// Sequence files: the first byte chooses the decoder. 0: the bytes as a
// sequence record; 1: the bytes gzipped into a file, read back as a
// sequence file (file word, then the record); 2: an actor preset; 3: the
// object manager's camera record; 4: a sequence camera's record; 5: a
// camera text file imported into a sequence camera. The world is a
// recording stand-in with two objects and an object manager for the
// cameras; the host keeps the regions. A record read whole is written, read
// into a fresh sequence and written again, which must give the same bytes
// (with cameras the same size: a camera's target marker keeps its own
// GUID). A camera record read back into itself gives the same bytes; an
// imported path's keys are finite and in time order. 6: the bytes as a
// lip-sync data file, gzipped or plain by the next byte.
#include "tlFuzzInput.h"

#include "ClnObjTestSupport.h"
#include "SeqFakeObjs.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnSeq/clnActorPreset.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnItemLipSync.h"
#include "clnSeq/clnSeqHost.h"
#include "clnWorld/clnCameraPathFace.h"
#include "veskCore/veskCamParams.h"
#include "clnSeq/clnSequence.h"
#include "qor/qorMemChannel.h"
#include "zem/zemRegionBase.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace {

class SeqFuzzRegions final : public cln::ISeqRegions
{
public:
    void CreateRegion(const YStr& p_krName, const CGuid& p_krGuid, uint32_t p_dwFlags) override
    {
        (void)p_dwFlags;
        ZEM::CRegionBase xRegion;
        xRegion.SetName(p_krName);
        xRegion.SetGUID(p_krGuid);
        m_vxRegions.push_back(xRegion);
    }
    bool HasRegion(const CGuid& p_krGuid) const override
    {
        return std::any_of(m_vxRegions.begin(), m_vxRegions.end(),
                           [&](const ZEM::CRegionBase& p_krRegion) { return p_krRegion.GetGUID() == p_krGuid; });
    }
    void DeleteRegion(const CGuid& p_krGuid) override
    {
        std::erase_if(m_vxRegions,
                      [&](const ZEM::CRegionBase& p_krRegion) { return p_krRegion.GetGUID() == p_krGuid; });
    }
    ZEM::CRegionBase* FindRegion(const CGuid& p_krGuid) override
    {
        for (ZEM::CRegionBase& rxRegion : m_vxRegions) {
            if (rxRegion.GetGUID() == p_krGuid) {
                return &rxRegion;
            }
        }
        return nullptr;
    }
    void AddRegion(const ZEM::CRegionBase& p_krRegion) override { m_vxRegions.push_back(p_krRegion); }
    std::vector<YStr> GetRegionNames() const override
    {
        std::vector<YStr> vsNames;
        for (const ZEM::CRegionBase& krRegion : m_vxRegions) {
            vsNames.push_back(YStr(krRegion.GetName()));
        }
        return vsNames;
    }

private:
    std::vector<ZEM::CRegionBase> m_vxRegions;
};

class SeqFuzzHost final : public cln::ISeqHost
{
public:
    SeqFuzzHost() { cln::ISeqHost::Set(this); }
    ~SeqFuzzHost() override { cln::ISeqHost::Set(nullptr); }
    SeqFuzzHost(const SeqFuzzHost&) = delete;
    SeqFuzzHost& operator=(const SeqFuzzHost&) = delete;
    cln::ISeqRegions* GetRegions() override { return &m_xRegions; }
    YStr GetDataRoot() override { return YStr(tlfuzz::ScratchFolder().c_str()); }

private:
    SeqFuzzRegions m_xRegions;
};

struct SeqFuzzObjMgr
{
    SeqFuzzObjMgr() { m_xMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter); }
    objtest::ObjServices m_xServices;
    CObjMgr m_xMgr{m_xServices};
};

template <class F>
std::vector<uint8_t> SeqFuzzWrite(F p_fnWrite)
{
    CMemChannel xOut;
    YArc xArc;
    xArc.OpenWrite(&xOut);
    p_fnWrite(xArc);
    if (!xArc.Writing()) {
        __builtin_trap();
    }
    xArc.Close();
    const uint8_t* pkData = static_cast<const uint8_t*>(xOut.GetData());
    return std::vector<uint8_t>(pkData, pkData + xOut.GetSize());
}

// Written, read back into a fresh sequence and written again: the same.
void SeqFuzzRoundTrip(CSequence& p_rxSequence)
{
    const std::vector<uint8_t> viFirst = SeqFuzzWrite([&](YArc& p_rxArc) { p_rxSequence.DoYArc(p_rxArc); });
    CSequence xAgain(0.0);
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    xAgain.DoYArc(xBack.Arc());
    if (!xBack.Arc().Reading() || xAgain.NumCameras() != p_rxSequence.NumCameras()) {
        __builtin_trap();
    }
    const std::vector<uint8_t> viSecond = SeqFuzzWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); });
    if (p_rxSequence.NumCameras() > 0 ? viSecond.size() != viFirst.size() : viSecond != viFirst) {
        __builtin_trap();
    }
}

void SeqFuzzPlain(const uint8_t* p_pkData, size_t p_iSize)
{
    CSequence xSequence(0.0);
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    xSequence.DoYArc(xIn.Arc());
    if (xIn.Arc().Reading()) {
        SeqFuzzRoundTrip(xSequence);
    }
}

void SeqFuzzGzip(const uint8_t* p_pkData, size_t p_iSize)
{
    const std::string sPath = tlfuzz::ScratchFolder() + "/sequence.seq";
    {
        YArc xOut;
        if (!xOut.OpenWrite(sPath.c_str())) {
            return;
        }
        xOut.DoData(const_cast<uint8_t*>(p_pkData), static_cast<uint32_t>(p_iSize));
        xOut.Close();
    }
    CSequence xSequence(0.0);
    YArc xIn;
    if (!xIn.OpenRead(sPath.c_str())) {
        return;
    }
    uint32_t iFileWord = 0;
    ::DoYArc(xIn, iFileWord);
    xSequence.DoYArc(xIn);
    if (xIn.Reading()) {
        SeqFuzzRoundTrip(xSequence);
    }
}

void SeqFuzzPreset(const uint8_t* p_pkData, size_t p_iSize)
{
    CActorPreset xPreset;
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    xPreset.DoYArc(xIn.Arc());
    if (!xIn.Arc().Reading()) {
        return;
    }
    const std::vector<uint8_t> viFirst = SeqFuzzWrite([&](YArc& p_rxArc) { xPreset.DoYArc(p_rxArc); });
    CActorPreset xAgain;
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    xAgain.DoYArc(xBack.Arc());
    if (!xBack.Arc().Reading() || SeqFuzzWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }) != viFirst) {
        __builtin_trap();
    }
}

// Read back into itself, an accepted record writes the same bytes.
template <class F>
void SeqFuzzSelfRoundTrip(F p_fnDo)
{
    const std::vector<uint8_t> viFirst = SeqFuzzWrite([&](YArc& p_rxArc) { p_fnDo(p_rxArc); });
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    xBack.Arc().SetVersion(static_cast<int32_t>(CSequence::kiVersion));
    p_fnDo(xBack.Arc());
    if (!xBack.Arc().Reading() || SeqFuzzWrite([&](YArc& p_rxArc) { p_fnDo(p_rxArc); }) != viFirst) {
        __builtin_trap();
    }
}

// A file read whole gives keys that write and read back the same; one
// refused leaves the keys as they were.
void SeqFuzzLipSync(const uint8_t* p_pkData, size_t p_iSize, bool p_bGzip)
{
    std::string sPath = tlfuzz::ScratchFolder() + "/line.lsd";
    if (p_bGzip) {
        YArc xOut;
        if (!xOut.OpenWrite(sPath.c_str())) {
            return;
        }
        xOut.DoData(const_cast<uint8_t*>(p_pkData), static_cast<uint32_t>(p_iSize));
        xOut.Close();
    } else {
        sPath = tlfuzz::WriteScratchFile("plain.lsd", p_pkData, p_iSize);
    }
    Vesk::CLipSyncTiming xData;
    xData.m_iUnitsPerSecond = 7;
    const cln::ESeqLsdRead eRead = cln::SeqReadLipSyncFile(YStr(sPath.c_str()), xData);
    if (eRead != cln::ESeqLsdRead::Read) {
        if (xData.m_iUnitsPerSecond != 7 || xData.m_vxEntries.NumEntries() != 0) {
            __builtin_trap();
        }
        return;
    }
    const std::vector<uint8_t> viFirst = SeqFuzzWrite([&](YArc& p_rxArc) { xData.DoYArc(p_rxArc); });
    Vesk::CLipSyncTiming xAgain;
    tlfuzz::CArcInput xBack(viFirst.data(), viFirst.size());
    xAgain.DoYArc(xBack.Arc());
    if (!xBack.Arc().Reading() || SeqFuzzWrite([&](YArc& p_rxArc) { xAgain.DoYArc(p_rxArc); }) != viFirst) {
        __builtin_trap();
    }
}

void SeqFuzzCameraRecord(const uint8_t* p_pkData, size_t p_iSize)
{
    CCameraInfo* pxCamera = CObjMgr::Get()->GetCameras().CreateCamera();
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    if (pxCamera->DoYArc(xIn.Arc())) {
        SeqFuzzSelfRoundTrip([&](YArc& p_rxArc) { (void)pxCamera->DoYArc(p_rxArc); });
    }
}

void SeqFuzzSeqCamera(const uint8_t* p_pkData, size_t p_iSize)
{
    CSequence xSequence(0.0);
    CSeqCamera* pxCamera = xSequence.AddCamera(YStr("fuzz"), Vesk::CCameraParams());
    tlfuzz::CArcInput xIn(p_pkData, p_iSize);
    // The path's key form follows the sequence file's version.
    xIn.Arc().SetVersion(static_cast<int32_t>(CSequence::kiVersion));
    pxCamera->DoYArc(xIn.Arc());
    if (xIn.Arc().Reading()) {
        SeqFuzzSelfRoundTrip([&](YArc& p_rxArc) {
            p_rxArc.SetVersion(static_cast<int32_t>(CSequence::kiVersion));
            pxCamera->DoYArc(p_rxArc);
        });
        pxCamera->SyncCameraInfo();
    }
}

template <class K, class V>
void SeqFuzzCheckTrack(const std::vector<K>& p_krvKeys, V p_fnFinite)
{
    for (size_t i = 0; i < p_krvKeys.size(); ++i) {
        if (!p_fnFinite(p_krvKeys[i]) || (i > 0 && p_krvKeys[i].m_iTime < p_krvKeys[i - 1].m_iTime)) {
            __builtin_trap();
        }
    }
}

void SeqFuzzImport(const uint8_t* p_pkData, size_t p_iSize)
{
    {
        std::ofstream xOut(tlfuzz::ScratchFolder() + "/camera.txt", std::ios::binary | std::ios::trunc);
        xOut.write(reinterpret_cast<const char*>(p_pkData), static_cast<std::streamsize>(p_iSize));
    }
    CSequence xSequence(0.0);
    CSeqCamera* pxCamera = xSequence.AddCamera(YStr("fuzz"), Vesk::CCameraParams());
    (void)pxCamera->ImportCameraPath(YStr("camera.txt"));
    const cln::CCameraPath& krPath = pxCamera->UsePath();
    SeqFuzzCheckTrack(krPath.GetPosKeys(), [](const cln::SCamPosKey& p_krKey) {
        return std::isfinite(p_krKey.m_vValue.x) && std::isfinite(p_krKey.m_vValue.y) &&
               std::isfinite(p_krKey.m_vValue.z);
    });
    SeqFuzzCheckTrack(krPath.GetRotKeys(), [](const cln::SCamRotKey& p_krKey) {
        return std::isfinite(p_krKey.m_xValue.x) && std::isfinite(p_krKey.m_xValue.y) &&
               std::isfinite(p_krKey.m_xValue.z) && std::isfinite(p_krKey.m_xValue.w);
    });
    SeqFuzzCheckTrack(krPath.GetValueKeys(),
                      [](const cln::SCamValueKey& p_krKey) { return std::isfinite(p_krKey.m_fValue); });
    pxCamera->SyncCameraInfo();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pkData, size_t p_iSize)
{
    tlfuzz::CInput xInput(p_pkData, p_iSize);
    const uint8_t byChoice = xInput.Byte();
    SeqFuzzHost xHost;
    seqtest::FakeObjs xObjs;
    // Objects the file's GUIDs ({0x0B, 1} and {0x0B, 2}) can name.
    xObjs.Add("first", 1);
    xObjs.Add("second", 2);
    // One object manager for the run (making one per input is slow); each
    // input leaves it empty.
    static SeqFuzzObjMgr* ps_pxObjMgr = new SeqFuzzObjMgr;
    CObjMgr& rxObjMgr = ps_pxObjMgr->m_xMgr;
    switch (byChoice % 7) {
    case 0:
        SeqFuzzPlain(xInput.Rest(), xInput.RestSize());
        break;
    case 1:
        SeqFuzzGzip(xInput.Rest(), xInput.RestSize());
        break;
    case 2:
        SeqFuzzPreset(xInput.Rest(), xInput.RestSize());
        break;
    case 3:
        SeqFuzzCameraRecord(xInput.Rest(), xInput.RestSize());
        break;
    case 4:
        SeqFuzzSeqCamera(xInput.Rest(), xInput.RestSize());
        break;
    case 5:
        SeqFuzzImport(xInput.Rest(), xInput.RestSize());
        break;
    default: {
        const bool bGzip = (xInput.Byte() & 1) != 0;
        SeqFuzzLipSync(xInput.Rest(), xInput.RestSize(), bGzip);
        break;
    }
    }
    rxObjMgr.GetCameras().DeleteAllCameras();
    rxObjMgr.DeleteAllObjs();
    return 0;
}
