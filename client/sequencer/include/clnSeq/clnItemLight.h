#pragma once
// A light item puts a dynamic light into the world while it runs: a client
// object of type "LGHT" whose attributes carry the light's kind, colours,
// range, attenuation and cone angles.
#include "clnObjects/clnClntHndl.h"
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yColor.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>

class CItemLight : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 0;
    enum EType : int32_t
    {
        kiUnset = -1,
        kiPoint = 0,
        kiSpot = 1,
        kiDirectional = 2,
    };
    // The numbers a row or setter names.
    enum EValue : int32_t
    {
        kiRange = 0,
        kiAttConst,
        kiAttLinear,
        kiAttSquared,
        kiInnerCone,
        kiOuterCone,
        kiValueCount
    };
    enum EColor : int32_t
    {
        kiDiffuse = 0,
        kiSpecular,
        kiAmbient,
        kiColorCount
    };

    // At the point the game camera looks at.
    CItemLight();
    // Deletes the light object.
    ~CItemLight() override;

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::Light; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;

    // A new item takes the window's light type; a typed one gives the
    // window its type.
    void SetCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    // The window's marker object; null without a window.
    CObj* GetActorObj() const override;
    // A fresh light object replaces one left from before.
    void Start(CSequence& p_rxSequence) override;
    void End(CSequence& p_rxSequence) override;
    void Reset() override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    // The light attributes into the object's attribute set (nothing
    // without one); the sequence is marked dirty.
    void ApplyTo(CObj* p_pxObj) const;
    // A value equal to the stored one does nothing; otherwise the running
    // light takes it.
    void SetColor(int32_t p_iWhich, const YColor& p_krColor);
    // Values that are not finite are refused (logged).
    void SetValue(int32_t p_iWhich, float p_fValue);
    // The running light moves along.
    void SetPos(const Vec3& p_krvPos);
    void SetType(int32_t p_iType) { m_iType = p_iType; }

    int32_t GetType() const { return m_iType; }
    const Vec3& GetPos() const { return m_vPos; }
    const Quat& GetRot() const { return m_qRot; }
    YColor GetColor(int32_t p_iWhich) const;
    float GetValue(int32_t p_iWhich) const;
    // The running light object; null while the item does not run.
    CObj* GetLightObj() const { return m_xLight.GetObj(); }

private:
    void DeleteLight();
    void AfterPlace() const;

    Vec3 m_vPos{0.0f, 0.0f, 0.0f};
    Quat m_qRot;
    int32_t m_iType = kiUnset;
    YColor m_axColors[kiColorCount] = {YColor(0xffefd026u), YColor(0xfff2eed0u), YColor(0xff000000u)};
    float m_afValues[kiValueCount] = {30.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f};
    // Resolved before every use: the object manager may have deleted it.
    CClntHndl m_xLight;
};

// The colour and number rows of the item's light type.
class CItemPropCtrlLight : public CItemPropCtrl
{
public:
    CItemPropCtrlLight(cln::ISeqItemWindow* p_pxWindow, CItemLight& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxLight(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override;
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemLight& m_rxLight;
};

namespace cln {

// "pos", "spot" and "dir" (any other type).
const char* SeqLightTypeName(int32_t p_iType);
// "spot" 1, "dir" 2, any other text 0.
int32_t SeqLightTypeOf(const YStr& p_krName);
// The bar's label: "Light pos", "Light spot" or "Light dir".
YStr SeqLightLabel(int32_t p_iType);

}  // namespace cln
