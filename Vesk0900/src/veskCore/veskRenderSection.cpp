/*
 * Marks which registered section is current in a shared statistics object, where -1 means none,
 * and turns each operation into a no-op when this object has no index.
 */
#include "veskCore/veskRenderSection.h"

#include "veskCore/veskFrameStats.h"

namespace Vesk {

CRenderSection::CRenderSection(const char* p_pkName, CFrameStats* p_pxStats) : m_pxStats(p_pxStats)
{
    if (m_pxStats != nullptr) {
        m_iIndex = m_pxStats->RegisterSection(p_pkName);
    }
}

void CRenderSection::Begin()
{
    if (m_iIndex != -1) {
        m_pxStats->SetCurrentSection(m_iIndex);
    }
}

bool CRenderSection::BeginIfNone()
{
    // The index test must come first: without statistics the pointer is null, and -1
    // short-circuits before it is used.
    if (m_iIndex == -1 || m_pxStats->GetCurrentSection() != -1) {
        return false;
    }
    m_pxStats->SetCurrentSection(m_iIndex);
    return true;
}

void CRenderSection::End()
{
    if (m_iIndex != -1) {
        m_pxStats->SetCurrentSection(-1);
    }
}

bool CRenderSection::IsCurrent() const
{
    return m_iIndex != -1 && m_pxStats->GetCurrentSection() == m_iIndex;
}

}  // namespace Vesk
