#pragma once
// The life record of a sequencer object that scripts may hold: it ends
// with the object, so a script that kept one gets VM error 4 instead of
// reaching freed memory.
#include "zsl/zslBindCall.h"
#include "zsl/zslInstance.h"

#include <memory>

namespace cln {

class CSeqLife
{
public:
    CSeqLife() = default;
    ~CSeqLife() { m_pxLife->m_bAlive = false; }
    CSeqLife(const CSeqLife&) = delete;
    CSeqLife& operator=(const CSeqLife&) = delete;

    const CClassInstance::CLifePtr& Get() const { return m_pxLife; }

private:
    CClassInstance::CLifePtr m_pxLife = std::make_shared<CClassInstance::CLife>();
};

}  // namespace cln

// The sequencer's script-visible objects give their life record.
template <class T>
requires requires(const T& p_krObject)
{
    p_krObject.GetLife();
}
struct CZslNativeLife<T>
{
    static CClassInstance::CLifePtr Of(const T* p_pkObject)
    {
        return p_pkObject != nullptr ? p_pkObject->GetLife().Get() : nullptr;
    }
};
