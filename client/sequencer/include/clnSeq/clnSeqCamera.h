#pragma once
// A sequence camera: a named camera of one sequence with a keyed path.
// Here it holds its identity, which the camera track's items name it by.
#include "clnSeq/clnSeqLife.h"
#include "yem/yGuid.h"
#include "yem/yStr.h"
#include "yem/yVec.h"

#include <memory>

class CSequence;

namespace Vesk {
class CCameraParams;
}

class CSeqCamera
{
public:
    CSeqCamera(CSequence& p_rxSequence, const YStr& p_krName, const Vesk::CCameraParams& p_krParams);
    ~CSeqCamera();
    CSeqCamera(const CSeqCamera&) = delete;
    CSeqCamera& operator=(const CSeqCamera&) = delete;

    const CGuid& GetGuid() const { return m_xGuid; }
    const YStr& GetName() const { return m_sName; }
    void SetName(const YStr& p_krName) { m_sName = p_krName; }
    CSequence& GetSequence() const { return m_rxSequence; }
    const Vesk::CCameraParams& GetParams() const { return *m_pxParams; }
    // Its path keys move with it once it has them.
    void Translate(const Vec3& p_krvBy) { (void)p_krvBy; }

    const cln::CSeqLife& GetLife() const { return m_xLife; }

private:
    CSequence& m_rxSequence;
    CGuid m_xGuid;
    YStr m_sName;
    std::unique_ptr<Vesk::CCameraParams> m_pxParams;
    cln::CSeqLife m_xLife;
};
