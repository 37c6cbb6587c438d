#pragma once
#include <cstdint>

// Growable array of bits on the standard heap: bit i lives in word i / 32 at
// bit i % 32. Bits past the count are kept zero, so growing shows only zeros.
class YBitArray
{
public:
    YBitArray() = default;
    YBitArray(const YBitArray& p_krOther);
    YBitArray(YBitArray&& p_rxOther) noexcept;
    ~YBitArray();
    YBitArray& operator=(const YBitArray& p_krOther);
    YBitArray& operator=(YBitArray&& p_rxOther) noexcept;

    // 0 frees the storage. A negative count or a failed allocation changes
    // nothing and returns false.
    bool SetSize(int32_t p_iCount);
    int32_t GetSize() const { return m_iCount; }
    int32_t GetWordCount() const { return WordsFor(m_iCount); }
    // Words for direct bit access by pool owners; null when the count is 0.
    uint32_t* GetWords() { return m_piWord; }
    const uint32_t* GetWords() const { return m_piWord; }

    // Bits outside 0..count-1 read as clear and are never written.
    bool IsSet(int32_t p_iIndex) const;
    void SetBit(int32_t p_iIndex);
    void ClearBit(int32_t p_iIndex);

    static int32_t WordsFor(int32_t p_iCount) { return static_cast<int32_t>((int64_t(p_iCount) + 31) / 32); }

private:
    bool InRange(int32_t p_iIndex) const { return p_iIndex >= 0 && p_iIndex < m_iCount; }
    void ClearTail();

    uint32_t* m_piWord = nullptr;
    int32_t m_iCount = 0;
};
