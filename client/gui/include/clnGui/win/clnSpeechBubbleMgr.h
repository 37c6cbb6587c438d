#pragma once
// CSpeechBubbleMgr ("SBMG"): short texts in comic bubbles over game
// objects. One request at a time is composed on the CPU into a staging
// picture, copied into one of five slot textures when a slot is free, and
// drawn as a screen quad that glides after its object.
#include "clnGui/clnSpeechBubbles.h"
#include "veskCore/veskModule.h"
#include "wefa/wefaBitmap.h"

#include "yem/yRefPtr.h"
#include "yem/yStr.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Vesk {
class CDirectGraphics;
class CDXGSysMemTexture;
class CDXGTexture;
class CDXGVBuffer;
class CMaterialRenderer;
class CTextureMgr;
}  // namespace Vesk

namespace Weve {
class CFont;
}

class CClntHndl;

namespace cln {

// Where the objects are: exists, within view, the point the bubble hangs
// from. By default the client objects seen through the device's camera.
class ISpeechBubbleWorld
{
public:
    virtual ~ISpeechBubbleWorld() = default;
    virtual bool ObjectExists(int32_t p_iObject) = 0;
    virtual bool IsOnScreen(int32_t p_iObject) = 0;
    virtual bool GetAnchor(int32_t p_iObject, float& po_rfX, float& po_rfY) = 0;
};

class CSpeechBubbleMgr : public Vesk::CModule, private ISpeechBubbleView
{
    VESK_MODULE_ID("ZEM::CSpeechBubbleMgr", "SBMG")

public:
    static constexpr float kfMaxViewDistance = 12.0f;
    static constexpr int32_t kiFontHeight = 16;
    static constexpr const char* kpkPicture = "Sprechblase01.tga";

    CSpeechBubbleMgr();
    ~CSpeechBubbleMgr() override;

    int32_t GetKind() const override { return Vesk::MK_Renderer; }
    const char* GetName() const override { return "Speech Bubble Manager"; }
    void OnInit(Vesk::CModuleParam* p_pxParam) override;
    void OnDone() override;
    bool WriteConfig(CPropDB::CNode*) override { return true; }
    void OnBeginFrame(Vesk::CUpdateContext& p_rxCtx) override;
    void PresentPass(Vesk::CUpdateContext& p_rxCtx, Vesk::CRenderContext& p_rxRCtx) override;
    void OnResetReleaseRessources() override;
    void OnResetRecreateRessources() override;
    bool TestCooperativeLevel() override { return true; }

    void AddBubble(const CClntHndl& p_krObject, const YStr& p_krText, bool p_bReplace, double p_fDuration);

    CSpeechBubbleQueue& GetQueue() { return m_xQueue; }
    bool HasResources() const;
    // Test seams: the objects and the game clock (CTimeMgr by default).
    void SetWorld(ISpeechBubbleWorld* p_pxWorld) { m_pxWorld = p_pxWorld; }
    void SetClock(std::function<double()> p_fnClock) { m_fnClock = std::move(p_fnClock); }

private:
    struct SSlotRes;
    class CObjectWorld;

    bool ObjectExists(int32_t p_iObject) override { return World().ObjectExists(p_iObject); }
    bool IsOnScreen(int32_t p_iObject) override { return World().IsOnScreen(p_iObject); }
    bool GetAnchor(int32_t p_iObject, float& po_rfX, float& po_rfY) override
    {
        return World().GetAnchor(p_iObject, po_rfX, po_rfY);
    }
    bool Compose(SSpeechBubble& p_rxRequest) override;
    void TakePicture(int32_t p_iSlot) override;

    ISpeechBubbleWorld& World();
    double Now() const;
    void CreateResources();
    void ReleaseResources();
    bool DrawSlot(int32_t p_iSlot);

    Vesk::CModuleRef<Vesk::CDirectGraphics> m_xDevice;
    Vesk::CModuleRef<Vesk::CTextureMgr> m_xTextures;
    Vesk::CModuleRef<Vesk::CMaterialRenderer> m_xRenderer;
    YRefPtr<Vesk::CDXGSysMemTexture> m_xStaging;
    std::unique_ptr<SSlotRes[]> m_axSlotRes;
    CSpeechBubbleQueue m_xQueue;
    Weve::CFont* m_pxFont = nullptr;
    Weve::CBitmapPtr m_xPicture;
    std::unique_ptr<CObjectWorld> m_pxObjectWorld;
    ISpeechBubbleWorld* m_pxWorld = nullptr;
    std::function<double()> m_fnClock;
};

}  // namespace cln
