#pragma once
#include <cstddef>
#include <cstdint>

// Number of characters before the first zero byte, at most p_iMax.
int32_t StrNLen(const char* p_pkText, int32_t p_iMax);

// Copies p_iCount bytes between non-overlapping areas; returns p_pTarget.
void* FastMemCopy(void* p_pTarget, const void* p_pkSource, size_t p_iCount);
