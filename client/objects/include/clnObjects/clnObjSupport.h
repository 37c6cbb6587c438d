#pragma once
// Small records and routines the client object and its neighbours share:
// the heading of a rotation, the link record of an object hanging at a
// parent (and its archive form, update bit UF_ObjLink), and the list of
// link-graphic slots.
#include "yem/yMat.h"
#include "yem/yQuat.h"
#include "yem/yVec.h"

#include <cstdint>
#include <memory>
#include <vector>

class YArc;

namespace cln {

// The turn about the vertical axis in radians.
float ObjQuatHeading(const Quat& p_krxRot);
// The vector turned by the unit quaternion (q v q*).
Vec3 ObjQuatTurn(const Quat& p_krxRot, const Vec3& p_krvV);
// Rows 0..2 the axes turned by the unit rotation times the scale, row 3
// the position; every entry written.
void ObjPoseMatrix(const Quat& p_krxRot, float p_fScale, const Vec3& p_krvPos, Mat4& po_rxM);

struct CObjLinkRecord
{
    // Flag byte bits of the archive form.
    static constexpr uint8_t kbyHasRecord = 0x1;
    static constexpr uint8_t kbyHasOffset = 0x2;
    static constexpr uint8_t kbyHasFlags = 0x4;
    static constexpr uint8_t kbyHasValue = 0x8;

    int32_t m_iParent = 0;
    int32_t m_iLinkIndex = -1;
    Vec3 m_vOffset{0.0f, 0.0f, 0.0f};
    // Meaningful only above 0.
    float m_fValue = -1.0f;
    uint8_t m_byFlags = 0;

    // A flag byte, then the fields it names. Reading always drops the held
    // record first and makes a new one only when bit 0 is set; fields not
    // sent keep their initial values. False when the archive ran short (no
    // record is then held).
    static bool DoYArc(YArc& p_rxArc, std::unique_ptr<CObjLinkRecord>& p_rpxRecord);
};

// One link point of a graphic: three bytes (the first is its key), then
// its matrix.
struct CLinkGfxSlot
{
    uint8_t m_abyKey[3] = {255, 255, 0};
    Mat4 m_xMatrix{};
};

class CLinkGfxSlots
{
public:
    // The first slot of the key; a new one appended when there is none.
    int32_t FindOrAdd(uint8_t p_byKey);
    int32_t NumSlots() const { return static_cast<int32_t>(m_vxSlots.size()); }
    // Null outside the list.
    CLinkGfxSlot* GetSlot(int32_t p_iIndex);

private:
    std::vector<CLinkGfxSlot> m_vxSlots;
};

}  // namespace cln
