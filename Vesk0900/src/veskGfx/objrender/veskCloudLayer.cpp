/*
 * Configures and loads the cloud layer and turns the time of day into simulation steps. ReadConfig
 * stores the settings and loads at once if the host's textures are started; otherwise Update loads
 * later. Loading reads masks, then materials, then creates the banks and runs them in, in that
 * order, because banks refer to the first two by index. After that the owner calls SetTime and
 * then Update, which runs the steps that are due.
 */
#include "veskGfx/objrender/veskCloudLayer.h"

#include "veskCore/veskTempFileCache.h"

#include "yem/yImage.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yRandom.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

void CCloudLayer::Init(ICloudLayerHost* p_pxHost)
{
    // Release also drops the host pointer, so the new host has to be stored after it.
    Release();
    m_bEnabled = false;
    m_bNeedsLoad = true;
    // A time of -1 means that none has been given yet; SetTime tests for it.
    m_fLastTime = -1.0f;
    m_fTime = -1.0f;
    m_fCloudHeight = 0.0f;
    m_iCloudCount = 0;
    m_pxHost = p_pxHost;
}

void CCloudLayer::ReadConfig(CPropDB::CNode* p_pxNode)
{
    if (p_pxNode == nullptr) {
        return;
    }
    m_bEnabled = p_pxNode->GetValueI("Enable", 0) != 0;
    if (!m_bEnabled) {
        // The banks already built stay and are drawn unmoving.
        m_fCloudHeight = 0.0f;
        m_iCloudCount = 0;
        return;
    }
    m_fCloudHeight = static_cast<float>(p_pxNode->GetValueR("CloudHeight", 100.0));
    const int32_t iCount = p_pxNode->GetValueI("CloudCount", 60);
    // This is the number of banks, not of single clouds. A stored 5000 becomes 1024 and a negative
    // value becomes 0.
    m_iCloudCount = std::clamp(iCount, 0, kiMaxBanks);
    if (m_iCloudCount != iCount) {
        YLogHook::Log(kpkChannel, kiLogWarn, "CloudCount %d outside 0..%d, using %d", iCount, kiMaxBanks,
                      m_iCloudCount);
    }
    ReadNames(p_pxNode);
    if (m_pxHost != nullptr && m_pxHost->CloudTexturesStarted()) {
        Load();
    } else {
        m_bNeedsLoad = true;
    }
}

// Only slot 0 has default files. The other slots default to an empty name, which the loaders skip,
// so unused slots cost nothing.
void CCloudLayer::ReadNames(CPropDB::CNode* p_pxNode)
{
    for (int32_t i = 0; i < kiSlots; ++i) {
        m_asMasks[i] = p_pxNode->GetValueS(YStr::Create("CloudMask_%02d", i),
                                           i == 0 ? YStr::Create("sky/cloudmask%02d.tga", 0) : "");
        // Stored configurations name slots 1..9 by this key.
        const YStr sKey = i == 0 ? YStr("CloudTexture_00") : YStr::Create("CloudTextuer_%02d", i);
        m_asTextures[i] = p_pxNode->GetValueS(sKey, i == 0 ? YStr::Create("sky/cloud%02d.tga", 0) : "");
    }
}

bool CCloudLayer::WriteConfig(CPropDB::CNode* p_pxNode) const
{
    if (p_pxNode == nullptr) {
        return true;
    }
    p_pxNode->SetValueI("Enable", m_bEnabled ? 1 : 0);
    // ReadConfig sets height and count to zero when the layer is disabled. Writing them then would
    // replace the stored values with zeros.
    if (m_bEnabled) {
        p_pxNode->SetValueR("CloudHeight", m_fCloudHeight);
        p_pxNode->SetValueI("CloudCount", m_iCloudCount);
    }
    return true;
}

void CCloudLayer::SetTime(float p_fSeconds)
{
    // Makes the elapsed time of the first Update zero, so a start late in the day doesn't trigger
    // a burst of steps.
    if (m_fLastTime == -1.0f) {
        m_fLastTime = p_fSeconds;
    }
    m_fTime = p_fSeconds;
}

int32_t CCloudLayer::Update()
{
    if (!m_bEnabled) {
        return 0;
    }
    // A failed Load clears m_bEnabled, so the files aren't tried again on each update; a later
    // ReadConfig can enable the layer again.
    if (m_bNeedsLoad && !Load()) {
        return 0;
    }
    // 12 seconds give 2.4 and so 2 steps. A clock that jumps back gives a negative value and no
    // step. The cap of 10 is applied before the conversion to integer, so a huge jump can't
    // overflow it.
    const float fSteps = std::trunc((m_fTime - m_fLastTime) * 0.2f);
    const int32_t iSteps = fSteps > 0.0f ? static_cast<int32_t>(std::min(fSteps, 10.0f)) : 0;
    for (int32_t i = 0; i < iSteps; ++i) {
        Step();
    }
    m_fLastTime = m_fTime;
    return iSteps;
}

