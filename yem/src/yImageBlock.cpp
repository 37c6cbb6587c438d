/*
 * Covers size checks, a buffer that grows while data arrives, and a process-wide pool of used
 * blocks. All of them deal in plain malloc blocks, so a pointer can pass from one to another and
 * end in std::free. A reader calls Reserve as bytes come in and Detach once at the end, after
 * which the caller owns the block. One mutex guards the pool, which owns a kept block until
 * TakeSpareImageBlock returns it.
 */
#include "yImageBlock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// First step of a growing block: small claims cost no more than this.
const size_t kiFirstStep = 64 * 1024;

}  // namespace

bool ImageSizeFits(int64_t p_iWidth, int64_t p_iHeight, int64_t p_iBytes)
{
    if (p_iWidth < 0 || p_iHeight < 0 || p_iBytes < 0 || p_iWidth > INT32_MAX || p_iHeight > INT32_MAX) {
        return false;
    }
    const int64_t iPixels = p_iWidth * p_iHeight;
    // Both factors are below 2^31, so the 64-bit pixel count cannot overflow. The extra row
    // matters: 23170 x 23170 at 4 bytes would fit alone, but with one more row it comes to
    // 2147488280 and is refused.
    return iPixels <= INT32_MAX && (iPixels + p_iWidth) * p_iBytes + 12 <= INT32_MAX;
}

int64_t BytesLeftInFile(FILE* p_pxFile)
{
    const long iPos = std::ftell(p_pxFile);
    if (iPos < 0 || std::fseek(p_pxFile, 0, SEEK_END) != 0) {
        return -1;
    }
    const long iEnd = std::ftell(p_pxFile);
    // Seeking back comes before the test of iEnd, so the position is restored even when the second
    // ftell failed with -1.
    if (std::fseek(p_pxFile, iPos, SEEK_SET) != 0 || iEnd < iPos) {
        return -1;
    }
    return static_cast<int64_t>(iEnd) - iPos;
}

CImageFill::~CImageFill()
{
    Release();
}

void CImageFill::Release()
{
    std::free(m_pBlock);
    m_pBlock = nullptr;
    m_iCapacity = 0;
}

uint8_t* CImageFill::Reserve(size_t p_iBytes)
{
    if (p_iBytes <= m_iCapacity && m_pBlock != nullptr) {
        return m_pBlock;
    }
    // With a final size of 200000, requests that creep upward get 65536, 131072 and then 200000
    // bytes. A final size of 0 makes each growth exactly what was asked. realloc may move the
    // block, so pointers from earlier calls go stale.
    const size_t iStep = std::min(m_iFinal, std::max(m_iCapacity * 2, kiFirstStep));
    const size_t iCapacity = std::max<size_t>({p_iBytes, iStep, 1});
    void* pGrown = std::realloc(m_pBlock, iCapacity);
    if (pGrown == nullptr) {
        return nullptr;
    }
    m_pBlock = static_cast<uint8_t*>(pGrown);
    m_iCapacity = iCapacity;
    return m_pBlock;
}

uint8_t* CImageFill::Detach(size_t p_iBlockBytes)
{
    // At least 1 byte is asked for, because realloc with size 0 may free the block and return
    // null.
    void* pBlock = std::realloc(m_pBlock, std::max<size_t>(p_iBlockBytes, 1));
    if (pBlock == nullptr) {
        Release();
        return nullptr;
    }
    m_pBlock = nullptr;
    m_iCapacity = 0;
    return static_cast<uint8_t*>(pBlock);
}

void CFreeBlock::operator()(uint8_t* p_pBlock) const
{
    std::free(p_pBlock);
}

CBlockPtr AllocBlock(size_t p_iBytes)
{
    return CBlockPtr(static_cast<uint8_t*>(std::malloc(std::max<size_t>(p_iBytes, 1))));
}

namespace {

// Small blocks cost the heap little; huge ones are not listing pictures.
const size_t kiSpareLeast = 4 * 1024;
const size_t kiSpareMost = 1024 * 1024;
const size_t kiSpareTotal = 8 * 1024 * 1024;
// This limit matters for blocks averaging under 16 KB; larger ones reach the 8 MB total first.
const size_t kiSpareCount = 512;

struct CImageSpare
{
    uint8_t* m_pBlock;
    size_t m_iBytes;
};

struct CImageSpares
{
    std::mutex m_xLock;
    std::vector<CImageSpare> m_vxBlocks;
    size_t m_iBytes = 0;
};

// Never destroyed: images in static objects may hand back blocks after the
// end of main.
CImageSpares& ImageSpares()
{
    static CImageSpares* s_pxSpares = new CImageSpares;
    return *s_pxSpares;
}

}  // namespace

uint8_t* TakeSpareImageBlock(size_t p_iBytes)
{
    CImageSpares& rxSpares = ImageSpares();
    std::lock_guard<std::mutex> xGuard(rxSpares.m_xLock);
    std::vector<CImageSpare>& rvxBlocks = rxSpares.m_vxBlocks;
    for (size_t i = rvxBlocks.size(); i-- > 0;) {
        if (rvxBlocks[i].m_iBytes == p_iBytes) {
            uint8_t* pBlock = rvxBlocks[i].m_pBlock;
            rvxBlocks[i] = rvxBlocks.back();
            rvxBlocks.pop_back();
            rxSpares.m_iBytes -= p_iBytes;
            return pBlock;
        }
    }
    return nullptr;
}

void GiveImageBlock(uint8_t* p_pBlock, size_t p_iBytes)
{
    if (p_pBlock == nullptr) {
        return;
    }
    if (p_iBytes >= kiSpareLeast && p_iBytes <= kiSpareMost) {
        CImageSpares& rxSpares = ImageSpares();
        std::lock_guard<std::mutex> xGuard(rxSpares.m_xLock);
        if (rxSpares.m_vxBlocks.size() < kiSpareCount && rxSpares.m_iBytes + p_iBytes <= kiSpareTotal) {
            // The first kept block reserves all the room, so later ones never make the list
            // reallocate.
            rxSpares.m_vxBlocks.reserve(kiSpareCount);
            rxSpares.m_vxBlocks.push_back({p_pBlock, p_iBytes});
            rxSpares.m_iBytes += p_iBytes;
            return;
        }
    }
    std::free(p_pBlock);
}

CImageSpareStats GetImageSpareStats()
{
    CImageSpares& rxSpares = ImageSpares();
    std::lock_guard<std::mutex> xGuard(rxSpares.m_xLock);
    CImageSpareStats xStats;
    xStats.m_iBlocks = static_cast<int32_t>(rxSpares.m_vxBlocks.size());
    xStats.m_iBytes = rxSpares.m_iBytes;
    return xStats;
}

void FreeImageSpares()
{
    CImageSpares& rxSpares = ImageSpares();
    std::lock_guard<std::mutex> xGuard(rxSpares.m_xLock);
    for (const CImageSpare& krSpare : rxSpares.m_vxBlocks) {
        std::free(krSpare.m_pBlock);
    }
    rxSpares.m_vxBlocks.clear();
    rxSpares.m_iBytes = 0;
}
