/*
 * Keeps the cells in one raw block that moves as a whole when its size changes, so the address of
 * a cell does not outlast a growth. GrowBy chooses the new size in whole steps and Reserve does
 * the move; a refused growth sets the overflow flag and returns false. With kbStressMoves on, each
 * Reserve moves the block and keeps the old one poisoned as a spare, which exposes addresses held
 * too long.
 */
#include "zsl/zslVMStack.h"

#include "zsl/zslValue.h"

#include <algorithm>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
// Without the sanitizer header these do nothing but use their arguments, so the calls below
// compile in every build.
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

CVMStack::~CVMStack()
{
    delete[] m_pxCells;
    if (m_pxSpare != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(m_pxSpare, static_cast<size_t>(m_iSparePoisoned) * sizeof(VMCell));
        delete[] m_pxSpare;
    }
}

void CVMStack::Reserve(int32_t p_iCells)
{
    // Raised to the top first, so a request to shrink cannot cut off live cells.
    const int32_t iCells = std::min(std::max(p_iCells, m_iTop), kiMaxCells);
    if (iCells == m_iCapacity && !kbStressMoves) {
        return;
    }
    // Plain new: the cells are written before they are read, and a large
    // untouched block costs no memory on the systems we run on.
    VMCell* pxCells =
        kbStressMoves ? TakeSpareBlock(iCells) : (iCells > 0 ? new VMCell[static_cast<size_t>(iCells)] : nullptr);
    if (m_iTop > 0) {
        std::memcpy(pxCells, m_pxCells, static_cast<size_t>(m_iTop) * sizeof(VMCell));
    }
    if (kbStressMoves) {
        KeepSpareBlock();
    } else {
        delete[] m_pxCells;
    }
    m_pxCells = pxCells;
    m_iCapacity = iCells;
}

VMCell* CVMStack::TakeSpareBlock(int32_t p_iCells)
{
    VMCell* pxCells = m_pxSpare;
    // The spare leaves the member before it is returned or deleted, so it has one owner at a time.
    m_pxSpare = nullptr;
    if (pxCells != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(pxCells, static_cast<size_t>(m_iSparePoisoned) * sizeof(VMCell));
        if (m_iSpareCells == p_iCells) {
            return pxCells;
        }
        delete[] pxCells;
    }
    return p_iCells > 0 ? new VMCell[static_cast<size_t>(p_iCells)] : nullptr;
}

void CVMStack::KeepSpareBlock()
{
    if (m_pxCells == nullptr) {
        return;
    }
    // An address handed out lies below a top the stack was handed back
    // (the maximum), or below the top itself.
    const int32_t iUsed = std::min(std::max(m_iMax, m_iTop), m_iCapacity);
    const size_t iBytes = static_cast<size_t>(iUsed) * sizeof(VMCell);
    // Filled before it is poisoned, since a write afterwards would itself be reported. The pattern
    // also marks stale reads in builds without the sanitizer.
    std::memset(m_pxCells, kiPoisonByte, iBytes);
    ASAN_POISON_MEMORY_REGION(m_pxCells, iBytes);
    m_pxSpare = m_pxCells;
    m_iSpareCells = m_iCapacity;
    m_iSparePoisoned = iUsed;
}

bool CVMStack::GrowBy(int32_t p_iCount)
{
    // Rounds up to whole steps: with a step of 1024, 1 cell asks for 1024 and 1025 ask for 2048.
    // The limit is then tested by subtraction, so the new capacity is not summed before it is
    // known to fit.
    const int32_t iSteps = (p_iCount + kiStorageStep - 1) / kiStorageStep;
    if (!m_bFixed && p_iCount > 0 && m_iCapacity <= kiMaxCells - iSteps * kiStorageStep) {
        Reserve(m_iCapacity + iSteps * kiStorageStep);
        return true;
    }
    m_bOverflow = true;
    return false;
}

void CVMStack::DupN(int32_t p_iCount)
{
    const VMCell iTop = Peek(0);
    for (int32_t i = 0; i < p_iCount; ++i) {
        if (!PushDW(iTop)) {
            return;
        }
    }
}

void CVMStack::Swap()
{
    if (m_iTop < 2) {
        return;
    }
    std::swap(m_pxCells[m_iTop - 1], m_pxCells[m_iTop - 2]);
}

void CVMStack::CopyFrom(const CVMStack& p_krOther)
{
    const int32_t iSteps = (p_krOther.m_iTop + kiStorageStep - 1) / kiStorageStep;
    // Emptied before Reserve, which would otherwise copy old cells that are about to be
    // overwritten.
    m_iTop = 0;
    if (m_iCapacity < p_krOther.m_iTop) {
        Reserve(std::max(iSteps, 1) * kiStorageStep);
    } else if (kbStressMoves) {
        Reserve(m_iCapacity);
    }
    if (p_krOther.m_iTop > 0) {
        std::memcpy(m_pxCells, p_krOther.m_pxCells, static_cast<size_t>(p_krOther.m_iTop) * sizeof(VMCell));
    }
    m_iTop = p_krOther.m_iTop;
    m_iMax = p_krOther.m_iMax;
    m_bOverflow = false;
}

void CVMStack::PushArguments(const DynArray<CScriptValue>& p_krArgs)
{
    for (int32_t i = p_krArgs.NumEntries() - 1; i >= 0; --i) {
        PushDW(p_krArgs[i].GetPayload());
    }
}
