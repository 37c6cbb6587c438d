#pragma once
// Readers of the chunk payloads of object-description and animation files.
// Payloads come from disk: every count, size and index is bounded by the
// bytes left in the chunk before anything is allocated, and a failed read
// releases what it allocated and keeps nothing.
#include "veskGfx/veskObjArena.h"
#include "veskGfx/veskObjRecords.h"

#include <cstdint>
#include <string>

class YArc;
class CUOFFileReader;
class CUOFReadChunk;

namespace Vesk {

struct SPointBlock;

// One chunk's payload: the archive and the bytes the chunk really holds.
// The first read beyond them, or a short read of the archive, fails every
// later one.
class CObjPayload
{
public:
    CObjPayload(YArc& p_rxArc, uint32_t p_iBytes, int32_t p_iVersion);
    // Moves the reader's archive to the chunk's data and copies the chunk's
    // version into it; a chunk without data reads as empty.
    static CObjPayload ForChunk(CUOFFileReader& p_rxReader, CUOFReadChunk& p_rxChunk);

    int32_t Version() const { return m_iVersion; }
    uint64_t Left() const { return m_bFailed ? 0 : m_iLeft; }
    bool Failed() const { return m_bFailed; }
    // Whether p_iCount items of p_iBytes each are still there.
    bool Has(uint64_t p_iCount, uint64_t p_iBytes) const;
    bool Read(void* p_pData, uint64_t p_iBytes);
    template <class T>
    bool Get(T& po_rValue)
    {
        return Read(&po_rValue, sizeof po_rValue);
    }
    uint32_t U32();
    uint16_t U16();
    uint8_t U8();
    float F32();
    void Fail() { m_bFailed = true; }

private:
    YArc* m_pxArc;
    uint64_t m_iLeft;
    int32_t m_iVersion;
    bool m_bFailed = false;
};

enum class EObjRead
{
    kRecord,   // a component record was read
    kMarker,   // a marker entry was read
    kSkipped,  // a type without a reader: nothing kept, no message
    kFailed,   // logged; nothing kept
};

struct SObjReadResult
{
    EObjRead m_eResult = EObjRead::kFailed;
    uint32_t m_iType = 0;  // the record's type word
    uint8_t* m_pRecord = nullptr;
    SMarker m_xMarker{};
};

// Limits of what a description may hold.
inline constexpr uint32_t kiMaxSubMeshVertices = 65535;
inline constexpr uint32_t kiMaxClothVertices = 32767;
inline constexpr uint32_t kiMaxBones = 256;
inline constexpr int32_t kiMaxTreeDepth = 256;

// One "GOco" payload of an object file.
SObjReadResult ReadObjComponent(CObjArena& p_rxArena, CObjPayload& p_rxIn);
// One "GOco" payload of an animation file of p_iFrames frames.
SObjReadResult ReadAnimComponent(CObjArena& p_rxArena, CObjPayload& p_rxIn, uint32_t p_iFrames);

// Root header: kind word, frame count and name (kept only when asked for).
struct SObjFileHead
{
    uint32_t m_iKind = 0;
    uint32_t m_iFrames = 0;
    std::string m_sName;  // when the name is not kept in the arena
};
bool ReadObjFileHead(CObjPayload& p_rxIn, SObjFileHead& po_rxHead, CObjArena* p_pxArena, SRelRef* p_pxName);

// "GOwp": a new point block into the field.
bool ReadPointBlock(CObjArena& p_rxArena, CObjPayload& p_rxIn, SRelRef& p_rxField);
// "GObb": origin and size.
bool ReadBoundingBox(CObjPayload& p_rxIn, SPVec3& po_rvOrigin, SPVec3& po_rvSize);

}  // namespace Vesk
