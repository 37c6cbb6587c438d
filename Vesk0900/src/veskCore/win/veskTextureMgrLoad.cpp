/*
 * Loads texture entries on first use, binds them to device stages and unloads them again.
 * GetTexture turns an index into the entry's atlas page where it has one, GetPlainTexture returns
 * the held object or calls LoadEntry, and LoadEntry picks the device call by the entry's kind
 * flags. A failed load is remembered in the entry's flags until UnloadTexture clears it. The rest
 * are queries over the entries, which report on what is loaded and load nothing themselves.
 */
#include "veskCore/win/veskAnimatedTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskDirectGraphicsDevice.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

// Channels kept per mip level when the levels are coloured for inspection.
uint16_t TexMgrMipLevelMask(uint32_t p_iLevel)
{
    // The top four bits are alpha in A4R4G4B4 and are set in every mask, so transparency survives.
    // Levels from 7 on keep alpha alone and turn black.
    static const uint16_t s_aiMasks[] = {0xFFFF, 0xFF00, 0xF00F, 0xF0F0, 0xFF0F, 0xFFF0, 0xF0FF};
    return p_iLevel < 7 ? s_aiMasks[p_iLevel] : 0xF000;
}

void TexMgrGreyMipLevel(IDirect3DTexture9* p_pxTexture, uint32_t p_iLevel)
{
    D3DLOCKED_RECT xLocked = {};
    D3DSURFACE_DESC xDesc = {};
    // LockRect is tested last, so each early return leaves the level unlocked. Other formats are
    // left as they are, since the code below works on 16-bit texels with four bits a channel.
    if (FAILED(p_pxTexture->GetLevelDesc(p_iLevel, &xDesc)) || xDesc.Format != D3DFMT_A4R4G4B4 ||
        FAILED(p_pxTexture->LockRect(p_iLevel, &xLocked, nullptr, 0))) {
        return;
    }
    const uint16_t iMask = TexMgrMipLevelMask(p_iLevel);
    for (uint32_t iRow = 0; iRow < xDesc.Height; ++iRow) {
        // Rows start Pitch bytes apart, which may be more than Width * 2, so the row address is
        // worked out in bytes.
        auto* piTexel = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(xLocked.pBits) + iRow * xLocked.Pitch);
        for (uint32_t iColumn = 0; iColumn < xDesc.Width; ++iColumn) {
            const uint32_t iTexel = piTexel[iColumn];
            // Texel 0xF963 has colours 9, 6 and 3, mean 6, and becomes 0xF666; on level 1 the mask
            // 0xFF00 leaves 0xF600.
            const uint32_t iGrey = (((iTexel >> 8) & 0xF) + ((iTexel >> 4) & 0xF) + (iTexel & 0xF)) / 3;
            const uint32_t iValue = (iTexel & 0xF000) | (iGrey << 8) | (iGrey << 4) | iGrey;
            piTexel[iColumn] = static_cast<uint16_t>(iValue & iMask);
        }
    }
    p_pxTexture->UnlockRect(p_iLevel);
}

}  // namespace

// The pointer leads into m_vxEntries, so do not keep it over changes to that list. Null for an
// index out of range.
const CTextureEntry* CTextureMgr::GetEntry(int32_t p_iIndex) const
{
    return IsIndex(p_iIndex) ? &m_vxEntries[p_iIndex] : nullptr;
}

YRefPtr<CDXGBaseTexture> CTextureMgr::GetTexture(int32_t p_iIndex)
{
    if (!IsIndex(p_iIndex)) {
        return YRefPtr<CDXGBaseTexture>();
    }
    const int32_t iAtlasEntry = m_vxEntries[p_iIndex].m_iAtlasEntry;
    // One step only, and never for a page itself: a page listed as a
    // sub-texture (of itself or in a cycle) would otherwise recurse.
    if (iAtlasEntry >= 0 && !m_pxAtlasMgr->IsPageTexture(p_iIndex)) {
        return GetPlainTexture(m_pxAtlasMgr->GetEntryTextureIndex(iAtlasEntry));
    }
    return GetPlainTexture(p_iIndex);
}

