/*
 * Keeps the one current mouse cursor of the program and shows it through an exchangeable backend.
 * An index below kiNumSlots names a slot: a cursor loaded into it wins, and an empty slot from 1
 * to 13 falls back to the backend's standard cursor. Higher indices name file cursors in the order
 * they were added. All state is static and used without a lock, and the stored handles belong to
 * the backend that made them, so SetBackend has to come before any loading.
 */
#include "wefa/wefaCursorMgr.h"

#include "yem/yLog.h"
#include "yem/yLogHook.h"
#include "yem/yPathFuncs.h"

namespace Weve {

CCursorBackend* CCursorMgr::ms_pxBackend = nullptr;
// 0 marks a slot without a cursor of its own.
uintptr_t CCursorMgr::ms_aiSlots[kiNumSlots] = {};
std::vector<uintptr_t> CCursorMgr::ms_aiFileCursors;
uintptr_t CCursorMgr::ms_iCurrent = 0;
int32_t CCursorMgr::ms_iCurrentIndex = -1;
YStr CCursorMgr::ms_sFolder;

namespace {
constexpr int32_t kiCursorFirstFile = CCursorMgr::kiNumSlots;
constexpr int32_t kiCursorLastStandard = 13;
}  // namespace

CCursorBackend& CCursorMgr::Backend()
{
    // Looked up on each call, so the host backend serves until another is set and again after
    // SetBackend(nullptr).
    return ms_pxBackend != nullptr ? *ms_pxBackend : WefaHostCursorBackend();
}

void CCursorMgr::SetBackend(CCursorBackend* p_pxBackend)
{
    ms_pxBackend = p_pxBackend;
    for (uintptr_t& riSlot : ms_aiSlots) {
        riSlot = 0;
    }
    ms_aiFileCursors.clear();
    ms_iCurrent = 0;
    ms_iCurrentIndex = -1;
}

void CCursorMgr::Show(uintptr_t p_iCursor, int32_t p_iIndex)
{
    if (p_iCursor == ms_iCurrent) {
        return;
    }
    Backend().Show(p_iCursor);
    ms_iCurrent = p_iCursor;
    ms_iCurrentIndex = p_iIndex;
}

void CCursorMgr::SetCursor(int32_t p_iIndex)
{
    if (p_iIndex < 0) {
        return;
    }
    if (p_iIndex >= kiCursorFirstFile) {
        // The first file cursor has index kiNumSlots and so position 0.
        const size_t iPos = static_cast<size_t>(p_iIndex - kiCursorFirstFile);
        if (iPos >= ms_aiFileCursors.size()) {
            YLogHook::Log(kpkLogChannel, kiLogWarn, "iIndex>=m_sahCursors.NumEntries() in SetCursor");
            return;
        }
        Show(ms_aiFileCursors[iPos], p_iIndex);
        return;
    }
    if (ms_aiSlots[p_iIndex] != 0) {
        Show(ms_aiSlots[p_iIndex], p_iIndex);
        return;
    }
    // An empty slot 0, or one above 13, has no standard cursor, so the current one stays.
    if (p_iIndex < 1 || p_iIndex > kiCursorLastStandard) {
        return;
    }
    const uintptr_t iCursor = Backend().LoadStandard(p_iIndex);
    // Bypasses Show, so the backend is called even when the handle equals the current one.
    Backend().Show(iCursor);
    ms_iCurrent = iCursor;
    ms_iCurrentIndex = p_iIndex;
}

void CCursorMgr::ApplyCursor()
{
    Backend().Show(ms_iCurrent);
}

uintptr_t CCursorMgr::LoadFile(const YStr& p_krFile)
{
    YStr sPath;
    // A name that YConfinePath rejects never reaches the backend and ends in the same warning as a
    // failed load.
    const uintptr_t iCursor =
        YConfinePath(ms_sFolder.c_str(), p_krFile.c_str(), sPath) ? Backend().LoadFromFile(sPath) : 0;
    if (iCursor == 0) {
        YLogHook::Log(kpkLogChannel, kiLogWarn, "Could not load cursor! %s", p_krFile.c_str());
    }
    return iCursor;
}

bool CCursorMgr::LoadSlotCursor(int32_t p_iIndex, const YStr& p_krFile)
{
    if (p_iIndex < 0 || p_iIndex >= kiNumSlots) {
        return false;
    }
    const uintptr_t iCursor = LoadFile(p_krFile);
    if (iCursor == 0) {
        return false;
    }
    ms_aiSlots[p_iIndex] = iCursor;
    // Replacing the cursor that is on display takes effect at once, not at the next SetCursor.
    if (p_iIndex == ms_iCurrentIndex) {
        Show(iCursor, p_iIndex);
    }
    return true;
}

int32_t CCursorMgr::AddFileCursor(const YStr& p_krFile)
{
    const uintptr_t iCursor = LoadFile(p_krFile);
    // 0 can't be mistaken for a file cursor, whose index is at least kiNumSlots.
    if (iCursor == 0) {
        return 0;
    }
    ms_aiFileCursors.push_back(iCursor);
    return kiCursorFirstFile + static_cast<int32_t>(ms_aiFileCursors.size()) - 1;
}

bool CCursorMgr::ResetSlot(int32_t p_iIndex)
{
    if (p_iIndex < 0 || p_iIndex >= kiNumSlots) {
        return false;
    }
    ms_aiSlots[p_iIndex] = 0;
    SetCursor(p_iIndex);
    return true;
}

bool CCursorMgr::ResetAllSlots()
{
    // Unlike ResetSlot this shows nothing: the current handle stays until the next cursor change.
    for (uintptr_t& riSlot : ms_aiSlots) {
        riSlot = 0;
    }
    return true;
}

void CCursorMgr::SetArrowCursor()
{
    if (ms_iCurrentIndex != 1) {
        SetCursor(1);
    }
}

#ifndef _WIN32
namespace {
class CCursorNullBackend : public CCursorBackend
{
public:
    uintptr_t LoadFromFile(const YStr&) override { return 0; }
    uintptr_t LoadStandard(int32_t) override { return 0; }
    void Show(uintptr_t) override {}
};
}  // namespace

CCursorBackend& WefaHostCursorBackend()
{
    static CCursorNullBackend s_xBackend;
    return s_xBackend;
}
#endif

}  // namespace Weve
