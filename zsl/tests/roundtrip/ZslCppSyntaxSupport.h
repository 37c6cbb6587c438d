/*
 * Gives the compiler signatures to check exported script code against; no function here has a
 * body, so what counts is parameter types, constness, results and which overloads exist. The VM
 * stack and context are global, the value types sit in zslc_syntax, and the point wrappers in ZSL
 * refer back to them. Strings and arrays refer to each other, and the matrices take their common
 * operations from one base template. Adding or loosening an overload widens what the check
 * accepts.
 */
#pragma once
// The script's value types and runtime classes as exported code calls them:
// built-in methods under their script names, the procref and VM context
// classes, the error intrinsics. Declarations only: the exports that use
// them are compiled with -fsyntax-only, after ZslCppSupport.h, in the
// namespace below, whose names hide the base library's.
#include <cstdint>

class CClassInstance;
class CZSLProcess;

// The VM context a procref call function pushes its arguments on.
class CVMStack
{
public:
    // Each kind of value has a push of its own name, so the call decides the conversion: PushF(3)
    // pushes a float, whatever the argument's type was.
    void PushDW(uint32_t p_dwValue);
    void PushF(float p_fValue);
    void PushClassInstance(CClassInstance* p_pxInstance);
    uint32_t PopDW();
    float PopF();
    CClassInstance* PopValue();
    void Pop(int p_iCount);
};

// Completes the class that ZslCppSupport.h just declares. The stack is held by value, so CVMStack
// has to be defined above.
class CVMContext
{
public:
    CVMStack m_xStack;
};

namespace zslc_syntax {

// Needed ahead of its definition because YStr::Split takes a reference to an array of strings.
template <class T>
class DynArray;

class YStr
{
public:
    YStr();
    // Not explicit, so a literal is accepted wherever a const YStr& is expected, as in Find("a")
    // or a comparison with "a".
    YStr(const char* p_pkText);
    YStr(const YStr& p_krOther);
    // The arguments after the format are a C variadic list with no type checking. YStr has its own
    // copy constructor, so a string should go in as c_str() and not as the object.
    static YStr Create(const char* p_pkFormat, ...);
    const char* c_str() const;
    YStr& operator=(const YStr& p_krOther);
    YStr& operator+=(const YStr& p_krOther);
    // A char does not convert to YStr, so appending one needs this overload.
    YStr& operator+=(char p_cChar);
    // A friend declared in the class is found through its operands, so one side must be a YStr:
    // "a" + sText compiles, while "a" + "b" does not.
    friend YStr operator+(const YStr& p_krLeft, const YStr& p_krRight);
    friend YStr operator+(const YStr& p_krLeft, char p_cRight);
    friend bool operator==(const YStr& p_krLeft, const YStr& p_krRight);
    friend bool operator!=(const YStr& p_krLeft, const YStr& p_krRight);
    friend bool operator<(const YStr& p_krLeft, const YStr& p_krRight);
    friend bool operator>(const YStr& p_krLeft, const YStr& p_krRight);
    friend bool operator<=(const YStr& p_krLeft, const YStr& p_krRight);
    friend bool operator>=(const YStr& p_krLeft, const YStr& p_krRight);

