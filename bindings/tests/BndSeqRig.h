#pragma once
// The sequencer under the binding tests: the sequencer's recording host
// whose mode is the scripts' current client (so CClient.GetSequence sees the
// current sequence), fake game objects for the actors, an object manager for
// the cameras' records, the script paths rooted in a temporary data root,
// and the small sequence of the sequence writer: two actors, two cameras and
// one global item.
#include "SeqFakeObjs.h"
#include "SeqTestSupport.h"
#include "clnApp/clnClientMode.h"
#include "clnApp/clnClientWrap.h"
#include "clnObjects/clnObjMgr.h"
#include "clnSeq/clnItemFading.h"
#include "clnSeq/clnSequence.h"
#include "testing/tlTempDir.h"
#include "veskCore/veskCamParams.h"
#include "yem/yArc.h"
#include "yem/yPropDB.h"
#include "zsl/zslScriptPath.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bndseq {

// The scripts' client mode; the level editor's by default.
struct CSeqRigClient : CClient
{
    int32_t GetModeKind() const override { return m_iKind; }
    int32_t m_iKind = kiKindLevelEditor;
};

struct CSeqRigHost : seqtest::SeqHost
{
    cln::ISeqMode* GetMode() override { return &m_xClient; }
    CSeqRigClient m_xClient;
};

class CSeqRig
{
public:
    CSeqRig()
    {
        m_xHost.m_sDataRoot = m_xDir.Path().generic_string().c_str();
        std::filesystem::create_directories(SequencesFolder());
        std::filesystem::create_directories(m_xDir.Path() / "Docs");
        // Shared settings that name no sound track.
        (void)CPropDB().Save((SequencesFolder() / CSequence::kpkSetupFile).string().c_str(), false);
        CZslScriptPaths::SetRoots(m_sRoot.c_str(), nullptr, (m_sRoot + "Docs").c_str(), nullptr);
        cln::CClientWrap::SetCurrentClient(&m_xHost.m_xClient);
        m_xAda = m_xObjs.Add("Ada", 1);
        m_xBram = m_xObjs.Add("Bram", 2);
    }
    ~CSeqRig()
    {
        cln::CClientWrap::SetCurrentClient(nullptr);
        CZslScriptPaths::SetRoots(nullptr, nullptr, nullptr, nullptr);
    }
    CSeqRig(const CSeqRig&) = delete;
    CSeqRig& operator=(const CSeqRig&) = delete;

    std::filesystem::path SequencesFolder() const { return m_xDir.Path() / "Data" / "Base" / "Sequences"; }

    // Actors of Ada and Bram, the cameras "Near" and "Far", a fade over the
    // first second; ten seconds long.
    void FillSmall(CSequence& p_rxSequence) const
    {
        p_rxSequence.SetLength(10.0);
        p_rxSequence.SetMarkOut(10.0);
        p_rxSequence.AddActor(m_xObjs.GetGuid(m_xAda));
        p_rxSequence.AddActor(m_xObjs.GetGuid(m_xBram));
        p_rxSequence.AddCamera(YStr("Near"), Vesk::CCameraParams());
        p_rxSequence.AddCamera(YStr("Far"), Vesk::CCameraParams());
        auto pxFade = std::make_unique<CItemFading>();
        pxFade->SetLength(1.0f, false);
        p_rxSequence.GetGlobalItems().Insert(std::move(pxFade));
    }
    // The small sequence as the mode's current one.
    std::unique_ptr<CSequence> MakeSmall() const
    {
        auto pxSequence = std::make_unique<CSequence>(m_xHost.m_xTime.m_fNow);
        FillSmall(*pxSequence);
        return pxSequence;
    }
    // The small sequence written by the sequencer under the sequences
    // folder; the sequence made for it is gone again.
    bool WriteSmall(const char* p_pkName) const
    {
        const std::string sPath = (SequencesFolder() / p_pkName).string();
        YArc xArc;
        if (!xArc.OpenWrite(sPath.c_str())) {
            return false;
        }
        uint32_t iFileWord = 0;
        ::DoYArc(xArc, iFileWord);
        MakeSmall()->DoYArc(xArc);
        return xArc.Close() == 0;
    }

    tltest::CTempDir m_xDir{"bnd-seq"};
    std::string m_sRoot = m_xDir.Path().generic_string() + "/";
    CSeqRigHost m_xHost;
    // The sequence cameras' records.
    objtest::ObjServices m_xServices;
    CObjMgr m_xObjMgr{m_xServices};
    seqtest::FakeObjs m_xObjs;
    CClntHndl m_xAda;
    CClntHndl m_xBram;
};

}  // namespace bndseq