YRefPtr<CDXGBaseTexture> CTextureMgr::GetPlainTexture(int32_t p_iIndex)
{
    if (!IsIndex(p_iIndex)) {
        return YRefPtr<CDXGBaseTexture>();
    }
    CTextureEntry& rxEntry = m_vxEntries[p_iIndex];
    // kiFailed stops a missing or broken file from being tried again on every call. The caller
    // then gets an empty pointer until UnloadTexture clears the flag.
    if (!rxEntry.m_xObject && (rxEntry.m_iFlags & CTextureEntry::kiFailed) == 0 && !LoadEntry(p_iIndex)) {
        m_vxEntries[p_iIndex].m_iFlags |= CTextureEntry::kiFailed;
    }
    return m_vxEntries[p_iIndex].m_xObject;
}

// The index must be valid, as GetPlainTexture has checked. The old object is let go before
// loading, so after a failure the entry is empty.
bool CTextureMgr::LoadEntry(int32_t p_iIndex)
{
    CTextureEntry& rxEntry = m_vxEntries[p_iIndex];
    // The detail variant is chosen at load time and not stored in m_sPath, so a new detail level
    // takes effect on the next load.
    const YStr sPath = ApplyDetailTable(rxEntry.m_sPath);
    rxEntry.m_xObject = nullptr;
    CDXGDevice* pxDevice = GetDevice();
    if (pxDevice != nullptr && !sPath.IsEmpty()) {
        const int32_t iKind = rxEntry.m_iFormatKind;
        const uint32_t iMips = static_cast<uint32_t>(rxEntry.m_iMipLevels);
        if ((rxEntry.m_iFlags & CTextureEntry::kiCube) != 0) {
            rxEntry.m_xObject = pxDevice->LoadCubeTexture(sPath.c_str(), iKind, iMips);
        } else if ((rxEntry.m_iFlags & CTextureEntry::kiVolume) != 0) {
            rxEntry.m_xObject = pxDevice->LoadVolumeTexture(sPath.c_str(), iKind, iMips);
        } else {
            const bool bOldLockable = pxDevice->GetLockableLoad();
            // ColourMipLevels must lock the levels, so the texture has to be made lockable. The
            // device's own setting is put back afterwards, or later loads would inherit this one.
            pxDevice->SetLockableLoad(m_bColorMipLevels || bOldLockable);
            rxEntry.m_xObject = pxDevice->LoadTexture(sPath.c_str(), iKind, iMips);
            pxDevice->SetLockableLoad(bOldLockable);
            if (m_bColorMipLevels) {
                ColourMipLevels(rxEntry.m_xObject.Get());
            }
        }
    }
    if (rxEntry.m_xObject) {
        // Sizes round up to whole kilobytes: 1025 bytes are logged as 2 kb.
        YLogHook::Log(kpkLogChannel, kiLogInfo, "Texture load %4d (%5d kb) %s (%s)", p_iIndex,
                      static_cast<int32_t>((rxEntry.m_xObject->GetMemorySize() + 1023u) / 1024u), sPath.c_str(),
                      rxEntry.m_sPath.c_str());
        return true;
    }
    YLogHook::Log(kpkLogChannel, kiLogInfo, "Texture fail %4d (invalid ) %s (%s)", p_iIndex, sPath.c_str(),
                  rxEntry.m_sPath.c_str());
    return false;
}

void CTextureMgr::ColourMipLevels(CDXGBaseTexture* p_pxObject) const
{
    // Only plain 2D textures are coloured; the cast below relies on this class test.
    if (p_pxObject == nullptr || p_pxObject->GetClass() != kTC_2D) {
        return;
    }
    IDirect3DTexture9* pxTexture = static_cast<CDXGTexture*>(p_pxObject)->GetTexture();
    if (pxTexture == nullptr) {
        return;
    }
    for (uint32_t iLevel = 0; iLevel < pxTexture->GetLevelCount(); ++iLevel) {
        TexMgrGreyMipLevel(pxTexture, iLevel);
    }
}

