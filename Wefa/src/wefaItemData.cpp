/*
 * Shares a life record, created on first request, that the destructor marks dead so holders can
 * tell the data is gone.
 */
#include "wefa/wefaItemData.h"

#include <memory>

namespace Weve {

CItemData::~CItemData()
{
    if (m_pxScriptLife != nullptr) {
        m_pxScriptLife->m_bAlive = false;
    }
}

const CClassInstance::CLifePtr& CItemData::GetScriptLife() const
{
    if (m_pxScriptLife == nullptr) {
        m_pxScriptLife = std::make_shared<CClassInstance::CLife>();
    }
    return m_pxScriptLife;
}

}  // namespace Weve
