#pragma once
// The sequence-camera bench: a host that gives a view camera and records
// selections, an editor with a ruler, the object manager with real camera
// paths behind its records, and a data root for camera files.
#include "SeqTestSupport.h"
#include "clnObjects/clnCameraInfo.h"
#include "clnObjects/clnCameraList.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnWorld/clnCameraPathFace.h"
#include "testing/tlByteStream.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"

#include <memory>
#include <string>
#include <vector>

namespace seqcamtest {

class CamHost : public seqtest::SeqHost
{
public:
    bool GetViewCamera(Vesk::CCameraParams& po_rxCamera) override
    {
        po_rxCamera = m_xView;
        return m_bHasView;
    }
    // Recorded, or (m_bModeSelects) the mode's selection as the program has
    // it.
    void SelectOnly(CObj& p_rxObj) override
    {
        if (m_bModeSelects) {
            SeqHost::SelectOnly(p_rxObj);
        } else {
            m_vpxSelected.push_back(&p_rxObj);
        }
    }

    bool m_bModeSelects = false;
    Vesk::CCameraParams m_xView;
    bool m_bHasView = true;
    std::vector<CObj*> m_vpxSelected;
};

struct CamEditor : seqtest::SeqEditor
{
    int32_t GetRulerFrame() const override { return m_iRulerFrame; }
    const SeqKeyEntry* GetSelectedKeyEntry() const override { return m_bSelected ? &m_xSelected : nullptr; }
    void MoveSelectedKey(int32_t p_iFrame) override { m_iMovedTo = p_iFrame; }
    void OnUpdateCameraView(CSequence&, const Vesk::CCameraParams& p_krCamera) override
    {
        ++m_iViewEvents;
        m_vViewEye = p_krCamera.m_vEye;
    }
    int32_t m_iRulerFrame = 0;
    bool m_bSelected = false;
    SeqKeyEntry m_xSelected;
    int32_t m_iMovedTo = -1;
    int32_t m_iViewEvents = 0;
    Vec3 m_vViewEye;
};

inline Vesk::CCameraParams CamParams(const Vec3& p_krvEye, const Vec3& p_krvAt)
{
    Vesk::CCameraParams xParams;
    xParams.m_vEye = p_krvEye;
    xParams.m_vLookAt = p_krvAt;
    return xParams;
}

// The object manager's services are a parameter: link points need
// descriptions.
template <class TServices>
struct CamBenchOf
{
    CamBenchOf()
    {
        m_xObjMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
        m_xHost.m_sDataRoot = YStr(m_xDir.Path().string().c_str());
        m_pxSequence = std::make_unique<CSequence>(0.0);
        m_xEditor.m_pxSequence = m_pxSequence.get();
    }
    ~CamBenchOf() { m_pxSequence.reset(); }

    CSequence& Seq() { return *m_pxSequence; }
    void UseEditor() { m_pxSequence->SetEditor(&m_xEditor); }
    CSeqCamera& Add(const char* p_pkName, const Vec3& p_krvEye, const Vec3& p_krvAt)
    {
        return *m_pxSequence->AddCamera(YStr(p_pkName), CamParams(p_krvEye, p_krvAt));
    }
    static CCameraEyeObj& Eye(CSeqCamera& p_rxCamera) { return *p_rxCamera.GetCameraInfo()->GetEye(); }
    bool Import(CSeqCamera& p_rxCamera, const std::string& p_krText)
    {
        m_xDir.Write("cam.txt", p_krText);
        return p_rxCamera.ImportCameraPath(YStr("cam.txt"));
    }

    tltest::CTempDir m_xDir{"seqcam"};
    CamEditor m_xEditor;
    CamHost m_xHost;
    TServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    std::unique_ptr<CSequence> m_pxSequence;
};

using CamBench = CamBenchOf<objtest::ObjServices>;

template <class F>
std::vector<uint8_t> CamWrite(F p_fnDo, int32_t p_iVersion = 21)
{
    tltest::ByteStream xStream;
    YArc xArc;
    xArc.OpenWrite(&xStream);
    xArc.SetVersion(p_iVersion);
    p_fnDo(xArc);
    return xStream.m_viBytes;
}

// Whether the archive still reads after the bytes went through the call.
template <class F>
bool CamRead(std::vector<uint8_t> p_viBytes, F p_fnDo, int32_t p_iVersion = 21)
{
    tltest::ByteStream xStream(std::move(p_viBytes));
    YArc xArc;
    xArc.OpenRead(&xStream);
    xArc.SetVersion(p_iVersion);
    p_fnDo(xArc);
    return xArc.Reading();
}

}  // namespace seqcamtest
