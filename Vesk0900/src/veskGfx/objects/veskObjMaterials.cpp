/*
 * Keeps a bank's table of material definitions and the index lists that refer to it, and turns a
 * list slot into a material id. A list is created first, which links it to its bank; reading then
 * stores each named definition in the bank, merges equal ones and keeps one index per slot.
 * Resolving goes from slot to index to definition to a cached id, and asks the material source
 * only while the cache has none. Table, lists and strings lie in the arena and refer to each other
 * by self-relative fields, so records are filled where they lie.
 */
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjReaders.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>
#include <string>

namespace Vesk {

namespace {

// The comparison is byte for byte, so names that differ only in case give separate definitions.
bool SameText(const SRelRef& p_krField, const char* p_pkText)
{
    return std::strcmp(SObjStr::Text(p_krField), p_pkText) == 0;
}

// Gives back the strings but not the definition, which is part of the table's array. Serves as the
// per-element callback of the table's release and as the cleanup of a half-filled entry.
void ReleaseDef(CObjArena& p_rxArena, SMaterialDef& p_rxDef)
{
    SObjStr::Release(p_rxArena, p_rxDef.m_xTexture);
    SObjStr::Release(p_rxArena, p_rxDef.m_xTexture2);
    SObjStr::Release(p_rxArena, p_rxDef.m_xTexture3);
}

bool StoreText(CObjArena& p_rxArena, SRelRef& p_rxField, const char* p_pkText)
{
    return SObjStr::Store(p_rxArena, p_rxField, p_pkText, static_cast<int32_t>(std::strlen(p_pkText)));
}

// Moves the definitions into a table twice as large; the strings move with
// their fields' targets re-pointed.
bool GrowTable(CObjArena& p_rxArena, SBankHeader& p_rxBank)
{
    // m_iCount is the table's capacity; the entries in use are counted apart, in
    // m_iUsedMaterialDefs.
    const int32_t iOld = p_rxBank.m_xMaterialDefs.IsEmpty() ? 0 : p_rxBank.m_xMaterialDefs.m_iCount;
    const int32_t iNew = iOld == 0 ? CMaterialDefTable::kiInitialDefs : iOld * 2;
    // Filled in place: self-relative fields must lie in the arena.
    auto* pxNew = reinterpret_cast<SMaterialDef*>(p_rxArena.Alloc(static_cast<uint64_t>(iNew) * sizeof(SMaterialDef)));
    // Nothing has been changed yet, so the old table stays in use when the arena is full.
    if (pxNew == nullptr) {
        return false;
    }
    // Runs over the whole new capacity, not just the old entries: FindOrAdd later stores into
    // spare entries without constructing them.
    for (int32_t i = 0; i < iNew; ++i) {
        auto* pxTo = new (pxNew + i) SMaterialDef();
        if (i < iOld) {
            const auto* pkFrom = p_rxBank.m_xMaterialDefs.At<SMaterialDef>(i);
            pxTo->m_iFlags = pkFrom->m_iFlags;
            pxTo->m_iSecond = pkFrom->m_iSecond;
            // The text stays where it is and only the distance to it is worked out anew. A byte
            // copy of the field would keep the old distance and point elsewhere.
            pxTo->m_xTexture.Set(pkFrom->m_xTexture.Get());
            pxTo->m_xTexture2.Set(pkFrom->m_xTexture2.Get());
            pxTo->m_xTexture3.Set(pkFrom->m_xTexture3.Get());
        }
    }
    // Must come after the copying, which reads the old entries. Only the array is freed, without
    // ReleaseDef, because the new entries now refer to the same strings.
    p_rxArena.FreeArray(p_rxBank.m_xMaterialDefs, sizeof(SMaterialDef));
    p_rxBank.m_xMaterialDefs.m_xFirst.Set(pxNew);
    p_rxBank.m_xMaterialDefs.m_iCount = iNew;
    return true;
}

// A text is a length word and that many bytes. The length is checked against what is left before
// the string is sized, so a damaged length cannot ask for a huge allocation.
bool ReadText(CObjPayload& p_rxIn, std::string& po_rsText)
{
    const uint32_t iLength = p_rxIn.U32();
    if (p_rxIn.Failed() || !p_rxIn.Has(iLength, 1)) {
        p_rxIn.Fail();
        return false;
    }
    po_rsText.assign(iLength, '\0');
    return iLength == 0 || p_rxIn.Read(po_rsText.data(), iLength);
}

}  // namespace

// Looks for a definition with the same flags, second word and first texture and appends one if
// there is none. Returns its index, or -1 when the arena is full. Growth keeps the order, so
// indices already held by lists stay valid.
int32_t CMaterialDefTable::FindOrAdd(CObjArena& p_rxArena, SBankHeader& p_rxBank, const char* p_pkTexture,
                                     uint32_t p_iFlags, uint32_t p_iSecond, const char* p_pkTexture2,
                                     const char* p_pkTexture3)
{
    SRelArray& rxDefs = p_rxBank.m_xMaterialDefs;
    const int32_t iUsed = static_cast<int32_t>(p_rxBank.m_iUsedMaterialDefs);
    // Bounded by the capacity as well as by the used count, and skipped when there is no table
    // yet.
    for (int32_t i = 0; i < iUsed && i < rxDefs.m_iCount && !rxDefs.m_xFirst.IsNone(); ++i) {
        const auto* pkDef = rxDefs.At<SMaterialDef>(i);
        if (pkDef->m_iFlags == p_iFlags && pkDef->m_iSecond == p_iSecond && SameText(pkDef->m_xTexture, p_pkTexture)) {
            return i;
        }
    }
    if ((rxDefs.IsEmpty() || iUsed >= rxDefs.m_iCount) && !GrowTable(p_rxArena, p_rxBank)) {
        return -1;
    }
    // Taken only after the growth, which moves the table; rxDefs refers to the bank's own field
    // and so already sees the new one.
    SMaterialDef& rxDef = *rxDefs.At<SMaterialDef>(iUsed);
    rxDef.m_iFlags = p_iFlags;
    rxDef.m_iSecond = p_iSecond;
    if (!StoreText(p_rxArena, rxDef.m_xTexture, p_pkTexture) ||
        !StoreText(p_rxArena, rxDef.m_xTexture2, p_pkTexture2) ||
        !StoreText(p_rxArena, rxDef.m_xTexture3, p_pkTexture3)) {
        // Drops whatever was stored before the failure. The used count has not been raised, so the
        // entry stays spare and the next call fills it again.
        ReleaseDef(p_rxArena, rxDef);
        return -1;
    }
    p_rxBank.m_iUsedMaterialDefs = static_cast<uint32_t>(iUsed + 1);
    return iUsed;
}

// Null for an index out of range, which covers the -1 of a slot without a definition. The pointer
// holds only until the next FindOrAdd, which may replace the table.
const SMaterialDef* CMaterialDefTable::Get(const SBankHeader& p_krBank, int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= static_cast<int32_t>(p_krBank.m_iUsedMaterialDefs) ||
        p_iIndex >= p_krBank.m_xMaterialDefs.m_iCount || p_krBank.m_xMaterialDefs.m_xFirst.IsNone()) {
        return nullptr;
    }
    return p_krBank.m_xMaterialDefs.At<SMaterialDef>(p_iIndex);
}

