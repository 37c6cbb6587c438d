#include "yImageBlock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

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
    return iPixels <= INT32_MAX && (iPixels + p_iWidth) * p_iBytes + 12 <= INT32_MAX;
}

int64_t BytesLeftInFile(FILE* p_pxFile)
{
    const long iPos = std::ftell(p_pxFile);
    if (iPos < 0 || std::fseek(p_pxFile, 0, SEEK_END) != 0) {
        return -1;
    }
    const long iEnd = std::ftell(p_pxFile);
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
