/*
 * Holds a value, a name and a child it does not delete, and counts destructions.
 */
#pragma once
// The native class behind the typed test binding.
#include "yem/yStr.h"

#include <cstdint>

struct CTypedObj
{
    CTypedObj() = default;
    // The child is not copied, so a copy starts with none.
    CTypedObj(const CTypedObj& p_krOther) : m_iValue(p_krOther.m_iValue), m_sName(p_krOther.m_sName) {}
    CTypedObj& operator=(const CTypedObj& p_krOther)
    {
        m_iValue = p_krOther.m_iValue;
        m_sName = p_krOther.m_sName;
        return *this;
    }
    ~CTypedObj() { ++ms_iDeleted; }

    static int32_t ms_iDeleted;
    int32_t m_iValue = 0;
    YStr m_sName;
    CTypedObj* m_pxChild = nullptr;
};
