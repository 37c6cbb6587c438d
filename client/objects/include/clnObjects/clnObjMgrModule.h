#pragma once
// The object manager's engine face: a render module in the scene pass that
// runs the manager's frame step at the begin of the frame, draws the
// objects when the pass presents and the level-of-detail debug texts at the
// end of the frame.
#include "veskCore/veskModule.h"

class CObjMgr;

namespace cln {

class CObjMgrModule : public Vesk::CModule
{
    VESK_MODULE_ID("ZEM::CObjMgr", "Z_OBJMGR")

public:
    // The pass group the face, the object renderer and the render manager
    // are added to.
    static constexpr int32_t kiScenePass = 0;

    explicit CObjMgrModule(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return "ZEM ObjMgr"; }
    void OnBeginFrame(Vesk::CUpdateContext& p_rxCtx) override;
    void OnEndFrame(Vesk::CUpdateContext& p_rxCtx) override;
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;

    CObjMgr& GetMgr() const { return m_rxMgr; }

private:
    CObjMgr& m_rxMgr;
};

}  // namespace cln
