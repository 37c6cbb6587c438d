// Constant values: the literal of each constant declaration, checked
// against the declared type and stored as an immediate or as an index into
// the class's constant pool.
#include "zslcClassTable.h"

#include "yColor.h"
#include "yMat.h"
#include "yRect.h"
#include "yVec.h"
#include "zslCompileError.h"
#include "zslConstParse.h"
#include "zslInstValue.h"
#include "zslScriptClass.h"
#include "zslTypeMgr.h"
#include "zslcMessages.h"

#include <cstdlib>
#include <cstring>

namespace {

int32_t LiteralTypeId(uint32_t p_iTokenType)
{
    switch (p_iTokenType) {
    case TT_String: return kiTypeString;
    case TT_Int: return kiTypeInt;
    case TT_Real: return kiTypeReal;
    case TT_Bitset: return kiTypeBitset;
    case TT_Vec2: return kiTypeVec2;
    case TT_Vec3: return kiTypeVec3;
    case TT_Vec4: return kiTypeVec4;
    case TT_Mat2: return kiTypeMat2;
    case TT_Mat3: return kiTypeMat3;
    case TT_Mat4: return kiTypeMat4;
    case TT_Char: return kiTypeChar;
    case TT_Rect: return kiTypeRect;
    case TT_Point: return kiTypePoint;
    case TT_Color: return kiTypeColor;
    default: return kiTypeNone;
    }
}

int32_t FloatBits(float p_fValue)
{
    int32_t iBits = 0;
    std::memcpy(&iBits, &p_fValue, sizeof(iBits));
    return iBits;
}

// The pool index of a float-list literal; -1 when the component count is
// wrong.
int32_t PoolFloats(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_rkText)
{
    float afValues[16] = {};
    const int32_t iCount = ScanFloatList(p_rkText.c_str(), afValues, 16);
    switch (p_iTypeId) {
    case kiTypeVec2: return iCount == 2 ? p_rxPool.AddVec2(Vec2{afValues[0], afValues[1]}, true) : -1;
    case kiTypeVec3: return iCount == 3 ? p_rxPool.AddVec3(Vec3{afValues[0], afValues[1], afValues[2]}, true) : -1;
    case kiTypeVec4:
        return iCount == 4 ? p_rxPool.AddVec4(Vec4{afValues[0], afValues[1], afValues[2], afValues[3]}, true) : -1;
    case kiTypeMat2: {
        ZslMat2 xMat;
        std::memcpy(xMat.m, afValues, sizeof(xMat.m));
        return iCount == 4 ? p_rxPool.AddMat2(xMat, true) : -1;
    }
    case kiTypeMat3: {
        ZslMat3 xMat;
        std::memcpy(xMat.m, afValues, sizeof(xMat.m));
        return iCount == 9 ? p_rxPool.AddMat3(xMat, true) : -1;
    }
    default: {
        Mat4 xMat;
        std::memcpy(xMat.m, afValues, sizeof(xMat.m));
        return iCount == 16 ? p_rxPool.AddMat4(xMat, true) : -1;
    }
    }
}

int32_t PoolInts(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_rkText)
{
    int32_t aiValues[4] = {};
    const int32_t iCount = ScanIntList(p_rkText.c_str(), aiValues, 4);
    switch (p_iTypeId) {
    case kiTypeRect: {
        YRct xRect;
        xRect.left = aiValues[0];
        xRect.top = aiValues[1];
        xRect.right = aiValues[2];
        xRect.bottom = aiValues[3];
        return iCount == 4 ? p_rxPool.AddRect(xRect, true) : -1;
    }
    case kiTypePoint: return iCount == 2 ? p_rxPool.AddPoint(YPnt(aiValues[0], aiValues[1]), true) : -1;
    default:
        return iCount == 4 ? p_rxPool.AddColor(YColor(aiValues[0], aiValues[1], aiValues[2], aiValues[3]), true) : -1;
    }
}

// The stored value of a literal of a type; -1 only for a pool literal whose
// text does not hold the type's components.
int32_t ConstantValue(CConstPool& p_rxPool, int32_t p_iTypeId, const YStr& p_rkText)
{
    switch (p_iTypeId) {
    case kiTypeInt: return YTextToInt32(p_rkText.c_str());
    case kiTypeReal: return FloatBits(static_cast<float>(std::atof(p_rkText.c_str())));
    case kiTypeChar: return p_rkText.IsEmpty() ? 0 : static_cast<int32_t>(p_rkText.GetAt(0));
    case kiTypeBitset: return ParseIntConstant(p_rkText.c_str());
    case kiTypeString: return p_rxPool.AddString(p_rkText, true);
    case kiTypeRect:
    case kiTypePoint:
    case kiTypeColor: return PoolInts(p_rxPool, p_iTypeId, p_rkText);
    default: return PoolFloats(p_rxPool, p_iTypeId, p_rkText);
    }
}

}  // namespace

bool CClassTable::SetConstantValues(CClassDecl& p_rxClass, CScriptClassDesc& p_rxDesc)
{
    for (const CConstDecl* pkConst : p_rxClass.m_xConstants) {
        const int32_t iConst = p_rxDesc.m_vxConsts.FindByName(pkConst->m_sName);
        if (iConst < 0) {
            return Fail(p_rxClass, kiStageClasses, kiMsgInternal, "constant not declared: ", pkConst->m_sName,
                        pkConst->m_iLine);
        }
        if (!SetConstantValue(p_rxDesc, iConst, *pkConst)) {
            return false;
        }
    }
    return true;
}

bool CClassTable::SetConstantValue(CScriptClassDesc& p_rxDesc, int32_t p_iConst, const CConstDecl& p_krDecl)
{
    const CExprToken* pkAssign = p_krDecl.m_xValue.GetExpression();
    const CExprToken* pkLiteral = pkAssign != nullptr ? pkAssign->GetChild(1) : nullptr;
    if (pkLiteral == nullptr) {
        m_rxError.Set(kiStageClasses, kiMsgInvalidConstant, p_krDecl.m_sName.c_str(), "", p_krDecl.m_iLine);
        return false;
    }
    CClassConst& rxConst = p_rxDesc.m_vxConsts[p_iConst];
    const int32_t iLiteralType = LiteralTypeId(pkLiteral->m_iType);
    if (iLiteralType != rxConst.m_iTypeId) {
        const YStr sDeclared = m_rxTypeMgr.GetTypeName(rxConst.m_iTypeId);
        m_rxError.Set(kiStageClasses, kiMsgIncompatibleTypes, sDeclared.c_str(), LiteralTypeName(pkLiteral->m_iType),
                      p_krDecl.m_iLine);
        return false;
    }
    const int32_t iValue = ConstantValue(p_rxDesc.m_xConstPool, iLiteralType, pkLiteral->m_sText);
    if (iLiteralType >= kiTypeVec2 && iValue < 0) {
        m_rxError.Set(kiStageClasses, kiMsgInvalidConstant, p_krDecl.m_sName.c_str(), pkLiteral->m_sText.c_str(),
                      p_krDecl.m_iLine);
        return false;
    }
    rxConst.m_iValue = iValue;
    return true;
}
