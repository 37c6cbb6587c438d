/*
 * Holds one camera's thirteen floats and moves them between fields, an indexed table, an archive
 * and a text form, and builds the view and projection matrices from them. FieldAt ties an index to
 * a field; comparison, copying, indexed access, archiving and text import go through it, so the
 * index order is also the stored order. Text export names the fields directly and has to keep that
 * same order. Both loading paths collect the values in a local array before they touch the fields.
 */
#include "veskCore/veskCamParams.h"

#include "yem/yArc.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Vesk {

namespace {

// Entry i names the field FieldAt(i) returns, so a new index needs its name at the same position.
// A list that is too short still compiles and leaves null pointers at its end.
const char* const kpkNames[CCameraParams::kiValueCount] = {"eye_x",    "eye_y",  "eye_z", "lookat_x", "lookat_y",
                                                           "lookat_z", "up_x",   "up_y",  "up_z",     "fov",
                                                           "aspect",   "z_near", "z_far"};

const char kcTextTag[] = "CAM;";
// sizeof counts the terminating zero as well: 5 - 1 = 4 characters to compare and to skip.
const size_t kiTextTagChars = sizeof kcTextTag - 1;

Vec3 Sub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

Vec3 CamCross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

float CamDot(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return p_krvA.x * p_krvB.x + p_krvA.y * p_krvB.y + p_krvA.z * p_krvB.z;
}

// Reads the ";"-ended numbers after the tag into po_pfValues; returns how
// many were read (at most kiValueCount). Text after the last ";" is ignored.
int32_t ReadNumbers(const char* p_pkText, double* po_pfValues)
{
    int32_t iRead = 0;
    const char* pkPiece = p_pkText;
    // The cap keeps writes inside the caller's array, so numbers after the thirteenth are left
    // unread.
    while (iRead < CCameraParams::kiValueCount) {
        const char* pkEnd = std::strchr(pkPiece, ';');
        if (pkEnd == nullptr) {
            break;
        }
        // A ";" never belongs to a number, so parsing in place reads the
        // same value as parsing the cut-out piece.
        po_pfValues[iRead++] = std::strtod(pkPiece, nullptr);
        // The next piece may begin with a line break, which strtod skips as white space. An empty
        // piece, as between the two marks of ";;", counts as a number and reads as 0.
        pkPiece = pkEnd + 1;
    }
    return iRead;
}

}  // namespace

bool CCameraParams::operator==(const CCameraParams& p_krOther) const
{
    for (int32_t i = 0; i < kiValueCount; ++i) {
        // This is an exact float comparison: 0.0 equals -0.0, and a record holding a NaN is
        // unequal even to itself.
        if (*FieldAt(i) != *p_krOther.FieldAt(i)) {
            return false;
        }
    }
    return true;
}

float* CCameraParams::FieldAt(int32_t p_iIndex)
{
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Dropping const again is allowed because the object is not const here.
    return const_cast<float*>(static_cast<const CCameraParams*>(this)->FieldAt(p_iIndex));
}

const float* CCameraParams::FieldAt(int32_t p_iIndex) const
{
    switch (p_iIndex) {
    case kiEyeX:
        return &m_vEye.x;
    case kiEyeY:
        return &m_vEye.y;
    case kiEyeZ:
        return &m_vEye.z;
    case kiLookAtX:
        return &m_vLookAt.x;
    case kiLookAtY:
        return &m_vLookAt.y;
    case kiLookAtZ:
        return &m_vLookAt.z;
    case kiUpX:
        return &m_vUp.x;
    case kiUpY:
        return &m_vUp.y;
    case kiUpZ:
        return &m_vUp.z;
    case kiFov:
        return &m_fFov;
    case kiAspect:
        return &m_fAspect;
    case kiZNear:
        return &m_fZNear;
    case kiZFar:
        return &m_fZFar;
    // GetValue and SetValue rely on this null for a bad index; the loops over kiValueCount stay
    // inside the table and dereference without a test.
    default:
        return nullptr;
    }
}

YStr CCameraParams::GetName() const
{
    return YStr("camera");
}

