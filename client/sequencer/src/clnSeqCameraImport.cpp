// Imported camera paths: the camera text file's frames and cameras turned
// into keys, and moving or turning such a path as a whole.
#include "clnGui/clnCacheFileBytes.h"
#include "clnObjects/clnObj.h"
#include "clnSeq/clnSeqCamera.h"
#include "clnSeq/clnSeqEditorLinks.h"
#include "clnSeq/clnSeqHost.h"
#include "clnSeq/clnSeqKinds.h"
#include "clnSeq/clnSequence.h"
#include "yem/yLineReader.h"
#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yMat.h"
#include "yem/yPathFuncs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Camera text files are small; a bigger one is refused as unreadable.
constexpr size_t kiSeqCamMaxFileBytes = 64u << 20;
constexpr float kfSeqCamTwoPi = 6.2831855f;

Vec3 SeqCamSub(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x - p_krvB.x, p_krvA.y - p_krvB.y, p_krvA.z - p_krvB.z);
}

Vec3 SeqCamAdd(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.x + p_krvB.x, p_krvA.y + p_krvB.y, p_krvA.z + p_krvB.z);
}

Vec3 SeqCamCross(const Vec3& p_krvA, const Vec3& p_krvB)
{
    return Vec3(p_krvA.y * p_krvB.z - p_krvA.z * p_krvB.y, p_krvA.z * p_krvB.x - p_krvA.x * p_krvB.z,
                p_krvA.x * p_krvB.y - p_krvA.y * p_krvB.x);
}

bool SeqCamIsZero(const Vec3& p_krvValue)
{
    return p_krvValue.x == 0.0f && p_krvValue.y == 0.0f && p_krvValue.z == 0.0f;
}

// The vector comes in by value because VecRotateU turns it in place; the caller's own stays as it
// was.
Vec3 SeqCamRotated(const Quat& p_krxRot, Vec3 p_vValue)
{
    p_krxRot.VecRotateU(p_vValue);
    return p_vValue;
}

// The rotation's forward axis flattened onto the ground, unit length.
Vec3 SeqCamFlatForward(const Quat& p_krxRot)
{
    Vec3 vForward = SeqCamRotated(p_krxRot, Vec3(0.0f, 1.0f, 0.0f));
    // Dropping z before normalizing leaves only the heading, so pitch plays no part when a path is
    // turned.
    vForward.z = 0.0f;
    return vForward.Normalize();
}

// Angle from +Y towards +X in radians, within -pi to pi: (0, 1) gives 0 and (1, 0) gives about
// 1.5708.
float SeqCamHeading(const Vec3& p_krvDir)
{
    return std::atan2(p_krvDir.x, p_krvDir.y);
}

// The quaternion holds half the angle, with w last: a turn by pi gives z = 1 and w near 0.
Quat SeqCamRotZ(float p_fAngle)
{
    return Quat(0.0f, 0.0f, std::sin(p_fAngle / 2.0f), std::cos(p_fAngle / 2.0f));
}

Quat SeqCamRotX(float p_fAngle)
{
    return Quat(std::sin(p_fAngle / 2.0f), 0.0f, 0.0f, std::cos(p_fAngle / 2.0f));
}

// The file's vectors: x mirrored and scaled into the world.
Vec3 SeqCamImportPoint(const YStr& p_krText)
{
    Vec3 vPoint;
    (void)vPoint.FromYStr(p_krText);
    const float fScale = CSeqCamera::ScaleFactor();
    // A file point (1, 2, 3) at scale s becomes (-s, 2s, 3s). Camera position and target both pass
    // through here, so the direction between them is mirrored as well.
    return Vec3(-vPoint.x * fScale, vPoint.y * fScale, vPoint.z * fScale);
}

// The pieces of a line between separators, empty ones dropped.
std::vector<YStr> SeqCamSplit(const YStr& p_krLine, const char* p_pkSeparators)
{
    std::vector<YStr> vsPieces;
    const char* pkText = p_krLine.c_str();
    while (*pkText != '\0') {
        const size_t iLength = std::strcspn(pkText, p_pkSeparators);
        // "a;;b" yields two pieces, not three, so callers that count pieces see a blank field as a
        // missing one.
        if (iLength > 0) {
            vsPieces.push_back(YStr(std::string(pkText, iLength).c_str()));
        }
        pkText += iLength;
        // Only a separator is stepped over; at the terminator the step would carry the pointer
        // beyond the text.
        if (*pkText != '\0') {
            ++pkText;
        }
    }
    return vsPieces;
}

