#include "clnSeq/clnSeqCamera.h"

#include "clnSeq/clnSeqHost.h"
#include "veskCore/veskCamParams.h"

CSeqCamera::CSeqCamera(CSequence& p_rxSequence, const YStr& p_krName, const Vesk::CCameraParams& p_krParams)
    : m_rxSequence(p_rxSequence),
      m_xGuid(cln::SeqNewGuid()),
      m_sName(p_krName),
      m_pxParams(std::make_unique<Vesk::CCameraParams>(p_krParams))
{
}

CSeqCamera::~CSeqCamera() = default;
