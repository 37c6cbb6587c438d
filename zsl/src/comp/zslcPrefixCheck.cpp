/*
 * Works out the prefix a script name must begin with from its kind and CTypePart, compares the
 * name with it and hands a mismatch to ZslcAddPrefixViolation. The three Check functions ask
 * IsChecked first, then call the matching Required function, which puts TypeTail behind "m_",
 * "ms_", "p_" or nothing; TypeTail in turn ends with the letters from GetTypePrefix. A mismatch
 * yields a line of text and false, and the caller goes on. The mask and the switch are globals
 * these checks share, so code that changes them for a while has to put the old values back.
 */
#include "zslcPrefixCheck.h"

#include "zsl/zslTypeMgr.h"
#include "zslcMessages.h"

#include <cstring>

namespace {

uint32_t s_iPrefixMask = kiPrefixCheckAll;
bool s_bPrefixChecksEnabled = true;

// The switch and the mask are independent, so switching off and on again keeps the selection. With
// mask 5, members (1) and locals (4) are checked, while parameters are not, as 5 & 2 is 0.
bool IsChecked(uint32_t p_iKindBit)
{
    return s_bPrefixChecksEnabled && (s_iPrefixMask & p_iKindBit) != 0;
}

bool IsArray(const CTypePart& p_krType)
{
    // An array type without an element part does not count as an array here, which lets TypeTail
    // dereference GetElementPart() without a test of its own.
    return p_krType.m_iTypeId == kiTypeArray && p_krType.GetElementPart() != nullptr;
}

// "r" / "p" for the qualifier, then the array part and the type letter.
YStr TypeTail(const CTypeMgr* p_pkTypes, const CTypePart& p_krType, bool p_bWithReference)
{
    // The pieces are appended in a fixed order: a reference to an array of int pointers gives "r",
    // "a", "p", "i", so such a parameter needs "p_rapi".
    YStr sTail;
    if (p_bWithReference && p_krType.m_iQualifier == kiQualReference) {
        sTail += 'r';
    } else if (p_krType.m_iQualifier == kiQualPointer) {
        sTail += 'p';
    }
    int32_t iLetterType = p_krType.m_iTypeId;
    if (IsArray(p_krType)) {
        const CTypePart& krElement = p_krType.GetElementPart()->m_xElement;
        sTail += 'a';
        if (krElement.IsPointer()) {
            sTail += 'p';
        }
        // Only one array level is unwrapped: an element that is itself an array goes to
        // GetTypePrefix by its type id and adds no second "a".
        iLetterType = krElement.m_iTypeId;
    }
    sTail += GetTypePrefix(p_pkTypes, iLetterType);
    return sTail;
}

bool StartsWith(const YStr& p_krName, const YStr& p_krPrefix)
{
    // The length limits the comparison to the prefix, so what follows it does not matter: for "i",
    // both "iCount" and "index" pass.
    return p_krName.Compare(p_krPrefix.c_str(), p_krPrefix.GetLength()) == 0;
}

void AddViolation(const char* p_pkFormat, const YStr& p_krFile, int32_t p_iLine, const YStr& p_krName,
                  const YStr& p_krPrefix)
{
    ZslcAddPrefixViolation(
        YStr::Create(p_pkFormat, p_krFile.c_str(), static_cast<int>(p_iLine), p_krName.c_str(), p_krPrefix.c_str()));
}

// The loop counters an int local may be called instead.
bool IsCounterName(const YStr& p_krName)
{
    static const char* const kapkNames[] = {"j", "k", "l", "m", "n", "jC", "kC", "lC", "mC", "nC"};
    for (const char* pkName : kapkNames) {
        // The whole name has to match, so "j" passes and "j2" does not. Names beginning with "i"
        // need no entry, since they meet the int prefix anyway.
        if (p_krName == pkName) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SetPrefixCheckMask(uint32_t p_iMask)
{
    s_iPrefixMask = p_iMask;
}

uint32_t GetPrefixCheckMask()
{
    return s_iPrefixMask;
}

void SetPrefixChecksEnabled(bool p_bEnabled)
{
    s_bPrefixChecksEnabled = p_bEnabled;
}

bool ArePrefixChecksEnabled()
{
    return s_bPrefixChecksEnabled;
}

YStr GetTypePrefix(const CTypeMgr* p_pkTypes, int32_t p_iTypeId)
{
    switch (p_iTypeId) {
    case kiTypeInt:
        return YStr("i");
    case kiTypeBool:
        return YStr("b");
    case kiTypeReal:
        return YStr("f");
    case kiTypeChar:
        return YStr("c");
    case kiTypeBitset:
        return YStr("dw");
    case kiTypeVec2:
    case kiTypeVec3:
    case kiTypeVec4:
        return YStr("v");
    case kiTypeMat2:
    case kiTypeMat3:
    case kiTypeMat4:
        return YStr("m");
    case kiTypeString:
        return YStr("s");
    default:
        break;
    }
    // Without a type manager the text stays empty and ends as "x", so a type adds at least one
    // character to the prefix.
    YStr sRegistered = p_pkTypes != nullptr ? p_pkTypes->GetTypePrefix(p_iTypeId) : YStr();
    return sRegistered.IsEmpty() ? YStr("x") : sRegistered;
}

YStr RequiredMemberPrefix(const CTypeMgr* p_pkTypes, bool p_bStatic, const CTypePart& p_krType)
{
    YStr sPrefix(p_bStatic ? "ms_" : "m_");
    sPrefix += TypeTail(p_pkTypes, p_krType, true);
    return sPrefix;
}

YStr RequiredParamPrefix(const CTypeMgr* p_pkTypes, const CTypePart& p_krType)
{
    YStr sPrefix("p_");
    sPrefix += TypeTail(p_pkTypes, p_krType, true);
    return sPrefix;
}

YStr RequiredLocalPrefix(const CTypeMgr* p_pkTypes, const CTypePart& p_krType)
{
    // The false keeps the "r" out: a local reference to int needs just "i", a local pointer to int
    // "pi".
    return TypeTail(p_pkTypes, p_krType, false);
}

bool CheckMemberPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, bool p_bStatic, const CTypePart& p_krType,
                       const YStr& p_krFile, int32_t p_iLine)
{
    if (!IsChecked(kiPrefixCheckMembers)) {
        return true;
    }
    const YStr sPrefix = RequiredMemberPrefix(p_pkTypes, p_bStatic, p_krType);
    if (StartsWith(p_krName, sPrefix)) {
        return true;
    }
    AddViolation("%s(%d) : invalid prefix of member variable %s. must be %s", p_krFile, p_iLine, p_krName, sPrefix);
    return false;
}

bool CheckParamPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, const CTypePart& p_krType, const YStr& p_krFile,
                      int32_t p_iLine)
{
    if (!IsChecked(kiPrefixCheckParams)) {
        return true;
    }
    const YStr sPrefix = RequiredParamPrefix(p_pkTypes, p_krType);
    if (StartsWith(p_krName, sPrefix)) {
        return true;
    }
    if (p_krType.m_iQualifier != kiQualReference) {
        AddViolation("%s(%d) : invalid prefix of parameter variable %s. must be %s", p_krFile, p_iLine, p_krName,
                     sPrefix);
        return false;
    }
    // An out parameter may say so: "po_ri" beside "p_ri".
    YStr sOutPrefix = sPrefix;
    // Index 1 lies between "p" and "_", so this relies on RequiredParamPrefix starting with "p_".
    sOutPrefix.Insert(1, 'o');
    if (StartsWith(p_krName, sOutPrefix)) {
        return true;
    }
    // AddViolation has room for one prefix only, so the line with both spellings is built here.
    ZslcAddPrefixViolation(YStr::Create("%s(%d) : invalid prefix of parameter variable %s. must be %s or %s",
                                        p_krFile.c_str(), static_cast<int>(p_iLine), p_krName.c_str(),
                                        sOutPrefix.c_str(), sPrefix.c_str()));
    return false;
}

bool CheckLocalPrefix(const CTypeMgr* p_pkTypes, const YStr& p_krName, const CTypePart& p_krType, const YStr& p_krFile,
                      int32_t p_iLine)
{
    if (!IsChecked(kiPrefixCheckLocals)) {
        return true;
    }
    // An int pointer called "k" gets no exemption and must begin with "pi"; an array of int has
    // the array type id and needs "ai".
    const bool bPlainInt = p_krType.m_iTypeId == kiTypeInt && p_krType.m_iQualifier == kiQualValue;
    if (bPlainInt && IsCounterName(p_krName)) {
        return true;
    }
    const YStr sPrefix = RequiredLocalPrefix(p_pkTypes, p_krType);
    if (StartsWith(p_krName, sPrefix)) {
        return true;
    }
    AddViolation("%s(%d) : invalid prefix of local variable %s. must be %s", p_krFile, p_iLine, p_krName, sPrefix);
    return false;
}
