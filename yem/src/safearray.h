#pragma once
// The index-testing form of DynArray: a bad index raises the structured
// exception "Array bounds exceeded". Links only into Windows code.
#include "yem/DynArray.h"
#include "yem/yPlatform.h"

#include <cstdlib>

// EXCEPTION_ARRAY_BOUNDS_EXCEEDED.
const uint32_t kiArrayBoundsExceeded = 0xC000008C;

// Raised continuable (flags 0, no parameters). A handler that resumes would
// let the caller go on with the bad index, so the process ends instead.
[[noreturn]] inline void RaiseArrayBoundsExceeded()
{
    DoRaiseException(kiArrayBoundsExceeded, 0, 0, nullptr);
    std::abort();
}

template <class T, int32_t CHUNK = 16, class HEAP = YLibHeap>
class safearray : public DynArray<T, CHUNK, HEAP>
{
    using Base = DynArray<T, CHUNK, HEAP>;

public:
    T& operator[](int32_t p_iIndex) { return ElementAt(p_iIndex); }
    const T& operator[](int32_t p_iIndex) const { return ElementAt(p_iIndex); }

    T& ElementAt(int32_t p_iIndex)
    {
        TestIndex(p_iIndex);
        return Base::ElementAt(p_iIndex);
    }
    const T& ElementAt(int32_t p_iIndex) const
    {
        TestIndex(p_iIndex);
        return Base::ElementAt(p_iIndex);
    }

    // Index count appends.
    int32_t InsertEntry(int32_t p_iIndex)
    {
        if (static_cast<uint32_t>(p_iIndex) > static_cast<uint32_t>(this->NumEntries())) {
            RaiseArrayBoundsExceeded();
        }
        return Base::InsertEntry(p_iIndex);
    }

    void DeleteEntry(int32_t p_iIndex)
    {
        TestIndex(p_iIndex);
        Base::DeleteEntry(p_iIndex);
    }

    void DeleteEntries(int32_t p_iIndex, int32_t p_iNum)
    {
        int64_t iEnd = static_cast<int64_t>(p_iIndex) + p_iNum;
        if (p_iIndex < 0 || p_iNum < 0 || iEnd > this->NumEntries()) {
            RaiseArrayBoundsExceeded();
        }
        Base::DeleteEntries(p_iIndex, p_iNum);
    }

    void DeleteEntryUS(int32_t p_iIndex)
    {
        TestIndex(p_iIndex);
        Base::DeleteEntryUS(p_iIndex);
    }

    void RemoveLastEntries(int32_t p_iNum)
    {
        if (static_cast<uint32_t>(p_iNum) > static_cast<uint32_t>(this->NumEntries())) {
            RaiseArrayBoundsExceeded();
        }
        Base::RemoveLastEntries(p_iNum);
    }

private:
    // A negative index tests as a huge unsigned one.
    void TestIndex(int32_t p_iIndex) const
    {
        if (static_cast<uint32_t>(p_iIndex) >= static_cast<uint32_t>(this->NumEntries())) {
            RaiseArrayBoundsExceeded();
        }
    }
};
