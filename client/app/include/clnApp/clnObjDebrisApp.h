#pragma once
// The object manager's overlays and simple shadows on the scene pass's
// debris renderer. Icon items are numbered over the renderer's float icon
// records; numbers are not reused, and an item is only used while the
// renderer still holds its record.
#include "clnObjects/clnObjDebris.h"

#include <map>

namespace Vesk {
class IDebrisScene;
struct SFloatIcon;
}  // namespace Vesk

namespace cln {

class CObjDebrisApp : public IObjDebris
{
public:
    explicit CObjDebrisApp(Vesk::IDebrisScene& p_rxScene) : m_rxScene(p_rxScene) {}

    // The renderer has no shadow quads: nothing is drawn (one Info line).
    void AddShadowQuad(const Vec3 (&p_kravCorners)[4]) override;
    void FlushShadowQuads() override {}

    int32_t CreateIconItem(int32_t p_iA, int32_t p_iB, int32_t p_iC, float p_fLife) override;
    void RemoveIconItem(int32_t p_iItem) override;
    int32_t IndexOf(int32_t p_iItem) const override;
    int32_t NumIcons(int32_t p_iItem) const override;
    void AddIcon(int32_t p_iItem, int32_t p_iIcon) override;
    void ClearIcons(int32_t p_iItem) override;
    void SetIcon(int32_t p_iItem, int32_t p_iIndex, int32_t p_iIcon) override;
    // Settings written through UseIconSettings reach the record at the
    // item's next SetIconPos or the next SetIconAnimation (once a frame).
    void SetIconPos(int32_t p_iItem, const Vec3& p_krvPos) override;
    TIconItemSettings* UseIconSettings(int32_t p_iItem) override;
    void SetIconAnimation(bool p_bOn) override;

    void AddGroundMark(const TGroundMark& p_krMark) override;
    void BeginJobs() override;
    void RenderGlowRing(const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor) override;
    void RenderGroundGlow(int32_t p_iTile, const Vec3& p_krvPos, float p_fRadius, uint32_t p_dwColor) override;
    void FlushJobs() override;
    void RenderGridField(const Vec3& p_krvCentre, float p_fCell, int32_t p_iCount,
                         const uint32_t* p_pkdwColors) override;

private:
    struct TSlot
    {
        Vesk::SFloatIcon* m_pxIcon = nullptr;
        TIconItemSettings m_xSettings;
        TIconItemSettings m_xApplied;
    };

    // The slot's record while the renderer holds it, else null.
    Vesk::SFloatIcon* Live(int32_t p_iItem) const;
    TSlot* LiveSlot(int32_t p_iItem);
    void ForgetDropped();
    void SyncSettings(TSlot& p_rxSlot);

    Vesk::IDebrisScene& m_rxScene;
    std::map<int32_t, TSlot> m_xSlots;
    int32_t m_iNextItem = 0;
    bool m_bShadowsLogged = false;
};

}  // namespace cln
