#pragma once
// The error record of a script process: the last compiler or runtime message
// and the file it concerns. An empty message means no error.
#include "yStr.h"

#include <cstdint>

class CCompileError
{
public:
    // Stages prefix the message ("(Parser) ...").
    static constexpr int32_t kiStageParser = 0;
    static constexpr int32_t kiStageBackend = 1;
    static constexpr int32_t kiStageCodeGen = 2;
    static constexpr int32_t kiStageVM = 3;
    static constexpr int32_t kiStageWrapper = 4;
    static constexpr int32_t kiStageSystem = 5;

    // Message codes the runtime raises.
    static constexpr int32_t kiCodeInternal = 7;
    static constexpr int32_t kiCodeUndeclaredType = 10;
    static constexpr int32_t kiCodeIncompatibleObject = 57;
    static constexpr int32_t kiCodeStaticCallOfMethod = 58;

    CCompileError();

    // Formats the message of p_iCode with the two texts (null counts as
    // empty), the record's file name and p_iLine + 1, and prefixes the stage.
    void Set(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);

    const YStr& GetMessage() const { return m_sMessage; }
    void SetMessage(const YStr& p_rkMessage) { m_sMessage = p_rkMessage; }
    const YStr& GetFileName() const { return m_sFileName; }
    void SetFileName(const YStr& p_rkFileName) { m_sFileName = p_rkFileName; }
    bool HasError() const { return !m_sMessage.IsEmpty(); }
    void Clear() { m_sMessage.Empty(); }

private:
    YStr m_sMessage;
    YStr m_sFileName;
};
