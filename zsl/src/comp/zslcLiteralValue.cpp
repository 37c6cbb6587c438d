/*
 * Turns the text of a script literal into its value: a 32-bit word for int, real, bitset and char,
 * or an index into the constant pool for the rest. A token type first goes through LiteralTypeId;
 * the type id then goes to LiteralImmediate or LiteralPoolIndex, and the caller has to pick the
 * one that fits the type. Lists of numbers are scanned into a zero-filled local array, and the
 * pool is touched only when their count matches the type.
 */
#include "zslcLiteralValue.h"

#include "yem/yColor.h"
#include "yem/yMat.h"
#include "yem/yRect.h"
#include "yem/yVec.h"
#include "zsl/zslConstParse.h"
#include "zsl/zslInstValue.h"
#include "zsl/zslProgramConsts.h"
#include "zsl/zslType.h"
#include "zslc/zslcTree.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t FloatBits(float p_fValue)
{
    uint32_t iBits = 0;
    // The bits are copied, not converted: 1.0f gives 0x3F800000, while a cast to uint32_t would
    // give 1.
    std::memcpy(&iBits, &p_fValue, sizeof(iBits));
    return iBits;
}

template <class MAT>
MAT MatrixFrom(const float* p_pfValues)
{
    MAT xMat;
    // Copies sizeof(xMat.m) bytes, so p_pfValues must hold at least that many; PoolFloats checks
    // the count before it calls this.
    std::memcpy(xMat.m, p_pfValues, sizeof(xMat.m));
    return xMat;
}

// The pool index of a float-list literal; -1 when the text does not hold
// the type's components.
int32_t PoolFloats(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_krText)
{
    float afValues[16] = {};
    const int32_t iCount = ScanFloatList(p_krText.c_str(), afValues, 16);
    const float* f = afValues;
    switch (p_iTypeId) {
    case kiTypeVec2:
        return iCount == 2 ? p_rxPool.AddVec2(Vec2{f[0], f[1]}, true) : -1;
    case kiTypeVec3:
        return iCount == 3 ? p_rxPool.AddVec3(Vec3{f[0], f[1], f[2]}, true) : -1;
    case kiTypeVec4:
        return iCount == 4 ? p_rxPool.AddVec4(Vec4{f[0], f[1], f[2], f[3]}, true) : -1;
    case kiTypeMat2:
        return iCount == 4 ? p_rxPool.AddMat2(MatrixFrom<ZslMat2>(f), true) : -1;
    case kiTypeMat3:
        return iCount == 9 ? p_rxPool.AddMat3(MatrixFrom<ZslMat3>(f), true) : -1;
    default:
        // Takes any type id not named above as a 4x4 matrix.
        return iCount == 16 ? p_rxPool.AddMat4(MatrixFrom<Mat4>(f), true) : -1;
    }
}

int32_t PoolInts(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_krText)
{
    int32_t i[4] = {};
    const int32_t iCount = ScanIntList(p_krText.c_str(), i, 4);
    switch (p_iTypeId) {
    case kiTypeRect: {
        YRct xRect;
        xRect.left = i[0];
        xRect.top = i[1];
        xRect.right = i[2];
        xRect.bottom = i[3];
        // A rect text with three numbers leaves bottom at 0, but iCount is then 3, so the
        // half-filled rect is dropped and -1 returned.
        return iCount == 4 ? p_rxPool.AddRect(xRect, true) : -1;
    }
    case kiTypePoint:
        return iCount == 2 ? p_rxPool.AddPoint(YPnt(i[0], i[1]), true) : -1;
    default:
        return iCount == 4 ? p_rxPool.AddColor(YColor(i[0], i[1], i[2], i[3]), true) : -1;
    }
}

}  // namespace

int32_t LiteralTypeId(uint32_t p_iTokenType)
{
    switch (p_iTokenType) {
    case TT_String:
        return kiTypeString;
    case TT_Int:
        return kiTypeInt;
    case TT_Real:
        return kiTypeReal;
    case TT_Bitset:
        return kiTypeBitset;
    case TT_Vec2:
        return kiTypeVec2;
    case TT_Vec3:
        return kiTypeVec3;
    case TT_Vec4:
        return kiTypeVec4;
    case TT_Mat2:
        return kiTypeMat2;
    case TT_Mat3:
        return kiTypeMat3;
    case TT_Mat4:
        return kiTypeMat4;
    case TT_Char:
        return kiTypeChar;
    case TT_Rect:
        return kiTypeRect;
    case TT_Point:
        return kiTypePoint;
    case TT_Color:
        return kiTypeColor;
    default:
        return kiTypeNone;
    }
}

uint32_t LiteralImmediate(int32_t p_iTypeId, const YStr& p_krText)
{
    switch (p_iTypeId) {
    case kiTypeInt:
        return static_cast<uint32_t>(YTextToInt32(p_krText.c_str()));
    case kiTypeReal:
        return FloatBits(std::strtof(p_krText.c_str(), nullptr));
    case kiTypeBitset:
        return static_cast<uint32_t>(ParseIntConstant(p_krText.c_str()));
    default: {
        // The character's code as a signed byte, widened.
        const int8_t iCode = p_krText.IsEmpty() ? 0 : static_cast<int8_t>(p_krText.GetAt(0));
        // Going through int32_t extends the sign: byte 0xE9 is -23 and becomes 0xFFFFFFE9, while
        // 'A' stays 65. Empty text gives 0.
        return static_cast<uint32_t>(static_cast<int32_t>(iCode));
    }
    }
}

int32_t LiteralPoolIndex(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_krText)
{
    switch (p_iTypeId) {
    case kiTypeString:
        return p_rxPool.AddString(p_krText, true);
    case kiTypeRect:
    case kiTypePoint:
    case kiTypeColor:
        return PoolInts(p_rxPool, p_iTypeId, p_krText);
    default:
        return PoolFloats(p_rxPool, p_iTypeId, p_krText);
    }
}
