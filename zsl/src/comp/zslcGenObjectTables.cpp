#include "zslcGenObject.h"

#include "zsl/zslStringMethods.h"

#include <cstring>

namespace {

// What a row yields; kSelf* are the receiver's own type.
enum EResult : uint8_t
{
    kSelf,
    kSelfTemp,
    kBool,
    kInt,
    kReal,
    kVoid,
    kStrTemp,
    kVec2Temp,
    kVec3Temp
};

// A row of the vector or matrix table: '$' in the pattern stands for the
// receiver's type name; the columns are the numbers of the three types
// (-1 where the type lacks the signature).
struct CTripleRow
{
    const char* m_pkPattern;
    int8_t m_aiNumber[3];
    EResult m_eResult;
};

// clang-format off
const CTripleRow kaxVecRows[] = {
    {"op_Assign@$", {2, 2, 2}, kSelf},
    {"op_Add@$", {3, 3, 3}, kSelfTemp}, {"op_Sub@$", {4, 4, 4}, kSelfTemp},
    {"op_Equal@$", {5, 5, 5}, kBool}, {"op_NotEqual@$", {6, 6, 6}, kBool},
    {"op_Less@$", {7, 7, 7}, kBool}, {"op_Greater@$", {8, 8, 8}, kBool},
    {"op_LessEqual@$", {9, 9, 9}, kBool}, {"op_GreaterEqual@$", {10, 10, 10}, kBool},
    {"op_Mul@$", {11, 11, 11}, kReal},
    {"op_Mul@real", {12, 12, 12}, kSelfTemp}, {"op_Div@real", {13, 13, 13}, kSelfTemp},
    {"op_BitExclOr@vec3", {-1, 14, -1}, kSelfTemp},
    {"op_MulAssign@real", {14, 15, 14}, kSelf}, {"op_DivAssign@real", {15, 16, 15}, kSelf},
    {"op_AddAssign@$", {16, 17, 16}, kSelf}, {"op_SubAssign@$", {17, 18, 17}, kSelf},
    {"Clear", {18, 19, 18}, kVoid},
    {"GetX", {19, 20, 19}, kReal}, {"GetY", {20, 21, 20}, kReal},
    {"GetZ", {-1, 22, 21}, kReal}, {"GetW", {-1, -1, 22}, kReal},
    {"SetX@real", {21, 23, 23}, kReal}, {"SetY@real", {22, 24, 24}, kReal},
    {"SetZ@real", {-1, 25, 25}, kReal}, {"SetW@real", {-1, -1, 26}, kReal},
    {"SetXYZ@real@real@real", {-1, 26, -1}, kVoid},
    {"ToBool", {23, 27, 27}, kBool},
    {"Abs", {24, 28, 28}, kReal}, {"AbsSquare", {25, 29, 29}, kReal},
    {"AbsM", {26, -1, 30}, kReal}, {"AbsF", {27, -1, -1}, kReal},
    {"Abs2", {-1, 30, -1}, kReal}, {"Abs2S", {-1, 31, -1}, kReal},
    {"Abs2Cone@real", {-1, 32, -1}, kReal}, {"Abs2ConeS@real", {-1, 33, -1}, kReal},
    {"Abs3M", {-1, 34, -1}, kReal}, {"Abs2F", {-1, 35, -1}, kReal},
    {"GetNormalized", {28, 36, 31}, kSelfTemp},
    {"GetRot@real", {29, -1, -1}, kSelfTemp},
    {"GetRotX@real", {-1, 37, -1}, kSelfTemp}, {"GetRotY@real", {-1, 38, -1}, kSelfTemp},
    {"GetRotZ@real", {-1, 39, -1}, kSelfTemp},
    {"Normalize", {30, 40, 32}, kVoid},
    {"Rot@real", {31, -1, -1}, kSelf},
    {"RotX@real", {-1, 41, -1}, kSelf}, {"RotY@real", {-1, 42, -1}, kSelf}, {"RotZ@real", {-1, 43, -1}, kSelf},
    {"AngBetween@$", {32, 44, -1}, kReal},
    {"AngBetweenXY@vec3", {-1, 45, -1}, kReal}, {"AngBetweenXZ@vec3", {-1, 46, -1}, kReal},
    {"AngBetweenYZ@vec3", {-1, 47, -1}, kReal},
    {"AngleX", {33, -1, -1}, kReal}, {"AngleY", {34, -1, -1}, kReal},
    {"AngleXY", {-1, 48, -1}, kReal}, {"AngleXZ", {-1, 49, -1}, kReal}, {"AngleYZ", {-1, 50, -1}, kReal},
    {"RotAngleAxis@vec3@real", {-1, 51, -1}, kSelf},
    {"ToString", {35, 52, 33}, kStrTemp},
    {"FromString@string", {-1, 53, -1}, kVoid},
};

const CTripleRow kaxMatRows[] = {
    {"op_Assign@$", {2, 2, 2}, kSelf},
    {"op_Add@$", {3, 3, 3}, kSelfTemp}, {"op_Mul@$", {4, 4, 4}, kSelfTemp},
    {"op_Mul@real", {5, 5, 5}, kSelfTemp},
    {"op_Mul@vec2", {-1, 6, -1}, kVec2Temp}, {"op_BitExclOr@vec2", {-1, 7, -1}, kVec2Temp},
    {"op_Mul@vec3", {-1, -1, 6}, kVec3Temp}, {"op_BitExclOr@vec3", {-1, -1, 7}, kVec3Temp},
    {"op_Equal@$", {6, 8, 8}, kBool}, {"op_NotEqual@$", {7, 9, 9}, kBool},
    {"op_MulAssign@$", {8, 10, 10}, kSelf}, {"op_MulAssign@real", {9, 11, 11}, kSelf},
    {"op_AddAssign@$", {10, 12, 12}, kSelf},
    {"Get@int@int", {11, 13, 13}, kReal}, {"Set@int@int@real", {12, 14, 14}, kReal},
    {"Det", {-1, 15, 20}, kReal},
    {"Inv@mat3", {-1, 16, -1}, kBool}, {"Inv@mat4", {-1, -1, 21}, kBool},
    {"Invert", {-1, 17, 22}, kBool},
    {"SetZero", {13, 18, 23}, kVoid}, {"SetIdentity", {14, 19, 24}, kVoid},
    {"SetTranslation@real@real", {-1, 20, -1}, kVoid}, {"SetScale@real@real", {-1, 21, -1}, kVoid},
    {"SetScale@real", {-1, 22, 27}, kVoid}, {"SetRotation@real", {-1, 23, -1}, kVoid},
    {"MultiplyQ@mat4", {-1, -1, 15}, kVoid}, {"MultiplyQR@mat4", {-1, -1, 16}, kVoid},
    {"ViewTrans@vec3@vec3", {-1, -1, 17}, kVoid}, {"VecMult@vec3@vec3", {-1, -1, 18}, kVoid},
    {"VecMultDX@vec3@real", {-1, -1, 19}, kVec3Temp},
    {"SetTranslation@real@real@real", {-1, -1, 25}, kVoid}, {"SetScale@real@real@real", {-1, -1, 26}, kVoid},
    {"SetRotationX@real", {-1, -1, 28}, kVoid}, {"SetRotationY@real", {-1, -1, 29}, kVoid},
    {"SetRotationZ@real", {-1, -1, 30}, kVoid},
    {"TranslateQ@real@real@real", {-1, -1, 31}, kVoid},
    {"ToString", {15, 24, 32}, kStrTemp},
    {"FromRotVec@vec3", {-1, -1, 33}, kVoid}, {"ScaleQ@real", {-1, -1, 34}, kVoid},
    {"GetRotVec", {-1, -1, 35}, kVec3Temp},
    {"Normalize", {-1, -1, 36}, kVoid},
};

// A row of one type's own table (rect, point, color, constructors).
struct CRow
{
    int32_t m_iType;
    const char* m_pkSignature;
    int32_t m_iNumber;
    EResult m_eResult;
};

const CRow kaxRectPointColorRows[] = {
    {kiTypeRect, "op_Assign@rect", 2, kSelf},
    {kiTypeRect, "op_Equal@rect", 3, kBool}, {kiTypeRect, "op_NotEqual@rect", 4, kBool},
    {kiTypeRect, "op_Add@point", 5, kSelfTemp}, {kiTypeRect, "op_AddAssign@point", 6, kSelf},
    {kiTypeRect, "op_Sub@point", 7, kSelfTemp}, {kiTypeRect, "op_SubAssign@point", 8, kSelf},
    {kiTypeRect, "GetLeft", 9, kInt}, {kiTypeRect, "GetRight", 10, kInt},
    {kiTypeRect, "GetTop", 11, kInt}, {kiTypeRect, "GetBottom", 12, kInt},
    {kiTypeRect, "SetLeft@int", 13, kInt}, {kiTypeRect, "SetRight@int", 14, kInt},
    {kiTypeRect, "SetTop@int", 15, kInt}, {kiTypeRect, "SetBottom@int", 16, kInt},
    {kiTypeRect, "GetWidth", 17, kInt}, {kiTypeRect, "GetHeight", 18, kInt},
    {kiTypeRect, "IsEmpty", 19, kBool}, {kiTypeRect, "Hit@point", 20, kBool},
    {kiTypeRect, "Clip@rect", 21, kSelfTemp}, {kiTypeRect, "Bounding@rect", 22, kSelfTemp},
    {kiTypeRect, "ToString", 23, kStrTemp}, {kiTypeRect, "FromString@string", 24, kVoid},
    {kiTypePoint, "op_Assign@point", 2, kSelf},
    {kiTypePoint, "op_Equal@point", 3, kBool}, {kiTypePoint, "op_NotEqual@point", 4, kBool},
    {kiTypePoint, "op_Add@int", 5, kSelfTemp}, {kiTypePoint, "op_AddAssign@int", 6, kSelf},
    {kiTypePoint, "op_Sub@int", 7, kSelfTemp}, {kiTypePoint, "op_SubAssign@int", 8, kSelf},
    {kiTypePoint, "op_Add@point", 9, kSelfTemp}, {kiTypePoint, "op_AddAssign@point", 10, kSelf},
    {kiTypePoint, "op_Sub@point", 11, kSelfTemp}, {kiTypePoint, "op_SubAssign@point", 12, kSelf},
    {kiTypePoint, "GetX", 13, kInt}, {kiTypePoint, "GetY", 14, kInt},
    {kiTypePoint, "SetX@int", 15, kInt}, {kiTypePoint, "SetY@int", 16, kInt},
    {kiTypePoint, "ToString", 17, kStrTemp}, {kiTypePoint, "FromString@string", 18, kVoid},
    {kiTypeColor, "op_Assign@color", 2, kSelf},
    {kiTypeColor, "op_Equal@color", 3, kBool}, {kiTypeColor, "op_NotEqual@color", 4, kBool},
    {kiTypeColor, "op_Add@color", 5, kSelfTemp}, {kiTypeColor, "op_AddAssign@color", 6, kSelf},
    {kiTypeColor, "op_Sub@color", 7, kSelfTemp}, {kiTypeColor, "op_SubAssign@color", 8, kSelf},
    {kiTypeColor, "op_Mul@color", 9, kSelfTemp}, {kiTypeColor, "op_MulAssign@color", 10, kSelf},
    {kiTypeColor, "GetRed", 11, kInt}, {kiTypeColor, "GetGreen", 12, kInt},
    {kiTypeColor, "GetBlue", 13, kInt}, {kiTypeColor, "GetAlpha", 14, kInt},
    {kiTypeColor, "SetRed@int", 15, kInt}, {kiTypeColor, "SetGreen@int", 16, kInt},
    {kiTypeColor, "SetBlue@int", 17, kInt}, {kiTypeColor, "SetAlpha@int", 18, kInt},
    {kiTypeColor, "ToString", 19, kStrTemp}, {kiTypeColor, "FromString@string", 20, kVoid},
};

// Static function numbers of the constructors; the multi-real forms are
// built by RealsCtor below.
const CRow kaxCtorRows[] = {
    {kiTypeString, "op_New", 9, kSelf}, {kiTypeString, "op_New@string", 10, kSelf},
    {kiTypeVec2, "op_New", 0, kSelf}, {kiTypeVec2, "op_New@vec2", 2, kSelf},
    {kiTypeVec3, "op_New", 0, kSelf}, {kiTypeVec3, "op_New@vec3", 2, kSelf},
    {kiTypeVec3, "CreateFromString@string", 3, kSelfTemp},
    {kiTypeVec4, "op_New", 0, kSelf}, {kiTypeVec4, "op_New@vec4", 2, kSelf},
    {kiTypeMat2, "op_New", 0, kSelf}, {kiTypeMat2, "op_New@mat2", 2, kSelf},
    {kiTypeMat3, "op_New", 0, kSelf}, {kiTypeMat3, "op_New@mat3", 2, kSelf},
    {kiTypeMat4, "op_New", 0, kSelf}, {kiTypeMat4, "op_New@mat4", 2, kSelf},
    {kiTypeRect, "op_New", 0, kSelf}, {kiTypeRect, "op_New@int@int@int@int", 1, kSelf},
    {kiTypeRect, "op_New@point@point", 2, kSelf}, {kiTypeRect, "op_New@rect", 3, kSelf},
    {kiTypePoint, "op_New", 0, kSelf}, {kiTypePoint, "op_New@int@int", 1, kSelf},
    {kiTypeColor, "op_New", 0, kSelf}, {kiTypeColor, "op_New@color", 1, kSelf},
};
// clang-format on

const char* const kapkTypeNames[] = {"vec2", "vec3",   "vec4", "mat2",  "mat3",
                                     "mat4", "string", "rect", "point", "color"};

void SetResult(int32_t p_iType, EResult p_eResult, CObjMethod& po_rxMethod)
{
    static const int32_t kaiTypes[] = {
        0, 0, kiTypeBool, kiTypeInt, kiTypeReal, kiTypeVoid, kiTypeString, kiTypeVec2, kiTypeVec3};
    po_rxMethod.m_iResultType = p_eResult <= kSelfTemp ? p_iType : kaiTypes[p_eResult];
    po_rxMethod.m_iResultQualifier = 0;
    po_rxMethod.m_bTemp = p_eResult == kSelfTemp || p_eResult >= kStrTemp;
}

YStr Expand(const char* p_pkPattern, const char* p_pkType)
{
    YStr sText;
    for (const char* pkAt = p_pkPattern; *pkAt != '\0'; ++pkAt) {
        if (*pkAt == '$') {
            sText += p_pkType;
        } else {
            sText += *pkAt;
        }
    }
    return sText;
}

bool FindTriple(const CTripleRow* p_pkRows, size_t p_iCount, int32_t p_iColumn, int32_t p_iType,
                const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        const CTripleRow& rkRow = p_pkRows[i];
        if (rkRow.m_aiNumber[p_iColumn] >= 0 && Expand(rkRow.m_pkPattern, ObjectTypeName(p_iType)) == p_krSignature) {
            po_rxMethod.m_iNumber = rkRow.m_aiNumber[p_iColumn];
            SetResult(p_iType, rkRow.m_eResult, po_rxMethod);
            return true;
        }
    }
    return false;
}