// Plain prefix test, case sensitive and with no check for a word end: "FRAME 12" and "FRAMES" both
// match "FRAME".
bool SeqCamStartsWith(const YStr& p_krLine, const char* p_pkWord)
{
    return std::strncmp(p_krLine.c_str(), p_pkWord, std::strlen(p_pkWord)) == 0;
}

// Compares exactly, without tolerance, so the smallest change counts as a different view. The
// frame number is not compared.
bool SeqCamSameRecord(const Vec3& p_krvPosA, const Quat& p_krxRotA, float p_fFovA, const Vec3& p_krvPosB,
                      const Quat& p_krxRotB, float p_fFovB)
{
    return p_krvPosA.x == p_krvPosB.x && p_krvPosA.y == p_krvPosB.y && p_krvPosA.z == p_krvPosB.z &&
           p_krxRotA.x == p_krxRotB.x && p_krxRotA.y == p_krxRotB.y && p_krxRotA.z == p_krxRotB.z &&
           p_krxRotA.w == p_krxRotB.w && p_fFovA == p_fFovB;
}

// The rotation whose view runs along d with up u, from the rows s, u, d;
// a degenerate view (no direction, up along it) gives the identity.
Quat SeqCamViewRotation(const Vec3& p_krvPos, const Vec3& p_krvTarget, Vec3 p_vUp)
{
    p_vUp.Normalize();
    Vec3 vDir = SeqCamSub(p_krvTarget, p_krvPos);
    vDir.Normalize();
    Vec3 vSide = SeqCamCross(p_vUp, vDir);
    vSide.Normalize();
    if (SeqCamIsZero(vDir) || SeqCamIsZero(vSide)) {
        return Quat();
    }
    // Up is computed again so that the three rows are perpendicular even if the given up leans
    // towards the view. For d = (0, 1, 0) and up (0, 0, 1) the side is (-1, 0, 0), and this
    // product gives (0, 0, 1) back.
    const Vec3 vUp = SeqCamCross(vDir, vSide);
    Mat4 xMatrix;
    const Vec3 avRows[3] = {vSide, vUp, vDir};
    for (int32_t iRow = 0; iRow < 3; ++iRow) {
        xMatrix.At(iRow, 0) = avRows[iRow].x;
        xMatrix.At(iRow, 1) = avRows[iRow].y;
        xMatrix.At(iRow, 2) = avRows[iRow].z;
    }
    Quat xView;
    xView.FromMat4(xMatrix);
    // The rows put the view on the third axis, while SeqCamFlatForward reads forward from local Y.
    // The half turn about Z and quarter turn about X bridge the two; they stand on the left as the
    // inner rotation, like xLocal in PlaceAtStartLink.
    const Quat xFix = SeqCamRotZ(3.1415927f) * SeqCamRotX(1.5707964f);
    return xFix * xView;
}

// Only logs; the callers return false themselves, and that is what ends the import.
void SeqCamFormatError()
{
    YLogHook::Log(kpkSeqCameraChannel, kiLogError, "Invalid Camera format");
}

}  // namespace

// What ImportLine carries from one line to the next during a single import.
struct CSeqCamera::SImportState
{
    // Starts at -1 so that the first FRAME line makes it 0.
    int32_t m_iFrame = -1;
    // Cameras of the current frame only, in file order; the number on an ACTIVE line indexes this
    // list.
    std::vector<SImportRecord> m_vxRecords;
    int32_t m_iLastActive = -1;
    bool m_bHasLast = false;
    // The record last chosen by an ACTIVE line that wrote keys, held as a copy because the list
    // above is emptied at each FRAME. Valid only while m_bHasLast is set.
    SImportRecord m_xLast;
};

bool CSeqCamera::ImportCameraPath(const YStr& p_krFile)
{
    YStr sPath;
    const bool bInside = YConfinePath(cln::ISeqHost::Get().GetDataRoot().c_str(), p_krFile.c_str(), sPath);
    // When the name cannot be confined to the data root, an empty path goes on; ImportFrom refuses
    // it and logs the name as the caller gave it.
    return ImportFrom(bInside ? sPath : YStr(), p_krFile);
}