YStr CCameraParams::GetParamName(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= kiValueCount) {
        return YStr("");
    }
    return YStr(kpkNames[p_iIndex]);
}

double CCameraParams::GetValue(int32_t p_iIndex) const
{
    const float* pkField = FieldAt(p_iIndex);
    return pkField != nullptr ? static_cast<double>(*pkField) : 0.0;
}

void CCameraParams::SetValue(int32_t p_iIndex, double p_fValue)
{
    // A bad index is ignored. The value is narrowed to float but not clamped to GetMin and GetMax,
    // so a caller that wants the limits must apply them first.
    float* pField = FieldAt(p_iIndex);
    if (pField != nullptr) {
        *pField = static_cast<float>(p_fValue);
    }
}

double CCameraParams::GetMin(int32_t p_iIndex) const
{
    // Indices up to kiFov have no lower limit; aspect and both planes start at 0. lowest() is
    // needed because min() of a float is its smallest positive normal value.
    return p_iIndex <= kiFov ? static_cast<double>(std::numeric_limits<float>::lowest()) : 0.0;
}

double CCameraParams::GetMax(int32_t p_iIndex) const
{
    // The field of view is in radians, so its upper limit is a full turn, about 6.283.
    if (p_iIndex == kiFov) {
        return static_cast<double>(2.0f * kfMathPi);
    }
    if (p_iIndex == kiAspect) {
        return 1000.0;
    }
    return static_cast<double>(std::numeric_limits<float>::max());
}

void CCameraParams::Set(const Vec3& p_krvEye, const Vec3& p_krvLookAt)
{
    SetLookAt(p_krvEye, p_krvLookAt, Vec3(0.0f, 0.0f, 1.0f));
}

void CCameraParams::SetLookAt(const Vec3& p_krvEye, const Vec3& p_krvLookAt, const Vec3& p_krvUp)
{
    m_vEye = p_krvEye;
    m_vLookAt = p_krvLookAt;
    m_vUp = p_krvUp;
}

void CCameraParams::CopyFields(const CCameraParams& p_krOther)
{
    for (int32_t i = 0; i < kiValueCount; ++i) {
        *FieldAt(i) = *p_krOther.FieldAt(i);
    }
}

void CCameraParams::CopyTo(CCameraParams& po_rxOther) const
{
    // Relies on the index order: 0 to 9 are the three vectors and the fov, 10 to 12 the aspect and
    // the planes. An index inserted before kiFov would be copied too.
    for (int32_t i = 0; i <= kiFov; ++i) {
        *po_rxOther.FieldAt(i) = *FieldAt(i);
    }
}

void CCameraParams::GetMatrices(Mat4& po_rxView, Mat4& po_rxProjection) const
{
    // The view axes are built from the direction and up. For the default camera z is (1, 0, 0), x
    // is up cross z = (0, 1, 0) and y is z cross x = (0, 0, 1), so the point (5, 2, 3) becomes (2,
    // 3, 5) in view space.
    Vec3 vAxisZ = Sub(m_vLookAt, m_vEye);
    vAxisZ.Normalize();
    // Up need be neither unit length nor perpendicular to the view, but it must not be parallel to
    // it, or the product is zero and gives no x axis.
    Vec3 vAxisX = CamCross(m_vUp, vAxisZ);
    vAxisX.Normalize();
    // Two perpendicular unit vectors give a unit product, so this axis needs no normalising.
    const Vec3 vAxisY = CamCross(vAxisZ, vAxisX);
    const Vec3* const kpvAxes[3] = {&vAxisX, &vAxisY, &vAxisZ};
    po_rxView = Mat4();
    for (int32_t iCol = 0; iCol < 3; ++iCol) {
        po_rxView.At(0, iCol) = kpvAxes[iCol]->x;
        po_rxView.At(1, iCol) = kpvAxes[iCol]->y;
        po_rxView.At(2, iCol) = kpvAxes[iCol]->z;
        // The last row shifts by the eye's position measured along each axis, which puts the eye
        // at the view origin.
        po_rxView.At(3, iCol) = -CamDot(*kpvAxes[iCol], m_vEye);
    }
    po_rxView.At(3, 3) = 1.0f;

    const float fScaleY = 1.0f / std::tan(m_fFov * 0.5f);
    // Maps view depth to 0 at the near plane and 1 at the far plane after the division by w. With
    // planes 1 and 1000 the factor is 1.001001: depth 1 gives 0, and depth 1000 gives 1000 / 1000
    // = 1. Equal planes would divide by zero.
    const float fDepth = m_fZFar / (m_fZFar - m_fZNear);
    po_rxProjection = Mat4();
    po_rxProjection.At(0, 0) = fScaleY / m_fAspect;
    po_rxProjection.At(1, 1) = fScaleY;
    po_rxProjection.At(2, 2) = fDepth;
    // Copies the view depth into w, which makes the later division shrink distant points.
    po_rxProjection.At(2, 3) = 1.0f;
    po_rxProjection.At(3, 2) = -m_fZNear * fDepth;
}