void CTextureMgr::UnloadTexture(int32_t p_iIndex)
{
    if (!IsIndex(p_iIndex)) {
        return;
    }
    CTextureEntry& rxEntry = m_vxEntries[p_iIndex];
    // A failed load may be tried again.
    rxEntry.m_iFlags &= ~CTextureEntry::kiFailed;
    if (!rxEntry.m_xObject) {
        return;
    }
    CDXGDevice* pxDevice = GetDevice();
    // Unbind the object from each stage before the entry drops its reference, so the device is not
    // left drawing with a texture that was unloaded. Without a device the loop does not run.
    for (uint32_t iStage = 0; pxDevice != nullptr && iStage < kiStages; ++iStage) {
        if (pxDevice->GetBoundTexture(iStage) == rxEntry.m_xObject.Get()) {
            pxDevice->ClearTexture(iStage);
        }
    }
    // An animated entry keeps its object and flags; UnloadAll resets the frames of the animated
    // textures separately.
    if ((rxEntry.m_iFlags & CTextureEntry::kiAnimated) != 0) {
        return;
    }
    rxEntry.m_xObject = nullptr;
    // The kind stays, so that a cube or volume texture reloads as one.
    rxEntry.m_iFlags &= CTextureEntry::kiCube | CTextureEntry::kiVolume;
}

void CTextureMgr::UnloadAll()
{
    for (int32_t i = 0; i < m_vxEntries.NumEntries(); ++i) {
        UnloadTexture(i);
    }
    for (CDXGAnimatedTexture* pxAnimated : m_vpxAnimated) {
        pxAnimated->ResetFrames();
    }
}

void CTextureMgr::SetTexture(YRefPtr<CDXGBaseTexture> p_xObject, uint32_t p_iStage)
{
    CDXGDevice* pxDevice = GetDevice();
    if (pxDevice == nullptr) {
        return;
    }
    // An empty pointer, as GetTexture returns for a bad index or a failed load, clears the stage,
    // so the texture bound before does not linger.
    if (!p_xObject) {
        pxDevice->ClearTexture(p_iStage);
        return;
    }
    pxDevice->SetTexture(p_xObject.Get(), p_iStage);
}

void CTextureMgr::SetTextureByIndex(int32_t p_iIndex, uint32_t p_iStage)
{
    SetTexture(GetTexture(p_iIndex), p_iStage);
}

void CTextureMgr::ClearTextures()
{
    CDXGDevice* pxDevice = GetDevice();
    for (uint32_t iStage = 0; pxDevice != nullptr && iStage < kiStages; ++iStage) {
        pxDevice->ClearTexture(iStage);
    }
}

YStr CTextureMgr::GetTextureName(int32_t p_iIndex) const
{
    return IsIndex(p_iIndex) ? m_vxEntries[p_iIndex].m_sName : YStr();
}

// Gives -1 for a bad index, an entry with nothing loaded and a texture that is not animated, so a
// caller can tell these from a real frame count.
int32_t CTextureMgr::GetAnimatedFrames(int32_t p_iIndex) const
{
    if (!IsIndex(p_iIndex)) {
        return -1;
    }
    CDXGBaseTexture* pxObject = m_vxEntries[p_iIndex].m_xObject.Get();
    if (pxObject == nullptr || pxObject->GetClass() != kTC_Animated) {
        return -1;
    }
    return static_cast<CDXGAnimatedTexture*>(pxObject)->GetFrameCount();
}

bool CTextureMgr::GetAtlasRect(int32_t p_iIndex, float po_afRect[4]) const
{
    return IsIndex(p_iIndex) && m_pxAtlasMgr->GetEntryRect(m_vxEntries[p_iIndex].m_iAtlasEntry, po_afRect);
}

int32_t CTextureMgr::GetAtlasPage(int32_t p_iIndex) const
{
    return IsIndex(p_iIndex) ? m_pxAtlasMgr->GetEntryPage(m_vxEntries[p_iIndex].m_iAtlasEntry) : -1;
}

int32_t CTextureMgr::GetNumLoadedTextures() const
{
    int32_t iCount = 0;
    for (const CTextureEntry& krEntry : m_vxEntries) {
        iCount += krEntry.m_xObject ? 1 : 0;
    }
    return iCount;
}

uint64_t CTextureMgr::GetTextureMemory() const
{
    // Summed in 64 bits, so totals past 4 GB do not wrap. Only objects held by m_vxEntries count;
    // the text pages are not included.
    uint64_t iBytes = 0;
    for (const CTextureEntry& krEntry : m_vxEntries) {
        iBytes += krEntry.m_xObject ? krEntry.m_xObject->GetMemorySize() : 0;
    }
    return iBytes;
}

}  // namespace Vesk
