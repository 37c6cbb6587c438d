#include "zslCompileError.h"

namespace {

const char* StagePrefixFormat(int32_t p_iStage)
{
    static const char* const kapkStages[] = {"(Parser) %s", "(Backend) %s", "(CodeGen) %s",
                                             "(VM) %s",     "(Wrapper) %s", "(System) %s"};
    if (p_iStage < 0 || p_iStage >= static_cast<int32_t>(sizeof kapkStages / sizeof kapkStages[0])) {
        return "%s";
    }
    return kapkStages[p_iStage];
}

YStr FormatCode(int32_t p_iCode, const char* p_pkFile, int32_t p_iLine, const char* p_pkText1,
                const char* p_pkText2)
{
    switch (p_iCode) {
    case CCompileError::kiCodeInternal:
        return YStr::Create("%s: %d: internal error: %s%s", p_pkFile, p_iLine, p_pkText1, p_pkText2);
    case CCompileError::kiCodeUndeclaredType:
        return YStr::Create("%s: %d: undeclared type: %s%s", p_pkFile, p_iLine, p_pkText1, p_pkText2);
    case CCompileError::kiCodeIncompatibleObject:
        return YStr::Create("Incompatible object for call; the method reference you provided is for class %s "
                            "but the object you provided if of type %s",
                            p_pkText1, p_pkText2);
    case CCompileError::kiCodeStaticCallOfMethod:
        return YStr::Create("Attempt to do a static call of a non-static method (method %s in class %s)",
                            p_pkText1, p_pkText2);
    default:
        return YStr::Create("%s: %d: error %d: %s%s", p_pkFile, p_iLine, p_iCode, p_pkText1, p_pkText2);
    }
}

}  // namespace

CCompileError::CCompileError() : m_sMessage("no error"), m_sFileName("<unknown file>") {}

void CCompileError::Set(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2,
                        int32_t p_iLine)
{
    const YStr sText = FormatCode(p_iCode, m_sFileName.c_str(), p_iLine + 1, p_pkText1 ? p_pkText1 : "",
                                  p_pkText2 ? p_pkText2 : "");
    m_sMessage = YStr::Create(StagePrefixFormat(p_iStage), sText.c_str());
}
