#pragma once
// The naming convention the compiler enforces on script code: member
// variables, parameters and locals begin with a prefix that spells their
// kind and type ("m_i", "ms_s", "p_rx", "pv" ...). A violation appends one
// line to the build's violation list (zslcMessages.h) and does not stop the
// build; the script system front fails the compile afterwards.
#include "yem/yStr.h"
#include "zsl/zslType.h"

#include <cstdint>

class CTypeMgr;

// Bits of the check mask: which kinds of names are checked.
constexpr uint32_t kiPrefixCheckMembers = 1;
constexpr uint32_t kiPrefixCheckParams = 2;
constexpr uint32_t kiPrefixCheckLocals = 4;
constexpr uint32_t kiPrefixCheckAll = 7;

// Process-wide switches: the mask (7 at start) and the on/off switch the
// script shell uses around ad-hoc statements (on at start).
void SetPrefixCheckMask(uint32_t p_iMask);
uint32_t GetPrefixCheckMask();
void SetPrefixChecksEnabled(bool p_bEnabled);
bool ArePrefixChecksEnabled();

// The type letter(s) of a type id: "i", "b", "f", "c", "dw", "v", "m", "s",
// else the prefix registered with the type manager (may be null), else "x".
YStr GetTypePrefix(const CTypeMgr* p_pkTypes, int32_t p_iTypeId);

// The prefix a name of that kind and type must begin with.
YStr RequiredMemberPrefix(const CTypeMgr* p_pkTypes, bool p_bStatic, const CTypePart& p_krType);
YStr RequiredParamPrefix(const CTypeMgr* p_pkTypes, const CTypePart& p_krType);
YStr RequiredLocalPrefix(const CTypeMgr* p_pkTypes, const CTypePart& p_krType);

// True when the name passes (or its kind is not checked); false after
// appending the violation line. p_iLine is the parser's 0-based line, printed
// as it stands.
bool CheckMemberPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, bool p_bStatic, const CTypePart& p_krType,
                       const YStr& p_krFile, int32_t p_iLine);
bool CheckParamPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, const CTypePart& p_krType, const YStr& p_krFile,
                      int32_t p_iLine);
bool CheckLocalPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, const CTypePart& p_krType, const YStr& p_krFile,
                      int32_t p_iLine);
