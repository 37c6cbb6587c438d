#pragma once
// The mouse cursor of the whole program, chosen by a small index: standard
// cursors 1..13 (a file may replace any of slots 0..19) and file cursors
// from 20 on.
#include "yem/yStr.h"

#include <cstdint>
#include <vector>

namespace Weve {

// What the cursor manager needs of the platform; 0 is no cursor.
class CCursorBackend
{
public:
    virtual ~CCursorBackend() = default;
    virtual uintptr_t LoadFromFile(const YStr& p_krFile) = 0;
    // One of the standard cursor kinds of the table (1..13).
    virtual uintptr_t LoadStandard(int32_t p_iKind) = 0;
    virtual void Show(uintptr_t p_iCursor) = 0;
};

// The program's backend (Windows: the real one; elsewhere nothing).
CCursorBackend& WefaHostCursorBackend();

class CCursorMgr
{
public:
    static constexpr const char* kpkLogChannel = "Wefa.Cursor";
    static constexpr int32_t kiNumSlots = 20;

    static void SetCursor(int32_t p_iIndex);
    static void ApplyCursor();
    static bool LoadSlotCursor(int32_t p_iIndex, const YStr& p_krFile);
    static int32_t AddFileCursor(const YStr& p_krFile);
    static bool ResetSlot(int32_t p_iIndex);
    static bool ResetAllSlots();
    static void SetArrowCursor();
    // Cursor file names come from data: each is taken below this folder and
    // refused when it would leave it.
    static void SetCursorFolder(const YStr& p_krFolder) { ms_sFolder = p_krFolder; }
    static const YStr& GetCursorFolder() { return ms_sFolder; }
    static int32_t GetCurrentIndex() { return ms_iCurrentIndex; }
    static uintptr_t GetCurrentCursor() { return ms_iCurrent; }

    // Tests put a recording backend in place; null goes back to the host's.
    // Also forgets every slot, file cursor and the current cursor.
    static void SetBackend(CCursorBackend* p_pxBackend);

private:
    static CCursorBackend& Backend();
    static void Show(uintptr_t p_iCursor, int32_t p_iIndex);
    // The confined file loaded; 0 (logged) when refused or not loaded.
    static uintptr_t LoadFile(const YStr& p_krFile);

    static CCursorBackend* ms_pxBackend;
    static uintptr_t ms_aiSlots[kiNumSlots];
    static std::vector<uintptr_t> ms_aiFileCursors;
    static uintptr_t ms_iCurrent;
    static int32_t ms_iCurrentIndex;
    static YStr ms_sFolder;
};

}  // namespace Weve
