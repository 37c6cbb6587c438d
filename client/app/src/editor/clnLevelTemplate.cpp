/*
 * Cuts a rectangle of map blocks, terrain and objects together, into a template that can be
 * turned, mirrored, saved, loaded and stamped elsewhere. Object positions are kept relative to the
 * rectangle's corner, so CaptureObjs subtracts the corner and Apply adds the target's. Apply
 * pastes the terrain locally and asks the server for deletions, the terrain change and new
 * objects, in that order. Operations that can change the template's extent note the shown
 * rectangle first and renew the display afterwards. Each object entry also carries the handle of
 * its local preview, which must be deleted along with the entry.
 */
#include "editor/clnLevelTemplate.h"

#include "clnObjects/clnObj.h"
#include "clnObjects/clnObjMgr.h"
#include "qor/qorMemChannel.h"
#include "veskGfx/veskTerrain.h"
#include "yem/yArc.h"
#include "yem/yLog.h"
#include "yem/yPathFuncs.h"
#include "zem/zemCmdObj.h"
#include "zem/zemLog.h"
#include "zemCmdScape.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace cln {

namespace {

constexpr int32_t kiTemplateReadChunk = 64 * 1024;

// The whole (gz or plain) file in memory; false for one beyond the limit.
bool ReadTemplateBytes(YArc& p_rxFile, CMemChannel& po_rxBytes)
{
    // A full chunk means more may follow; a short one ends the loop. A file of 150000 bytes
    // arrives as 65536, 65536 and 18928.
    std::vector<uint8_t> viChunk(kiTemplateReadChunk);
    int32_t iMoved = kiTemplateReadChunk;
    while (iMoved == kiTemplateReadChunk) {
        iMoved = p_rxFile.DoData(viChunk.data(), kiTemplateReadChunk);
        // Tested before the write, in 64 bits, so the buffer never grows past the limit and the
        // sum cannot overflow.
        if (static_cast<int64_t>(po_rxBytes.GetSize()) + iMoved > CLevelTemplate::kiMaxFileBytes) {
            return false;
        }
        po_rxBytes.Write(viChunk.data(), iMoved);
    }
    // Writing left the position at the end; the parser has to start at the first byte.
    po_rxBytes.Seek(0);
    return true;
}

}  // namespace

// All four edges are inclusive, so an object exactly on the border of two adjoining rectangles
// belongs to both. Height plays no part.
bool InTemplateRect(const Vec3& p_krvPos, int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidth, int32_t p_iHeight)
{
    const double fUnits = CLevelTemplate::kiBlockUnits;
    const double fLeft = fUnits * p_iBlockX;
    const double fTop = fUnits * p_iBlockY;
    // Block and width are added as doubles, since their integer sum could overflow for extreme
    // arguments.
    const double fRight = fUnits * (static_cast<double>(p_iBlockX) + p_iWidth);
    const double fBottom = fUnits * (static_cast<double>(p_iBlockY) + p_iHeight);
    return p_krvPos.x >= fLeft && p_krvPos.x <= fRight && p_krvPos.y >= fTop && p_krvPos.y <= fBottom;
}

CLevelTemplate::~CLevelTemplate()
{
    RemoveObjs(0);
    // The terrain must not keep showing what is gone.
    if (IsShown()) {
        SetTerrainPatch(false);
    }
}

// The old content goes before the cut is tried, so a failed cut does not bring it back. The object
// list must be empty by then because CaptureObjs only appends.
bool CLevelTemplate::Init(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidthInBlocks, int32_t p_iHeightInBlocks)
{
    const YRct xBefore = ShownRect();
    // The base class's Clear is named explicitly: this class's own would also renew the display,
    // which is done once at the end.
    Vesk::CScapeTemplate::Clear();
    RemoveObjs(0);
    const bool bCut =
        m_xEnv.m_pxTerrain != nullptr &&
        m_xEnv.m_pxTerrain->CopyToTemplate(p_iBlockX, p_iBlockY, p_iWidthInBlocks, p_iHeightInBlocks, *this);
    if (bCut) {
        CaptureObjs(p_iBlockX, p_iBlockY, p_iWidthInBlocks, p_iHeightInBlocks);
    } else {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogWarn, "Init %d %d %d %d: no such blocks in the map", p_iBlockX,
                      p_iBlockY, p_iWidthInBlocks, p_iHeightInBlocks);
    }
    if (IsShown()) {
        RenewDisplay(xBefore);
    }
    return bCut;
}

