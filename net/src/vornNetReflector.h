#pragma once
// The client's net reflector: an entry list with string-keyed parameters.
// Its active side is switched off in this program: it never reports active
// and locking and notifying do nothing.
#include "yem/yStr.h"

#include <cstdint>
#include <utility>
#include <vector>

class CNetReflectorInfo
{
public:
    YStr m_sName;
    YStr m_sRemoteAddress;
    YStr m_sLocalAddress;
    YStr m_sText4;
    YStr m_sText5;
    YStr m_sText6;
    uint8_t m_iLocal = 0;

    // Keys are unique and compared case-sensitively; insertion order is kept.
    bool HasParam(const YStr& p_krKey) const;
    // The empty text for an absent key.
    YStr GetParam(const YStr& p_krKey) const;
    void SetParam(const YStr& p_krKey, const YStr& p_krValue);
    // Sets only when the value (empty when absent) changes.
    void UpdateParam(const YStr& p_krKey, const YStr& p_krValue);
    void CopyParams(const CNetReflectorInfo& p_krOther);
    // "key:value\n" per pair; the null text for no pairs.
    YStr ParamsToText() const;
    int32_t NumParams() const { return static_cast<int32_t>(m_vxParams.size()); }

private:
    int32_t FindParam(const YStr& p_krKey) const;

    std::vector<std::pair<YStr, YStr>> m_vxParams;
};

class CNetReflector
{
public:
    bool IsActive() const { return false; }
    void Lock() {}
    void Unlock() {}
    void Notify() {}

    CNetReflectorInfo m_xOwn;
    std::vector<CNetReflectorInfo> m_vxEntries;
};