bool CSeqCamera::ImportCameraFile(const YStr& p_krPath)
{
    return ImportFrom(p_krPath, p_krPath);
}

bool CSeqCamera::ImportFrom(const YStr& p_krPath, const YStr& p_krShown)
{
    // These resets come before the read, so they take effect even when the file is refused;
    // m_bChanged and m_bImported are left alone in that case.
    m_vWorldPos = Vec3();
    m_xPath.SetStartTime(0.0, true);
    std::vector<uint8_t> viBytes;
    if (p_krPath.IsEmpty() || !cln::ReadCacheFileBytes(p_krPath, kiSeqCamMaxFileBytes, viBytes)) {
        YLogHook::Log(kpkSeqCameraChannel, kiLogError, "invalid source file '%s'", p_krShown.c_str());
        return false;
    }
    YLineCursor xLines;
    xLines.SetView(reinterpret_cast<const char*>(viBytes.data()), static_cast<uint32_t>(viBytes.size()));
    SImportState xState;
    YStr sLine;
    for (int32_t i = 0; xLines.GetLine(i, sLine); ++i) {
        // A bad line ends the import, but keys from earlier lines stay in the path, hence the new
        // end time and the changed mark. m_bImported is not set here and the path is not placed at
        // the link.
        if (!ImportLine(sLine, xState)) {
            m_xPath.UpdateEndTime();
            m_bChanged = true;
            return false;
        }
    }
    m_xPath.UpdateEndTime();
    m_bChanged = true;
    m_bImported = true;
    // Comes last because it turns and shifts the keys as one body and so needs the complete path.
    PlaceAtStartLink();
    return true;
}

bool CSeqCamera::ImportLine(const YStr& p_krLine, SImportState& p_rxState)
{
    if (p_krLine.c_str()[0] == '#') {
        return true;
    }
    if (SeqCamStartsWith(p_krLine, "FRAME")) {
        // Frames past the 16-bit key time would wrap onto earlier keys.
        if (p_rxState.m_iFrame >= kiMaxKeyFrame) {
            SeqCamFormatError();
            return false;
        }
        // Frames are numbered by counting FRAME lines; whatever follows the word is ignored.
        ++p_rxState.m_iFrame;
        p_rxState.m_vxRecords.clear();
        return true;
    }
    if (SeqCamStartsWith(p_krLine, "CAMERA")) {
        return ImportCameraLine(p_krLine, p_rxState);
    }
    if (SeqCamStartsWith(p_krLine, "ACTIVE")) {
        ImportActiveLine(p_krLine, p_rxState);
    }
    // Blank lines and unknown words are skipped, as are ACTIVE lines that name no usable camera.
    return true;
}

bool CSeqCamera::ImportCameraLine(const YStr& p_krLine, SImportState& p_rxState)
{
    const std::vector<YStr> vsPieces = SeqCamSplit(p_krLine, ";");
    SImportRecord xRecord;
    // The five pieces are the leading CAMERA word, which is not read again, then position, target,
    // up and view angle.
    bool bOk = vsPieces.size() == 5;
    if (bOk) {
        // A camera ahead of the first FRAME gets frame -1. It never becomes a key:
        // ImportActiveLine refuses that frame, and the first FRAME clears the list.
        xRecord.m_iFrame = p_rxState.m_iFrame;
        xRecord.m_vPos = SeqCamImportPoint(vsPieces[1]);
        const Vec3 vTarget = SeqCamImportPoint(vsPieces[2]);
        Vec3 vUp;
        (void)vUp.FromYStr(vsPieces[3]);
        const float fView = static_cast<float>(std::strtod(vsPieces[4].c_str(), nullptr));
        xRecord.m_xRot = SeqCamViewRotation(xRecord.m_vPos, vTarget, vUp);
        // The tangent of the half angle is widened by 4/3, as from the height to the width of a
        // 4:3 picture. In radians, 1.5708 has tangent 1 at its half, so the result is 2 *
        // atan(1.3333), about 1.8546.
        xRecord.m_fFov = 2.0f * std::atan(std::tan(fView / 2.0f) * 4.0f / 3.0f);
        // Values that are not finite would reach the view as NaN.
        bOk = std::isfinite(xRecord.m_fFov) && std::isfinite(xRecord.m_vPos.x) && std::isfinite(xRecord.m_vPos.y) &&
              std::isfinite(xRecord.m_vPos.z);
    }
    if (!bOk) {
        SeqCamFormatError();
        return false;
    }
    p_rxState.m_vxRecords.push_back(xRecord);
    return true;
}