void CLevelTemplate::CaptureObjs(int32_t p_iBlockX, int32_t p_iBlockY, int32_t p_iWidth, int32_t p_iHeight)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    const float fLeft = static_cast<float>(kiBlockUnits * static_cast<int64_t>(p_iBlockX));
    const float fTop = static_cast<float>(kiBlockUnits * static_cast<int64_t>(p_iBlockY));
    int32_t iIter = pxMgr != nullptr ? pxMgr->BeginIter() : 0;
    CObj* pxObj = nullptr;
    while (pxMgr != nullptr && pxMgr->GetNextObj(iIter, pxObj)) {
        // Objects on their way out (the previews just removed among them)
        // are no longer part of the level.
        const YStr sClass = pxObj->GetClassName();
        if (pxObj->HasState(CObj::kdwStateDeleting) || sClass.IsEmpty() || sClass == "unknown" ||
            !InTemplateRect(pxObj->GetPos(), p_iBlockX, p_iBlockY, p_iWidth, p_iHeight)) {
            continue;
        }
        SLevelTemplateObj xObj;
        xObj.m_sClassName = sClass;
        // With the corner at x = 640, an object at x = 650 is stored as 10. The z value stays as
        // it is in the map.
        xObj.m_vPos = Vec3(pxObj->GetPosX() - fLeft, pxObj->GetPosY() - fTop, pxObj->GetPosZ());
        xObj.m_xRot = pxObj->GetRot();
        xObj.m_iOwner = pxObj->GetOwner();
        m_vxObjs.push_back(xObj);
    }
}

void CLevelTemplate::Clear()
{
    const YRct xBefore = ShownRect();
    Vesk::CScapeTemplate::Clear();
    RemoveObjs(0);
    if (IsShown()) {
        RenewDisplay(xBefore);
    }
}

// The message comes by reference because callers build it in the first argument of the same call.
// A copy could be made before the building has run; the reference is read afterwards. A message
// that failed to build is not sent.
bool CLevelTemplate::SendCmd(bool p_bBuilt, const CEvtPointer& p_krMsg)
{
    return p_bBuilt && m_xEnv.m_pxSender != nullptr && m_xEnv.m_pxSender->SendToServer(p_krMsg);
}

bool CLevelTemplate::SendDeletes(int32_t p_iBlockX, int32_t p_iBlockY)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    if (pxMgr == nullptr) {
        // Without an object manager there is nothing to delete, which counts as success.
        return true;
    }
    // The previews exist only here: the server knows nothing of them.
    std::unordered_set<int32_t> setPreviews;
    for (const SLevelTemplateObj& krObj : m_vxObjs) {
        setPreviews.insert(krObj.m_xPreview.AsInt());
    }
    bool bSent = true;
    int32_t iIter = pxMgr->BeginIter();
    CObj* pxObj = nullptr;
    while (pxMgr->GetNextObj(iIter, pxObj)) {
        if (pxObj->HasState(CObj::kdwStateDeleting) || setPreviews.count(pxObj->GetHandle().AsInt()) != 0 ||
            !InTemplateRect(pxObj->GetPos(), p_iBlockX, p_iBlockY, GetWidthBlocks(), GetHeightBlocks())) {
            continue;
        }
        CEvtPointer xMsg;
        // The send stands before "&& bSent" so that one failure does not keep the remaining
        // deletions from being tried; the result still reports it.
        bSent = SendCmd(ZEM::BuildSGObjCmd6(xMsg, pxObj->GetGuid()), xMsg) && bSent;
    }
    return bSent;
}

