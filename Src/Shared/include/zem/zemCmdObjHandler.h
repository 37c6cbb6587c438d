#pragma once
// What the object manager lends the update batches of "SGObjCmd" 13: the
// reader asks it for each entry's object and lets the object read its change
// record; the writer hands it each finished batch to send.
#include "yem/yArc.h"
#include "yem/yMsgBlock.h"
#include "zem/zemUpdateFlags.h"

#include <cstdint>

namespace ZEM {

// The manager's reactions to a change mask read from an entry.
constexpr uint32_t kdwUpdateReSetupMask = UF_Flags;                        // post-read set-up, as after a create
constexpr uint32_t kdwUpdateSpatialMask = UF_PosRot;                       // moves in the spatial index
constexpr uint32_t kdwUpdateCameraBlockerMask = UF_Attribs;                // "IsCameraBlocker" again
constexpr uint32_t kdwUpdateWallMapMask = UF_ClassID | UF_Gfx | UF_Owner;  // the client wall map

static_assert(kdwUpdateWallMapMask == 0x800048, "the wall map follows these bits");

class CObjUpdateHandler
{
public:
    virtual ~CObjUpdateHandler() = default;

    // False when no object has the server handle, or its object takes no
    // updates now (client state flag 0x800): the entry is then skipped by
    // its size.
    virtual bool AcceptsUpdate(uint32_t p_iHandle) = 0;
    // The object reads its change record, which begins with its change
    // mask, relative to the batch time. The archive ends with the entry.
    // False for a damaged record.
    virtual bool ReadChangeRecord(uint32_t p_iHandle, YArc& p_rxArc, int64_t p_iBatchTime, uint32_t& po_rdwMask) = 0;
    // The same record as the entry's bytes. This one opens an archive on
    // them for ReadChangeRecord; a handler whose objects read the bytes
    // directly overrides it and spares the stream per record.
    virtual bool ReadChangeBytes(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t p_iBatchTime,
                                 uint32_t& po_rdwMask);
    // After a record was read: the reactions to its mask.
    virtual void OnObjUpdated(uint32_t p_iHandle, uint32_t p_dwMask) = 0;

    enum class EEntry : uint8_t
    {
        Skipped,  // no object takes it
        Read,
        Damaged,
    };
    // One entry in one call. This one asks AcceptsUpdate, ReadChangeBytes
    // and OnObjUpdated in turn; a handler that finds the object once and
    // keeps it for the whole entry overrides it, as batches are mostly
    // small records where three calls and look-ups cost more than the read.
    virtual EEntry ReadEntry(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t p_iBatchTime);
};

class CObjBatchSender
{
public:
    virtual ~CObjBatchSender() = default;

    // A finished "SGObjCmd" 13 block for the game server.
    virtual bool SendObjBatch(const CEvtPointer& p_krBlock) = 0;
};

}  // namespace ZEM
