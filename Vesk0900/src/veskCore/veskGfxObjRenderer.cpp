/*
 * Recycles the skeleton buffer when a frame begins, ending earlier slots' validity.
 */
#include "veskCore/veskGfxObjRenderer.h"

namespace Vesk {

void CGFXObjRendererBase::OnBeginFrame(CUpdateContext& /*p_rxCtx*/)
{
    m_xSkeletons.Recycle();
}

}  // namespace Vesk
