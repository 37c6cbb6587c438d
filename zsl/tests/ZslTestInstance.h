#pragma once
// A script instance class for tests: counts its deletions and records the
// operand stack it sees when a method is called.
#include "zsl/zslInstance.h"
#include "zsl/zslVMContext.h"

#include <vector>

namespace zsltest {

class CTestInstance : public CClassInstance
{
public:
    CTestInstance(CZSLProcess* p_pxProcess, int32_t p_iTypeId, uint32_t p_iFlags, int* p_piDeleted = nullptr)
        : CClassInstance(p_pxProcess, p_iTypeId, p_iFlags), m_piDeleted(p_piDeleted)
    {
    }
    ~CTestInstance() override
    {
        if (m_piDeleted != nullptr) {
            ++*m_piDeleted;
        }
    }

    // Serves method 5 only: records the stack and writes 77 into the result
    // cell below the arguments.
    bool CallMethod(int32_t p_iIndex, CVMContext* p_pxContext) override
    {
        m_viSeenStack.clear();
        for (int32_t i = 0; i < p_pxContext->m_xStack.GetTop(); ++i) {
            m_viSeenStack.push_back(IntFromCell(p_pxContext->m_xStack.GetAt(i)));
        }
        m_iSeenDepth = p_pxContext->GetCallDepth();
        if (p_iIndex != 5) {
            return false;
        }
        p_pxContext->m_xStack.SetAt(p_pxContext->m_xStack.GetTop() - 1 - m_iArgCount, CellFromInt(77));
        return true;
    }
    CClassInstance* Clone() const override { return new CTestInstance(*this); }
    CClassInstance* GetBasePart() const override { return m_pxBase; }
    CClassInstance* GetMemberHolder(int32_t p_iIndex, CZSLProcess*) override
    {
        m_iAskedMember = p_iIndex;
        return nullptr;
    }
    bool IsNativeInstance() const override { return false; }
    bool CarriesNativeObject() const override { return m_bCarries; }

    int* m_piDeleted;
    CClassInstance* m_pxBase = nullptr;
    bool m_bCarries = true;
    int32_t m_iArgCount = 0;
    int32_t m_iAskedMember = -1;
    int32_t m_iSeenDepth = 0;
    std::vector<int32_t> m_viSeenStack;

private:
    CTestInstance(const CTestInstance& p_krSource)
        : CClassInstance(p_krSource),
          m_piDeleted(nullptr),
          m_pxBase(p_krSource.m_pxBase),
          m_bCarries(p_krSource.m_bCarries)
    {
    }
};

}  // namespace zsltest
