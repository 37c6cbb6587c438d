#pragma once
// Readers of constant texts: integer literals of the script language and
// the blank-separated number lists of built-in constants.
#include <cstdint>

// "0101b" binary, "0FFh" hexadecimal, else decimal (clamped to int32).
// Binary literals are read from the digit before the 'b' leftwards and
// never from the first character: sources write them with a leading 0.
int32_t ParseIntConstant(const char* p_pkText);

// Reads up to p_iMax decimal integers separated by optional white space;
// stops at the first text that is no number or no int32. Returns the count.
int32_t ScanIntList(const char* p_pkText, int32_t* po_piValues, int32_t p_iMax);
// The same for floats.
int32_t ScanFloatList(const char* p_pkText, float* po_pfValues, int32_t p_iMax);
