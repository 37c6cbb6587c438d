// Capture mode: keys print script lines for the camera, the mouse's ground
// point, the selection and the next game-play command.
#include "macro/clnMakroPlayer.h"

#include "zem/zemCmdChannels.h"
#include "zem/zemCmdLayout.h"
#include "zem/zemCmdObj.h"

namespace cln {

namespace {

constexpr int16_t kiMakroGamePlayCommand = 17;

YStr MakroQuoted(const char* p_pkName, const YStr& p_krValue)
{
    // The leading space lets the pieces be joined straight after the statement word, as in
    // CAMERAMOVE TIME "0".
    return YStr::Create(" %s \"%s\"", p_pkName, p_krValue.c_str());
}

}  // namespace

void CMakroPlayer::CaptureStep()
{
    if (KeyDown('H')) {
        for (const char* pkText :
             {"Press 'E' to capture the next command event.", "Press 'C' to capture current camera eye and lookat.",
              "Press 'M' to capture current mouse world position.", "Press 'S' to capture the current selection."}) {
            ShowMessage(pkText, 5.0);
        }
    }
    if (KeyDown('E')) {
        m_bCaptureNext = true;
    }
    if (KeyDown('C')) {
        const Vesk::CCameraParams& rkCamera = m_rxHost.GetAppCamera();
        Log("CAMERAMOVE" + MakroQuoted("EYE", rkCamera.m_vEye.ToYStr()) +
            MakroQuoted("LOOKAT", rkCamera.m_vLookAt.ToYStr()) + MakroQuoted("TIME", "0"));
    }
    if (KeyDown('M')) {
        Log(m_rxHost.GetPickPoint().ToYStr());
    }
    if (KeyDown('S')) {
        YStr sList;
        for (const CGuid& krGuid : m_rxHost.GetSelection()) {
            // Every id gets a comma in front and Mid(1) drops the first one: ",a,b" becomes "a,b".
            // An empty list is passed on as it is.
            sList += "," + krGuid.ToString();
        }
        Log("GROUP" + MakroQuoted("NAME", "name") + MakroQuoted("OBJ", sList.IsEmpty() ? sList : sList.Mid(1)));
    }
}

// Once 'E' has armed it, logs the next game-play command as a COMMAND line. Every path returns
// true, so the caller gets the same answer whether or not something was captured.
bool CMakroPlayer::CaptureCommand(const CEvtPointer& p_krMsg)
{
    if (m_iMode != keCapture || !m_bCaptureNext || !p_krMsg) {
        return true;
    }
    // The number counts only together with the channel's tag, so the tag is tested first.
    if (!p_krMsg->HasTag(ZEM::GetCmdChannelTag(ZEM::ECmdChannel::SGObjCmd)) ||
        ZEM::GetCmdNumber(*p_krMsg) != kiMakroGamePlayCommand) {
        return true;
    }
    ZEM::CObjCommand xCommand;
    if (!ZEM::ReadSGObjCmd17(*p_krMsg, xCommand)) {
        return true;
    }
    // Disarmed only after a successful read: other messages and an unreadable command leave the
    // capture armed, and one captured command gives one line.
    m_bCaptureNext = false;
    YStr sSubjects;
    for (int32_t i = 0; i < xCommand.m_vxSubjects.NumEntries(); ++i) {
        sSubjects += (i > 0 ? "," : "") + xCommand.m_vxSubjects[i].ToString();
    }
    Log("COMMAND" + MakroQuoted("ACTION", xCommand.m_sCommand) + MakroQuoted("OBJ", xCommand.m_xObject.ToString()) +
        MakroQuoted("POS", xCommand.m_vPos.ToYStr()) + MakroQuoted("PARAMS", xCommand.m_sParams) +
        MakroQuoted("SUBJECTS", sSubjects));
    return true;
}

}  // namespace cln
