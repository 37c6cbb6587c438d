#pragma once
// The ruler under test: the editor rig with an object manager (sequence
// cameras keep their records there), a 450-pixel ruler at the desktop's
// top left linked both ways with the recording track control, and a shown
// range of frames 0 .. 99, so that a frame is 4.5 pixels wide.
#include "SeqCameraSupport.h"
#include "SeqEditorRig.h"
#include "clnSeq/clnSeqRuler.h"
#include "clnWorld/clnCameraPathFace.h"
#include "wefa/wefaWindowMsg.h"

#include <memory>

namespace seqtest {

class RulerRig
{
public:
    explicit RulerRig(int32_t p_iWidth = 450)
    {
        m_xObjMgr.GetCameras().SetPathMaker(&cln::MakeCameraPathAdapter);
        Seq().SetEditor(View());
        m_pxRuler = m_xRig.Place(new CSeqRuler(), 0, 0, p_iWidth, CSeqRuler::kiHeight);
        View()->m_pxRuler = m_pxRuler;
        m_pxRuler->SetTrackCtrl(View());
        m_pxRuler->SetEndPos(99);
        View()->m_vsJournal.clear();
    }
    ~RulerRig() { View()->m_pxRuler = nullptr; }
    RulerRig(const RulerRig&) = delete;
    RulerRig& operator=(const RulerRig&) = delete;

    CSequence& Seq() { return *m_xRig.m_pxSequence; }
    RecTrackView* View() { return m_xRig.m_pxView; }
    CSeqRuler& Ruler() { return *m_pxRuler; }
    // A camera whose track p_iTrack holds keys at the frames; position keys
    // hold (frame, 0, 0).
    CSeqCamera& Camera(std::initializer_list<int32_t> p_aiFrames, int32_t p_iTrack = 0)
    {
        CSeqCamera& rxCamera =
            *Seq().AddCamera(YStr("cam"), seqcamtest::CamParams(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)));
        for (const int32_t iFrame : p_aiFrames) {
            AddCameraKey(rxCamera, p_iTrack, iFrame);
        }
        return rxCamera;
    }
    static void AddCameraKey(CSeqCamera& p_rxCamera, int32_t p_iTrack, int32_t p_iFrame)
    {
        const double fTime = p_iFrame / 25.0;
        if (p_iTrack == 0) {
            p_rxCamera.UsePath().AddPosKey(Vec3(static_cast<float>(p_iFrame), 0.0f, 0.0f), fTime);
        } else if (p_iTrack == 1) {
            p_rxCamera.UsePath().AddRotKey(Quat(0.0f, 0.0f, 0.0f, 1.0f), fTime);
        } else {
            p_rxCamera.UsePath().AddValueKey(1.0f, fTime);
        }
    }
    // The frames and first coordinates of the camera's position keys.
    static std::vector<std::pair<int32_t, float>> PosKeys(CSeqCamera& p_rxCamera)
    {
        std::vector<std::pair<int32_t, float>> vxKeys;
        for (const cln::SCamPosKey& krKey : p_rxCamera.UsePath().GetPosKeys()) {
            vxKeys.emplace_back(CSeqCamera::KeyFrame(krKey.m_iTime), krKey.m_vValue.x);
        }
        return vxKeys;
    }
    void Char(int32_t p_iChar) { m_pxRuler->DispatchMessage(Weve::WefaMakeMessage(Weve::UIMsg::sCharKey, p_iChar, 0)); }
    // Press, move and release the left button; shift makes a copy.
    void Drag(int32_t p_iFromX, int32_t p_iFromY, int32_t p_iToX, int32_t p_iToY, bool p_bShift = false)
    {
        m_xRig.m_xPlatform.m_iModifiers = p_bShift ? Weve::kiModShift : 0;
        EditorRig::Press(p_iFromX, p_iFromY);
        m_xRig.m_xPlatform.m_iModifiers = 0;
        EditorRig::MoveTo(p_iToX, p_iToY);
        EditorRig::Release(p_iToX, p_iToY);
    }
    static YRct Marker(const SeqKeyEntry& p_krEntry)
    {
        return YRct(p_krEntry.m_aiMarker[0], p_krEntry.m_aiMarker[1], p_krEntry.m_aiMarker[2], p_krEntry.m_aiMarker[3]);
    }

    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    EditorRig m_xRig;
    CSeqRuler* m_pxRuler = nullptr;
};

}  // namespace seqtest