bool FindRow(const CRow* p_pkRows, size_t p_iCount, int32_t p_iType, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    for (size_t i = 0; i < p_iCount; ++i) {
        if (p_pkRows[i].m_iType == p_iType && p_krSignature == p_pkRows[i].m_pkSignature) {
            po_rxMethod.m_iNumber = p_pkRows[i].m_iNumber;
            SetResult(p_iType, p_pkRows[i].m_eResult, po_rxMethod);
            return true;
        }
    }
    return false;
}

// The number of reals that the component constructor of a vector or matrix
// takes.
int32_t NumRealsOfCtor(int32_t p_iType)
{
    static const int32_t kaiReals[] = {2, 3, 4, 4, 9, 16};
    return p_iType >= kiTypeVec2 && p_iType <= kiTypeMat4 ? kaiReals[p_iType - kiTypeVec2] : 0;
}

bool FindCtor(int32_t p_iType, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    po_rxMethod.m_bStatic = true;
    if (FindRow(kaxCtorRows, sizeof(kaxCtorRows) / sizeof(kaxCtorRows[0]), p_iType, p_krSignature, po_rxMethod)) {
        if (!po_rxMethod.m_bTemp) {
            po_rxMethod.m_iResultQualifier = 1;
        }
        return true;
    }
    int32_t iReals = NumRealsOfCtor(p_iType);
    YStr sReals("op_New");
    for (int32_t i = 0; i < iReals; ++i) {
        sReals += "@real";
    }
    if (iReals == 0 || p_krSignature != sReals) {
        return false;
    }
    po_rxMethod.m_iNumber = 1;
    SetResult(p_iType, kSelf, po_rxMethod);
    po_rxMethod.m_iResultQualifier = 1;
    return true;
}

