/*
 * Adds, counts and clears the blend animations held in an object's graphic instance. It keeps only
 * the object's handle and resolves it on each call, so once the object or its instance is gone the
 * count is 0, adding fails and clearing does nothing.
 */
#include "clnObjects/clnObjFaceTracks.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjDesc.h"

namespace cln {

namespace {

CObjGfxInstance* FaceTracksInstance(CClntHndl p_xObj)
{
    CObj* pxObj = p_xObj.GetObj();
    return pxObj != nullptr ? pxObj->UseGfxInstance() : nullptr;
}

}  // namespace

int32_t CObjFaceTracks::NumAnims() const
{
    const CObjGfxInstance* pkInst = FaceTracksInstance(m_xObj);
    return pkInst != nullptr ? static_cast<int32_t>(pkInst->m_vxBlendParts.size()) : 0;
}

bool CObjFaceTracks::AddAnim(const Vesk::CGFXAnimBinding* p_pkAnim)
{
    CObjGfxInstance* pxInst = FaceTracksInstance(m_xObj);
    // GetObj needs no null check here, because an instance was just obtained through the same
    // handle.
    const IObjDesc* pkDesc = pxInst != nullptr ? m_xObj.GetObj()->GetObjDesc() : nullptr;
    if (pkDesc == nullptr || p_pkAnim == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < pkDesc->NumAnims(); ++i) {
        // The animation is found by the address of its record, so an equal copy does not match;
        // what gets stored is its index.
        if (pkDesc->GetAnimRecord(i) != p_pkAnim) {
            continue;
        }
        TObjBlendPart xPart;
        // The id is the list size before the push: 0 for the first part, 1 for the second, and 0
        // again after Clear.
        xPart.m_iTrackId = static_cast<int32_t>(pxInst->m_vxBlendParts.size());
        xPart.m_iAnimIndex = i;
        pxInst->m_vxBlendParts.push_back(xPart);
        return true;
    }
    return false;
}

void CObjFaceTracks::Clear()
{
    if (CObjGfxInstance* pxInst = FaceTracksInstance(m_xObj)) {
        pxInst->m_vxBlendParts.clear();
    }
}

}  // namespace cln