// The three lists go together, since banks hold mask indices and their clouds hold materials.
// Names, height and count stay, because Load calls this first and then needs them.
void CCloudLayer::Clear()
{
    m_viMaterials.clear();
    m_vxMasks.clear();
    m_vxBanks.clear();
}

void CCloudLayer::Release()
{
    m_pxHost = nullptr;
    for (int32_t i = 0; i < kiSlots; ++i) {
        m_asMasks[i].Empty();
        m_asTextures[i].Empty();
    }
    Clear();
}

bool CCloudLayer::ResolveSlot(const YStr& p_krName, YStr& po_rsPath) const
{
    // Without a host the path stays empty, so the name is refused just like one the host rejects.
    po_rsPath = m_pxHost != nullptr ? m_pxHost->ResolveCloudPath(p_krName.c_str()) : YStr();
    if (po_rsPath.IsEmpty()) {
        YLogHook::Log(kpkChannel, kiLogWarn, "cloud file \"%s\" refused: it leaves the data folder", p_krName.c_str());
        return false;
    }
    return true;
}

bool CCloudLayer::Load()
{
    Clear();
    LoadMasks();
    if (m_vxMasks.empty()) {
        YLogHook::Log(kpkChannel, kiLogWarn, "Can't load masks");
        m_bEnabled = false;
        return false;
    }
    LoadMaterials();
    if (m_viMaterials.empty()) {
        YLogHook::Log(kpkChannel, kiLogError, "Can't load textures");
        m_bEnabled = false;
        return false;
    }
    AddBanks();
    // Banks start without clouds, gain at most one per step, and a new cloud's alpha rises by
    // 0.002 a step. Running ahead here shows a populated sky from the first frame. Step does
    // nothing while the layer is disabled, so m_bEnabled must already be true.
    for (int32_t i = 0; i < kiWarmUpSteps; ++i) {
        Step();
    }
    m_bNeedsLoad = false;
    return true;
}

void CCloudLayer::LoadMasks()
{
    for (const YStr& krName : m_asMasks) {
        YStr sPath;
        YImage xImage;
        if (krName.IsEmpty() || !ResolveSlot(krName, sPath) || !xImage.Load(sPath.c_str())) {
            continue;
        }
        const uint32_t iBytes = xImage.GetBytesPerPixel();
        // The grid is built from a pixel's third byte, so formats with fewer than three bytes
        // can't be used.
        if ((iBytes != 3 && iBytes != 4) || xImage.GetPixels() == nullptr) {
            YLogHook::Log(kpkChannel, kiLogWarn, "cloud mask \"%s\" has %u bytes per pixel, skipped", sPath.c_str(),
                          iBytes);
            continue;
        }
        SCloudMask xMask;
        xMask.m_iWidth = xImage.GetWidth();
        xMask.m_iHeight = xImage.GetHeight();
        xMask.m_iCells = xImage.GetPixelCount();
        xMask.m_vfGrid.resize(static_cast<size_t>(xMask.m_iCells));
        const uint8_t* pkPixels = xImage.GetPixels();
        for (size_t i = 0; i < xMask.m_vfGrid.size(); ++i) {
            // The third byte is red.
            xMask.m_vfGrid[i] = static_cast<float>(pkPixels[i * iBytes + 2]) / 255.0f;
        }
        // Skipped slots leave no gap, so a mask's index in this list may differ from its slot
        // number.
        m_vxMasks.push_back(std::move(xMask));
    }
}

void CCloudLayer::LoadMaterials()
{
    for (const YStr& krName : m_asTextures) {
        YStr sPath;
        if (krName.IsEmpty() || !ResolveSlot(krName, sPath) || !DataFileExists(sPath.c_str())) {
            continue;
        }
        // The host can be used unchecked here because ResolveSlot fails without one. It gets the
        // configured name; the resolved path served only for the existence test.
        const int32_t iMaterial = m_pxHost->GetCloudMaterial(krName);
        if (iMaterial >= 0) {
            m_viMaterials.push_back(iMaterial);
        }
    }
}

void CCloudLayer::AddBanks()
{
    for (int32_t i = 0; i < m_iCloudCount; ++i) {
        SCloudBank xBank;
        xBank.m_fX = g_xRandom.RandF() * 2000.0f - 1000.0f;
        xBank.m_fY = g_xRandom.RandF() * 2000.0f - 1000.0f;
        // Banks sink with distance from the centre. At distance 800 the factor is 0.4, so with a
        // cloud height of 100 and a draw of 0.5 the bank lies at 0.4 * 1.5 * 100 = 60.
        const float fFalloff = 1.0f - 0.00075f * std::sqrt(xBank.m_fX * xBank.m_fX + xBank.m_fY * xBank.m_fY);
        xBank.m_fHeight = fFalloff * (1.0f + g_xRandom.RandF()) * m_fCloudHeight;
        m_vxBanks.push_back(std::move(xBank));
        // Has to follow the push, since NewWind ignores an index past the end of the list. It also
        // gives the bank its mask, without which SimulateBank returns at once.
        NewWind(i);
    }
}

}  // namespace Vesk
