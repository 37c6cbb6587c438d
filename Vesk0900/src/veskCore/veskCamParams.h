#pragma once
// The value record of one camera: eye, point looked at, up vector and the
// perspective projection. Stored as thirteen floats (archive and "CAM;"
// text) and editable by index and name as a parameter set.
#include "veskCore/veskParamSet.h"
#include "yem/yMat.h"
#include "yem/yVec.h"

#include <cstdint>

class YArc;

namespace Vesk {

class CCameraParams : public CParamSet
{
public:
    // Parameter indices, also the order of the archive and the text.
    enum : int32_t
    {
        kiEyeX = 0,
        kiEyeY,
        kiEyeZ,
        kiLookAtX,
        kiLookAtY,
        kiLookAtZ,
        kiUpX,
        kiUpY,
        kiUpZ,
        kiFov,
        kiAspect,
        kiZNear,
        kiZFar,
        kiValueCount
    };
    // Bytes of the archive form: the thirteen floats, no version word.
    static constexpr int32_t kiArchiveBytes = kiValueCount * 4;

    // Eye at the origin looking along +x, z up, fov pi/4, aspect 1.3,
    // planes 1 and 1000.
    CCameraParams() = default;
    CCameraParams(const CCameraParams& p_krOther) = default;
    CCameraParams& operator=(const CCameraParams& p_krOther) = default;
    ~CCameraParams() override = default;

    bool operator==(const CCameraParams& p_krOther) const;

    // CParamSet: "camera", 13 values named "eye_x" .. "z_far".
    YStr GetName() const override;
    int32_t GetCount() const override { return kiValueCount; }
    YStr GetParamName(int32_t p_iIndex) const override;
    // 0.0 outside the table.
    double GetValue(int32_t p_iIndex) const override;
    void SetValue(int32_t p_iIndex, double p_fValue) override;
    double GetMin(int32_t p_iIndex) const override;
    double GetMax(int32_t p_iIndex) const override;

    // Eye and look-at point; up becomes (0, 0, 1).
    void Set(const Vec3& p_krvEye, const Vec3& p_krvLookAt);
    void SetLookAt(const Vec3& p_krvEye, const Vec3& p_krvLookAt, const Vec3& p_krvUp);
    // The thirteen values of p_krOther into this record.
    void CopyFields(const CCameraParams& p_krOther);
    // Eye, look-at, up and fov into po_rxOther; its aspect and planes stay.
    void CopyTo(CCameraParams& po_rxOther) const;

    // Left-handed look-at view and perspective projection (row vectors, as
    // the device takes them).
    void GetMatrices(Mat4& po_rxView, Mat4& po_rxProjection) const;
    // Up becomes the unit part of up perpendicular to the view direction,
    // or (0, 0, 0) when up is parallel to it.
    void FixUpVector();

    // The thirteen floats in index order, both directions. A short read
    // leaves the record unchanged. Returns whether the archive is still open.
    bool Serialize(YArc& p_rxArc);

    // "CAM;\n" then the values with "%f;" in lines of 3, 3, 3, 2 and 2.
    YStr ExportText() const;
    // False, and the record unchanged, unless the text starts with "CAM;"
    // and holds at least thirteen ";"-ended numbers.
    bool ImportText(const char* p_pkText);
    bool ImportText(const YStr& p_krText) { return ImportText(p_krText.c_str()); }

    Vec3 m_vEye{0.0f, 0.0f, 0.0f};
    Vec3 m_vLookAt{1.0f, 0.0f, 0.0f};
    Vec3 m_vUp{0.0f, 0.0f, 1.0f};
    float m_fFov = 0.78539816f;  // the float nearest pi/4
    float m_fAspect = 1.3f;
    float m_fZNear = 1.0f;
    float m_fZFar = 1000.0f;

private:
    // The field of a parameter index, null outside the table.
    float* FieldAt(int32_t p_iIndex);
    const float* FieldAt(int32_t p_iIndex) const;
};

YArc& DoYArc(YArc& p_rxArc, CCameraParams& p_rxParams);

}  // namespace Vesk
