#pragma once
// CCameraAnim: drives a camera from an animation stored in a graphic-set
// entry. The animation data and its evaluation belong to the
// object-description layer, reached through ICameraAnimData.
#include "clnWorld/clnCamera.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <cstdint>

namespace ZEM {
class CGfxMgrBase;
struct CGfxSetEntry;
}  // namespace ZEM

namespace cln {

class ICameraAnimData
{
public:
    virtual ~ICameraAnimData() = default;
    // The index of the entry's first animation of that name; -1 when none.
    virtual int32_t FindAnim(const ZEM::CGfxSetEntry& p_krEntry, const YStr& p_krName) = 0;
    // Bit 0 of the entry's flags: its graphics are loaded.
    virtual bool IsEntryReady(int32_t p_iEntryId) = 0;
    virtual bool AnimHasData(int32_t p_iEntryId, int32_t p_iAnim) = 0;
    // The animation's first data block into the camera at the time.
    virtual bool EvaluateCameraAnim(int32_t p_iEntryId, int32_t p_iAnim, CCamera& p_rxCamera, float p_fTime,
                                    const Vec3& p_krvOffset) = 0;
};

class CCameraAnim
{
public:
    // Either may be null: Init and SetUpCamera then answer false.
    CCameraAnim(const ZEM::CGfxMgrBase* p_pkGfx, ICameraAnimData* p_pxData) : m_pkGfx(p_pkGfx), m_pxData(p_pxData) {}

    bool Init(const YStr& p_krAlias, const YStr& p_krAnim);
    bool SetUpCamera(CCamera& p_rxCamera, float p_fTime, const Vec3& p_krvOffset);

    void Clear() { m_iEntryId = m_iAnim = -1; }
    int32_t GetEntryId() const { return m_iEntryId; }
    int32_t GetAnimIndex() const { return m_iAnim; }

private:
    bool HasData(const char* p_pkWhat) const;

    const ZEM::CGfxMgrBase* m_pkGfx;
    ICameraAnimData* m_pxData;
    int32_t m_iEntryId = -1;
    int32_t m_iAnim = -1;
};

}  // namespace cln
