/*
 * Converts the built-in value types to text and back. FormatValue gives a rounded form for
 * reading, so parsing it again need not restore the exact value. Each FromString writes its output
 * even when the text holds too few numbers, and reports that case by returning false. The float
 * types share ReadFloats and the matrices also share FormatMatrix, while rect, point and color
 * scan integers.
 */
#include "zsl/zslInstValue.h"

#include "zsl/zslConstParse.h"
#include "zsl/zslStringMethods.h"

namespace {

double D(float p_fValue)
{
    return static_cast<double>(p_fValue);
}

// Rows of "%6.3g" separated by blanks, each row ended by a line end.
YStr FormatMatrix(const float* p_pkValues, int32_t p_iSize)
{
    YStr sText;
    for (int32_t iRow = 0; iRow < p_iSize; ++iRow) {
        for (int32_t iCol = 0; iCol < p_iSize; ++iCol) {
            sText += YStr::Create(iCol == 0 ? "%6.3g" : " %6.3g", D(p_pkValues[iRow * p_iSize + iCol]));
        }
        sText += YStr('\n');
    }
    return sText;
}

// Reads p_iCount floats into p_pfValues; unread ones become 0.
bool ReadFloats(const char* p_pkText, float* p_pfValues, int32_t p_iCount)
{
    // Clearing first gives the callers defined values even when the scan stops early.
    for (int32_t i = 0; i < p_iCount; ++i) {
        p_pfValues[i] = 0.0f;
    }
    return ScanFloatList(p_pkText, p_pfValues, p_iCount) == p_iCount;
}

}  // namespace

YStr CInstVec2::FormatValue(const Vec2& p_krValue)
{
    // Four significant digits: 1234.56 is shown as 1235.
    return YStr::Create("[%.4g %.4g]", D(p_krValue.x), D(p_krValue.y));
}

bool CInstVec2::FromString(const char* p_pkText, Vec2& po_rxValue)
{
    float afValues[2];
    const bool bComplete = ReadFloats(p_pkText, afValues, 2);
    po_rxValue = Vec2(afValues[0], afValues[1]);
    return bComplete;
}

YStr CInstVec3::FormatValue(const Vec3& p_krValue)
{
    return YStr::Create("[%.4g %.4g %.4g]", D(p_krValue.x), D(p_krValue.y), D(p_krValue.z));
}

bool CInstVec3::FromString(const char* p_pkText, Vec3& po_rxValue)
{
    float afValues[3];
    const bool bComplete = ReadFloats(p_pkText, afValues, 3);
    po_rxValue = Vec3(afValues[0], afValues[1], afValues[2]);
    return bComplete;
}

// Uses the vector's own parser and not the shared float scan; the vec3 constructor from a text
// goes through here.
bool CInstVec3::FromVectorText(const YStr& p_krText, Vec3& po_rxValue)
{
    return po_rxValue.FromYStr(p_krText);
}

YStr CInstVec4::FormatValue(const Vec4& p_krValue)
{
    return YStr::Create("[%.4g %.4g %.4g %.4g]", D(p_krValue.x), D(p_krValue.y), D(p_krValue.z), D(p_krValue.w));
}

bool CInstVec4::FromString(const char* p_pkText, Vec4& po_rxValue)
{
    float afValues[4];
    const bool bComplete = ReadFloats(p_pkText, afValues, 4);
    po_rxValue = Vec4(afValues[0], afValues[1], afValues[2], afValues[3]);
    return bComplete;
}

YStr CInstMat2::FormatValue(const ZslMat2& p_krValue)
{
    return FormatMatrix(p_krValue.m, 2);
}

YStr CInstMat3::FormatValue(const ZslMat3& p_krValue)
{
    return FormatMatrix(p_krValue.m, 3);
}

// Reads straight into the matrix, so a short text still overwrites the old contents, with 0 in the
// elements it lacks.
bool CInstMat3::FromString(const char* p_pkText, ZslMat3& po_rxValue)
{
    return ReadFloats(p_pkText, po_rxValue.m, 9);
}

YStr CInstMat4::FormatValue(const Mat4& p_krValue)
{
    return FormatMatrix(p_krValue.m, 4);
}

bool CInstMat4::FromString(const char* p_pkText, Mat4& po_rxValue)
{
    return ReadFloats(p_pkText, po_rxValue.m, 16);
}

// The quotes are added around the text as it is; quotes inside it aren't escaped.
YStr CInstString::FormatValue(const YStr& p_krValue)
{
    return YStr::Create("\"%s\"", p_krValue.c_str());
}

bool CInstString::CallBuiltin(CInstString& p_rxSelf, int32_t p_iIndex, CVMContext& p_rxContext)
{
    return CallStringMethod(p_rxSelf, p_iIndex, p_rxContext);
}

YStr CInstRect::FormatValue(const YRct& p_krValue)
{
    return YStr::Create("[%i %i %i %i]", p_krValue.left, p_krValue.top, p_krValue.right, p_krValue.bottom);
}

// Numbers are taken in the order FormatValue writes them: left, top, right, bottom. Missing ones
// stay 0.
bool CInstRect::FromString(const char* p_pkText, YRct& po_rxValue)
{
    int32_t aiValues[4] = {};
    const bool bComplete = ScanIntList(p_pkText, aiValues, 4) == 4;
    po_rxValue = YRct(aiValues[0], aiValues[1], aiValues[2], aiValues[3]);
    return bComplete;
}

YStr CInstPoint::FormatValue(const YPnt& p_krValue)
{
    return YStr::Create("[%i %i]", p_krValue.x, p_krValue.y);
}

// "7" alone gives the point (7, 0) and false.
bool CInstPoint::FromString(const char* p_pkText, YPnt& po_rxValue)
{
    int32_t aiValues[2] = {};
    const bool bComplete = ScanIntList(p_pkText, aiValues, 2) == 2;
    po_rxValue = YPnt(aiValues[0], aiValues[1]);
    return bComplete;
}

YStr CInstColor::FormatValue(const YColor& p_krValue)
{
    return YStr::Create("[%i %i %i %i]", p_krValue.GetRed(), p_krValue.GetGreen(), p_krValue.GetBlue(),
                        p_krValue.GetAlpha());
}

bool CInstColor::FromString(const char* p_pkText, YColor& po_rxValue)
{
    // Unlike the other types, missing components start from the default color and not from 0, so a
    // text with three numbers keeps the default alpha.
    const YColor xDefault = DefaultValue();
    int32_t aiValues[4] = {xDefault.GetRed(), xDefault.GetGreen(), xDefault.GetBlue(), xDefault.GetAlpha()};
    const bool bComplete = ScanIntList(p_pkText, aiValues, 4) == 4;
    po_rxValue = YColor(aiValues[0], aiValues[1], aiValues[2], aiValues[3]);
    return bComplete;
}
