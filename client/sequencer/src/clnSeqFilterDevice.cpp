/*
 * Keeps the one shared filter device pointer, null until Set is called; replacing it deletes
 * nothing.
 */
#include "clnSeq/clnSeqFilterDevice.h"

namespace {

cln::ISeqFilterDevice* g_pxSeqFilterDevice = nullptr;

}  // namespace

namespace cln {

ISeqFilterDevice* ISeqFilterDevice::Get()
{
    return g_pxSeqFilterDevice;
}

void ISeqFilterDevice::Set(ISeqFilterDevice* p_pxDevice)
{
    g_pxSeqFilterDevice = p_pxDevice;
}

}  // namespace cln
