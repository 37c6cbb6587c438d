// The client object table against plain containers on the same data, same
// run: handle, GUID and server-handle lookups over 10,000 objects against a
// vector index and std::unordered_map; iteration by slot with 2,000 free
// slots against a walk of a pointer vector; a 64-record "SGObjCmd" 13 batch
// decoded (each record read whole by the object's delta reader after one
// lookup) against copying its bytes with one map lookup per record; the same
// batch decoded and applied through the manager, with every reaction to the
// change, against the same reference.
#include "benchHarness.h"
#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "clnObjects/clnObjServices.h"
#include "yem/yEvtClass.h"
#include "yem/yMsgBlock.h"
#include "zem/zemCmdObjBatch.h"
#include "zem/zemCmdObjHandler.h"
#include "zem/zemUpdateFlags.h"

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Fills an object manager and plain containers with the same objects and times equal work on both.
// The stages share one state and depend on their order: lookups run on the full table, then every
// fifth object is deleted, iteration runs over what remains, and the batches address only live
// objects. vpxBySlot, vxHandles and viSrvHandles are parallel, so one index means the same object
// in each. Sums go to Keep so that the loops aren't optimized away.
constexpr int kiObjects = 10000;
constexpr int kiFreed = 2000;
constexpr int kiLookups = 200000;
constexpr int kiRecords = 64;
constexpr int kiBatches = 2000;

struct CObjBenchGuidHash
{
    size_t operator()(const CGuid& p_krGuid) const { return HashVal(p_krGuid); }
};

// Builds the GUID from the index alone, so a lookup key can be made again without asking the
// object. Bytes 0 to 3 hold the index, which makes each GUID unique; bytes 8 to 11 hold its
// product modulo 2^32, so index 2 gives 1013904226. The rest is zero.
CGuid ObjBenchGuid(uint32_t p_iIndex)
{
    uint8_t viBytes[CGuid::kiBytes] = {};
    const uint32_t iMixed = p_iIndex * 2654435761u;
    std::memcpy(viBytes, &p_iIndex, 4);
    std::memcpy(viBytes + 8, &iMixed, 4);
    CGuid xGuid;
    xGuid.SetBytes(viBytes);
    return xGuid;
}

// A 64-record batch: each record sets the owner of one object.
CEvtPointer ObjBenchBatch(const std::vector<int32_t>& p_kviSrvHandles)
{
    std::vector<uint8_t> viBytes;
    // Appends the bytes of the value as they lie in memory. The argument's type decides the size,
    // which is why the calls below spell it out: int16_t{13} adds two bytes, a plain 13 would add
    // four.
    const auto xPut = [&viBytes](const auto& p_krValue) {
        const auto* pkBytes = reinterpret_cast<const uint8_t*>(&p_krValue);
        viBytes.insert(viBytes.end(), pkBytes, pkBytes + sizeof p_krValue);
    };
    // The header takes 2 + 2 + 4 + 8 = 16 bytes: the command number, a zero, the record count and
    // a double. The reference loop in main skips the same 16.
    xPut(int16_t{13});
    xPut(int16_t{0});
    xPut(int32_t{kiRecords});
    xPut(0.0);
    for (int i = 0; i < kiRecords; ++i) {
        // Counts what follows it: handle, mask and owner at 4 bytes each. With its own 2 bytes a
        // record takes 14, so the batch is 16 + 64 * 14 = 912 bytes.
        xPut(uint16_t{12});
        // Steps of 97 spread the records over the table and pick a different object each time. The
        // highest index is 63 * 97 = 6111, so the list passed in needs at least 6112 handles; main
        // passes 8,000.
        xPut(static_cast<uint32_t>(p_kviSrvHandles[static_cast<size_t>(i * 97 % kiObjects)]));
        xPut(ZEM::UF_Owner);
        xPut(int32_t{i % 8});
    }
    return CEvtPointer(AllocMessageData(CEvtClass::MakeChannelTag("SGObjCmd"), viBytes.data(),
                                        static_cast<uint32_t>(viBytes.size()), 0));
}

// Decoding only: each entry's object is looked up once and reads its record
// (mask, then the fields) with the direct delta reader, which takes the
// fields only when the record is there whole, all in the one call per entry
// the manager takes too.
class CObjBenchDecoder final : public ZEM::CObjUpdateHandler
{
public:
    explicit CObjBenchDecoder(CObjMgr& p_rxMgr) : m_rxMgr(p_rxMgr) {}

