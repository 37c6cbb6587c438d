#pragma once
// The object-description face over a loaded description of the registry,
// and the description source that hands them out by id.
#include "clnObjects/clnObjDesc.h"
#include "veskGfx/veskObjEntry.h"

#include <cstdint>
#include <map>
#include <memory>

namespace Vesk {
class CGFXObjMgr;
}  // namespace Vesk

namespace cln {

class CGeneralObjDesc : public IObjDesc
{
public:
    explicit CGeneralObjDesc(const Vesk::CGeneralObject& p_krEntry) : m_krEntry(p_krEntry) {}

    bool IsLoaded() const override;
    Vec3 GetBoxOrigin() const override;
    Vec3 GetBoxSize() const override;
    int32_t NumLinkPoints() const override;
    uint32_t GetLinkPointId(int32_t p_iIndex) const override;
    void GetLinkPoint(int32_t p_iIndex, Vec3& po_rvPos, Quat& po_rxRot) const override;
    int32_t NumAnims() const override;
    int32_t GetAnimFrames(int32_t p_iIndex) const override;
    const Vesk::CGFXAnimBinding* GetAnimRecord(int32_t p_iIndex) const override;
    // One part per component: the client's per-component visibility bits.
    int32_t NumParts() const override;
    // The marker table: 32-byte records.
    int32_t NumAttackZones() const override;
    TObjAttackZone GetAttackZone(int32_t p_iIndex) const override;
    bool HasComponentFlag(uint32_t p_dwFlag) const override;
    uint32_t GetKindCode() const override;

private:
    const Vesk::CGeneralObject& m_krEntry;
};

// Descriptions by id; the entry look-ups are the graphic-set manager's
// (CGfxMgr), this source answers none.
class CGeneralObjDescSource : public IObjDescSource
{
public:
    explicit CGeneralObjDescSource(const Vesk::CGFXObjMgr& p_krMgr) : m_krMgr(p_krMgr) {}

    const ZEM::CGfxSetEntry* FindEntry(const YStr&) const override { return nullptr; }
    const ZEM::CGfxSetEntry* GetEntry(int32_t, int32_t) const override { return nullptr; }
    int32_t GetEntryGfxID(const ZEM::CGfxSetEntry&) const override { return -1; }
    // Bank x 65536 + entry; null for an id that names no loaded entry.
    const IObjDesc* GetDesc(int32_t p_iGfxID) const override;

private:
    const Vesk::CGFXObjMgr& m_krMgr;
    mutable std::map<const Vesk::CGeneralObject*, std::unique_ptr<CGeneralObjDesc>> m_xFaces;
};

}  // namespace cln
