#pragma once
// The key managers behind typed attribute sets: which keys an object type
// has, their value types, defaults and group bits.
#include "yem/DynArray.h"
#include "yem/yStr.h"

#include <cstdint>

class CPropDB;
class YArc;

namespace ZEM {

// Value type numbers, as stored in key definitions.
const int32_t kiAttribAnyType = -1;
const int32_t kiAttribFloat = 1;
const int32_t kiAttribBool = 2;
const int32_t kiAttribInt = 3;
const int32_t kiAttribString = 4;
const int32_t kiAttribGameTime = 5;

extern const char* const kpkAttribsChannel;

// "float", "bool", "int", "string", "gametime", else "unknown".
const char* AttribTypeName(int32_t p_iType);

// Keys read from the definition file carry this bit, so it selects them all.
const uint32_t kdwAllDefinedKeys = 0x80000000u;

class CAttribKeyDef
{
public:
    YStr m_sName;
    YStr m_sDefault;
    int32_t m_iType = kiAttribString;
    uint32_t m_dwGroups = 0;
};

// One object type: its code (first four name characters, the first in the
// lowest byte; 0 for the root) and its keys in index order.
class CAttribType
{
public:
    uint32_t m_dwCode = 0;
    DynArray<CAttribKeyDef> m_axKeys;
};

// Attribute sets hold a pointer to one and never own it.
class CAttribKeyMgr
{
public:
    virtual ~CAttribKeyMgr() = default;
    virtual int32_t NumKeys(uint32_t p_dwCode) const = 0;
    // Null for an unknown type or an index outside its keys.
    virtual const CAttribKeyDef* GetKeyDef(uint32_t p_dwCode, int32_t p_iIndex) const = 0;
    // Index of the key, -1 when absent.
    virtual int32_t FindKey(uint32_t p_dwCode, const YStr& p_krName, int32_t p_iType) = 0;
    // Group bits for a text of category names.
    virtual uint32_t GetGroupMask(const YStr& p_krNames) const = 0;
};

// Reads "attribs_def.txt": a fixed table of types, each with its ordered
// keys, and at most 31 category names for the group bits.
class CTypedFixKeyMgr : public CAttribKeyMgr
{
public:
    static constexpr int32_t kiMaxCategories = 31;

    int32_t NumKeys(uint32_t p_dwCode) const override;
    const CAttribKeyDef* GetKeyDef(uint32_t p_dwCode, int32_t p_iIndex) const override;
    // The type argument is not used: the first key of that name wins.
    int32_t FindKey(uint32_t p_dwCode, const YStr& p_krName, int32_t p_iType) override;
    // Pieces split at blanks and commas; "all" gives every bit.
    uint32_t GetGroupMask(const YStr& p_krNames) const override;

    // False, and nothing changed, when the file cannot be loaded.
    virtual bool Load(const char* p_pkPath);
    // The same on a tree already loaded; p_pkPath names it in warnings.
    void LoadFromDB(const CPropDB& p_krDB, const char* p_pkPath);

    // Categories, then types with their keys. Reading replaces everything
    // only once the whole form has arrived.
    void DoYArc(YArc& p_rxArc);

    // The whole table as one warning.
    void Dump() const;

    const YStr& GetCategory(int32_t p_iIndex) const { return m_asCategories[p_iIndex]; }
    const DynArray<CAttribType>& GetTypes() const { return m_axTypes; }

private:
    const CAttribType* FindType(uint32_t p_dwCode) const;

    YStr m_asCategories[kiMaxCategories];
    DynArray<CAttribType> m_axTypes;
};

// Keys made on first use, the same list for every type code. For sets whose
// keys the definition file does not know.
class CDynKeyMgr : public CAttribKeyMgr
{
public:
    int32_t NumKeys(uint32_t p_dwCode) const override;
    const CAttribKeyDef* GetKeyDef(uint32_t p_dwCode, int32_t p_iIndex) const override;
    // Appends a missing key (empty default, the requested type, all groups).
    int32_t FindKey(uint32_t p_dwCode, const YStr& p_krName, int32_t p_iType) override;
    uint32_t GetGroupMask(const YStr& p_krNames) const override;

private:
    DynArray<CAttribKeyDef> m_axKeys;
};

}  // namespace ZEM