void CSeqCamera::ImportActiveLine(const YStr& p_krLine, SImportState& p_rxState)
{
    const std::vector<YStr> vsPieces = SeqCamSplit(p_krLine, " \t");
    if (vsPieces.size() != 2 || p_rxState.m_iFrame < 0) {
        return;
    }
    const long iIndex = std::strtol(vsPieces[1].c_str(), nullptr, 10);
    if (iIndex < 0 || iIndex >= static_cast<long>(p_rxState.m_vxRecords.size())) {
        return;
    }
    const SImportRecord& krRecord = p_rxState.m_vxRecords[static_cast<size_t>(iIndex)];
    const SImportRecord& krLast = p_rxState.m_xLast;
    // An unchanged view writes no keys. m_xLast keeps the frame where the view was first written,
    // which the hold test below depends on.
    if (p_rxState.m_bHasLast && SeqCamSameRecord(krRecord.m_vPos, krRecord.m_xRot, krRecord.m_fFov, krLast.m_vPos,
                                                 krLast.m_xRot, krLast.m_fFov)) {
        return;
    }
    const int32_t iFrame = p_rxState.m_iFrame;
    // Closes a held view before the new one starts. Written at frame 3 and changed at 8, the old
    // view gets a second key at 7, so both ends of the hold carry equal values; changed at 4, it
    // needs none.
    if (p_rxState.m_bHasLast && krLast.m_iFrame < iFrame - 1 && iFrame > 0) {
        AddImportKeys(krLast, iFrame - 1, cln::keCamInterpLinear);
    }
    // The same camera as before moves on linearly, while a switch to another index gets no
    // interpolation. The first active camera counts as a switch, because m_iLastActive starts at
    // -1.
    const int32_t iKind =
        static_cast<int32_t>(iIndex) == p_rxState.m_iLastActive ? cln::keCamInterpLinear : cln::keCamInterpNone;
    p_rxState.m_iLastActive = static_cast<int32_t>(iIndex);
    // Must follow the hold key above: krLast refers to this very field and would already show the
    // new view.
    p_rxState.m_xLast = krRecord;
    p_rxState.m_bHasLast = true;
    AddImportKeys(krRecord, iFrame, iKind);
}

// Writes position, rotation and field of view at one time and with one kind, 25 frames to the
// second: frame 50 lands at 2.0. The frame is passed apart from the record because a hold key lies
// later than the record's own frame.
void CSeqCamera::AddImportKeys(const SImportRecord& p_krRecord, int32_t p_iFrame, int32_t p_iKind)
{
    const double dTime = static_cast<double>(p_iFrame) / 25.0;
    m_xPath.AddPosKey(p_krRecord.m_vPos, dTime, p_iKind);
    m_xPath.AddRotKey(p_krRecord.m_xRot, dTime, p_iKind);
    m_xPath.AddValueKey(p_krRecord.m_fFov, dTime, p_iKind);
}

void CSeqCamera::PlaceAtStartLink()
{
    const CObj* pkBase = m_pxSequence != nullptr ? m_pxSequence->GetBasePosObj() : nullptr;
    const int32_t iLink = pkBase != nullptr ? pkBase->GetLinkID(m_dwStartLink) : -1;
    Vec3 vLocal;
    Quat xLocal;
    uint32_t dwId = 0;
    // A missing base object leaves iLink at -1, so this test also keeps pkBase from being used as
    // null. Without a link the path stays at the file's coordinates.
    if (iLink < 0 || !pkBase->GetLinkLocal(iLink, vLocal, xLocal, dwId)) {
        return;
    }
    const Vec3 vWorld = SeqCamAdd(pkBase->GetPos(), SeqCamRotated(pkBase->GetRot(), vLocal));
    const Quat xWorld = xLocal * pkBase->GetRot();
    // The link's local -Z, taken into the world, is the direction the path is turned to.
    ResetStartPos(vWorld, SeqCamRotated(xWorld, Vec3(0.0f, 0.0f, -1.0f)));
}

// ---- moving and turning an imported path ----

