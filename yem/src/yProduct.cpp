/*
 * Returns a string literal, so the pointer stays valid throughout.
 */
#include "yProduct.h"

const char* GetProductName()
{
    return "Tessaland";
}
