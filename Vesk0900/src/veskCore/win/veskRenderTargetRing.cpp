/*
 * Hands out textures with a reference added, and cycles through render targets so that an old one
 * can be read while a new one is drawn. A frame renders into the current entry, calls MarkUsed,
 * and later calls Advance; GetTexture then offers the entry that is next to be overwritten.
 */
#include "veskCore/win/veskRenderTargetRing.h"

#include "veskCore/win/veskDirectGraphicsDevice.h"

namespace Vesk {

namespace {

// The caller must release what it gets; null passes through.
CDXGTexture* WithReference(CDXGTexture* p_pxTexture)
{
    if (p_pxTexture != nullptr) {
        p_pxTexture->AddRef();
    }
    return p_pxTexture;
}

}  // namespace

CDXGTexture* CTextureSource::GetTexture()
{
    return WithReference(m_xTexture.Get());
}

bool CRenderTargetRing::Create(CDXGDevice* p_pxDevice, int32_t p_iCount, uint32_t p_iWidth, uint32_t p_iHeight,
                               int32_t p_iKind)
{
    Clear();
    if (p_pxDevice == nullptr || p_iCount <= 0) {
        return false;
    }
    for (int32_t i = 0; i < p_iCount; ++i) {
        CEntry xEntry{p_pxDevice->CreateRenderTarget(p_iWidth, p_iHeight, 1, p_iKind), false};
        if (xEntry.m_xTexture.Get() == nullptr) {
            // A partly built ring is dropped whole.
            Clear();
            return false;
        }
        m_vxEntries.AddEntry(xEntry);
    }
    m_iCurrent = 0;
    // With three entries, current starts at 0 and previous at 2.
    m_iPrevious = p_iCount - 1;
    return true;
}

void CRenderTargetRing::Clear()
{
    m_vxEntries.Clear();
    m_iPrevious = 0;
    m_iCurrent = 0;
}

CRenderTargetRing::CEntry* CRenderTargetRing::Advance()
{
    const int32_t iCount = m_vxEntries.NumEntries();
    if (iCount == 0) {
        return nullptr;
    }
    // With three entries, current 0 and previous 2 become 1 and 2, then 2 and 0.
    m_iCurrent = (m_iCurrent + 1) % iCount;
    m_iPrevious = (m_iCurrent + 1) % iCount;
    m_vxEntries[m_iCurrent].m_bUsed = false;
    return &m_vxEntries[0];
}

CDXGTexture* CRenderTargetRing::GetCurrent()
{
    return m_vxEntries.NumEntries() > 0 ? WithReference(m_vxEntries[m_iCurrent].m_xTexture.Get()) : nullptr;
}

int32_t CRenderTargetRing::MarkUsed()
{
    if (m_vxEntries.NumEntries() > 0) {
        m_vxEntries[m_iCurrent].m_bUsed = true;
    }
    return m_iCurrent;
}

void CRenderTargetRing::SetTexture(CDXGTexture* p_pxTexture)
{
    // The caller handed over one reference; a ring keeps only its own.
    if (p_pxTexture != nullptr) {
        p_pxTexture->AddRef();
        p_pxTexture->Release();
    }
}

CDXGTexture* CRenderTargetRing::GetTexture()
{
    // With three entries, the one marked at index 0 becomes readable after two advances.
    if (m_vxEntries.NumEntries() == 0 || !m_vxEntries[m_iPrevious].m_bUsed) {
        return nullptr;
    }
    return WithReference(m_vxEntries[m_iPrevious].m_xTexture.Get());
}

}  // namespace Vesk
