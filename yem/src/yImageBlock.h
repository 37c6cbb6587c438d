#pragma once
// Pixel memory for the image readers. Blocks come from std::malloc so that
// a decoder's buffer can become an image's block without a copy, and every
// size read from a file or an archive is checked here before it is used.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// True when an image of this size has room in the 32-bit size fields: the
// block of (width x height + width) x bytes + 12 bytes must fit. Negative
// sizes never fit.
bool ImageSizeFits(int64_t p_iWidth, int64_t p_iHeight, int64_t p_iBytes);

// A little-endian 16-bit field of an image header.
inline uint32_t HeaderWord(const uint8_t* p_pkBytes)
{
    return p_pkBytes[0] | static_cast<uint32_t>(p_pkBytes[1]) << 8;
}

// Bytes between the stream's position and its end; -1 when unknown.
int64_t BytesLeftInFile(FILE* p_pxFile);

// A block filled front to back from data that may end early. It grows with
// the data, doubling, so a size claimed by damaged data is never allocated
// ahead of the data itself.
class CImageFill
{
public:
    explicit CImageFill(size_t p_iFinalBytes) : m_iFinal(p_iFinalBytes) {}
    ~CImageFill();
    CImageFill(const CImageFill&) = delete;
    CImageFill& operator=(const CImageFill&) = delete;

    // Room for at least p_iBytes from the block's start; null when the
    // allocation fails (the block so far stays).
    uint8_t* Reserve(size_t p_iBytes);
    // Grows the block to exactly p_iBlockBytes and hands it over; null (the
    // block freed) when that fails.
    uint8_t* Detach(size_t p_iBlockBytes);
    void Release();
    // The size the block grows toward, once a header has told it.
    void SetFinal(size_t p_iFinalBytes) { m_iFinal = p_iFinalBytes; }

private:
    uint8_t* m_pBlock = nullptr;
    size_t m_iCapacity = 0;
    size_t m_iFinal;
};

// A block from std::malloc, freed with std::free.
struct CFreeBlock
{
    void operator()(uint8_t* p_pBlock) const;
};
using CBlockPtr = std::unique_ptr<uint8_t[], CFreeBlock>;

// Null when the allocation fails; 0 bytes allocate 1.
CBlockPtr AllocBlock(size_t p_iBytes);

// Spare pixel blocks. An image hands back a block whose size it knows, and
// the next image of exactly that size takes it instead of fresh memory:
// Wine's heap returns freed large blocks to the system, so a listing that
// frees and reads the same pictures again would pay the page faults every
// time. The spares are bounded in count, size and total bytes.
struct CImageSpareStats
{
    int32_t m_iBlocks = 0;
    size_t m_iBytes = 0;
};

// A spare block of exactly p_iBytes, its contents left from its last image;
// null when there is none.
uint8_t* TakeSpareImageBlock(size_t p_iBytes);
// Keeps the block (from std::malloc, p_iBytes long) as a spare, or frees it
// when the spares are full or its size is not worth keeping.
void GiveImageBlock(uint8_t* p_pBlock, size_t p_iBytes);
CImageSpareStats GetImageSpareStats();
// Frees every spare.
void FreeImageSpares();
