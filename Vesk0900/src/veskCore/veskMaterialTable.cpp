/*
 * Keeps the table of materials, each a set of texture handles with two flag words, and hands out
 * integer ids for them. Creation looks for an equal record first and appends only when there is
 * none, so equal requests share an id. Texture loading and atlas queries go to m_pxSource, and
 * without a source the handles and pages become -1. A separate name map resolves registered names
 * to ids, while the getters turn an id into its record, rectangle or state key.
 */
#include "veskCore/veskMaterialTable.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

namespace Vesk {

namespace {

constexpr const char* kpkMatTableChannel = "VeskCore";
const float kafMatTableFullRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};

int32_t MatTableRecordOf(int32_t p_iID)
{
    // Bits 16 and up of an id are not part of the index: 0x05000003 refers to record 3. The test
    // for -1 comes first because masking would turn it into 65535.
    return p_iID == -1 ? -1 : (p_iID & 0xFFFF);
}

}  // namespace

int32_t CMaterialTable::Load(const YStr& p_krName, int32_t p_iKind)
{
    if (p_krName.IsEmpty() || m_pxSource == nullptr) {
        return -1;
    }
    return m_pxSource->LoadTexture(p_krName.c_str(), p_iKind);
}

int32_t CMaterialTable::PageOf(int32_t p_iTexture) const
{
    return m_pxSource == nullptr ? -1 : m_pxSource->GetAtlasPage(p_iTexture);
}

int32_t CMaterialTable::Append(const CMaterial& p_krMaterial)
{
    // A full table is reported and answered with -1, which callers receive in place of an id.
    if (m_vxMaterials.NumEntries() >= m_iMaxMaterials) {
        YLogHook::Log(kpkMatTableChannel, kiLogError, "CMaterialMgr: no room for more than %d materials",
                      m_iMaxMaterials);
        return -1;
    }
    return m_vxMaterials.AddEntry(p_krMaterial);
}

int32_t CMaterialTable::FindOrCreateMaterial(const YStr& p_krName1, const YStr& p_krName2, const YStr& p_krName3,
                                             uint32_t p_iFlagsLo, uint32_t p_iFlagsHi, bool p_bCreate, int32_t p_iKind)
{
    // A leading asterisk marks a registered name. Such a request is only looked up; textures,
    // flags and p_bCreate play no part, and an unknown name gives -1.
    if (!p_krName1.IsEmpty() && p_krName1.c_str()[0] == '*') {
        return FindNamedMaterial(p_krName1);
    }
    CMaterial xNew;
    xNew.m_iFlagsLo = p_iFlagsLo;
    xNew.m_iFlagsHi = p_iFlagsHi;
    // Records are compared by texture handle rather than by name, so the textures are loaded
    // before the search, even when p_bCreate is false.
    xNew.m_aiTextures[0] = Load(p_krName1, p_iKind);
    xNew.m_aiTextures[1] = Load(p_krName2, p_iKind);
    xNew.m_aiTextures[2] = Load(p_krName3, (p_iFlagsLo & kiFlagEnvironmentMap) != 0 ? kiCubeKind : p_iKind);
    int32_t aiPages[3];
    for (int32_t i = 0; i < 3; ++i) {
        aiPages[i] = PageOf(xNew.m_aiTextures[i]);
    }
    for (int32_t i = 0; i < m_vxMaterials.NumEntries(); ++i) {
        const CMaterial& rkOld = m_vxMaterials[i];
        if (rkOld.m_iFlagsLo == p_iFlagsLo && rkOld.m_iFlagsHi == p_iFlagsHi &&
            rkOld.m_aiTextures[0] == xNew.m_aiTextures[0] && rkOld.m_aiTextures[1] == xNew.m_aiTextures[1] &&
            rkOld.m_aiTextures[2] == xNew.m_aiTextures[2]) {
            return i;
        }
    }
    if (!p_bCreate) {
        return -1;
    }
    // Unsigned, so that a page of -1 fills its ten bits without a signed shift.
    const uint32_t iPage3 = static_cast<uint32_t>(aiPages[2]) | 0xFFFFFC00u;
    // Three pages of ten bits each share one word, with the top two bits set. Pages 1, 2 and 3
    // give 0xC0300801, and three pages of -1 give 0xFFFFFFFF.
    xNew.m_iAtlasPages = (iPage3 << 20) | ((static_cast<uint32_t>(aiPages[1]) & 0x3FFu) << 10) |
                         (static_cast<uint32_t>(aiPages[0]) & 0x3FFu);
    // The full rectangle is written back if the atlas query fails, since the call may have touched
    // the array. Without an atlas page the rectangle stays as CMaterial initialised it.
    if (aiPages[0] != -1 && m_pxSource != nullptr && !m_pxSource->GetAtlasRect(xNew.m_aiTextures[0], xNew.m_afRect)) {
        for (int32_t i = 0; i < 4; ++i) {
            xNew.m_afRect[i] = kafMatTableFullRect[i];
        }
    }
    return Append(xNew);
}

