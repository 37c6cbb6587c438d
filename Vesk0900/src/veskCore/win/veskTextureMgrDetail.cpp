/*
 * Chooses which file a texture entry loads from, through two rewrites of its path.
 * SetSettingFolder can move an entry to a setting folder, and ApplyDetailTable can swap a file for
 * the variant of the current detail level. EnableDetailTable creates the table, reads it and loads
 * the atlases it names; DisableDetailTable drops it, after which paths pass through unchanged.
 * Each rewrite is kept only when its file exists; otherwise the path given comes back.
 */
#include "veskCore/veskConfig.h"
#include "veskCore/veskTempFileCache.h"
#include "veskCore/veskTexturePaths.h"
#include "veskCore/win/veskTextureMgr.h"

#include "yem/yFileOpen.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"
#include "yem/yPlatform.h"

namespace Vesk {

namespace {

// DebugPrintf cuts long texts: the dump goes out a line at a time.
void DetailDumpLines(const YStr& p_krText)
{
    int32_t iStart = 0;
    while (iStart < p_krText.GetLength()) {
        // "ab\ncd" goes out as "ab\n" and then "cd": the newline stays with its line, and a last
        // line without one runs to the end.
        int32_t iEnd = p_krText.Find('\n', iStart);
        iEnd = iEnd < 0 ? p_krText.GetLength() : iEnd + 1;
        DebugPrintf("%s", p_krText.Mid(iStart, iEnd - iStart).c_str());
        iStart = iEnd;
    }
}

}  // namespace

YStr CTextureMgr::ApplyDetailTable(const YStr& p_krPath) const
{
    if (m_pxDetailTable == nullptr) {
        return p_krPath;
    }
    YStr sFolder;
    YStr sFile;
    SplitTexturePath(p_krPath, sFolder, sFile);
    const int32_t iDot = sFile.FindRev('.');
    YStr sVariant;
    // The table is asked by the name without its extension, "stone" for "stone.tga". Its answer is
    // joined to the folder as it stands, so it must bring an extension of its own.
    if (!m_pxDetailTable->GetVariant((iDot >= 0 ? sFile.Left(iDot) : sFile).c_str(), m_fDetailLevel, sVariant)) {
        return p_krPath;
    }
    const YStr sCandidate = sFolder + sVariant;
    return FileExists(sCandidate.c_str()) ? sCandidate : p_krPath;
}

YStr CTextureMgr::SettingPathOf(const YStr& p_krPath, bool& po_rbFromSetting) const
{
    po_rbFromSetting = false;
    if (m_sSettingFolder.IsEmpty()) {
        return p_krPath;
    }
    const YStr sCandidate = ApplyDetailTable(TextureSettingCandidate(p_krPath, m_sSettingFolder));
    if (!DataFileExists(sCandidate.c_str())) {
        return p_krPath;
    }
    po_rbFromSetting = true;
    return sCandidate;
}

void CTextureMgr::SetSettingFolder(const char* p_pkFolder)
{
    m_sSettingFolder = TextureFolderForm(p_pkFolder);
    // Paths are built again from m_sFile, not from m_sPath, so a second folder change does not
    // stack on the first. Loaded objects stay; the new path counts at the next LoadEntry.
    for (CTextureEntry& rxEntry : m_vxEntries) {
        YStr sPath;
        if ((rxEntry.m_iFlags & CTextureEntry::kiAnimated) != 0 || !ConfinedPath(rxEntry.m_sFile.c_str(), sPath)) {
            continue;
        }
        rxEntry.m_sPath = SettingPathOf(sPath, rxEntry.m_bFromSetting);
        rxEntry.m_sPath.MakeLower();
    }
}

void CTextureMgr::EnableDetailTable()
{
    m_pxDetailTable = std::make_unique<CTextureDetailTable>();
    const YStr sPath = m_sFolder + "detailtable.txt";
    FILE* pxFile = yfopen(sPath.c_str(), "r");
    if (pxFile == nullptr) {
        m_pxDetailTable.reset();
        return;
    }
    m_pxDetailTable->Read(pxFile);
    yfclose(pxFile);
    LoadDetailAtlases();
    if (CVeskConfig::GetBool("Rendering", "DumpTextureDetailTableStats", false)) {
        DetailDumpLines(m_pxDetailTable->Dump());
    }
}

void CTextureMgr::DisableDetailTable()
{
    m_pxDetailTable.reset();
}

// Needs a table: m_pxDetailTable is used without a test, so call this only after it was created
// and read.
void CTextureMgr::LoadDetailAtlases()
{
    for (int32_t i = 0; i < m_pxDetailTable->NumEntries(); ++i) {
        const CTextureDetail& krRecord = (*m_pxDetailTable)[i];
        if ((krRecord.m_iFlags & CTextureDetail::kiAtlas) == 0) {
            continue;
        }
        for (int32_t iSize = 0; iSize < krRecord.m_iCount; ++iSize) {
            // Atlas "stone" with size 64 gives "TextureAtlas/stone_(0064).tai".
            const YStr sName =
                YStr::Create("TextureAtlas/%s_(%04d).tai", krRecord.m_sAtlasName.c_str(), krRecord.m_aiSizes[iSize]);
            YStr sPath;
            if (YConfinePath(m_sFolder.c_str(), sName.c_str(), sPath)) {
                m_pxAtlasMgr->LoadTextureAtlas(sPath);
            } else {
                YLogHook::Log(CTextureAtlasMgr::kpkLogChannel, kiLogWarn,
                              "CTextureAtlasMgr::LoadTextureAtlas: TextureAtlas '%s' not found",
                              (m_sFolder + sName).c_str());
            }
        }
    }
}

}  // namespace Vesk
