#pragma once
// The error record of the script compiler and runtime: the last message,
// stage prefix included, and the file it concerns. The process keeps one for
// its last error; every build driver and parser keeps its own.
#include "yem/yStr.h"

#include <cstdint>

// Where Report sends a message. Installed process-wide; the default writes
// standard output and the "Zsl" log channel, and shows no message box: only a program that wants the box installs one,
// so batch compiles and tests never block on a dialog.
class CCompileReportSink
{
public:
    virtual ~CCompileReportSink() = default;
    virtual void WriteStdout(const char* p_pkText) = 0;
    virtual void WriteLog(const char* p_pkText) = 0;
    virtual void ShowMessageBox(const char* p_pkText, const char* p_pkTitle) = 0;
};

class CCompileError
{
public:
    // Stages prefix the message ("(Parser) ..."); any other number adds none.
    static constexpr int32_t kiStageParser = 0;
    static constexpr int32_t kiStageBackend = 1;
    static constexpr int32_t kiStageCodeGen = 2;
    static constexpr int32_t kiStageVM = 3;
    static constexpr int32_t kiStageWrapper = 4;
    static constexpr int32_t kiStageSystem = 5;

    // Message codes the runtime raises (the full list: zslMessageTable.h).
    static constexpr int32_t kiCodeInternal = 7;
    static constexpr int32_t kiCodeUndeclaredType = 10;
    static constexpr int32_t kiCodeIncompatibleObject = 57;
    static constexpr int32_t kiCodeStaticCallOfMethod = 58;

    // Report flags, tested in the order stdout, log, box.
    static constexpr uint32_t kiReportLog = 2;
    static constexpr uint32_t kiReportStdout = 4;
    static constexpr uint32_t kiReportBox = 8;

    CCompileError();

    // Formats the message of p_iCode (compared unsigned; beyond the table the
    // "unknown error" text) with the record's file name, p_iLine + 1 and the
    // two texts (null counts as empty), then wraps it in the stage prefix.
    // The texts are only ever arguments, never formats.
    void Set(int32_t p_iStage, int32_t p_iCode, const char* p_pkText1, const char* p_pkText2, int32_t p_iLine);

    // Writes the message, verbatim, to the outputs the flags select.
    void Report(uint32_t p_iFlags) const;

    const YStr& GetMessage() const { return m_sMessage; }
    void SetMessage(const YStr& p_krMessage) { m_sMessage = p_krMessage; }
    const YStr& GetFileName() const { return m_sFileName; }
    void SetFileName(const YStr& p_krFileName) { m_sFileName = p_krFileName; }
    bool HasError() const { return !m_sMessage.IsEmpty(); }
    void Clear() { m_sMessage.Empty(); }

    // Installs the sink for all records (null: the default one); returns the
    // sink used before.
    static CCompileReportSink* SetReportSink(CCompileReportSink* p_pxSink);
    // Standard output and the log channel "Zsl" (yLogHook.h), no box; a sink that adds the box passes
    // the other outputs on to it.
    static CCompileReportSink& GetDefaultReportSink();

private:
    YStr m_sMessage;
    YStr m_sFileName;
};
