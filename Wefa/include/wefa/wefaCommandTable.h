#pragma once
// A window's command table: command name -> script procedure or native handler.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>
#include <memory>

namespace Weve {

// Windows derive from this to give native command handlers.
class CCommandTarget
{
public:
    virtual ~CCommandTarget() = default;
};

using FCommandHandler = void (CCommandTarget::*)();

// An owned script procedure reference; the script binding supplies the real one.
class CCommandProcedure
{
public:
    virtual ~CCommandProcedure() = default;
    virtual std::unique_ptr<CCommandProcedure> Clone() const = 0;
    // Runs the procedure; its result is not used.
    virtual void Call() const {}
};

constexpr int32_t kiCommandNative = 0;
constexpr int32_t kiCommandScript = 1;

struct CCommandEntry
{
    YStr m_sName;
    int32_t m_iKind = kiCommandNative;
    std::shared_ptr<const CCommandProcedure> m_pxProcedure;
    FCommandHandler m_fnHandler = nullptr;  // null: none
};

class CCommandTable
{
public:
    int32_t Find(const YStr& p_krName) const;
    const CCommandProcedure* GetProcedure(const YStr& p_krName) const;
    FCommandHandler GetHandler(const YStr& p_krName) const;
    void Set(const CCommandEntry& p_krEntry);
    bool Remove(const YStr& p_krName);
    void Clear() { m_axEntries.SetArraySize(0); }
    int32_t NumEntries() const { return m_axEntries.NumEntries(); }

private:
    DynArray<CCommandEntry> m_axEntries;
};

}  // namespace Weve
