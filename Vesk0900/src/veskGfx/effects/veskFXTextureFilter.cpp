/*
 * Produces the textures that render filters and other texture filters read. Each filter writes its
 * own target in Apply and marks it written, and EndFrame moves the target on. The capture copies
 * the back buffer; the subsampler blurs its first input with quads built in advance for one size,
 * range and strength. Sizes and ranges are clamped, with a warning in the log.
 */
#include "veskGfx/effects/veskFXTextureFilter.h"

#include "veskCore/veskConfig.h"
#include "veskGfx/effects/veskFXPostEffects.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <algorithm>

namespace Vesk {

CDXGTexture* CFXTextureFilter::GetOutputTexture()
{
    return m_pxTarget != nullptr ? m_pxTarget->GetRead() : nullptr;
}

void CFXTextureFilter::Done()
{
    for (YRefPtr<CFXTextureFilter>& rxInput : m_axInputs) {
        rxInput = nullptr;
    }
    m_pxTarget.reset();
}

// Advances only a target that has a readable side.
void CFXTextureFilter::EndFrame()
{
    if (m_pxTarget != nullptr && m_pxTarget->GetRead() != nullptr) {
        m_pxTarget->Advance();
    }
}

void CFXTextureFilter::SetTexture(int32_t p_iInput, CFXTextureFilter* p_pxFilter)
{
    if (p_iInput >= 0 && p_iInput < kiInputs) {
        m_axInputs[p_iInput] = p_pxFilter;
    }
}

CFXTextureFilter* CFXTextureFilter::GetInput(int32_t p_iInput) const
{
    return p_iInput >= 0 && p_iInput < kiInputs ? m_axInputs[p_iInput].Get() : nullptr;
}

// Takes effect at the next CreateTarget; an existing target keeps its size.
void CFXTextureFilter::SetSize(int32_t p_iSize)
{
    m_iSize = std::clamp(p_iSize, kiMinSize, kiMaxSize);
    if (m_iSize != p_iSize) {
        YLogHook::Log(kpkChannel, kiLogWarn, "filter size %d used as %d", p_iSize, m_iSize);
    }
}

CPostFxDevice* CFXTextureFilter::Device() const
{
    return m_pxOwner != nullptr ? &m_pxOwner->Device() : nullptr;
}

// Still false during the chain's own OnInit, which sets the state last.
bool CFXTextureFilter::IsOwnerStarted() const
{
    return m_pxOwner != nullptr && m_pxOwner->GetState() == CModule::kiStarted;
}

// Replaces the old target, and leaves none when there is no device.
void CFXTextureFilter::CreateTarget()
{
    CPostFxDevice* pxDevice = Device();
    m_pxTarget = pxDevice != nullptr ? pxDevice->CreateTarget(m_iSize) : nullptr;
}

CFXTextureFilterCapture::CFXTextureFilterCapture()
{
    SetTag(kiTagCapture);
}

void CFXTextureFilterCapture::Done()
{
    ReleaseRsc();
    CFXTextureFilter::Done();
}

// Reads the configured size again, so it overrides an earlier SetSize each time resources are
// built.
void CFXTextureFilterCapture::InitRsc()
{
    SetSize(GetOwner() != nullptr ? CVeskConfig::GetInt("Rendering", "CaptureSize", kiDefaultSize) : kiDefaultSize);
    CreateTarget();
}

// Only a successful copy marks the target and sets m_bCaptured; CaptureBackBuffer relies on that
// flag before handing out the texture.
void CFXTextureFilterCapture::Apply()
{
    CPostFxDevice* pxDevice = Device();
    CPostFxTarget* pxTarget = GetTarget();
    if (pxDevice == nullptr || pxTarget == nullptr || !pxDevice->CopyBackBuffer(*pxTarget)) {
        YLogHook::Log(kpkChannel, kiLogError, "capture screen failed");
        return;
    }
    pxTarget->MarkWritten();
    m_bCaptured = true;
}

void CFXTextureFilterCapture::EndFrame()
{
    m_bCaptured = false;
    CFXTextureFilter::EndFrame();
}

// Erasing first keeps each user listed at most once, so one switch-off undoes repeated switch-ons.
// With two users, the first to leave keeps the capture enabled and the second disables it. The
// pointers serve as keys and are never followed.
void CFXTextureFilterCapture::SetUsedBy(const void* p_pkUser, bool p_bOn)
{
    std::erase(m_vpkUsers, p_pkUser);
    if (p_bOn) {
        m_vpkUsers.push_back(p_pkUser);
    }
    SetEnabled(!m_vpkUsers.empty());
}

void CFXTextureFilterSubSampler::Done()
{
    ReleaseRsc();
    CFXTextureFilter::Done();
}

// Target and quads must be built from the same size.
void CFXTextureFilterSubSampler::InitRsc()
{
    CreateTarget();
    CreateBlurVB(GetSize(), m_iRange, m_fStrength);
}

void CFXTextureFilterSubSampler::ReleaseRsc()
{
    m_pxQuads.reset();
    ReleaseTarget();
}

// The radius is remembered so that SetBlurRange can refill the quads later. Without taps or a
// device no quads remain, and Apply draws nothing.
void CFXTextureFilterSubSampler::CreateBlurVB(int32_t p_iSize, int32_t p_iRange, float p_fStrength)
{
    m_pxQuads.reset();
    CPostFxDevice* pxDevice = Device();
    m_iBuiltRadius = BlurRadiusOf(m_iKind, p_iRange);
    const std::vector<SBlurTap> vxTaps = BlurTaps(m_iKind, m_iBuiltRadius, p_fStrength);
    if (pxDevice == nullptr || vxTaps.empty()) {
        return;
    }
    std::vector<SScreenVertex> vxVertices;
    std::vector<uint16_t> viIndices;
    FillBlurQuads(vxTaps, p_iSize, vxVertices, viIndices);
    m_pxQuads = pxDevice->CreateBlurQuads(vxVertices, viIndices);
}

// Before the chain has started the values are only stored, and InitRsc builds from them.
// Afterwards a change of strength alone rewrites the vertices in place, keeping the index data,
// while a new range or missing quads need a full rebuild.
void CFXTextureFilterSubSampler::SetBlurRange(int32_t p_iRange, float p_fStrength)
{
    const int32_t iRange = std::clamp(p_iRange, 0, kiMaxBlurRange);
    if (iRange != p_iRange) {
        YLogHook::Log(kpkChannel, kiLogWarn, "blur range %d used as %d", p_iRange, iRange);
    }
    if (IsOwnerStarted() && (iRange != m_iRange || p_fStrength != m_fStrength)) {
        if (iRange == m_iRange && m_pxQuads != nullptr) {
            std::vector<SScreenVertex> vxVertices;
            std::vector<uint16_t> viIndices;
            FillBlurQuads(BlurTaps(m_iKind, m_iBuiltRadius, p_fStrength), GetSize(), vxVertices, viIndices);
            m_pxQuads->Refill(vxVertices);
        } else {
            CreateBlurVB(GetSize(), iRange, p_fStrength);
        }
    }
    // Stored last, because the comparison above needs the old values to see a change.
    m_iRange = iRange;
    m_fStrength = p_fStrength;
}

// When a part is missing the target is left unmarked. The input's texture is fetched on each call,
// as the input's target moves from frame to frame.
void CFXTextureFilterSubSampler::Apply()
{
    CPostFxDevice* pxDevice = Device();
    CPostFxTarget* pxTarget = GetTarget();
    CFXTextureFilter* pxInput = GetInput(0);
    CDXGTexture* pxTexture = pxInput != nullptr ? pxInput->GetOutputTexture() : nullptr;
    if (m_iKind == BK_None || pxDevice == nullptr || pxTarget == nullptr || pxTexture == nullptr ||
        m_pxQuads == nullptr) {
        return;
    }
    pxDevice->DrawBlur(*pxTarget, pxTexture, *m_pxQuads);
    pxTarget->MarkWritten();
}

}  // namespace Vesk
