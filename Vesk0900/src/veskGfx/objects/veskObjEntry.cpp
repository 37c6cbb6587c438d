/*
 * Releases object and animation entries and creates or frees the bank tables that hold them. An
 * entry's nested blocks live in the arena and are freed from the inside out, after which the entry
 * is reset. CreateBankTables and FreeBankTables pass the release functions to the arena, which
 * needs them to drop entries.
 */
#include "veskGfx/veskObjEntry.h"
#include "veskGfx/veskObjMaterials.h"

#include <cstring>

namespace Vesk {

// Overwrites the references without freeing their blocks, so on a filled entry the release must
// come first, as in ReleaseObjectEntry.
void CGeneralObject::SetEmpty()
{
    *this = CGeneralObject{};
}

void SAnimEntry::SetEmpty()
{
    *this = SAnimEntry{};
}

uint8_t* CGeneralObject::Component(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= NumComponents()) {
        return nullptr;
    }
    return SelfRelPtr::GetItem4(m_xComponents, p_iIndex)->Get();
}

namespace {

void EntryReleaseComponents(CObjArena& p_rxArena, SRelArray& p_rxComponents, SRelRef& p_rxMaterials)
{
    // An unknown type keeps its record (its size is not known); its slot
    // still becomes none.
    for (int32_t i = 0; i < p_rxComponents.m_iCount && !p_rxComponents.m_xFirst.IsNone(); ++i) {
        SRelRef* pxSlot = SelfRelPtr::GetItem4(p_rxComponents, i);
        ReleaseComponent(p_rxArena, pxSlot->Get());
        pxSlot->SetNone();
    }
    // Only now may the slot array go: the loop above reads each component's place from it.
    p_rxArena.FreeArray(p_rxComponents, 4);
    ReleaseMaterialList(p_rxArena, p_rxMaterials);
}

}  // namespace

void CGeneralObject::DeleteComponents(CObjArena& p_rxArena)
{
    EntryReleaseComponents(p_rxArena, m_xComponents, m_xMaterials);
}

void ReleaseObjectEntry(CObjArena& p_rxArena, CGeneralObject& p_rxEntry)
{
    ReleasePointBlock(p_rxArena, p_rxEntry.m_xPoints);
    // Each binding owns a track array that can be reached only through the binding, so these go
    // before the binding array.
    for (int32_t i = 0; i < p_rxEntry.m_xBindings.m_iCount && !p_rxEntry.m_xBindings.m_xFirst.IsNone(); ++i) {
        p_rxArena.FreeArray(p_rxEntry.m_xBindings.At<CGFXAnimBinding>(i)->m_xTracks, sizeof(STrackRef));
    }
    p_rxArena.FreeArray(p_rxEntry.m_xBindings, sizeof(CGFXAnimBinding));
    p_rxArena.FreeArray(p_rxEntry.m_xMarkers, sizeof(SMarker));
    p_rxEntry.DeleteComponents(p_rxArena);
    SObjStr::Release(p_rxArena, p_rxEntry.m_xName);
    p_rxEntry.SetEmpty();
}

void ReleaseAnimEntry(CObjArena& p_rxArena, SAnimEntry& p_rxEntry)
{
    EntryReleaseComponents(p_rxArena, p_rxEntry.m_xComponents, p_rxEntry.m_xMaterials);
    SObjStr::Release(p_rxArena, p_rxEntry.m_xName);
    p_rxEntry.SetEmpty();
}

bool CreateBankTables(CObjArena& p_rxArena, SBankHeader& p_rxHeader, int32_t p_iObjects, int32_t p_iAnims)
{
    // The old header is overwritten, not freed; a header with live tables must go through
    // FreeBankTables first.
    p_rxHeader = SBankHeader{};
    if (!p_rxArena.ResizeArray<CGeneralObject>(p_rxHeader.m_xObjects, p_iObjects, ReleaseObjectEntry) ||
        !p_rxArena.ResizeArray<SAnimEntry>(p_rxHeader.m_xAnims, p_iAnims, ReleaseAnimEntry)) {
        // If either table fails, both are freed, so the caller never gets a header with just one
        // of them.
        FreeBankTables(p_rxArena, p_rxHeader);
        return false;
    }
    return true;
}

void FreeBankTables(CObjArena& p_rxArena, SBankHeader& p_rxHeader)
{
    p_rxArena.FreeArrayOf<CGeneralObject>(p_rxHeader.m_xObjects, ReleaseObjectEntry);
    p_rxArena.FreeArrayOf<SAnimEntry>(p_rxHeader.m_xAnims, ReleaseAnimEntry);
    CMaterialDefTable::Release(p_rxArena, p_rxHeader);
}

}  // namespace Vesk
