/*
 * Connects the sky manager to the texture and material managers and gives the sun and moon sprites
 * their materials. BindTextures must run first, since it fills both module references. The path
 * and material helpers go through those references and answer with an empty string or -1 while the
 * manager is absent.
 */
#include "veskGfx/effects/veskSkyMgr.h"

#include "veskCore/win/veskMaterialMgr.h"
#include "veskCore/win/veskTextureMgr.h"

namespace Vesk {

void CSkyMgr::BindTextures()
{
    m_xTextures.BindRequired(-1, this, ClassName());
    if (!m_xMaterials.BindRequired(-1, this, ClassName())) {
        return;
    }
    const struct
    {
        SSkySprite* m_pxSprite;
        const char* m_pkFile;
    } axSprites[] = {{m_pxSunSprite.get(), "Effects/sun.tga"}, {m_pxMoonSprite.get(), "Effects/moon.tga"}};
    for (const auto& rxSprite : axSprites) {
        // A sprite that does not exist is skipped, and the other still gets its materials.
        if (rxSprite.m_pxSprite == nullptr) {
            continue;
        }
        rxSprite.m_pxSprite->m_iTexture = m_xMaterials->GetMaterial(rxSprite.m_pkFile, 0x302, 0, true, 0);
        rxSprite.m_pxSprite->m_iTextureCopy = rxSprite.m_pxSprite->m_iTexture;
        rxSprite.m_pxSprite->m_iBlendedTexture = m_xMaterials->GetMaterial(rxSprite.m_pkFile, 0x304, 0, true, 0);
    }
}

bool CSkyMgr::CloudTexturesStarted() const
{
    return m_xTextures.IsStarted();
}

YStr CSkyMgr::ResolveCloudPath(const char* p_pkName) const
{
    return m_xTextures.Get() != nullptr ? m_xTextures->ResolvePath(p_pkName) : YStr();
}

int32_t CSkyMgr::GetCloudMaterial(const YStr& p_krName)
{
    return m_xMaterials.Get() != nullptr ? m_xMaterials->GetMaterial(p_krName, 0x302, 0, true, 1) : -1;
}

}  // namespace Vesk