    EEntry ReadEntry(uint32_t p_iHandle, const uint8_t* p_pkBody, uint32_t p_iBody, int64_t) override
    {
        CObj* pxObj = m_rxMgr.GetMirrorObjFromSrvHandle(static_cast<int32_t>(p_iHandle));
        // An unknown handle skips only this entry and isn't treated as damage.
        if (pxObj == nullptr) {
            return EEntry::Skipped;
        }
        uint32_t dwMask = 0;
        uint32_t iUsed = 0;
        // Must come before the subtraction below: with fewer than 4 bytes the unsigned p_iBody - 4
        // would wrap to a huge length.
        if (p_iBody < sizeof dwMask) {
            return EEntry::Damaged;
        }
        std::memcpy(&dwMask, p_pkBody, sizeof dwMask);
        if (!pxObj->ReadDelta(p_pkBody + sizeof dwMask, p_iBody - sizeof dwMask, dwMask, iUsed)) {
            return EEntry::Damaged;
        }
        // Gives the decoding a result that main can pass to Keep.
        m_iSum += dwMask;
        return EEntry::Read;
    }
    // The three-step form is not used: ReadEntry does the entry whole.
    bool AcceptsUpdate(uint32_t) override { return false; }
    bool ReadChangeRecord(uint32_t, YArc&, int64_t, uint32_t&) override { return false; }
    void OnObjUpdated(uint32_t, uint32_t) override {}

    long long m_iSum = 0;

private:
    CObjMgr& m_rxMgr;
};

}  // namespace