void CCameraParams::FixUpVector()
{
    const Vec3 vDir = Sub(m_vLookAt, m_vEye);
    // The double product is up without its part along the view, scaled by the squared length of
    // vDir, so vDir need not be unit length. With vDir (1, 0, 1) and up (0, 0, 1) it gives (-1, 0,
    // 1).
    Vec3 vUp = CamCross(CamCross(vDir, m_vUp), vDir);
    const float fLength = std::sqrt(CamDot(vUp, vUp));
    // The length is also zero when eye and look-at point coincide; the test avoids dividing by it.
    m_vUp = fLength > 0.0f ? Vec3(vUp.x / fLength, vUp.y / fLength, vUp.z / fLength) : Vec3();
}

bool CCameraParams::Serialize(YArc& p_rxArc)
{
    float vfValues[kiValueCount];
    for (int32_t i = 0; i < kiValueCount; ++i) {
        // Loading the current value first lets the same loop serve writing, which needs it, and
        // reading, which overwrites only the local copy.
        vfValues[i] = *FieldAt(i);
        DoYArc(p_rxArc, vfValues[i]);
    }
    // Reading commits only a complete record.
    if (p_rxArc.Reading()) {
        for (int32_t i = 0; i < kiValueCount; ++i) {
            *FieldAt(i) = vfValues[i];
        }
    }
    return p_rxArc.IsOpen();
}

YStr CCameraParams::ExportText() const
{
    YStr sText(kcTextTag);
    // "%f" keeps six decimals, so the default fov is written as 0.785398 and an imported record
    // need not compare equal to the exported one.
    sText += YStr::Create("\n%f;%f;%f;\n", m_vEye.x, m_vEye.y, m_vEye.z);
    sText += YStr::Create("%f;%f;%f;\n", m_vLookAt.x, m_vLookAt.y, m_vLookAt.z);
    sText += YStr::Create("%f;%f;%f;\n", m_vUp.x, m_vUp.y, m_vUp.z);
    sText += YStr::Create("%f;%f;\n", m_fFov, m_fAspect);
    sText += YStr::Create("%f;%f;\n", m_fZNear, m_fZFar);
    return sText;
}

bool CCameraParams::ImportText(const char* p_pkText)
{
    if (p_pkText == nullptr || std::strncmp(p_pkText, kcTextTag, kiTextTagChars) != 0) {
        return false;
    }
    double vfValues[kiValueCount];
    // The numbers are counted before any field is set, so a text that is too short changes
    // nothing.
    if (ReadNumbers(p_pkText + kiTextTagChars, vfValues) < kiValueCount) {
        return false;
    }
    for (int32_t i = 0; i < kiValueCount; ++i) {
        SetValue(i, vfValues[i]);
    }
    return true;
}

YArc& DoYArc(YArc& p_rxArc, CCameraParams& p_rxParams)
{
    // The result of Serialize is dropped here; a caller has to ask the archive itself whether it
    // is still open.
    p_rxParams.Serialize(p_rxArc);
    return p_rxArc;
}

}  // namespace Vesk
