/*
 * Turns unit quaternions into headings, turned vectors and pose matrices, carries an object's link
 * record through an archive, and looks up link graphic slots. The link record travels behind a
 * presence byte that says which optional fields follow, and one field routine serves both
 * directions so that the layouts cannot drift apart. Slots are found by key as an index, which
 * GetSlot then turns into a pointer.
 */
#include "clnObjects/clnObjSupport.h"

#include "yem/yArc.h"

#include <cmath>

namespace cln {

// This is the angle of the turned x axis on the ground, in -pi to pi. A quarter turn about z (z =
// w = 0.7071) gives atan2(1, 0), about 1.571. Both arguments grow alike with the quaternion's
// length, so that length does not affect the result.
float ObjQuatHeading(const Quat& p_krxRot)
{
    const Quat& q = p_krxRot;
    return std::atan2(2.0f * (q.x * q.y + q.z * q.w), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
}

Vec3 ObjQuatTurn(const Quat& p_krxRot, const Vec3& p_krvV)
{
    // v + 2w (u x v) + 2 u x (u x v) for the unit quaternion (u, w).
    const Vec3 vU(p_krxRot.x, p_krxRot.y, p_krxRot.z);
    const auto xCross = [](const Vec3& p_krvA, const Vec3& p_krvB) {
        return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                    p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
    };
    // For a quarter turn about z and the vector (1, 0, 0), vT is (0, 0.7071, 0) and vTT is (-0.5,
    // 0, 0), so the sum comes to (0, 1, 0).
    const Vec3 vT = xCross(vU, p_krvV);
    const Vec3 vTT = xCross(vU, vT);
    return Vec3(p_krvV.x + 2.0f * (p_krxRot.w * vT.x + vTT.x), p_krvV.y + 2.0f * (p_krxRot.w * vT.y + vTT.y),
                p_krvV.z + 2.0f * (p_krxRot.w * vT.z + vTT.z));
}

void ObjPoseMatrix(const Quat& q, float p_fScale, const Vec3& p_krvPos, Mat4& po_rxM)
{
    // Row i is axis i turned by the unit rotation.
    const float fS = 2.0f * p_fScale;
    Mat4& xM = po_rxM;
    xM.At(0, 0) = p_fScale - fS * (q.y * q.y + q.z * q.z);
    xM.At(0, 1) = fS * (q.x * q.y + q.w * q.z);
    xM.At(0, 2) = fS * (q.x * q.z - q.w * q.y);
    xM.At(1, 0) = fS * (q.x * q.y - q.w * q.z);
    xM.At(1, 1) = p_fScale - fS * (q.x * q.x + q.z * q.z);
    xM.At(1, 2) = fS * (q.y * q.z + q.w * q.x);
    xM.At(2, 0) = fS * (q.x * q.z + q.w * q.y);
    xM.At(2, 1) = fS * (q.y * q.z - q.w * q.x);
    xM.At(2, 2) = p_fScale - fS * (q.x * q.x + q.y * q.y);
    // The position fills the last row and the last column stays 0, 0, 0, 1, so the matrix expects
    // points as row vectors.
    xM.At(3, 0) = p_krvPos.x;
    xM.At(3, 1) = p_krvPos.y;
    xM.At(3, 2) = p_krvPos.z;
    xM.At(3, 3) = 1.0f;
    xM.At(0, 3) = 0.0f;
    xM.At(1, 3) = 0.0f;
    xM.At(2, 3) = 0.0f;
}

namespace {

uint8_t ObjLinkFlagsOf(const CObjLinkRecord* p_pkRecord)
{
    if (p_pkRecord == nullptr) {
        return 0;
    }
    const Vec3& krvOffset = p_pkRecord->m_vOffset;
    // An offset component that is not a number counts as set.
    const bool bOffset = !(krvOffset.x == 0.0f && krvOffset.y == 0.0f && krvOffset.z == 0.0f);
    // A value that is zero, negative or not a number gets no bit and is not sent; the reader then
    // keeps what a new record starts with.
    return static_cast<uint8_t>(CObjLinkRecord::kbyHasRecord | (bOffset ? CObjLinkRecord::kbyHasOffset : 0) |
                                (p_pkRecord->m_byFlags != 0 ? CObjLinkRecord::kbyHasFlags : 0) |
                                (p_pkRecord->m_fValue > 0.0f ? CObjLinkRecord::kbyHasValue : 0));
}

// The order here is the stored layout. Parent and link index travel for every record, the rest
// only when their bit is set, so writer and reader must use the same presence byte.
void ObjLinkFields(YArc& p_rxArc, uint8_t p_byPresent, CObjLinkRecord& p_rxRecord)
{
    ::DoYArc(p_rxArc, p_rxRecord.m_iParent);
    ::DoYArc(p_rxArc, p_rxRecord.m_iLinkIndex);
    if ((p_byPresent & CObjLinkRecord::kbyHasOffset) != 0) {
        ::DoYArc(p_rxArc, p_rxRecord.m_vOffset.x);
        ::DoYArc(p_rxArc, p_rxRecord.m_vOffset.y);
        ::DoYArc(p_rxArc, p_rxRecord.m_vOffset.z);
    }
    if ((p_byPresent & CObjLinkRecord::kbyHasFlags) != 0) {
        ::DoYArc(p_rxArc, p_rxRecord.m_byFlags);
    }
    if ((p_byPresent & CObjLinkRecord::kbyHasValue) != 0) {
        ::DoYArc(p_rxArc, p_rxRecord.m_fValue);
    }
}

}  // namespace

bool CObjLinkRecord::DoYArc(YArc& p_rxArc, std::unique_ptr<CObjLinkRecord>& p_rpxRecord)
{
    if (!p_rxArc.Reading()) {
        uint8_t byPresent = ObjLinkFlagsOf(p_rpxRecord.get());
        ::DoYArc(p_rxArc, byPresent);
        if (p_rpxRecord) {
            ObjLinkFields(p_rxArc, byPresent, *p_rpxRecord);
        }
        return p_rxArc.IsOpen();
    }
    // The old record goes before anything is read, so a failed read leaves the pointer empty, not
    // stale.
    p_rpxRecord.reset();
    uint8_t byPresent = 0;
    ::DoYArc(p_rxArc, byPresent);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    if ((byPresent & kbyHasRecord) == 0) {
        return true;
    }
    // Fields are read into a record of their own and handed over only once the archive is still
    // open, so a half-read link is never seen.
    auto pxRecord = std::make_unique<CObjLinkRecord>();
    ObjLinkFields(p_rxArc, byPresent, *pxRecord);
    if (!p_rxArc.IsOpen()) {
        return false;
    }
    p_rpxRecord = std::move(pxRecord);
    return true;
}

int32_t CLinkGfxSlots::FindOrAdd(uint8_t p_byKey)
{
    // The first slot whose leading key byte matches wins; without a match a new slot is appended
    // and its index returned.
    for (size_t i = 0; i < m_vxSlots.size(); ++i) {
        if (m_vxSlots[i].m_abyKey[0] == p_byKey) {
            return static_cast<int32_t>(i);
        }
    }
    m_vxSlots.emplace_back();
    return static_cast<int32_t>(m_vxSlots.size() - 1);
}

CLinkGfxSlot* CLinkGfxSlots::GetSlot(int32_t p_iIndex)
{
    // An index of -1 or past the end gives null, so callers need no range check of their own.
    return p_iIndex >= 0 && p_iIndex < NumSlots() ? &m_vxSlots[static_cast<size_t>(p_iIndex)] : nullptr;
}

}  // namespace cln