bool CSeqCamera::MoveImportedPath(const Vec3& p_krvEyePos, int32_t p_iFrame)
{
    const int32_t iKey = m_xPath.FindPosKey(static_cast<double>(static_cast<float>(p_iFrame) / 25.0f));
    if (iKey < 0) {
        return false;
    }
    // Taken before the loop, which rewrites this key too. With the key at x = 1 and the eye at x =
    // 4, every position key moves by 3 in x.
    const Vec3 vBy = SeqCamSub(p_krvEyePos, m_xPath.GetPosKeys()[static_cast<size_t>(iKey)].m_vValue);
    for (cln::SCamPosKey& rxKey : m_xPath.EditPosKeys()) {
        rxKey.m_vValue = SeqCamAdd(rxKey.m_vValue, vBy);
    }
    m_xPath.UpdateEndTime();
    m_bChanged = true;
    return true;
}

bool CSeqCamera::TurnImportedPath(const Quat& p_krxEyeRot, int32_t p_iFrame)
{
    // Without a new position the path turns on the spot: the key at the frame stays where it is.
    return TurnPathAtFrame(SeqCamFlatForward(p_krxEyeRot), p_iFrame, nullptr);
}

void CSeqCamera::ResetStartPos(const Vec3& p_krvPos, const Vec3& p_krvDir)
{
    if (!cln::SeqFiniteOk(p_krvPos, "camera start position") || !cln::SeqFiniteOk(p_krvDir, "camera direction")) {
        return;
    }
    const cln::ISeqEditor* pkEditor = m_pxSequence != nullptr ? m_pxSequence->GetEditor() : nullptr;
    // The key under the ruler is the one brought to the new position; without an editor it is
    // frame 0.
    const int32_t iFrame = pkEditor != nullptr ? ClampFrame(pkEditor->GetRulerFrame()) : 0;
    Vec3 vDir(p_krvDir.x, p_krvDir.y, 0.0f);
    vDir.Normalize();
    (void)TurnPathAtFrame(vDir, iFrame, &p_krvPos);
}

bool CSeqCamera::TurnPathAtFrame(const Vec3& p_krvDir, int32_t p_iFrame, const Vec3* p_pkvNewPos)
{
    if (m_xPath.GetRotKeys().empty() || m_xPath.GetPosKeys().empty()) {
        return false;
    }
    const double dTime = static_cast<double>(static_cast<float>(p_iFrame) / 25.0f);
    const int32_t iPos = m_xPath.FindPosKey(dTime);
    const int32_t iRot = m_xPath.FindRotKey(dTime);
    if (iPos < 0 || iRot < 0) {
        return false;
    }
    // Copied by value, since the loop below overwrites the key it comes from.
    const Vec3 vPivot = m_xPath.GetPosKeys()[static_cast<size_t>(iPos)].m_vValue;
    const Vec3 vKeyDir = SeqCamFlatForward(m_xPath.GetRotKeys()[static_cast<size_t>(iRot)].m_xValue);
    float fAngle = SeqCamHeading(p_krvDir) - SeqCamHeading(vKeyDir);
    // Both headings lie within -pi to pi, so one added turn is enough to reach a non-negative
    // angle: 0 - 1.5708 becomes about 4.7124.
    if (fAngle < 0.0f) {
        fAngle += kfSeqCamTwoPi;
    }
    const Quat xTurn = SeqCamRotZ(fAngle);
    const Vec3 vShift = p_pkvNewPos != nullptr ? SeqCamSub(*p_pkvNewPos, vPivot) : Vec3();
    // Each key is turned about the pivot and then shifted. The pivot key itself has offset zero,
    // so it lands on the new position, or stays put when none is given.
    for (cln::SCamPosKey& rxKey : m_xPath.EditPosKeys()) {
        const Vec3 vTurned = SeqCamRotated(xTurn, SeqCamSub(rxKey.m_vValue, vPivot));
        rxKey.m_vValue = SeqCamAdd(SeqCamAdd(vTurned, vPivot), vShift);
    }
    for (cln::SCamRotKey& rxKey : m_xPath.EditRotKeys()) {
        // The turn stands on the right, so it acts in the world after the key's own rotation.
        // Using the same turn as the positions keeps each view fixed relative to the path.
        rxKey.m_xValue = rxKey.m_xValue * xTurn;
    }
    m_xPath.UpdateEndTime();
    m_bChanged = true;
    return true;
}
