/*
 * Fills one object entry or one animation entry from the child chunks of a file's root chunk. An
 * object load is strict: LoadObjectChunk handles each chunk, records and counts gather in an
 * SObjLoadState, and ObjLoadFinish moves them into the entry; a refusal on the way drops
 * everything. An animation load gathers records in a local vector, logs bad chunks and goes on,
 * and fails only when its component array cannot be allocated. Both release the old entry first
 * and keep new records outside the entry until the end, so the failure paths release those records
 * themselves.
 */
#include "veskGfx/objects/veskObjLoadState.h"
#include "veskGfx/veskObjMaterials.h"
#include "veskGfx/veskObjReaders.h"

#include "qor/qorUOFReader.h"
#include "yem/yFourCC.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"

#include <cstring>

namespace Vesk {

namespace {

// Returned by value, so the text lives until the end of the log call that uses it.
struct STagText
{
    char m_ac[5];
};

// Takes the low byte first: 0x6F634F47 becomes "GOco". The value-initialised fifth byte stays zero
// and ends the string.
STagText TagText(CFourCC p_xTag)
{
    STagText xOut{};
    for (int32_t i = 0; i < 4; ++i) {
        xOut.m_ac[i] = static_cast<char>((p_xTag.GetValue() >> (8 * i)) & 0xFFu);
    }
    return xOut;
}

// Everything this load made goes back to the arena; the entry ends empty.
void DropLoad(SObjLoadState& p_rxState)
{
    // Until StoreLists succeeds only this vector knows the records, so releasing the entry alone
    // would leave them in the arena.
    for (uint8_t* pRecord : p_rxState.m_vpComponents) {
        ReleaseComponent(p_rxState.m_rxArena, pRecord);
    }
    p_rxState.m_vpComponents.clear();
    ReleaseObjectEntry(p_rxState.m_rxArena, p_rxState.m_rxEntry);
}

// Creates the list if the field has none, then reads the chunk into it. False means creating or
// reading failed. A list that was read but has m_iOk at 0 is only logged and still counts as
// success; p_pkFormat must take exactly one string, the name.
bool LoadMaterials(CObjArena& p_rxArena, SRelRef& p_rxField, SBankHeader& p_rxBank, CObjPayload& p_rxIn,
                   const char* p_pkFormat, const char* p_pkName)
{
    if (p_rxField.IsNone() && !CGeneralMaterials::Create(p_rxArena, p_rxBank, p_rxField)) {
        return false;
    }
    auto* pxList = p_rxField.As<SMaterialList>();
    if (!CGeneralMaterials::Read(p_rxArena, *pxList, p_rxIn)) {
        return false;
    }
    if (pxList->m_iOk == 0) {
        YLogHook::Log(kpkObjDescChannel, kiLogError, p_pkFormat, p_pkName);
    }
    return true;
}

// Passes one chunk to the reader for its tag. False makes LoadObjectEntry drop the whole load, and
// an unknown tag is refused in the same way.
bool LoadObjectChunk(SObjLoadState& p_rxState, const SObjLoadSource& p_krSrc, CUOFReadChunk& p_rxChunk,
                     SBankHeader& p_rxBank)
{
    CObjPayload xIn = CObjPayload::ForChunk(p_krSrc.m_rxReader, p_rxChunk);
    CGeneralObject& rxEntry = p_rxState.m_rxEntry;
    const CFourCC xTag = p_rxChunk.GetTag();
    if (xTag == CFourCC("GOco")) {
        const SObjReadResult xRead = ReadObjComponent(p_rxState.m_rxArena, xIn);
        // Markers are kept by value in a list of their own and take no component index, so one
        // between two links does not break the link range.
        if (xRead.m_eResult == EObjRead::kMarker) {
            p_rxState.m_vxMarkers.push_back(xRead.m_xMarker);
            return true;
        }
        // A skipped component lets the load go on; any other result without a record refuses the
        // file.
        if (xRead.m_eResult != EObjRead::kRecord) {
            return xRead.m_eResult == EObjRead::kSkipped;
        }
        // Must run before the push below, because ObjLoadComponent takes the current size of the
        // list as this record's index.
        const bool bOk = ObjLoadComponent(p_rxState, xRead.m_pRecord, xIn.Version());
        // Listed either way, so that a refusal releases it with the rest.
        p_rxState.m_vpComponents.push_back(xRead.m_pRecord);
        return bOk;
    }
    if (xTag == CFourCC("GOma")) {
        // A second GOma chunk replaces the first list instead of adding to it; GOwp treats its
        // points the same way.
        ReleaseMaterialList(p_rxState.m_rxArena, rxEntry.m_xMaterials);
        return LoadMaterials(p_rxState.m_rxArena, rxEntry.m_xMaterials, p_rxBank, xIn,
                             "while loading materials in: %s\n", p_rxState.m_pkFile);
    }
    if (xTag == CFourCC("GOwp")) {
        ReleasePointBlock(p_rxState.m_rxArena, rxEntry.m_xPoints);
        return ReadPointBlock(p_rxState.m_rxArena, xIn, rxEntry.m_xPoints);
    }
    if (xTag == CFourCC("GObb")) {
        // Tells ObjLoadFinish not to calculate a box. Setting it ahead of the read does no harm,
        // as a failed read refuses the file.
        p_rxState.m_bHasBox = true;
        return ReadBoundingBox(xIn, rxEntry.m_vBoxOrigin, rxEntry.m_vBoxSize);
    }
    YLogHook::Log(kpkObjDescChannel, kiLogError, "unknown GOD chunk: %s\n", TagText(xTag).m_ac);
    return false;
}

}  // namespace

// The old contents of p_rxEntry are released first, so they are gone even when the load fails.
// True needs every chunk accepted, the block limit kept and ObjLoadFinish passed.
bool LoadObjectEntry(CObjArena& p_rxArena, CGeneralObject& p_rxEntry, uint32_t p_iKind, const SObjLoadSource& p_krSrc,
                     SBankHeader& p_rxBank)
{
    ReleaseObjectEntry(p_rxArena, p_rxEntry);
    p_rxEntry.m_iKind = p_iKind;
    SObjLoadState xState{p_rxEntry, p_rxArena, p_krSrc.m_pkFileName != nullptr ? p_krSrc.m_pkFileName : ""};
    // Counted after the old entry is released, so the limit measures only what this load adds.
    const int32_t iBlocksBefore = p_rxArena.LiveBlocks();
    for (int32_t i = 0; i < p_krSrc.m_rxRoot.NumSubChunks(); ++i) {
        // The limit is tested after each accepted chunk. Refuse returns false, so its negation
        // lets one condition both log the excess and enter the drop branch.
        if (!LoadObjectChunk(xState, p_krSrc, *p_krSrc.m_rxRoot.GetSubChunk(i), p_rxBank) ||
            (p_rxArena.LiveBlocks() - iBlocksBefore > kiMaxFileBlocks &&
             !xState.Refuse("more than %d arena blocks in %s", kiMaxFileBlocks, xState.m_pkFile))) {
            DropLoad(xState);
            return false;
        }
    }
    if (!ObjLoadFinish(xState)) {
        DropLoad(xState);
        return false;
    }
    return true;
}

// True does not mean that every chunk was read: unknown or unreadable ones are passed over, and
// the entry keeps the records that did load.
bool LoadAnimEntry(CObjArena& p_rxArena, SAnimEntry& p_rxEntry, uint32_t p_iKind, const char* p_pkName,
                   uint32_t p_iFrames, const SObjLoadSource& p_krSrc, SBankHeader& p_rxBank)
{
    ReleaseAnimEntry(p_rxArena, p_rxEntry);
    const char* pkName = p_pkName != nullptr ? p_pkName : "";
    p_rxEntry.m_iKind = p_iKind;
    p_rxEntry.m_iFrameCount = p_iFrames;
    SObjStr::Store(p_rxArena, p_rxEntry.m_xName, pkName, static_cast<int32_t>(std::strlen(pkName)));
    CUOFReadChunk& rxRoot = p_krSrc.m_rxRoot;
    const int32_t iChildren = rxRoot.NumSubChunks();
    // Mesh and bill animations refer to the list, so it is made before them.
    if (iChildren > 0 && rxRoot.GetSubChunk(iChildren - 1)->GetTag() == CFourCC("GOma")) {
        CGeneralMaterials::Create(p_rxArena, p_rxBank, p_rxEntry.m_xMaterials);
    }
    std::vector<uint8_t*> vpRecords;
    const int32_t iBlocksBefore = p_rxArena.LiveBlocks();
    for (int32_t i = 0; i < iChildren; ++i) {
        // Passing the limit ends the walk but not the load: records read so far are still stored
        // below.
        if (p_rxArena.LiveBlocks() - iBlocksBefore > kiMaxFileBlocks) {
            YLogHook::Log(kpkObjDescChannel, kiLogError, "ERROR: more than %d arena blocks in %s", kiMaxFileBlocks,
                          pkName);
            break;
        }
        CUOFReadChunk& rxChunk = *rxRoot.GetSubChunk(i);
        CObjPayload xIn = CObjPayload::ForChunk(p_krSrc.m_rxReader, rxChunk);
        if (rxChunk.GetTag() == CFourCC("GOma")) {
            LoadMaterials(p_rxArena, p_rxEntry.m_xMaterials, p_rxBank, xIn, "ERROR: while loading materials in: %s\n",
                          pkName);
            continue;
        }
        if (rxChunk.GetTag() != CFourCC("GOco")) {
            YLogHook::Log(kpkObjDescChannel, kiLogError, "ERROR: unknown GOD chunk: %s\n",
                          TagText(rxChunk.GetTag()).m_ac);
            continue;
        }
        const SObjReadResult xRead = ReadAnimComponent(p_rxArena, xIn, p_iFrames);
        if (xRead.m_eResult == EObjRead::kSkipped) {
            YLogHook::Log(kpkObjDescChannel, kiLogError, "ERROR: unknown GOD anim type: %s\n", pkName);
        } else if (xRead.m_eResult == EObjRead::kRecord) {
            vpRecords.push_back(xRead.m_pRecord);
        }
    }
    const int32_t iCount = static_cast<int32_t>(vpRecords.size());
    // The entry does not refer to the records yet, so they are released one by one before the
    // entry itself.
    if (!p_rxArena.AllocArray(p_rxEntry.m_xComponents, iCount, 4)) {
        for (uint8_t* pRecord : vpRecords) {
            ReleaseComponent(p_rxArena, pRecord);
        }
        ReleaseAnimEntry(p_rxArena, p_rxEntry);
        return false;
    }
    for (int32_t i = 0; i < iCount; ++i) {
        auto* pxHead = reinterpret_cast<SCompHead*>(vpRecords[static_cast<size_t>(i)]);
        // Mesh and bill cloud animations share the entry's one material list. The field sits in a
        // different record type for each, hence the two casts.
        if (pxHead->m_iType == ObjType::kMeshAnim) {
            reinterpret_cast<SMeshAnimRec*>(pxHead)->m_xMaterials.Set(p_rxEntry.m_xMaterials.Get());
        } else if (pxHead->m_iType == ObjType::kBillCloudAnim) {
            reinterpret_cast<SBillCloudAnimRec*>(pxHead)->m_xMaterials.Set(p_rxEntry.m_xMaterials.Get());
        }
        SelfRelPtr::GetItem4(p_rxEntry.m_xComponents, i)->Set(pxHead);
    }
    // Set last, so a load that returns false never reaches it.
    p_rxEntry.m_iEntryFlags |= 1u;
    return true;
}

}  // namespace Vesk
