// Prints the time of the packet codec (pack, send, receive, unpack and hand
// out every record) divided by the time of calling zlib directly (compress2,
// crc32, uncompress and a walk over the records) on the same record stream;
// on Windows also 64 MB raw over the "WND" transport against TCP loopback.
#include "benchHarness.h"
#ifdef _WIN32
#include "netLinkBench.h"
#endif
#include "net/vornConnMgr.h"
#include "net/vornFrame.h"
#include "yem/yStartUp.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Moves bytes through memory: what one side sends, the other reads.
class MemoryLink : public CConnection
{
public:
    // Both buffers are held by reference and must outlive the link. Two links given the same pair
    // in swapped order form a two-way wire.
    MemoryLink(CConMgr& p_rxMgr, Bytes& p_rxIn, Bytes& p_rxOut) : CConnection(p_rxMgr), m_rxIn(p_rxIn), m_rxOut(p_rxOut)
    {
    }
    bool Connect(const char*) override { return true; }
    int32_t SendRaw(const void* p_pkBytes, int32_t p_iCount) override
    {
        const uint8_t* pkBytes = static_cast<const uint8_t*>(p_pkBytes);
        m_rxOut.insert(m_rxOut.end(), pkBytes, pkBytes + p_iCount);
        return p_iCount;
    }
    int32_t RecvRaw(void* po_pBuffer, int32_t p_iCount) override
    {
        const int32_t iWaiting = static_cast<int32_t>(m_rxIn.size() - m_iReadPos);
        // A null buffer or a zero count only asks how many bytes wait; nothing is consumed.
        if (po_pBuffer == nullptr || p_iCount == 0) {
            return iWaiting;
        }
        const int32_t iTake = std::min(iWaiting, p_iCount);
        std::memcpy(po_pBuffer, m_rxIn.data() + m_iReadPos, static_cast<size_t>(iTake));
        m_iReadPos += static_cast<size_t>(iTake);
        // Once everything is read the buffer starts over at zero, otherwise it would grow with
        // each batch sent. clear keeps the capacity, so later batches need few or no allocations.
        if (m_iReadPos == m_rxIn.size()) {
            m_rxIn.clear();
            m_iReadPos = 0;
        }
        // Nothing waiting is answered with -200, not with 0.
        return iTake > 0 ? iTake : -200;
    }
    void Close() override {}
    bool IsClosed() override { return false; }
    YStr GetLocalAddress() override { return YStr(); }
    YStr GetRemoteAddress() override { return YStr(); }
    const char* GetTransportName() const override { return "MEM"; }
    // The largest value, as for the chunk size below, so that memory sets no limit of its own on
    // the codec's sending.
    int32_t GetByteRate() const override { return INT_MAX; }
    int32_t GetMaxChunk() const override { return INT_MAX; }

private:
    Bytes& m_rxIn;
    Bytes& m_rxOut;
    size_t m_iReadPos = 0;
};

// Object updates of a few dozen bytes, some commands with texts, few large
// terrain blocks: one frame's worth per batch.
std::vector<std::vector<Bytes>> MakeBatches(int p_iBatches)
{
    // The fixed seed gives the same records on each run, which keeps results comparable.
    std::mt19937 xGen(11);
    const char* const kapkTags[] = {"SGObjCmd", "SGameCmd", "SFOW", "SScapCmd"};
    std::vector<std::vector<Bytes>> vxBatches(static_cast<size_t>(p_iBatches));
    for (std::vector<Bytes>& rxBatch : vxBatches) {
        for (int i = 0; i < 150; ++i) {
            const uint32_t iRoll = xGen() % 100;
            // Rolls 0 to 79 give 12 to 71 bytes, 80 to 97 give 100 to 499, and 98 or 99 give 4000,
            // so about three large records fall in a batch of 150.
            const uint32_t iPayload = iRoll < 80 ? 12 + xGen() % 60 : (iRoll < 98 ? 100 + xGen() % 400 : 4000);
            Bytes viRecord(16 + iPayload);
            // The length at the front counts the 16 header bytes too: a payload of 12 is written
            // as 28.
            YWriteLE32(viRecord.data(), static_cast<uint32_t>(viRecord.size()));
            // Copies the first four characters without a terminator; each tag in the table has at
            // least four.
            std::memcpy(viRecord.data() + 4, kapkTags[xGen() % 4], 4);
            viRecord[12] = static_cast<uint8_t>(xGen() % 80);
            for (uint32_t j = 0; j < iPayload; ++j) {
                // Object ids and coordinates: small numbers, many repeats.
                viRecord[16 + j] = static_cast<uint8_t>(j % 4 == 0 ? xGen() % 256 : (j % 4 == 1 ? xGen() % 8 : 0));
            }
            rxBatch.push_back(std::move(viRecord));
        }
    }
    return vxBatches;
}