// The string numbers come from the runtime's method table; only whether a
// result is a new instance is the compiler's knowledge.
bool FindStringMethodOf(const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    if (p_krSignature == "ToString") {
        po_rxMethod.m_iNumber = -1;
        SetResult(kiTypeString, kSelf, po_rxMethod);
        return true;
    }
    int32_t iNumber = FindStringMethod(p_krSignature.c_str());
    const CBuiltinMethodInfo* pkInfo = GetStringMethodInfo(iNumber);
    if (pkInfo == nullptr) {
        return false;
    }
    po_rxMethod.m_iNumber = iNumber;
    po_rxMethod.m_iResultType = pkInfo->m_iResultType;
    po_rxMethod.m_iResultQualifier = 0;
    po_rxMethod.m_bTemp = (iNumber >= 6 && iNumber <= 9) || (iNumber >= 29 && iNumber <= 34);
    return true;
}

}  // namespace

const char* ObjectTypeName(int32_t p_iType)
{
    return p_iType >= kiTypeVec2 && p_iType <= kiTypeColor ? kapkTypeNames[p_iType - kiTypeVec2] : "";
}

bool FindObjectMethod(int32_t p_iType, bool p_bStatic, const YStr& p_krSignature, CObjMethod& po_rxMethod)
{
    po_rxMethod = CObjMethod();
    if (p_bStatic) {
        return FindCtor(p_iType, p_krSignature, po_rxMethod);
    }
    if (p_iType >= kiTypeVec2 && p_iType <= kiTypeVec4) {
        return FindTriple(kaxVecRows, sizeof(kaxVecRows) / sizeof(kaxVecRows[0]), p_iType - kiTypeVec2, p_iType,
                          p_krSignature, po_rxMethod);
    }
    if (p_iType >= kiTypeMat2 && p_iType <= kiTypeMat4) {
        return FindTriple(kaxMatRows, sizeof(kaxMatRows) / sizeof(kaxMatRows[0]), p_iType - kiTypeMat2, p_iType,
                          p_krSignature, po_rxMethod);
    }
    if (p_iType == kiTypeString) {
        return FindStringMethodOf(p_krSignature, po_rxMethod);
    }
    return FindRow(kaxRectPointColorRows, sizeof(kaxRectPointColorRows) / sizeof(kaxRectPointColorRows[0]), p_iType,
                   p_krSignature, po_rxMethod);
}