int32_t CMaterialTable::FindOrAddMaterial(int32_t p_iTexture1, int32_t p_iTexture2, uint32_t p_iFlagsLo,
                                          uint32_t p_iFlagsHi)
{
    for (int32_t i = 0; i < m_vxMaterials.NumEntries(); ++i) {
        const CMaterial& rkOld = m_vxMaterials[i];
        if (rkOld.m_aiTextures[0] == p_iTexture1 && rkOld.m_aiTextures[1] == p_iTexture2 &&
            rkOld.m_iFlagsLo == p_iFlagsLo && rkOld.m_iFlagsHi == p_iFlagsHi) {
            return i;
        }
    }
    // Works from handles that are already loaded, so the third texture, the atlas pages and the
    // rectangle keep the defaults of CMaterial.
    CMaterial xNew;
    xNew.m_iFlagsLo = p_iFlagsLo;
    xNew.m_iFlagsHi = p_iFlagsHi;
    xNew.m_aiTextures[0] = p_iTexture1;
    xNew.m_aiTextures[1] = p_iTexture2;
    return Append(xNew);
}

void CMaterialTable::SetMaterialTextures(int32_t p_iID, const YStr& p_krName1, const YStr& p_krName2,
                                         const YStr& p_krName3, uint32_t p_iFlagsLo, uint32_t p_iFlagsHi,
                                         int32_t p_iKind)
{
    const int32_t iRecord = MatTableRecordOf(p_iID);
    if (iRecord < 0 || iRecord >= m_vxMaterials.NumEntries()) {
        return;
    }
    // The record is changed in place, so ids already handed out now show the new textures and
    // flags.
    CMaterial& rxMat = m_vxMaterials[iRecord];
    const YStr* apkNames[3] = {&p_krName1, &p_krName2, &p_krName3};
    for (int32_t i = 0; i < 3; ++i) {
        if (rxMat.m_aiTextures[i] != -1 && m_pxSource != nullptr) {
            m_pxSource->UnloadTexture(rxMat.m_aiTextures[i]);
        }
        // The first slot is requested even under an empty name, whereas the other two become -1
        // without a request.
        const bool bLoad = i == 0 || !apkNames[i]->IsEmpty();
        rxMat.m_aiTextures[i] =
            bLoad && m_pxSource != nullptr ? m_pxSource->LoadTexture(apkNames[i]->c_str(), p_iKind) : -1;
    }
    rxMat.m_iFlagsLo = p_iFlagsLo;
    rxMat.m_iFlagsHi = p_iFlagsHi;
}

void CMaterialTable::RegisterNamedMaterial(const YStr& p_krName, int32_t p_iID)
{
    if (!p_krName.IsEmpty() && p_iID != -1) {
        m_xNames.Set(p_krName, p_iID);
    }
}

int32_t CMaterialTable::FindNamedMaterial(const YStr& p_krName) const
{
    int32_t iID = -1;
    if (p_krName.IsEmpty() || !m_xNames.Find(p_krName, iID)) {
        return -1;
    }
    return iID;
}

const CMaterial* CMaterialTable::GetMaterial(int32_t p_iID) const
{
    const int32_t iRecord = MatTableRecordOf(p_iID);
    if (iRecord < 0 || iRecord >= m_vxMaterials.NumEntries()) {
        return nullptr;
    }
    // Points into the table itself, so it must not be kept across Clear.
    return &m_vxMaterials[iRecord];
}

const float* CMaterialTable::GetMaterialRect(int32_t p_iID) const
{
    const CMaterial* pkMat = GetMaterial(p_iID);
    // An unknown id gets the full rectangle, so callers can read four floats without a null check.
    return pkMat == nullptr ? kafMatTableFullRect : pkMat->m_afRect;
}

uint64_t CMaterialTable::GetStateKey(int32_t p_iID) const
{
    const CMaterial* pkMat = p_iID == -1 ? nullptr : GetMaterial(p_iID);
    if (pkMat == nullptr) {
        return 0;
    }
    // Combines the top byte of the id with the low flags, and puts the high flags in the upper
    // half. Id 0x05000003 with low flags 0x12 and high flags 1 gives 0x0000000105000012; the
    // record index is left out, so different materials can share a key.
    const uint32_t iLow = (static_cast<uint32_t>(p_iID) & 0xFF000000u) | pkMat->m_iFlagsLo;
    return static_cast<uint64_t>(pkMat->m_iFlagsHi) << 32 | iLow;
}

bool CMaterialTable::IsTranslucent(int32_t p_iID) const
{
    const CMaterial* pkMat = p_iID == -1 ? nullptr : GetMaterial(p_iID);
    // Either of bits 1 and 2 is enough: low flags of 4 count as translucent, 8 do not. An invalid
    // id counts as not translucent.
    return pkMat != nullptr && (pkMat->m_iFlagsLo & 0x6u) != 0;
}

void CMaterialTable::Clear()
{
    // Ids given out earlier stop resolving, and once the table is refilled the same numbers refer
    // to the new records. The names go too, since they map to those ids.
    m_vxMaterials.Clear();
    m_xNames.Clear();
}

}  // namespace Vesk