// Puts each batch through the sender and empties the receiver before the next one, all in one
// thread. The links must share a wire, and p_rxScratch must hold the largest record.
void RunCodec(CConnection& p_rxSender, CConnection& p_rxReceiver, const std::vector<std::vector<Bytes>>& p_krBatches,
              Bytes& p_rxScratch)
{
    for (const std::vector<Bytes>& krBatch : p_krBatches) {
        for (const Bytes& krRecord : krBatch) {
            p_rxSender.Send(krRecord.data(), static_cast<int32_t>(krRecord.size()));
        }
        // The whole batch is queued before encoding, and encoding is done before the receiver
        // looks, since no other thread would move the bytes meanwhile.
        p_rxSender.GetCodec().Refill();
        p_rxSender.GetCodec().Encode();
        p_rxSender.GetCodec().Encode();
        // The call with a null buffer gets the length of the next message, and the call in the
        // body fetches it with that length. Zero or less ends the batch.
        for (int32_t iLength = p_rxReceiver.Receive(nullptr, 0); iLength > 0;
             iLength = p_rxReceiver.Receive(nullptr, 0)) {
            bench::Keep(p_rxReceiver.Receive(p_rxScratch.data(), iLength));
        }
    }
}

// Does the bare work for the same batches: join, compress, checksum, unpack, checksum again and
// copy each record out. The buffers come from the caller and are reused, so allocation hardly
// weighs on the time.
void RunZlib(const std::vector<std::vector<Bytes>>& p_krBatches, Bytes& p_rxStream, Bytes& p_rxPacked,
             Bytes& p_rxUnpacked, Bytes& p_rxScratch)
{
    for (const std::vector<Bytes>& krBatch : p_krBatches) {
        p_rxStream.clear();
        for (const Bytes& krRecord : krBatch) {
            uint8_t viPrefix[4];
            // The prefix lets the walk below find record borders. It leaves itself out of the
            // count: a 28-byte record takes 32 bytes of stream.
            YWriteLE32(viPrefix, static_cast<uint32_t>(krRecord.size()));
            p_rxStream.insert(p_rxStream.end(), viPrefix, viPrefix + 4);
            p_rxStream.insert(p_rxStream.end(), krRecord.begin(), krRecord.end());
        }
        // compress2 reads this as the room available and overwrites it with the packed size, so it
        // is set afresh for each batch. iUnpacked works the same way.
        uLongf iPacked = static_cast<uLongf>(p_rxPacked.size());
        // Level 1 is zlib's fastest compression.
        compress2(p_rxPacked.data(), &iPacked, p_rxStream.data(), static_cast<uLong>(p_rxStream.size()), 1);
        const uLong iCrc = crc32(0, p_rxStream.data(), static_cast<uInt>(p_rxStream.size()));
        uLongf iUnpacked = static_cast<uLongf>(p_rxUnpacked.size());
        uncompress(p_rxUnpacked.data(), &iUnpacked, p_rxPacked.data(), iPacked);
        bench::Keep(static_cast<long long>(crc32(0, p_rxUnpacked.data(), static_cast<uInt>(iUnpacked)) == iCrc));
        // Goes on while a whole prefix remains. With a first record of 28 bytes, the second prefix
        // is read at 4 + 28 = 32; after the last record iPos equals iUnpacked and the loop ends.
        for (size_t iPos = 0; iPos + 4 <= iUnpacked;) {
            const uint32_t iLength = YReadLE32(p_rxUnpacked.data() + iPos);
            std::memcpy(p_rxScratch.data(), p_rxUnpacked.data() + iPos + 4, iLength);
            bench::Keep(iLength);
            iPos += 4 + iLength;
        }
    }
}

}  // namespace

int main()
{
    YStartUp();
    const std::vector<std::vector<Bytes>> vxBatches = MakeBatches(80);
    CNetEnv xEnv;
    int64_t iClockMs = 0;
    // Each query moves the clock on by 100 ms, so time in the codec depends on the number of calls
    // and not on the speed of the machine.
    xEnv.m_fnTickMs = [&iClockMs] { return iClockMs += 100; };
    xEnv.m_fnCodecSettings = [] { return CCodecSettings{true, true}; };
    CConMgr xMgr(0, xEnv);
    Bytes viWire;
    Bytes viUnused;
    // The sender writes to viWire and the receiver reads from it; viUnused serves the opposite
    // direction.
    CConnectionPtr xSender(new MemoryLink(xMgr, viUnused, viWire));
    CConnectionPtr xReceiver(new MemoryLink(xMgr, viWire, viUnused));
    Bytes viScratch(1 << 20);
    Bytes viStream;
    // A batch is at most 150 * (4 + 4016) = 603000 bytes, well inside these 4 MB. The 1 MB scratch
    // buffer holds a single record, at most 4016 bytes.
    Bytes viPacked(1 << 22);
    Bytes viUnpacked(1 << 22);
    bench::Report(
        "codec round trip", "zlib", 9, [&] { RunCodec(*xSender.Get(), *xReceiver.Get(), vxBatches, viScratch); },
        [&] { RunZlib(vxBatches, viStream, viPacked, viUnpacked, viScratch); });
#ifdef _WIN32
    RunLinkBench();
#endif
    return 0;
}
