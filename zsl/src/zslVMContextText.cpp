// Texts that describe where a context stands: the current frame, the walk
// over all saved frames and the registers.
#include "zsl/zslClassDesc.h"
#include "zsl/zslProcess.h"
#include "zsl/zslProgramMethods.h"
#include "zsl/zslProgramProcs.h"
#include "zsl/zslTypeMgr.h"
#include "zsl/zslVMContext.h"
#include "zsl/zslVMError.h"

namespace {

// Lines of a stack trace before it is cut short.
constexpr int32_t kiMaxTraceLines = 30;

// Pads the number to four places and turns the blanks into dashes, so 7 gives "<---7" and 12 gives
// "<--12"; a number of five digits just widens the text.
YStr FrameNumber(int32_t p_iNumber)
{
    YStr sNumber = YStr::Create("<%4i", p_iNumber);
    sNumber.Replace(' ', '-');
    return sNumber;
}

// Slots 0 to 2 are named by number alone, before the null check, so they have a text even without
// a process or class. Other slots need both, one for the signature and one for its type names, and
// give an empty text when either is null.
YStr MethodText(const CZSLProcess* p_pkProcess, const CClassDesc* p_pkClass, int32_t p_iVI)
{
    switch (p_iVI) {
    case 0:
        return YStr("constructor");
    case 1:
        return YStr("destructor");
    case 2:
        return YStr("op_Assign");
    default:
        break;
    }
    if (p_pkProcess == nullptr || p_pkClass == nullptr) {
        return YStr();
    }
    return p_pkClass->m_xMethods.GetSignature(p_iVI).GetSignatureText(p_pkProcess->GetTypeMgr(), false);
}

}  // namespace

YStr CVMContext::GetMethodText() const
{
    return MethodText(m_pxProcess, m_pxCC, m_iVI);
}

YStr CVMContext::GetEntryText() const
{
    if (m_pxEntryCC == nullptr) {
        return YStr("<native>");
    }
    return YStr::Create("%s::%s", m_pxEntryCC->m_sName.c_str(),
                        MethodText(m_pxProcess, m_pxEntryCC, m_iEntryVI).c_str());
}

// " Class::method, in File: '...', Line: n\n" of the current frame.
YStr CVMContext::GetFrameLine() const
{
    YStr sLine = YStr::Create(" %s::%s", m_pxCC->m_sName.c_str(), GetMethodText().c_str());
    // Without line entries the frame line ends after the method name, since a location could not
    // name a line.
    if (m_pxCS != nullptr && m_pxCS->m_viLines.NumEntries() > 0) {
        sLine += YStr(", in ");
        sLine += GetCodeLocationText(m_pxCS, m_iIP);
    }
    sLine += '\n';
    return sLine;
}

YStr CVMContext::GetCallStackText() const
{
    if (m_pxCC == nullptr || m_pxCS == nullptr) {
        return YStr("Terminator\n");
    }
    YStr sText = YStr::Create("%s::%s", m_pxCC->m_sName.c_str(), GetMethodText().c_str());
    if (m_pxCS->m_viLines.NumEntries() > 0) {
        sText += YStr(", in ");
        sText += GetCodeLocationText(m_pxCS, m_iIP);
        sText += '\n';
    } else {
        sText += YStr(" - no line info available, debug mode is disabled!\n");
    }
    return sText;
}

YStr CVMContext::GetStackTraceText() const
{
    YStr sText = m_pxCC != nullptr ? YStr::Create("      %s::%s\n", m_pxCC->m_sName.c_str(), GetMethodText().c_str())
                                   : YStr("      Terminator\n");
    // Popping destroys frames, so the walk runs on a copy and this context can still be used after
    // the report.
    CVMContext xCopy(m_pxProcess);
    xCopy.CopyFrom(*this);
    int32_t iNumber = 0;
    int32_t iPrinted = 0;
    YStr sPrevious;
    bool bRepeating = false;
    while (xCopy.GetCallStackSize() > 0) {
        // Cleared before each pop, so the flag read below tells about this frame and not an
        // earlier one.
        xCopy.m_bStop = false;
        xCopy.PopFrame(true);
        // The pop that empties the call stack leaves no frame to describe, so the walk ends
        // without a line for it.
        if (xCopy.GetCallStackSize() == 0) {
            break;
        }
        if (xCopy.m_bStop) {
            sText += FrameNumber(iNumber);
            sText += YStr(" Terminator\n");
            continue;
        }
        if (xCopy.m_pxCC == nullptr) {
            sText += YStr("<-- ??? (outside ZSL)\n");
        } else {
            const YStr sLine = xCopy.GetFrameLine();
            // Equal neighbours collapse into one line, which keeps a recursion short. Frames A, B,
            // B, B, C print A as 0, B as 1, then the "[...]" mark and C as 4: hidden frames still
            // advance the number, so the gap shows how many were left out.
            if (sLine == sPrevious) {
                bRepeating = true;
            } else {
                if (bRepeating) {
                    sText += YStr("      [...]\n");
                    bRepeating = false;
                }
                sText += FrameNumber(iNumber);
                sText += sLine;
                sPrevious = sLine;
                ++iPrinted;
            }
        }
        // Counts printed frame lines and not frames, so a deep recursion of equal frames does not
        // use up the limit.
        if (iPrinted > kiMaxTraceLines) {
            sText += YStr("    [...]\n");
            break;
        }
        ++iNumber;
    }
    // The walk borrowed the saved temporaries lists; they stay with us.
    xCopy.m_pxTemps = nullptr;
    return sText;
}

YStr CVMContext::GetRegistersText() const
{
    YStr sText = YStr::Create("CS = %p \t\t", static_cast<const void*>(m_pxCS));
    sText += YStr::Create("IP = %i \t\t\n", m_iIP);
    sText += YStr::Create("CC = %p \t\t", static_cast<const void*>(m_pxCC));
    sText += YStr::Create("CI = %p \t\t\n", static_cast<const void*>(m_pxCI));
    sText += YStr::Create("FP = %i \t\t", m_iFP);
    // The cast to unsigned shows a negative index as its bit pattern, -1 as FFFFFFFF.
    sText += YStr::Create("VI = %8X \t\t\n", static_cast<uint32_t>(m_iVI));
    return sText;
}

// ReportVMError puts this text behind its own message line, so it starts with a heading and each
// part ends in a line break.
YStr CVMContext::GetCrashReportText() const
{
    YStr sText("** Location: \n");
    sText += GetCallStackText();
    sText += YStr("** Stack Trace: \n");
    sText += GetStackTraceText();
    sText += YStr("** Registers: \n");
    sText += GetRegistersText();
    return sText;
}
