#pragma once
// The life that script wrappers borrowing a native object are tied to: it
// ends with the object, and the wrappers report VM error 4 after.
#include "zsl/zslInstance.h"

#include <memory>

class CZslScriptLife
{
public:
    CZslScriptLife() = default;
    ~CZslScriptLife()
    {
        if (m_pxLife != nullptr) {
            m_pxLife->m_bAlive = false;
        }
    }
    CZslScriptLife(const CZslScriptLife&) = delete;
    CZslScriptLife& operator=(const CZslScriptLife&) = delete;

    // Made on first use: most objects are never shown to a script.
    const CClassInstance::CLifePtr& Get() const
    {
        if (m_pxLife == nullptr) {
            m_pxLife = std::make_shared<CClassInstance::CLife>();
        }
        return m_pxLife;
    }

private:
    mutable CClassInstance::CLifePtr m_pxLife;
};