// Indices still held by lists lose their meaning here: Get gives null for them until the table is
// filled again, and then they may name other definitions.
void CMaterialDefTable::Release(CObjArena& p_rxArena, SBankHeader& p_rxBank)
{
    p_rxArena.FreeArrayOf<SMaterialDef>(p_rxBank.m_xMaterialDefs, ReleaseDef);
    p_rxBank.m_iUsedMaterialDefs = 0;
}

// A list already in the field is released first, so a failed allocation leaves the field without
// its former list.
bool CGeneralMaterials::Create(CObjArena& p_rxArena, SBankHeader& p_rxBank, SRelRef& p_rxField)
{
    ReleaseMaterialList(p_rxArena, p_rxField);
    uint8_t* pData = p_rxArena.Alloc(sizeof(SMaterialList));
    if (pData == nullptr) {
        return false;
    }
    auto* pxList = new (pData) SMaterialList();
    pxList->m_xBank.Set(&p_rxBank);
    pxList->m_xDefTable.Set(&p_rxBank.m_iUsedMaterialDefs);
    return p_rxField.Set(pxList);
}

// Replaces the indices with one per definition in payload order, so slot n is the nth definition
// read. A definition without a texture name does not fail the read; it only clears m_iOk.
bool CGeneralMaterials::Read(CObjArena& p_rxArena, SMaterialList& p_rxList, CObjPayload& p_rxIn)
{
    auto* pxBank = p_rxList.m_xBank.As<SBankHeader>();
    const uint32_t iCount = p_rxIn.U32();
    // Every definition holds at least a flag word and a name length.
    if (pxBank == nullptr || p_rxIn.Failed() || !p_rxIn.Has(iCount, 8)) {
        return false;
    }
    p_rxArena.FreeArray(p_rxList.m_xIndices, 4);
    if (!p_rxArena.AllocArray(p_rxList.m_xIndices, static_cast<int32_t>(iCount), 4)) {
        return false;
    }
    bool bAllNamed = true;
    for (uint32_t i = 0; i < iCount; ++i) {
        const uint32_t iFlags = p_rxIn.U32();
        // Before version 2 the word is not in the payload, and 0x0F takes its place.
        const uint32_t iSecond = p_rxIn.Version() >= 2 ? p_rxIn.U32() : 0x0Fu;
        std::string sName, sName2, sName3;
        bool bRead = ReadText(p_rxIn, sName);
        // The flags tell which names follow, and the 0x10 name comes before the 0x08 one. Flags
        // 0x18 bring both; flags 0x08 bring only the third, and the second stays empty.
        if (p_rxIn.Version() >= 2 && (iFlags & 0x10u) != 0) {
            bRead = bRead && ReadText(p_rxIn, sName2);
        }
        if (p_rxIn.Version() >= 2 && (iFlags & 0x08u) != 0) {
            bRead = bRead && ReadText(p_rxIn, sName3);
        }
        int32_t iIndex = -1;
        if (!bRead || p_rxIn.Failed()) {
            // No partly filled list is left behind. Definitions added in earlier rounds stay in
            // the bank.
            p_rxArena.FreeArray(p_rxList.m_xIndices, 4);
            return false;
        }
        if (sName.empty()) {
            YLogHook::Log(kpkObjDescChannel, kiLogError, "material definition found, but no texture given.\n");
            bAllNamed = false;
        } else {
            iIndex = CMaterialDefTable::FindOrAdd(p_rxArena, *pxBank, sName.c_str(), iFlags, iSecond, sName2.c_str(),
                                                  sName3.c_str());
        }
        // The arena packs its blocks: the indices may sit at any address.
        std::memcpy(p_rxList.m_xIndices.Item(static_cast<int32_t>(i), 4), &iIndex, 4);
    }
    p_rxList.m_iOk = bAllNamed ? 1 : 0;
    return true;
}

