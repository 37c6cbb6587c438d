#pragma once
// A camera-effect item: shakes the active sequence camera along its
// left-right, up-down and forward-backward axes while it runs.
#include "clnSeq/clnPropCtrl.h"
#include "clnSeq/clnSeqElement.h"
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

class CItemCamEffect : public CSeqGlobalItem
{
public:
    static constexpr uint32_t kiKindVersion = 1;
    static constexpr int32_t kiAxisLeftRight = 1;
    static constexpr int32_t kiAxisUpDown = 2;
    static constexpr int32_t kiAxisFwdBwd = 4;

    struct SAxis
    {
        float m_fAmplitude = 1.0f;
        // Radians per second of item time.
        float m_fFrequency = 10.0f;
        bool m_bFadeOut = true;
    };
    struct SPreset
    {
        YStr m_sName;
        int32_t m_iAxes = 0;
        SAxis m_axAxes[3];
    };

    CItemCamEffect();

    SeqGlobalKind GetKind() const override { return SeqGlobalKind::CameraEffect; }
    // What a window of the kind shows before it holds an item.
    static const SeqItemWindowDesc& WindowDesc();
    const SeqItemWindowDesc& GetWindowDesc() const override;
    std::unique_ptr<CItemPropCtrl> NewPropCtrl(cln::ISeqItemWindow* p_pxWindow) override;
    // Offsets the eye and look-at points of the active camera's record.
    void Update(CSequence& p_rxSequence, float p_fTime) override;
    void SetStart(float p_fStart, bool p_bClamp) override;
    void SetLength(float p_fLength, bool p_bClamp) override;
    void DoYArc(YArc& p_rxArc) override;

    void ApplyPreset(const SPreset& p_krPreset);
    // Bit 1 left-right, 2 up-down, any other forward-backward.
    const SAxis& GetAxis(int32_t p_iAxis) const;
    void SetAxis(int32_t p_iAxis, const SAxis& p_krAxis);
    int32_t GetType() const { return m_iType; }
    void SetType(int32_t p_iType) { m_iType = p_iType; }
    int32_t GetAxes() const { return m_iAxes; }
    void SetAxes(int32_t p_iAxes) { m_iAxes = p_iAxes; }
    const std::vector<SPreset>& GetPresets() const { return m_vxPresets; }

private:
    SAxis& UseAxis(int32_t p_iAxis);

    int32_t m_iType = 0;
    int32_t m_iAxes = kiAxisLeftRight | kiAxisUpDown;
    SAxis m_axAxes[3];
    std::vector<SPreset> m_vxPresets;
};

// The presets' buttons, the three axis switches and each axis's amplitude,
// frequency and fade-out; only the base rows while the type is not 0.
class CItemPropCtrlCamEffect : public CItemPropCtrl
{
public:
    CItemPropCtrlCamEffect(cln::ISeqItemWindow* p_pxWindow, CItemCamEffect& p_rxItem)
        : CItemPropCtrl(p_pxWindow, p_rxItem), m_rxEffect(p_rxItem)
    {
    }

protected:
    int32_t NumKindRows() override;
    PropRowDesc GetKindRow(int32_t p_iRow) override;
    bool SetKindRow(int32_t p_iRow, const YStr& p_krText) override;

private:
    CItemCamEffect& m_rxEffect;
};