    int GetLength() const;
    char GetAt(int p_iIndex) const;
    int Find(const YStr& p_krText, int p_iStart = 0) const;
    // A character picks this overload exactly; a literal converts to YStr and picks the one above.
    int Find(char p_cChar, int p_iStart = 0) const;
    YStr Left(int p_iCount) const;
    YStr Right(int p_iCount) const;
    YStr Mid(int p_iStart, int p_iCount) const;
    int Compare(const YStr& p_krOther) const;
    int CompareNoCase(const YStr& p_krOther) const;
    void MakeUpper();
    void MakeLower();
    int Replace(const YStr& p_krOld, const YStr& p_krNew);
    bool IsEmpty() const;
    void Empty();
    void TrimLeft();
    void TrimRight();
    int Split(DynArray<YStr>& po_rasParts, const YStr& p_krSeparators, bool p_bSkipEmpty) const;
};

// In code inside this namespace the name hides the C library's atoi, so a literal argument also
// converts to YStr and lands here.
int atoi(const YStr& p_krText);
double atof(const YStr& p_krText);
// Separate from the global SPRINT, whose parameter is the base library's YStr and not this one.
void SPRINT(const YStr& p_krText);

// The error intrinsics: switch the error stop off and on, read and clear
// the last error.
void EXCEPTDIS();
void EXCEPTEN();
int EXCEPTGET();
void EXCEPTCL();

template <class T>
class DynArray
{
public:
    int NumEntries() const;
    // There is no const version, so indexing an array through a const reference does not compile.
    T& operator[](int p_iIndex);
    int AddEntry(const T& p_krValue);
    int NewEntry();
    int Include(const T& p_krValue);
    bool Exclude(const T& p_krValue);
    void InsertEntry(int p_iIndex, const T& p_krValue);
    void DeleteEntry(int p_iIndex);
    void Clear();
    int FindEntry(const T& p_krValue) const;
    // With no body, nothing here asks T for an ordering; the check covers the call's form and not
    // whether the elements can be compared.
    int BinarySearch(const T& p_krValue) const;
    int BinaryInsert(const T& p_krValue);
    int IncludeBinary(const T& p_krValue);
    void QSort();
};

struct Vec2
{
    float x;
    float y;
    Vec2();
    Vec2(float p_fX, float p_fY);
    friend Vec2 operator+(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend Vec2 operator-(const Vec2& p_krLeft, const Vec2& p_krRight);
    // The right operand decides the result: a vector gives a float, a float gives a vector. No
    // overload takes the float on the left, so 2.0 * v is rejected.
    friend float operator*(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend Vec2 operator*(const Vec2& p_krLeft, float p_fRight);
    friend Vec2 operator/(const Vec2& p_krLeft, float p_fRight);
    Vec2& operator+=(const Vec2& p_krOther);
    Vec2& operator-=(const Vec2& p_krOther);
    Vec2& operator*=(float p_fFactor);
    Vec2& operator/=(float p_fDivisor);
    friend bool operator==(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend bool operator!=(const Vec2& p_krLeft, const Vec2& p_krRight);
    // Vec2 has the ordering operators; Vec3 below has just equality, so the same comparison on a
    // Vec3 does not compile.
    friend bool operator<(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend bool operator>(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend bool operator<=(const Vec2& p_krLeft, const Vec2& p_krRight);
    friend bool operator>=(const Vec2& p_krLeft, const Vec2& p_krRight);
    YStr ToYStr() const;
    bool InitFromYStr(const YStr& p_krText);
    float Abs() const;
    float AbsSquare() const;
    float AbsM() const;
    float AbsF() const;
    bool ToBool() const;
    Vec2 GetNormalized() const;
    // Changes the vector and returns it for chaining; GetNormalized is const and returns a new
    // one, so it also works on a const vector.
    Vec2& Normalize();
    float AngBetween(const Vec2& p_krOther) const;
    float AngleX() const;
    float AngleY() const;
    Vec2 GetRot(float p_fAngle) const;
    float GetX() const;
    float GetY() const;
};

// Has neither compound assignment nor division, so a sum has to be written as a = a + b.
struct Vec3
{
    float x;
    float y;
    float z;
    Vec3();
    Vec3(float p_fX, float p_fY, float p_fZ);
    friend Vec3 operator+(const Vec3& p_krLeft, const Vec3& p_krRight);
    friend Vec3 operator-(const Vec3& p_krLeft, const Vec3& p_krRight);
    friend float operator*(const Vec3& p_krLeft, const Vec3& p_krRight);
    friend Vec3 operator*(const Vec3& p_krLeft, float p_fRight);
    // C++ gives ^ a lower precedence than + and ==, so a ^ b == c reads as a ^ (b == c); exported
    // text needs parentheses around the product.
    friend Vec3 operator^(const Vec3& p_krLeft, const Vec3& p_krRight);
    friend bool operator==(const Vec3& p_krLeft, const Vec3& p_krRight);
    friend bool operator!=(const Vec3& p_krLeft, const Vec3& p_krRight);
    YStr ToYStr() const;
    bool InitFromYStr(const YStr& p_krText);
    void SetXYZ(float p_fX, float p_fY, float p_fZ);
    // The component setters return a float, so a set can stand inside a larger expression; SetXYZ
    // returns nothing.
    float SetX(float p_fX);
    float SetY(float p_fY);
    float SetZ(float p_fZ);
    float Abs() const;
    float Abs2S() const;
    float Abs2F() const;
    float Abs2Cone(float p_fSlope) const;
    float Abs2ConeS(float p_fSlope) const;
    float AngleXY() const;
    float AngBetweenXZ(const Vec3& p_krOther) const;
    Vec3 GetRotZ(float p_fAngle) const;
    Vec3& Normalize();
};

// The product of two vectors is its one operator; adding or comparing them does not compile.
struct Vec4
{
    float x;
    float y;
    float z;
    float w;
    Vec4();
    Vec4(float p_fX, float p_fY, float p_fZ, float p_fW);
    friend float operator*(const Vec4& p_krLeft, const Vec4& p_krRight);
    YStr ToYStr() const;
    float Abs() const;
    float GetW() const;
    Vec4& Normalize();
};

// What the three matrix sizes share; the vector type is the one a matrix of
// that size multiplies.
template <class M, class V>
class CSyntaxMat
{
public:
    YStr ToString() const;
    void SetIdentity();
    void SetZero();
    float Set(int p_iRow, int p_iColumn, float p_fValue);
    float Get(int p_iRow, int p_iColumn) const;
    float Det() const;
    // Const, with the result written to the argument, whereas Invert works on the matrix itself.
    // Both report through a bool.
    bool Inv(M& po_rxResult) const;
    bool Invert();
    // Returns the deriving type and not this base, so the product of two Mat4 is a Mat4 and keeps
    // methods such as SetTranslation.
    M operator*(const M& p_krOther) const;
    V operator*(const V& p_krVector) const;
    M& operator+=(const M& p_krOther);
    bool operator==(const M& p_krOther) const;
    bool operator!=(const M& p_krOther) const;
};

// Mat2 is still incomplete when its base is instantiated; that works because the base uses it in
// signatures and holds no member of that type.
class Mat2 : public CSyntaxMat<Mat2, Vec2>
{
public:
    // Has to be declared, since the four-value constructor suppresses the implicit one; Mat3 and
    // Mat4 declare no constructor and keep theirs.
    Mat2();
    Mat2(float p_f00, float p_f01, float p_f10, float p_f11);
};

// Pairs with Vec2 like Mat2 does, so multiplying a Mat3 by a Vec3 is rejected.
class Mat3 : public CSyntaxMat<Mat3, Vec2>
{
public:
    void SetTranslation(float p_fX, float p_fY);
    void SetScale(float p_fFactor);
};

class Mat4 : public CSyntaxMat<Mat4, Vec3>
{
public:
    void SetTranslation(float p_fX, float p_fY, float p_fZ);
    // Takes three factors, unlike the single one of Mat3, and has no shorter form.
    void SetScale(float p_fX, float p_fY, float p_fZ);
    void ScaleQ(float p_fFactor);
    void TranslateQ(float p_fX, float p_fY, float p_fZ);
    // The result goes through a non-const reference, so the caller needs a Vec3 variable;
    // VecMultDX returns its vector and fills a float variable as well.
    void VecMult(const Vec3& p_krIn, Vec3& po_rvOut) const;
    Vec4 VecMultDX(const Vec3& p_krIn, float& po_rfW) const;
    void FromRotVec(const Vec3& p_krRotation);
    Vec3 GetRotVec() const;
    void SetRotationX(float p_fAngle);
    void SetRotationZ(float p_fAngle);
    void Normalize();
};

struct YPnt
{
    int x;
    int y;
    YPnt();
    YPnt(int p_iX, int p_iY);
    friend YPnt operator+(const YPnt& p_krLeft, const YPnt& p_krRight);
    // No constructor takes a single int, so p + 3 needs its own overload; 3 + p has none and is
    // rejected.
    friend YPnt operator+(const YPnt& p_krLeft, int p_iRight);
    friend YPnt operator-(const YPnt& p_krLeft, const YPnt& p_krRight);
    friend YPnt operator-(const YPnt& p_krLeft, int p_iRight);
    YPnt& operator+=(const YPnt& p_krOther);
    YPnt& operator+=(int p_iBy);
    YPnt& operator-=(const YPnt& p_krOther);
    YPnt& operator-=(int p_iBy);
    friend bool operator==(const YPnt& p_krLeft, const YPnt& p_krRight);
    friend bool operator!=(const YPnt& p_krLeft, const YPnt& p_krRight);
    bool FromString(const YStr& p_krText);
};

struct YRct
{
    int left;
    int top;
    int right;
    int bottom;
    YRct();
    YRct(int p_iLeft, int p_iTop, int p_iRight, int p_iBottom);
    // A rectangle is added to a point, not to another rectangle; combining two goes through Clip
    // or Bounding, which return a new one.
    friend YRct operator+(const YRct& p_krLeft, const YPnt& p_krBy);
    friend YRct operator-(const YRct& p_krLeft, const YPnt& p_krBy);
    YRct& operator+=(const YPnt& p_krBy);
    YRct& operator-=(const YPnt& p_krBy);
    friend bool operator==(const YRct& p_krLeft, const YRct& p_krRight);
    friend bool operator!=(const YRct& p_krLeft, const YRct& p_krRight);
    bool Hit(const YPnt& p_krPoint) const;
    YRct Clip(const YRct& p_krOther) const;
    YRct Bounding(const YRct& p_krOther) const;
    bool IsEmpty() const;
    int GetWidth() const;
    int GetHeight() const;
    int SetRight(int p_iRight);
    YStr ToYStr() const;
    bool FromString(const YStr& p_krText);
};

// Shows no fields, unlike the point and the rectangle, so channels can be reached through methods
// alone.
class YColor
{
public:
    YColor();
    YColor(int p_iRed, int p_iGreen, int p_iBlue, int p_iAlpha);
    friend YColor operator+(const YColor& p_krLeft, const YColor& p_krRight);
    friend YColor operator-(const YColor& p_krLeft, const YColor& p_krRight);
    friend YColor operator*(const YColor& p_krLeft, const YColor& p_krRight);
    YColor& operator*=(const YColor& p_krOther);
    friend bool operator==(const YColor& p_krLeft, const YColor& p_krRight);
    friend bool operator!=(const YColor& p_krLeft, const YColor& p_krRight);
    int GetRed() const;
    int SetRed(int p_iRed);
    int SetAlpha(int p_iAlpha);
    YStr ToString() const;
    bool FromString(const YStr& p_krText);
};

// No member mentions the template arguments; they keep references of different signatures apart,
// so CProcRef<int> and CProcRef<int, float> cannot be compared or assigned to each other.
template <class R, class... P>
class CProcRef
{
public:
    CProcRef();
    // Not explicit, so a reference can be set to or compared with 0. The type admits any int here,
    // not just zero.
    CProcRef(int p_iNull);
    CProcRef(CZSLProcess* p_pxProcess, CClassInstance* p_pxInstance, int p_iSlot);
    bool IsNull() const;
    void Clear();
    CClassInstance* GetZSLInst() const;
    int GetVTID() const;
    bool operator==(const CProcRef& p_krOther) const;
    bool operator!=(const CProcRef& p_krOther) const;
};

}  // namespace zslc_syntax

// The point wrapper functions, named from the global namespace.
namespace ZSL {
// A free function, since YPnt itself has FromString but no conversion to text. The const reference
// also accepts a temporary point.
zslc_syntax::YStr ZSLCPP_YPntWrap_ToYStr(const zslc_syntax::YPnt& p_krPoint);
class TZSLCPP_YPntWrap
{
public:
    // Takes a non-const reference, so it needs a point variable and not a temporary, and explicit
    // keeps a point from turning into a wrapper unasked.
    explicit TZSLCPP_YPntWrap(zslc_syntax::YPnt& p_rxPoint);
    int SetX(int p_iX);
    int SetY(int p_iY);
};
}  // namespace ZSL
