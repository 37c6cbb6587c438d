#include "zslVMStack.h"

#include "zslValue.h"

VMCell CVMStack::GetAt(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= GetTop()) {
        return 0;
    }
    return m_vxCells[p_iIndex];
}

bool CVMStack::SetAt(int32_t p_iIndex, VMCell p_iCell)
{
    if (p_iIndex < 0 || p_iIndex >= GetTop()) {
        return false;
    }
    m_vxCells[p_iIndex] = p_iCell;
    return true;
}

void CVMStack::PushDW(VMCell p_iCell)
{
    m_vxCells.AddEntry(p_iCell);
    if (GetTop() > m_iMax) {
        m_iMax = GetTop();
    }
}

VMCell CVMStack::PopDW()
{
    const int32_t iTop = GetTop();
    if (iTop == 0) {
        return 0;
    }
    const VMCell iCell = m_vxCells[iTop - 1];
    m_vxCells.RemoveLastEntries(1);
    return iCell;
}

void CVMStack::Drop(int32_t p_iCount)
{
    m_vxCells.RemoveLastEntries(p_iCount);
}

void CVMStack::DupN(int32_t p_iCount)
{
    const VMCell iTop = Peek(0);
    for (int32_t i = 0; i < p_iCount; ++i) {
        PushDW(iTop);
    }
}

void CVMStack::Swap()
{
    const int32_t iTop = GetTop();
    if (iTop < 2) {
        return;
    }
    const VMCell iCell = m_vxCells[iTop - 1];
    m_vxCells[iTop - 1] = m_vxCells[iTop - 2];
    m_vxCells[iTop - 2] = iCell;
}

void CVMStack::CopyFrom(const CVMStack& p_krOther)
{
    m_vxCells = p_krOther.m_vxCells;
    m_iMax = p_krOther.m_iMax;
}

void CVMStack::PushArguments(const DynArray<CScriptValue>& p_krArgs)
{
    for (int32_t i = p_krArgs.NumEntries() - 1; i >= 0; --i) {
        PushDW(p_krArgs[i].GetPayload());
    }
}
