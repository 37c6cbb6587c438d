#pragma once
// User data of list and tree items. An item made by a script belongs to its
// script object, which the lists hand back to scripts; the script wrappers
// that merely show an item die with it.
#include "yem/yStr.h"
#include "zsl/zslBindCall.h"
#include "zsl/zslInstance.h"

#include <cstdint>

namespace Weve {

class CItemData : public CZslScriptBacked
{
public:
    CItemData() = default;
    ~CItemData() override;
    CItemData(const CItemData&) = delete;
    CItemData& operator=(const CItemData&) = delete;

    // The script object the item belongs to (null: none).
    virtual void AttachScriptObject(CClassInstance* p_pxObject) { m_pxScript = p_pxObject; }
    CClassInstance* GetScriptObject() const override { return m_pxScript; }
    const CClassInstance::CLifePtr& GetScriptLife() const;

private:
    CClassInstance* m_pxScript = nullptr;
    mutable CClassInstance::CLifePtr m_pxScriptLife;
};

class CItemDataString : public CItemData
{
public:
    YStr m_sData;
};

class CItemDataInt : public CItemData
{
public:
    int32_t m_iData = 0;
};

}  // namespace Weve

template <>
struct CZslNativeLife<Weve::CItemData>
{
    static CClassInstance::CLifePtr Of(const Weve::CItemData* p_pkItem) { return p_pkItem->GetScriptLife(); }
};
template <>
struct CZslNativeLife<Weve::CItemDataString>
{
    static CClassInstance::CLifePtr Of(const Weve::CItemData* p_pkItem) { return p_pkItem->GetScriptLife(); }
};
template <>
struct CZslNativeLife<Weve::CItemDataInt>
{
    static CClassInstance::CLifePtr Of(const Weve::CItemData* p_pkItem) { return p_pkItem->GetScriptLife(); }
};
