/*
 * Implements the storage side of the bit array: sizing, copying, moving and single-bit access on a
 * malloc-family buffer. SetSize is the one place that allocates, and copy assignment goes through
 * it. Moves hand over the buffer and leave the source empty. The rest relies on the buffer being
 * null exactly when the count is 0.
 */
#include "yBitArray.h"

#include <cstdlib>
#include <cstring>
#include <utility>

YBitArray::YBitArray(const YBitArray& p_krOther)
{
    *this = p_krOther;
}

YBitArray::YBitArray(YBitArray&& p_rxOther) noexcept
    : m_piWord(std::exchange(p_rxOther.m_piWord, nullptr)), m_iCount(std::exchange(p_rxOther.m_iCount, 0))
{
}

YBitArray::~YBitArray()
{
    std::free(m_piWord);
}

YBitArray& YBitArray::operator=(const YBitArray& p_krOther)
{
    if (this == &p_krOther) {
        return *this;
    }
    if (!SetSize(p_krOther.m_iCount)) {
        SetSize(0);  // an empty array rather than a mix of old and new bits
    } else if (m_piWord != nullptr) {
        std::memcpy(m_piWord, p_krOther.m_piWord, sizeof(uint32_t) * static_cast<size_t>(GetWordCount()));
    }
    return *this;
}

YBitArray& YBitArray::operator=(YBitArray&& p_rxOther) noexcept
{
    if (this != &p_rxOther) {
        std::free(m_piWord);
        m_piWord = std::exchange(p_rxOther.m_piWord, nullptr);
        m_iCount = std::exchange(p_rxOther.m_iCount, 0);
    }
    return *this;
}

bool YBitArray::SetSize(int32_t p_iCount)
{
    if (p_iCount < 0) {
        return false;
    }
    // Handled apart because realloc with size 0 has no portable result.
    if (p_iCount == 0) {
        std::free(m_piWord);
        m_piWord = nullptr;
        m_iCount = 0;
        return true;
    }
    const int32_t iOldWords = GetWordCount();
    const int32_t iNewWords = WordsFor(p_iCount);
    if (iNewWords != iOldWords) {
        // realloc keeps the old words when it fails.
        void* pNew = std::realloc(m_piWord, sizeof(uint32_t) * static_cast<size_t>(iNewWords));
        if (pNew == nullptr) {
            return false;
        }
        m_piWord = static_cast<uint32_t*>(pNew);
        if (iNewWords > iOldWords) {
            std::memset(m_piWord + iOldWords, 0, sizeof(uint32_t) * static_cast<size_t>(iNewWords - iOldWords));
        }
    }
    m_iCount = p_iCount;
    // Going from 40 to 35 bits keeps two words, so bits 35 to 39 must be wiped here.
    ClearTail();
    return true;
}

bool YBitArray::IsSet(int32_t p_iIndex) const
{
    // The range test comes first: an empty array has no words to look at.
    return InRange(p_iIndex) && (m_piWord[p_iIndex / 32] >> (p_iIndex % 32) & 1) != 0;
}

void YBitArray::SetBit(int32_t p_iIndex)
{
    if (InRange(p_iIndex)) {
        m_piWord[p_iIndex / 32] |= 1u << (p_iIndex % 32);
    }
}

void YBitArray::ClearBit(int32_t p_iIndex)
{
    if (InRange(p_iIndex)) {
        m_piWord[p_iIndex / 32] &= ~(1u << (p_iIndex % 32));
    }
}

// A shrink within the last word would otherwise leave stale bits that a
// later growth shows again.
void YBitArray::ClearTail()
{
    const int32_t iUsed = m_iCount % 32;
    // With a count of 64 the index would be 2, past the two words in use.
    if (iUsed != 0) {
        m_piWord[m_iCount / 32] &= (1u << iUsed) - 1;
    }
}