// Without a server link the local terrain is still pasted, but the result is false because the
// terrain command cannot be sent. The template itself stays unchanged and can be applied again.
bool CLevelTemplate::Apply(int32_t p_iBlockX, int32_t p_iBlockY)
{
    if (m_xEnv.m_pxSender == nullptr) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogWarn, "Apply: no game server link, nothing is sent");
    }
    // Deletions use the target rectangle at the template's present size, and are gathered before
    // any of the template's own objects are requested.
    bool bSent = SendDeletes(p_iBlockX, p_iBlockY);
    if (m_xEnv.m_pxTerrain != nullptr) {
        m_xEnv.m_pxTerrain->PasteTemplate(p_iBlockX, p_iBlockY, *this);
        MarkDirty(MapRect(p_iBlockX, p_iBlockY, GetWidthBlocks(), GetHeightBlocks()));
    }
    CEvtPointer xTerrain;
    bSent = SendCmd(ZEM::BuildSScapCmd15(xTerrain, p_iBlockX, p_iBlockY, [this](YArc& p_rxArc) { Serialize(p_rxArc); }),
                    xTerrain) &&
            bSent;
    const float fLeft = static_cast<float>(kiBlockUnits * static_cast<int64_t>(p_iBlockX));
    const float fTop = static_cast<float>(kiBlockUnits * static_cast<int64_t>(p_iBlockY));
    for (const SLevelTemplateObj& krObj : m_vxObjs) {
        // The reverse of the capture: a stored x of 10 with the target corner at 1280 becomes
        // 1290.
        const Vec3 vPos(fLeft + krObj.m_vPos.x, fTop + krObj.m_vPos.y, krObj.m_vPos.z);
        CEvtPointer xMsg;
        bSent =
            SendCmd(ZEM::BuildSGObjCmd2(xMsg, krObj.m_sClassName, krObj.m_iOwner, vPos, krObj.m_xRot), xMsg) && bSent;
    }
    return bSent;
}

bool CLevelTemplate::ConfinedPath(const YStr& p_krFile, YStr& po_rsPath) const
{
    // Data paths are written from the root: a leading root or separator
    // is dropped and the rest may not leave it.
    const YStr& krRoot = m_xEnv.m_sDataRoot;
    // With the root "D:/Data", the name "d:/data/Maps/a" loses its root regardless of case, then
    // its separator, and "Maps/a" is what gets confined.
    YStr sName = p_krFile;
    if (!krRoot.IsEmpty() && sName.CompareNoCase(krRoot.c_str(), krRoot.GetLength()) == 0) {
        sName = sName.Mid(krRoot.GetLength());
    }
    sName.TrimLeft("/\\");
    if (!YConfinePath(krRoot.c_str(), sName.c_str(), po_rsPath)) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "template file name refused: '%s'", p_krFile.c_str());
        return false;
    }
    return true;
}

bool CLevelTemplate::Save(const YStr& p_krFile)
{
    YStr sPath;
    if (!ConfinedPath(p_krFile, sPath)) {
        return false;
    }
    YArc xArc;
    if (!xArc.OpenWrite(sPath, kiFileLevel)) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "open file to write failed: '%s'", p_krFile.c_str());
        return false;
    }
    const bool bWritten = WriteLevelTemplate(xArc, *this, m_vxObjs);
    // A full disk shows only when the compressed tail is written.
    if (xArc.Close() != 0 || !bWritten) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "writing '%s' failed", p_krFile.c_str());
        return false;
    }
    return true;
}

bool CLevelTemplate::Load(const YStr& p_krFile)
{
    YStr sPath;
    if (!ConfinedPath(p_krFile, sPath)) {
        return false;
    }
    YArc xArc;
    if (!xArc.OpenRead(sPath)) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "open file to read failed: '%s'", p_krFile.c_str());
        return false;
    }
    // The file is read whole and parsed from memory, which lets Load and LoadBytes share TakeFile.
    CMemChannel xBytes;
    if (!ReadTemplateBytes(xArc, xBytes)) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "template file '%s' is larger than %d bytes",
                      p_krFile.c_str(), kiMaxFileBytes);
        return false;
    }
    return TakeFile(xBytes, p_krFile);
}

bool CLevelTemplate::LoadBytes(const uint8_t* p_pkData, size_t p_iSize)
{
    CMemChannel xBytes;
    // The size is compared before it is narrowed to 32 bits; the other order could let a huge size
    // wrap to a small one.
    if (p_iSize > static_cast<size_t>(kiMaxFileBytes) || !xBytes.SetData(static_cast<int32_t>(p_iSize), p_pkData)) {
        return false;
    }
    return TakeFile(xBytes, YStr("(bytes)"));
}

bool CLevelTemplate::TakeFile(CMemChannel& p_rxBytes, const YStr& p_krFile)
{
    // Parsing goes into a separate object, so a bad file fails before the template has been
    // touched.
    SLevelTemplateFile xFile;
    if (!ReadLevelTemplate(p_rxBytes, xFile)) {
        ZEM::LogPrint(kpkLevelTemplateChannel, kiLogError, "template '%s' not loaded; the template is kept",
                      p_krFile.c_str());
        return false;
    }
    const YRct xBefore = ShownRect();
    // Only the base part is assigned; the environment and the object list of this class stay in
    // place.
    static_cast<Vesk::CScapeTemplate&>(*this) = std::move(xFile.m_xTerrain);
    // A file of version 0 replaces the terrain alone and leaves the present objects as they are.
    if (xFile.m_iVersion > 0) {
        TakeObjs(xFile.m_vxObjs);
    }
    if (IsShown()) {
        RenewDisplay(xBefore);
    }
    Preview();
    return true;
}