// Only the low 16 bits name the slot, so 0x00020003 asks for slot 3. Slots above 254 give -1
// however long the list is, and a stored -1 is passed on as it is.
int32_t CGeneralMaterials::GetDefIndex(const SMaterialList& p_krList, uint32_t p_iSlot)
{
    const uint32_t iSlot = p_iSlot & 0xFFFFu;
    if (iSlot > 254 || p_krList.m_xIndices.IsEmpty() || iSlot >= static_cast<uint32_t>(p_krList.m_xIndices.m_iCount)) {
        return -1;
    }
    int32_t iIndex = -1;
    std::memcpy(&iIndex, p_krList.m_xIndices.Item(static_cast<int32_t>(iSlot), 4), 4);
    return iIndex;
}

// Puts the suffix before the last four characters, taken as the extension: "wall.dds" becomes
// "wall_pm.dds" when flag bit 0 or 1 is set, otherwise "wall_add.dds". A name shorter than four
// characters gets the suffix in front, and null counts as empty.
YStr CGeneralMaterials::VariantName(const char* p_pkTexture, uint32_t p_iFlags)
{
    const std::string sName = p_pkTexture != nullptr ? p_pkTexture : "";
    const size_t iCut = sName.size() >= 4 ? sName.size() - 4 : 0;
    const char* pkSuffix = (p_iFlags & 3u) != 0 ? "_pm" : "_add";
    return YStr((sName.substr(0, iCut) + pkSuffix + sName.substr(iCut)).c_str());
}

