#pragma once
// CGhost: a client-only building preview. It is never registered in the
// object table; the manager keeps it in its ghost list and the frame render
// draws it tinted. While it stands for an existing building (its linked
// object) that building carries state bit 0x4.
#include "clnObjects/clnClntHndl.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjRenderIf.h"
#include "yem/yQuat.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

class CGhost : public CObj, public cln::IObjGhost
{
public:
    static constexpr uint32_t kdwGhostFlag = 0x2000000;
    static constexpr uint32_t kdwColorRed = 0xFFFF0000u;
    static constexpr uint32_t kdwColorGreen = 0xFF00FF00u;
    static constexpr int32_t kiTintRed = 0xA0000;
    static constexpr int32_t kiTintGreen = 0xC0000;
    static constexpr int32_t kiTintOther = 0x80000;
    // The coloured mark shares the bit that marks a building under a ghost.
    static constexpr uint32_t kdwStateColored = kdwStateUnderGhost;

    explicit CGhost(const YStr& p_krClass);
    ~CGhost() override;

    // Binds the class's graphic; false (logged) when the class or its
    // graphic is unknown. The name is kept either way.
    bool SetGhostClass(const YStr& p_krClass);
    const YStr& GetGhostClass() const { return m_sGhostClass; }
    void SetLinkedObj(CClntHndl p_xHandle);
    CClntHndl GetLinkedObj() const { return m_xLinked; }

    // The shared base's position only: a ghost has no grid entry.
    void SetGhostPos(const Vec3& p_krvPos);
    void SetColor(uint32_t p_dwColor) { m_dwColor = p_dwColor; }
    void SetColored(bool p_bOn) { SetState(kdwStateColored, p_bOn); }
    // Both write the rotation without a change report.
    void SetGhostRot(const Quat& p_krxRot);
    void SetRotation(const Vec3& p_krvAngles);

    static int32_t TintMode(uint32_t p_dwColor);
    // The renderer's current ghost is this one for the call.
    bool DrawGhost(cln::IObjRenderer& p_rxRenderer, double p_fTime);

    // cln::IObjGhost
    uint8_t GetVisibleMask() const override { return CObj::GetVisibleMask(); }
    Vec3 GetPos() const override { return CObj::GetPos(); }
    CObj* GetObj() override { return this; }
    bool IsColored() const override { return HasState(kdwStateColored); }
    uint32_t GetColor() const override { return m_dwColor; }
    void Draw(int32_t p_iLod) override;

private:
    YStr m_sGhostClass;
    CClntHndl m_xLinked;
    uint32_t m_dwColor = 0;
};
