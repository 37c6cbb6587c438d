#pragma once
// The sequencer's screen filters of the post-effect chain: a fade to black,
// the wide-screen bars and bitmap overlays (the subtitle band is
// clnSeqFilterSubTitle.h). Cut-scene items and the automatic player drive
// them; they keep their last state while idle.
#include "clnSeq/clnSeqFilterDevice.h"
#include "veskGfx/effects/veskFXRenderFilter.h"

#include <cstdint>
#include <memory>
#include <vector>

// A filter drawing through one dynamic stream of the filter device.
class CFXSeqFilter : public Vesk::CFXRenderFilter
{
public:
    void InitRsc() override;
    void ReleaseRsc() override { m_pxStream.reset(); }
    bool HasStream() const { return m_pxStream != nullptr; }
    // The last frame's quads, as given to the stream.
    const std::vector<cln::SeqScreenQuad>& GetQuads() const { return m_vxQuads; }

protected:
    explicit CFXSeqFilter(const cln::SeqStreamDesc& p_krDesc) : m_xDesc(p_krDesc) {}
    // The render target's size; false without a device.
    static bool TargetSize(int32_t& po_riWidth, int32_t& po_riHeight);
    void Draw(int32_t p_iMaterial);
    cln::ISeqQuadStream* Stream() const { return m_pxStream.get(); }
    std::vector<cln::SeqScreenQuad> m_vxQuads;

private:
    cln::SeqStreamDesc m_xDesc;
    std::unique_ptr<cln::ISeqQuadStream> m_pxStream;
};

class CFXSeqFilterFade : public CFXSeqFilter
{
public:
    using Callback = void (*)();
    static constexpr int32_t kiIdle = -1;
    static constexpr int32_t kiFadingIn = 0;
    static constexpr int32_t kiFadingOut = 1;
    // Fades this short end on their first update.
    static constexpr float kfInstant = 0.04f;

    CFXSeqFilterFade();
    void Render() override;

    void Reset();
    void SetValue(int32_t p_iValue, bool p_bApplyToUI);
    // From the current value: a fade started half-way goes on from there.
    // A callback still pending is called at once.
    void FadeIn(float p_fDuration, double p_fNow, Callback p_pfCallback, bool p_bApplyToUI);
    void FadeOut(float p_fDuration, double p_fNow, Callback p_pfCallback, bool p_bApplyToUI);
    // The value at the time manager's game time; a finished fade goes idle
    // and calls its callback unless suppressed.
    int32_t Update(bool p_bSuppressCallback);

    int32_t GetValue() const { return m_iValue; }
    int32_t GetMode() const { return m_iMode; }
    float GetDuration() const { return m_fDuration; }
    double GetStartTime() const { return m_fStartTime; }
    bool HasCallback() const { return m_pfCallback != nullptr; }

private:
    void StartFade(int32_t p_iMode, float p_fDuration, double p_fNow, Callback p_pfCallback, bool p_bApplyToUI);

    Callback m_pfCallback = nullptr;
    int32_t m_iValue = 0;
    int32_t m_iMode = kiIdle;
    float m_fDuration = 4.0f;
    double m_fStartTime = -1.0;
    bool m_bApplyToUI = false;
};

class CFXSeqFilterWideScreen : public CFXSeqFilter
{
public:
    static constexpr int32_t kiIdle = -1;
    static constexpr int32_t kiComingIn = 0;
    static constexpr int32_t kiGoingOut = 1;
    static constexpr uint32_t kiBarColour = 0xFF000000u;

    CFXSeqFilterWideScreen();
    void Render() override;

    void Reset();
    void StartIn(float p_fDuration, double p_fNow);
    void StartOut(float p_fDuration, double p_fNow);
    // The fraction at the time manager's game time; a duration of 0 or less
    // has finished.
    float UpdateFraction();
    // What exceeds a 16:9 picture, per bar; never below 0.
    static int32_t FullBarHeight(int32_t p_iWidth, int32_t p_iHeight);

    int32_t GetMode() const { return m_iMode; }
    float GetFraction() const { return m_fFraction; }
    float GetDuration() const { return m_fDuration; }
    double GetStartTime() const { return m_fStartTime; }

private:
    int32_t m_iMode = kiIdle;
    float m_fDuration = 2.0f;
    double m_fStartTime = -1.0;
    uint32_t m_iColour = kiBarColour;
    float m_fFraction = 0.0f;
};

// One overlay: the owner identifies its caller, one entry each.
struct SeqBitmapEntry
{
    const void* m_pkOwner = nullptr;
    int32_t m_iMaterial = -1;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
};

class CFXSeqFilterBitmap : public CFXSeqFilter
{
public:
    // Constructed disabled: a new sequence enables it.
    CFXSeqFilterBitmap();
    void Render() override;

    // Replaces the owner's earlier entry; the entry is valid until the next
    // change of the list.
    SeqBitmapEntry* AddBitmap(const void* p_pkOwner, int32_t p_iMaterial, int32_t p_iWidth, int32_t p_iHeight,
                              int32_t p_iX, int32_t p_iY);
    void RemoveBitmap(const void* p_pkOwner, bool p_bRecreate);
    // Null when the owner has none.
    SeqBitmapEntry* FindBitmap(const void* p_pkOwner);
    void Clear() { m_vxEntries.clear(); }
    const std::vector<SeqBitmapEntry>& GetEntries() const { return m_vxEntries; }

private:
    std::vector<SeqBitmapEntry> m_vxEntries;
};