// Entries are matched by position. Going from five objects to three deletes the last two previews;
// going from three to five adds two entries with a default handle.
void CLevelTemplate::TakeObjs(std::vector<SLevelTemplateObj>& p_rvObjs)
{
    // Objects that stay keep their previews.
    if (p_rvObjs.size() < m_vxObjs.size()) {
        RemoveObjs(p_rvObjs.size());
    }
    m_vxObjs.resize(p_rvObjs.size());
    CObjMgr* pxMgr = CObjMgr::Get();
    for (size_t i = 0; i < p_rvObjs.size(); ++i) {
        const CClntHndl xPreview = m_vxObjs[i].m_xPreview;
        // Compared before the move below overwrites the old class name.
        const bool bSameClass = m_vxObjs[i].m_sClassName == p_rvObjs[i].m_sClassName;
        m_vxObjs[i] = std::move(p_rvObjs[i]);
        // The move brought in the handle from the file's entry, so the local one has to be put
        // back or its preview would be lost track of.
        m_vxObjs[i].m_xPreview = xPreview;
        // A kept preview must not go on showing the object it stood for.
        CObj* pxPreview = pxMgr != nullptr ? pxMgr->GetObjByHandle(xPreview) : nullptr;
        if (!bSameClass && pxPreview != nullptr) {
            BindPreview(*pxMgr, *pxPreview, m_vxObjs[i].m_sClassName);
        }
    }
}

// Drops the entries from p_iFirst on, with their previews; 0 empties the list. Without an object
// manager the entries still go.
void CLevelTemplate::RemoveObjs(size_t p_iFirst)
{
    CObjMgr* pxMgr = CObjMgr::Get();
    for (size_t i = p_iFirst; i < m_vxObjs.size() && pxMgr != nullptr; ++i) {
        pxMgr->DeleteObj(m_vxObjs[i].m_xPreview);
    }
    // The minimum keeps resize from adding empty entries when p_iFirst lies beyond the end.
    m_vxObjs.resize(std::min(p_iFirst, m_vxObjs.size()));
}

void CLevelTemplate::Rotate90()
{
    const YRct xBefore = ShownRect();
    // Needs the height from before the turn, so the objects are moved before Rotate() is called.
    const float fLast = static_cast<float>(kiBlockUnits * GetHeightBlocks() - 2);
    Quat xTurn;
    xTurn.SetRotationZ(kfQuarterTurn);
    for (SLevelTemplateObj& rxObj : m_vxObjs) {
        // The old x is saved because it is overwritten before it becomes the new y. Were fLast
        // 126, an object at (10, 20) would move to (106, 10).
        const float fX = rxObj.m_vPos.x;
        rxObj.m_vPos.x = fLast - rxObj.m_vPos.y;
        rxObj.m_vPos.y = fX;
        rxObj.m_xRot = rxObj.m_xRot * xTurn;
    }
    Rotate();
    if (IsShown()) {
        RenewDisplay(xBefore);
    }
    // Comes after both objects and terrain have turned, so that it works from the new positions.
    Preview();
}

void CLevelTemplate::Mirror(bool p_bHorizontal)
{
    Vesk::CScapeTemplate::Mirror(p_bHorizontal);
    const float fWidth = static_cast<float>(kiBlockUnits * GetWidthBlocks());
    const float fHeight = static_cast<float>(kiBlockUnits * GetHeightBlocks());
    for (SLevelTemplateObj& rxObj : m_vxObjs) {
        if (p_bHorizontal) {
            // The horizontal case flips y, the other flips x: with a height of 640, y = 100
            // becomes 540.
            rxObj.m_vPos.y = fHeight - rxObj.m_vPos.y;
        } else {
            rxObj.m_vPos.x = fWidth - rxObj.m_vPos.x;
        }
    }
    if (IsShown()) {
        // Mirroring covers the same blocks as before, so the present rectangle serves and none is
        // saved beforehand.
        RenewDisplay(ShownRect());
    }
    Preview();
}

}  // namespace cln
