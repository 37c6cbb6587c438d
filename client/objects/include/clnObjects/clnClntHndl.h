#pragma once
// CClntHndl: the client's name of one of its objects. The low 16 bits are the
// slot of the object table, the high 16 bits the slot's generation; -1 is no
// object. A handle owns nothing and resolves only while its generation is
// the slot's current one, so a kept handle never reaches a later object.
#include <cstdint>

class CObj;

class CClntHndl
{
public:
    static constexpr int32_t kiNone = -1;

    CClntHndl() = default;
    explicit CClntHndl(int32_t p_iData) : m_iData(p_iData) {}

    int32_t AsInt() const { return m_iData; }
    // The object of the current object manager; null for -1, a stale
    // handle or while no manager exists.
    CObj* GetObj() const;
    void Invalidate() { m_iData = kiNone; }
    bool IsValid() const { return GetObj() != nullptr; }
    CClntHndl& operator=(int32_t p_iData)
    {
        m_iData = p_iData;
        return *this;
    }

    bool operator==(const CClntHndl& p_krOther) const { return m_iData == p_krOther.m_iData; }
    bool operator!=(const CClntHndl& p_krOther) const { return m_iData != p_krOther.m_iData; }

private:
    int32_t m_iData = kiNone;
};
