/*
 * Keeps a table of textures that are found by name or index. Defining one resolves its path and
 * makes or updates its entry; the image itself is fetched through GetTexture, at once only when
 * load on definition is set. A definition's path goes from the confined folder through the setting
 * folder, lower case and the mapper to the file check with its fallbacks. The name table stores
 * positions in the entry table, so both are cleared together. Each frame advances the animated
 * textures, and a device reset drops the loaded objects but actively rebuilds only the text pages.
 */
#include "veskCore/win/veskTextureMgr.h"

#include "veskCore/veskClock.h"
#include "veskCore/veskConfig.h"
#include "veskCore/veskObjRendererIf.h"
#include "veskCore/veskTempFileCache.h"
#include "veskCore/veskTexturePaths.h"
#include "veskCore/win/veskAnimatedTexture.h"
#include "veskCore/win/veskDirectGraphics.h"
#include "veskCore/win/veskTextureAtlas.h"

#include "yem/yConfig.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

#include <windows.h>

namespace Vesk {

namespace {

uint32_t TextureFlagsOfKind(int32_t p_iKind)
{
    switch (p_iKind) {
    case 2:
        return CTextureEntry::kiCube;
    case 3:
        return CTextureEntry::kiVolume;
    case 4:
        return CTextureEntry::kiAnimated;
    // A plain texture, such as kind 1 from LoadTextureAs, needs no flag.
    default:
        return 0;
    }
}

// Turns a null name into an empty string, because the log formats print it with %s.
const char* TextureObjectName()
{
    const char* pkName = GetCurrentObjectName();
    return pkName != nullptr ? pkName : "";
}

}  // namespace

CTextureMgr::CTextureMgr() : m_pxAtlasMgr(std::make_unique<CTextureAtlasMgr>())
{
    m_pxAtlasMgr->SetTextureMgr(this);
}

CTextureMgr::~CTextureMgr()
{
    DestroyEntries();
    DropTextTable();
}

void CTextureMgr::OnInit(CModuleParam* p_pxParam)
{
    m_xDevice.BindRequired(-1, this, ClassName());
    // The ID decides whether the cast is valid; a parameter meant for another module is ignored
    // and the folder stays as it was.
    if (p_pxParam != nullptr && p_pxParam->GetID() == ModuleID()) {
        auto* pxParam = static_cast<CTextureMgrParam*>(p_pxParam);
        m_pxMapper = pxParam->m_pxMapper;
        YStr sFolder = pxParam->m_sFolder;
        if (m_pxMapper != nullptr) {
            YStr sMapped;
            // A folder from the mapper wins over the one in the parameter.
            if (m_pxMapper->GetFolder(sMapped)) {
                sFolder = sMapped;
            }
        }
        SetBasePath(sFolder.c_str());
    }
    SetState(kiStarted);
    if (CVeskConfig::GetBool("Rendering", "EnableTextureDetails", true)) {
        EnableDetailTable();
        m_fDetailLevel = static_cast<float>(CVeskConfig::GetFloat("Rendering", "TextureDetailsLevel", 1.0));
    }
    m_bLoadOnDefinition = CVeskConfig::GetBool("Rendering", "LoadTexturesOnDefinition", false);
    m_bColorMipLevels = CVeskConfig::GetBool("Rendering", "ColorMipMapLevels", false);
}

void CTextureMgr::OnDone()
{
    SetState(0);
    UnloadAll();
    DestroyEntries();
    m_pxDetailTable.reset();
    // Dropped last, so GetDevice can still answer while the textures are unloaded and the entries
    // destroyed.
    m_xDevice = CModuleRef<CDirectGraphics>();
}

bool CTextureMgr::WriteConfig(CPropDB::CNode* p_pxNode)
{
    (void)p_pxNode;
    return true;
}

void CTextureMgr::DestroyEntries()
{
    m_vxEntries.Clear();
    m_xNames.Clear();
    // These are plain pointers to objects the entries own; left in the list, they would have
    // OnBeginFrame update freed textures.
    m_vpxAnimated.Clear();
}

CDXGDevice* CTextureMgr::GetDevice() const
{
    return m_xDevice.Get() != nullptr ? m_xDevice->GetDevice() : nullptr;
}

bool CTextureMgr::ConfinedPath(const char* p_pkFile, YStr& po_rsPath) const
{
    return YConfinePath(m_sFolder.c_str(), p_pkFile, po_rsPath);
}

// Unlike ResolveDefinition, this neither lowers the case nor logs nor tries other file types. A
// refused file name gives an empty path.
YStr CTextureMgr::ResolvePath(const char* p_pkFile) const
{
    YStr sPath;
    if (!ConfinedPath(p_pkFile, sPath)) {
        return YStr();
    }
    if (!m_sSettingFolder.IsEmpty()) {
        const YStr sCandidate = TextureSettingCandidate(sPath, m_sSettingFolder);
        // The setting folder only overrides files it really has; for the others the base path
        // stays.
        if (DataFileExists(sCandidate.c_str())) {
            sPath = sCandidate;
        }
    }
    if (m_pxMapper != nullptr) {
        m_pxMapper->Map(sPath);
    }
    return sPath;
}

void CTextureMgr::ResolveDefinition(const char* p_pkName, const char* p_pkFile, YStr& po_rsPath,
                                    bool& po_rbFromSetting) const
{
    po_rbFromSetting = false;
    if (!ConfinedPath(p_pkFile, po_rsPath)) {
        // The empty path marks the refusal: NewEntry still makes an entry for it but skips the
        // atlas lookup.
        po_rsPath.Empty();
        YLogHook::Log(kpkLogChannel, kiLogError, "Texture file missing: %s (%s) (possible object:%s)",
                      (m_sFolder + (p_pkFile != nullptr ? p_pkFile : "")).c_str(), p_pkName, TextureObjectName());
        return;
    }
    po_rsPath = SettingPathOf(po_rsPath, po_rbFromSetting);
    // NewEntry compares this path with the lower-case texture folder, so the case must be settled
    // here. The mapper runs afterwards and has the last word on the spelling.
    po_rsPath.MakeLower();
    if (m_pxMapper != nullptr) {
        m_pxMapper->Map(po_rsPath);
    }
    CheckFileExists(p_pkName, po_rsPath);
}

// Tries the path as it is, then its detail variant, then the .dds file, and changes the path only
// when a replacement exists. A name found in the detail table passes without a look at the disk.
void CTextureMgr::CheckFileExists(const char* p_pkName, YStr& p_rsPath) const
{
    if ((m_pxDetailTable != nullptr && m_pxDetailTable->Find(p_pkName) != nullptr) ||
        DataFileExists(p_rsPath.c_str())) {
        return;
    }
    const int32_t iLength = p_rsPath.GetLength();
    // Only .tga paths have fallbacks, and at least one character must stand before the extension.
    if (iLength <= 4 || p_rsPath.Right(4) != ".tga") {
        YLogHook::Log(kpkLogChannel, kiLogError, "Texture file missing: %s (%s) (possible object:%s)", p_rsPath.c_str(),
                      p_pkName, TextureObjectName());
        return;
    }
    const YStr sVariant = ApplyDetailTable(p_rsPath);
    if (sVariant != p_rsPath && DataFileExists(sVariant.c_str())) {
        p_rsPath = sVariant;
        return;
    }
    // Swaps the last four characters: "stone.tga" has 9, so Left(5) gives "stone" and the result
    // is "stone.dds".
    const YStr sDds = p_rsPath.Left(iLength - 4) + ".dds";
    if (DataFileExists(sDds.c_str())) {
        p_rsPath = sDds;
        return;
    }
    YLogHook::Log(kpkLogChannel, kiLogError, "Texture file missing: %s (%s)\nRetried as %s (possible object:%s)",
                  p_rsPath.c_str(), p_pkName, sDds.c_str(), TextureObjectName());
}

int32_t CTextureMgr::DefineTexture(const char* p_pkName, const char* p_pkFile, int32_t p_iFormatKind, bool p_bReload,
                                   int32_t p_iMipLevels, int32_t p_iKind)
{
    const YStr sName(p_pkName);
    int32_t iIndex = -1;
    const bool bKnown = m_xNames.Find(sName, iIndex) && IsIndex(iIndex);
    // An animated texture keeps its name: a file definition under it changes nothing, even with
    // p_bReload set.
    if (bKnown && (m_vxEntries[iIndex].m_iFlags & CTextureEntry::kiAnimated) != 0) {
        return iIndex;
    }
    YStr sPath;
    bool bFromSetting = false;
    ResolveDefinition(sName.c_str(), p_pkFile, sPath, bFromSetting);
    if (!bKnown) {
        iIndex = NewEntry(sName.c_str(), p_pkFile, sPath, p_iFormatKind, p_iMipLevels, p_iKind, bFromSetting);
    } else {
        RedefineEntry(iIndex, p_pkFile, sPath, p_iFormatKind, p_bReload, p_iMipLevels, p_iKind, bFromSetting);
    }
    if (m_bLoadOnDefinition) {
        // Called for the loading alone; the index is returned whether or not that works.
        GetTexture(iIndex);
    }
    return iIndex;
}

int32_t CTextureMgr::NewEntry(const char* p_pkName, const char* p_pkFile, const YStr& p_krPath, int32_t p_iFormatKind,
                              int32_t p_iMipLevels, int32_t p_iKind, bool p_bFromSetting)
{
    int32_t iAtlasEntry = -1;
    if (!p_krPath.IsEmpty()) {
        YStr sInAtlas = ApplyDetailTable(p_krPath);
        const YStr sFolder = m_sFolder.ToLower();
        // Atlas entries are looked up relative to the texture folder: with the folder "data/tex/",
        // "data/tex/wall.tga" is searched as "wall.tga". A path outside the folder, for instance
        // after mapping, is searched whole.
        if (sInAtlas.Compare(sFolder.c_str(), sFolder.GetLength()) == 0) {
            sInAtlas = sInAtlas.Mid(sFolder.GetLength());
        }
        iAtlasEntry = m_pxAtlasMgr->FindEntry(sInAtlas);
    }
    const int32_t iIndex = m_vxEntries.NewEntry();
    m_xNames.Set(YStr(p_pkName), iIndex);
    // Taken after the table has grown, as a reference from before may not survive the growth.
    CTextureEntry& rxEntry = m_vxEntries[iIndex];
    rxEntry.m_sName = p_pkName;
    rxEntry.m_sPath = p_krPath;
    rxEntry.m_sFile = p_pkFile;
    rxEntry.m_iFlags = TextureFlagsOfKind(p_iKind);
    rxEntry.m_iFormatKind = p_iFormatKind;
    rxEntry.m_iMipLevels = p_iMipLevels;
    rxEntry.m_bFromSetting = p_bFromSetting;
    rxEntry.m_iAtlasEntry = iAtlasEntry;
    return iIndex;
}

void CTextureMgr::RedefineEntry(int32_t p_iIndex, const char* p_pkFile, const YStr& p_krPath, int32_t p_iFormatKind,
                                bool p_bReload, int32_t p_iMipLevels, int32_t p_iKind, bool p_bFromSetting)
{
    CTextureEntry& rxEntry = m_vxEntries[p_iIndex];
    // With a reload, or while nothing is loaded, the new definition simply replaces the old one. A
    // loaded texture otherwise keeps its old file, and the code below only decides whether to
    // report the clash.
    if (p_bReload || !rxEntry.m_xObject) {
        UnloadTexture(p_iIndex);
        rxEntry.m_sPath = p_krPath;
        rxEntry.m_sFile = p_pkFile;
        // Setting the whole flag word also clears kiFailed, so a texture that failed under its old
        // definition can be tried again.
        rxEntry.m_iFlags = TextureFlagsOfKind(p_iKind);
        rxEntry.m_iFormatKind = p_iFormatKind;
        rxEntry.m_iMipLevels = p_iMipLevels;
        rxEntry.m_bFromSetting = p_bFromSetting;
        return;
    }
    // Differences caused by the setting folder are expected and stay silent. Without it, loading
    // "a.tga" and then defining the same name as "b.tga" keeps "a.tga" and logs an error.
    if (p_bFromSetting || rxEntry.m_bFromSetting || !TexturePathsDiffer(rxEntry.m_sPath, p_krPath)) {
        return;
    }
    const YStr sText = YStr::Create("Texture redefinition: %s -> %s", rxEntry.m_sPath.c_str(), p_krPath.c_str());
    YLogHook::LogText(kpkLogChannel, kiLogError, sText.c_str());
#if !defined(NDEBUG)
    // Only where a developer sits in front of it: a modal box stalls the frame.
    MessageBoxA(nullptr, sText.c_str(), "Texture redefinition!", MB_OK | MB_ICONERROR);
#endif
}

int32_t CTextureMgr::LoadTexture(const char* p_pkPath, int32_t p_iFormatKind, bool p_bReload, int32_t p_iMipLevels,
                                 int32_t p_iKind)
{
    const YStr sName = TextureNameOfPath(p_pkPath);
    // Files with the same base name in different folders share one entry, so the second is handled
    // as a redefinition of the first.
    return DefineTexture(sName.c_str(), p_pkPath, p_iFormatKind, p_bReload, p_iMipLevels, p_iKind);
}

int32_t CTextureMgr::DefineAnimatedTexture(const char* p_pkName)
{
    int32_t iIndex = -1;
    if (m_xNames.Find(YStr(p_pkName), iIndex) && IsIndex(iIndex)) {
        // The name may belong to a file texture; its index is returned all the same, and
        // AddAnimFrame then refuses it by its class.
        return iIndex;
    }
    iIndex = m_vxEntries.NewEntry();
    m_xNames.Set(YStr(p_pkName), iIndex);
    CTextureEntry& rxEntry = m_vxEntries[iIndex];
    rxEntry.m_sName = p_pkName;
    rxEntry.m_sPath = "Animated";
    rxEntry.m_iFlags = CTextureEntry::kiAnimated;
    auto* pxAnimated = new CDXGAnimatedTexture(GetDevice());
    // This reference keeps the object alive; m_vpxAnimated only points to it for the updates in
    // each frame.
    rxEntry.m_xObject = pxAnimated;
    m_vpxAnimated.AddEntry(pxAnimated);
    return iIndex;
}

bool CTextureMgr::AddAnimFrame(int32_t p_iAnimIndex, int32_t p_iTextureIndex)
{
    if (!IsIndex(p_iAnimIndex)) {
        return false;
    }
    CDXGBaseTexture* pxObject = m_vxEntries[p_iAnimIndex].m_xObject.Get();
    if (pxObject == nullptr || pxObject->GetClass() != kTC_Animated) {
        return false;
    }
    // Loads the frame now to check that it is a 2D texture. The animation itself is handed only
    // the index.
    YRefPtr<CDXGBaseTexture> xFrame = GetTexture(p_iTextureIndex);
    if (!xFrame || xFrame->GetClass() != kTC_2D) {
        return false;
    }
    return static_cast<CDXGAnimatedTexture*>(pxObject)->AddFrame(p_iTextureIndex);
}

bool CTextureMgr::LoadTextureAs(int32_t p_iAnimIndex, const char* p_pkPath, int32_t p_iMipLevels)
{
    return AddAnimFrame(p_iAnimIndex, LoadTexture(p_pkPath, 0, false, p_iMipLevels, 1));
}

void CTextureMgr::SetBasePath(const char* p_pkFolder)
{
    m_sFolder = TextureFolderForm(p_pkFolder);
}

void CTextureMgr::ReadDetailsLevel()
{
    YConfig* pxConfig = CVeskConfig::GetConfig();
    const float fDefault = 1.0f;
    m_fDetailLevel = pxConfig != nullptr ? pxConfig->GetF("Vesk/Rendering/TextureDetailsLevel", fDefault) : fDefault;
}

void CTextureMgr::OnBeginFrame(CUpdateContext& p_rxCtx)
{
    (void)p_rxCtx;
    const int64_t iNowUs = GetGameClock().GetTime();
    // Microseconds to seconds: a gap of 20000 gives 0.02. The initial -1 means no earlier frame,
    // so the first update advances by 0 instead of by the whole clock time.
    const float fSeconds = m_iLastFrameUs < 0 ? 0.0f : static_cast<float>(iNowUs - m_iLastFrameUs) * 1e-6f;
    m_iLastFrameUs = iNowUs;
    YConfig* pxConfig = CVeskConfig::GetConfig();
    if (pxConfig != nullptr) {
        // The current level serves as the default, so a missing setting leaves it unchanged.
        m_fDetailLevel = pxConfig->GetF("Vesk/Rendering/TextureDetailsLevel", m_fDetailLevel);
    }
    for (CDXGAnimatedTexture* pxAnimated : m_vpxAnimated) {
        pxAnimated->Update(fSeconds, *this);
    }
}

void CTextureMgr::OnResetReleaseRessources()
{
    for (CTextureEntry& rxEntry : m_vxEntries) {
        if ((rxEntry.m_iFlags & CTextureEntry::kiAnimated) != 0) {
            if (rxEntry.m_xObject) {
                // The object itself must stay: m_vpxAnimated points to it, and setting the entry
                // to null could free it under that pointer.
                static_cast<CDXGAnimatedTexture*>(rxEntry.m_xObject.Get())->ResetFrames();
            }
            continue;
        }
        rxEntry.m_xObject = nullptr;
        // With the flag gone, textures that failed before the reset get another try along with the
        // dropped ones.
        rxEntry.m_iFlags &= ~CTextureEntry::kiFailed;
    }
    for (CTextureAtlas* pxPage : m_vpxTextPages) {
        pxPage->ReleasePage();
    }
}

// Expects OnResetReleaseRessources to have run first. File textures are not reloaded here, as
// their entries still hold the path for the next GetTexture.
void CTextureMgr::OnResetRecreateRessources()
{
    for (CTextureAtlas* pxPage : m_vpxTextPages) {
        if (!pxPage->RecreatePage(GetDevice())) {
            // The loop goes on, so one lost page doesn't cost the others; the texts on the lost
            // page are left with a null texture.
            YLogHook::LogText(kpkLogChannel, kiLogWarn, "Text page lost in the device reset");
        }
    }
}

}  // namespace Vesk
