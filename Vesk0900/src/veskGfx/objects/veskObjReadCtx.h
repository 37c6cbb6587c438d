#pragma once
// What the chunk readers share: the arena, the payload and the one log line
// a failed read writes.
#include "veskGfx/veskObjReaders.h"

#include <cstdint>
#include <new>

namespace Vesk {

class CObjReadCtx
{
public:
    CObjReadCtx(CObjArena& p_rxArena, CObjPayload& p_rxIn) : m_rxArena(p_rxArena), m_rxIn(p_rxIn) {}

    CObjArena& Arena() { return m_rxArena; }
    CObjPayload& In() { return m_rxIn; }
    int32_t Version() const { return m_rxIn.Version(); }

    // Logs the first reason only; always returns false.
    bool Refuse(const char* p_pkFormat, ...);
    // The payload ran short or the archive dropped.
    bool Short();
    bool Ok() const { return !m_bRefused && !m_rxIn.Failed(); }

    uint8_t* Alloc(uint64_t p_iBytes);
    template <class T>
    T* New()
    {
        uint8_t* pData = Alloc(sizeof(T));
        return pData == nullptr ? nullptr : new (pData) T();
    }
    // A new record of type T into the field.
    template <class T>
    T* NewInto(SRelRef& p_rxField)
    {
        T* pxRec = New<T>();
        if (pxRec != nullptr && !p_rxField.Set(pxRec)) {
            m_rxArena.Free(pxRec, sizeof(T));
            Refuse("object data out of reach of its reference");
            return nullptr;
        }
        return pxRec;
    }
    // Count elements of p_iElemBytes, each constructed empty as T when T is
    // given. Refused when the payload cannot hold p_iCount x p_iMinBytes.
    bool NewArray(SRelArray& p_rxArray, uint32_t p_iCount, int32_t p_iElemBytes, uint64_t p_iMinBytes);
    template <class T>
    bool NewArrayOf(SRelArray& p_rxArray, uint32_t p_iCount, uint64_t p_iMinBytes)
    {
        if (!NewArray(p_rxArray, p_iCount, static_cast<int32_t>(sizeof(T)), p_iMinBytes)) {
            return false;
        }
        for (int32_t i = 0; i < p_rxArray.m_iCount; ++i) {
            new (p_rxArray.Item(i, sizeof(T))) T();
        }
        return true;
    }
    // Count elements whose bytes come straight from the payload.
    bool ReadArray(SRelArray& p_rxArray, uint32_t p_iCount, int32_t p_iElemBytes);
    // p_iBytes from the payload into a new block named by the field.
    bool ReadBlock(SRelRef& p_rxField, uint64_t p_iBytes);
    // A stored string (32-bit length, characters) as a self-relative string.
    bool ReadString(SRelRef& p_rxField);

private:
    CObjArena& m_rxArena;
    CObjPayload& m_rxIn;
    bool m_bRefused = false;
};

// Readers of one kind each; they fill a record whose head is read.
bool ReadMeshKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadClothKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadBillKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadParticleKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadSkeletonKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadSmallKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord);
bool ReadGeomBlock(CObjReadCtx& p_rxCtx, SGeomBlock& p_rxBlock, bool p_bCloth, uint32_t p_iStride);
bool ReadBillBlock(CObjReadCtx& p_rxCtx, SBillBlock& p_rxBlock, uint32_t p_iStride);
bool ReadVariant(CObjReadCtx& p_rxCtx, SVariant& po_rxVariant, bool p_bFourBytes);
bool ReadAnimKind(CObjReadCtx& p_rxCtx, uint8_t* p_pRecord, uint32_t p_iFrames);
bool ReadSkeletonAnim(CObjReadCtx& p_rxCtx, SSkeletonAnimRec& p_rxRec, uint32_t p_iFrames);

// Release of the blocks the readers build.
void ReleaseGeomContents(CObjArena& p_rxArena, SGeomBlock& p_rxBlock, bool p_bCloth);
void ReleaseGeomRef(CObjArena& p_rxArena, SRelRef& p_rxGeom, bool p_bCloth);
void ReleaseBillBlock(CObjArena& p_rxArena, SBillBlock& p_rxBlock);
void ReleaseBoneChildren(CObjArena& p_rxArena, SBone& p_rxBone);
void ReleaseTrackNode(CObjArena& p_rxArena, STrackNode& p_rxNode, uint32_t p_iFrames);
int32_t TrackKeyBytes(uint8_t p_iKind);

}  // namespace Vesk
