/*
 * Reports a zlib result through blocking message boxes; memory and stream errors each add a second
 * box naming them.
 */
#include "yem/yZip.h"

#include <windows.h>

#include <zlib.h>

void YZip::ShowFailureBoxes(int32_t p_iResult)
{
    MessageBoxA(nullptr, "ZOK", "Compress", MB_OK);
    if (p_iResult == Z_MEM_ERROR) {
        MessageBoxA(nullptr, "Z_MEM_ERROR", "Compress", MB_OK);
    } else if (p_iResult == Z_STREAM_ERROR) {
        MessageBoxA(nullptr, "Z_STREAM_ERROR", "Compress", MB_OK);
    }
}
