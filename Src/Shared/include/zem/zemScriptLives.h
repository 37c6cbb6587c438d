#pragma once
// Lives that script wrappers of shared-model records are tied to, for
// records that are copied as values (CZslScriptLife is for objects that are
// not).
//
// The life that script references to a list's entries are tied to. The list
// ends it whenever its entries may have moved or gone (an entry added or
// removed, a resize, a clear, an assignment), so a reference a script kept
// reports VM error 4 instead of reaching storage the list has let go. A copy
// starts with no life of its own.
#include "zsl/zslInstance.h"

#include <memory>

namespace ZEM {

class CEntryLife
{
public:
    CEntryLife() = default;
    CEntryLife(const CEntryLife&) {}
    CEntryLife& operator=(const CEntryLife&)
    {
        End();
        return *this;
    }
    ~CEntryLife() { End(); }

    // Made on first use: most lists never hand an entry to a script.
    const CClassInstance::CLifePtr& Get() const
    {
        if (m_pxLife == nullptr) {
            m_pxLife = std::make_shared<CClassInstance::CLife>();
        }
        return m_pxLife;
    }
    // References handed out so far dangle; later ones get a new life.
    void End()
    {
        if (m_pxLife != nullptr) {
            m_pxLife->m_bAlive = false;
            m_pxLife.reset();
        }
    }

private:
    mutable CClassInstance::CLifePtr m_pxLife;
};

// The life of one record: it ends with the record. A copy or an assignment
// gives the record no other life: wrappers show the object, not its values.
class CRecordLife
{
public:
    CRecordLife() = default;
    CRecordLife(const CRecordLife&) {}
    CRecordLife& operator=(const CRecordLife&) { return *this; }
    ~CRecordLife()
    {
        if (m_pxLife != nullptr) {
            m_pxLife->m_bAlive = false;
        }
    }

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

}  // namespace ZEM