int main()
{
    cln::IObjServices xServices;
    CObjMgr xMgr(xServices);
    std::vector<CObj*> vpxBySlot;
    std::vector<CClntHndl> vxHandles;
    std::vector<int32_t> viSrvHandles;
    std::unordered_map<CGuid, CObj*, CObjBenchGuidHash> xGuidMap;
    std::unordered_map<uint32_t, CObj*> xSrvMap;
    for (int i = 0; i < kiObjects; ++i) {
        CObj* pxObj = new CObj();
        pxObj->SetGuid(ObjBenchGuid(static_cast<uint32_t>(i)));
        // Gives 3, 10, 17 and so on: unique, but with gaps, so a server handle can't serve
        // directly as an index.
        pxObj->SetSrvHandle(i * 7 + 3);
        // From here the manager deals with the object's deletion; the vectors and maps only borrow
        // the pointer.
        const CClntHndl xHandle = xMgr.AddObj(pxObj);
        vpxBySlot.push_back(pxObj);
        vxHandles.push_back(xHandle);
        viSrvHandles.push_back(pxObj->GetSrvHandle());
        xGuidMap[pxObj->GetGuid()] = pxObj;
        xSrvMap[static_cast<uint32_t>(pxObj->GetSrvHandle())] = pxObj;
    }
    std::mt19937 xGen(11);
    std::uniform_int_distribution<int> xPick(0, kiObjects - 1);
    // One random order with repeats, drawn once and used by all three lookup comparisons on both
    // sides.
    std::vector<int> viOrder(kiLookups);
    for (int& riIndex : viOrder) {
        riIndex = xPick(xGen);
    }
    // Built ahead of time so that making the keys isn't part of the measured lookups.
    std::vector<CGuid> vxGuids;
    for (int iIndex : viOrder) {
        vxGuids.push_back(ObjBenchGuid(static_cast<uint32_t>(iIndex)));
    }

    bench::Report(
        "handle lookups", "vector index", 5,
        [&] {
            long long iSum = 0;
            for (int iIndex : viOrder) {
                // The comparison adds 1 for each object found, so the sum is the number of hits.
                iSum += xMgr.GetObjByHandle(vxHandles[static_cast<size_t>(iIndex)]) != nullptr;
            }
            bench::Keep(iSum);
        },
        [&] {
            long long iSum = 0;
            for (int iIndex : viOrder) {
                // The low 16 bits of the handle serve as the index into vpxBySlot; 10,000 objects
                // fit well within 65536.
                iSum +=
                    vpxBySlot[static_cast<size_t>(vxHandles[static_cast<size_t>(iIndex)].AsInt() & 0xFFFF)] != nullptr;
            }
            bench::Keep(iSum);
        });
    bench::Report(
        "GUID lookups", "unordered_map", 5,
        [&] {
            long long iSum = 0;
            for (const CGuid& krGuid : vxGuids) {
                iSum += xMgr.GetObj(krGuid) != nullptr;
            }
            bench::Keep(iSum);
        },
        [&] {
            long long iSum = 0;
            for (const CGuid& krGuid : vxGuids) {
                iSum += xGuidMap.find(krGuid) != xGuidMap.end();
            }
            bench::Keep(iSum);
        });
    bench::Report(
        "server-handle lookups", "unordered_map", 5,
        [&] {
            long long iSum = 0;
            for (int iIndex : viOrder) {
                iSum += xMgr.GetMirrorObjFromSrvHandle(viSrvHandles[static_cast<size_t>(iIndex)]) != nullptr;
            }
            bench::Keep(iSum);
        },
        [&] {
            long long iSum = 0;
            for (int iIndex : viOrder) {
                iSum += xSrvMap.find(static_cast<uint32_t>(viSrvHandles[static_cast<size_t>(iIndex)])) != xSrvMap.end();
            }
            bench::Keep(iSum);
        });

    // Takes indexes 0, 5, 10 up to 9995, so the free slots are spread evenly and 8,000 objects
    // remain.
    for (int i = 0; i < kiFreed; ++i) {
        const size_t iAt = static_cast<size_t>(i * 5);
        xMgr.DeleteObj(vxHandles[iAt]);
        // Cleared so that the pass below leaves the deleted object out. xSrvMap keeps its old
        // pointers, so from here on it may only be searched, not followed.
        vpxBySlot[iAt] = nullptr;
    }
    // Carries out the deletions asked for above before the iteration is timed.
    xMgr.ProcessDeletions();
    std::vector<CObj*> vpxLive;
    for (CObj* pxObj : vpxBySlot) {
        if (pxObj != nullptr) {
            vpxLive.push_back(pxObj);
        }
    }
    bench::Report(
        "GetNextObj, 2000 free", "vector walk", 20,
        [&] {
            long long iSum = 0;
            for (int iRound = 0; iRound < 20; ++iRound) {
                // The position lives in iIter, which GetNextObj moves on; a new round starts with
                // a new BeginIter.
                int32_t iIter = xMgr.BeginIter();
                CObj* pxObj = nullptr;
                while (xMgr.GetNextObj(iIter, pxObj)) {
                    iSum += pxObj->GetSrvHandle();
                }
            }
            bench::Keep(iSum);
        },
        [&] {
            long long iSum = 0;
            for (int iRound = 0; iRound < 20; ++iRound) {
                for (CObj* pxObj : vpxLive) {
                    iSum += pxObj->GetSrvHandle();
                }
            }
            bench::Keep(iSum);
        });

    // Only live objects go into the batch, so each record finds its object on both sides.
    std::vector<int32_t> viLiveSrv;
    for (CObj* pxObj : vpxLive) {
        viLiveSrv.push_back(pxObj->GetSrvHandle());
    }
    const CEvtPointer xBatch = ObjBenchBatch(viLiveSrv);
    std::vector<uint8_t> viCopy(xBatch->GetPayloadSize());
    // Shared by the two comparisons below. One run handles 2000 * 64 = 128,000 records, as our
    // sides do.
    const auto xReference = [&] {
        long long iSum = 0;
        for (int i = 0; i < kiBatches; ++i) {
            std::memcpy(viCopy.data(), xBatch->GetPayload(), viCopy.size());
            // Skips the 16-byte header; the loop then advances by the fixed record size of 14.
            const uint8_t* pkRecord = viCopy.data() + 4 + 12;
            for (int iRecord = 0; iRecord < kiRecords; ++iRecord, pkRecord += 14) {
                uint32_t iHandle = 0;
                // The handle follows the 2-byte length. The owner is read at 10 = 2 + 4 + 4,
                // behind length, handle and mask. memcpy is used because these offsets needn't be
                // aligned.
                std::memcpy(&iHandle, pkRecord + 2, sizeof iHandle);
                const auto xAt = xSrvMap.find(iHandle);
                if (xAt != xSrvMap.end()) {
                    int32_t iOwner = 0;
                    std::memcpy(&iOwner, pkRecord + 10, sizeof iOwner);
                    iSum += iOwner;
                }
            }
        }
        bench::Keep(iSum);
    };
    CObjBenchDecoder xDecoder(xMgr);
    bench::Report(
        "64-record batch decoded", "memcpy + lookups", 20,
        [&] {
            for (int i = 0; i < kiBatches; ++i) {
                // Adds the reader's return value to the sum that ReadEntry fills with masks; the
                // total only serves to keep the work alive.
                xDecoder.m_iSum += ZEM::ReadSGObjCmd13(*xBatch, xDecoder);
            }
            bench::Keep(xDecoder.m_iSum);
        },
        xReference);
    bench::Report(
        "64-record batch applied", "memcpy + lookups", 5,
        [&] {
            long long iSum = 0;
            for (int i = 0; i < kiBatches; ++i) {
                // Takes the same batch through the manager's own entry point, so the gap to the
                // decoding result above shows the cost of applying the records.
                iSum += xMgr.HandleObjCmd(xBatch);
            }
            bench::Keep(iSum);
        },
        xReference);
    return 0;
}