namespace {

void MaterialIdDiagnostics(const SMaterialList& p_krList)
{
    YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "Invalid ID");
    YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "EntryCnt: %d", p_krList.m_xIndices.m_iCount);
    for (int32_t i = 0; i < p_krList.m_xIndices.m_iCount && !p_krList.m_xIndices.m_xFirst.IsNone(); ++i) {
        int32_t iIndex = -1;
        std::memcpy(&iIndex, p_krList.m_xIndices.Item(i, 4), 4);
        // Going through uint32_t keeps an index of -1 at eight hex digits where unsigned long has
        // 64 bits.
        YLogHook::Log(YLogHook::kpkDebugger, kiLogError, "%4d: %15d %08lx", i, iIndex,
                      static_cast<unsigned long>(static_cast<uint32_t>(iIndex)));
    }
}

}  // namespace

// Returns -1 when the slot has no definition or the source gives no material. Ids are cached by
// bank, definition and kind, so lists that share a definition share its id.
int32_t CGeneralMaterials::GetMaterialID(const SMaterialList& p_krList, IObjMaterialSource& p_rxSource,
                                         CObjMaterialCache& p_rxCache, uint32_t p_iSlot, bool p_bVariant)
{
    const auto* pkBank = p_krList.m_xBank.As<SBankHeader>();
    const int32_t iDef = GetDefIndex(p_krList, p_iSlot);
    const SMaterialDef* pkDef = pkBank != nullptr ? CMaterialDefTable::Get(*pkBank, iDef) : nullptr;
    if (pkDef == nullptr) {
        return -1;
    }
    const char* pkName2 = SObjStr::Text(pkDef->m_xTexture2);
    const char* pkName3 = SObjStr::Text(pkDef->m_xTexture3);
    int32_t iResult = 0;
    if (!p_bVariant) {
        uint16_t& riId = p_rxCache.Slot(pkBank->m_iBankIndex, iDef, CObjMaterialCache::kPlain);
        // riId refers to the cache entry itself, so the assignment stores the id. A failed request
        // leaves the unresolved mark, and the next call asks again.
        if (riId == CObjMaterialCache::kiUnresolved) {
            riId = p_rxSource.FindOrCreateMaterial(SObjStr::Text(pkDef->m_xTexture), pkName2, pkName3, pkDef->m_iFlags,
                                                   pkDef->m_iSecond);
        }
        if (riId == CObjMaterialCache::kiUnresolved) {
            return -1;
        }
        iResult = riId;
    } else {
        const bool bPremultiplied = (pkDef->m_iFlags & 3u) != 0;
        // Clears bits 0, 1, 2, 6 and 7 and sets 0x20: flags 0x13 become 0x30.
        const uint32_t iStates = (pkDef->m_iFlags & ~0xC7u) | 0x20u;
        uint16_t& riId =
            p_rxCache.Slot(pkBank->m_iBankIndex, iDef,
                           bPremultiplied ? CObjMaterialCache::kPremultiplied : CObjMaterialCache::kAdditive);
        if (riId == CObjMaterialCache::kiUnresolved) {
            const YStr sName = VariantName(SObjStr::Text(pkDef->m_xTexture), pkDef->m_iFlags);
            riId = p_rxSource.FindOrCreateMaterial(sName.c_str(), pkName2, pkName3, iStates, pkDef->m_iSecond);
        }
        if (riId == CObjMaterialCache::kiUnresolved) {
            return -1;
        }
        // The top bit marks an additive variant: id 5 is returned as 0x80000005, which is
        // negative. Callers must compare with -1 to detect failure; a 16-bit id with the mark
        // never equals it.
        iResult = bPremultiplied ? riId : static_cast<int32_t>(riId | 0x80000000u);
    }
    // The mask removes the additive mark before the comparison. A larger id is only logged and
    // still returned.
    if ((static_cast<uint32_t>(iResult) & 0x7FFFFFFFu) > 8192u) {
        MaterialIdDiagnostics(p_krList);
    }
    return iResult;
}

}  // namespace Vesk
