// The Console module's console calls on a real console: the process
// allocates one for the test and points standard output at it, then
// restores what it had.
#include "zslConsoleLib.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A scope object swaps the standard output handle for one opened on CONOUT$, and the test then
// makes the ConsoleHost calls. After each change it asks Windows for the mode, cursor or position
// through that same handle, so the console's actual state is checked. The scope must exist, and
// Ready() must hold, before the first ConsoleHost call.
class CConsoleWinScope
{
public:
    // The old handle is read before AllocConsole, which can replace the process's standard
    // handles.
    CConsoleWinScope() : m_hSavedOut(GetStdHandle(STD_OUTPUT_HANDLE))
    {
        // AllocConsole fails if the process already has a console. CONOUT$ then opens that one,
        // and the destructor must not free it.
        m_bAllocated = AllocConsole() != FALSE;
        m_hOut = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO xInfo;
        m_bReady = m_hOut != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(m_hOut, &xInfo);
        if (m_bReady) {
            SetStdHandle(STD_OUTPUT_HANDLE, m_hOut);
        }
    }
    ~CConsoleWinScope()
    {
        // Restored before the close, so standard output does not name a closed handle.
        SetStdHandle(STD_OUTPUT_HANDLE, m_hSavedOut);
        if (m_hOut != INVALID_HANDLE_VALUE) {
            CloseHandle(m_hOut);
        }
        if (m_bAllocated) {
            FreeConsole();
        }
    }
    CConsoleWinScope(const CConsoleWinScope&) = delete;
    CConsoleWinScope& operator=(const CConsoleWinScope&) = delete;

    bool Ready() const { return m_bReady; }
    HANDLE Out() const { return m_hOut; }

private:
    HANDLE m_hSavedOut;
    HANDLE m_hOut = INVALID_HANDLE_VALUE;
    bool m_bAllocated = false;
    bool m_bReady = false;
};

}  // namespace

TEST(ConsoleWin, ModeCursorAndPosition)
{
    CConsoleWinScope xConsole;
    if (!xConsole.Ready()) {
        GTEST_SKIP() << "no console could be allocated here";
    }
    ConsoleHostSetWrap(true);
    DWORD iMode = 0;
    ASSERT_TRUE(GetConsoleMode(xConsole.Out(), &iMode));
    EXPECT_NE(iMode & ENABLE_WRAP_AT_EOL_OUTPUT, 0u);
    // Keeps the other output bit for comparison: if the low two bits are 3 here, turning wrap off
    // must leave 1, not 0.
    const DWORD iProcessed = iMode & ENABLE_PROCESSED_OUTPUT;
    ConsoleHostSetWrap(false);
    ASSERT_TRUE(GetConsoleMode(xConsole.Out(), &iMode));
    EXPECT_EQ(iMode & ENABLE_WRAP_AT_EOL_OUTPUT, 0u);
    EXPECT_EQ(iMode & ENABLE_PROCESSED_OUTPUT, iProcessed);

    // What Console.SetCursorInfo(false, 50) hands on: hidden, size 1.
    ConsoleHostSetCursor(false, 1);
    CONSOLE_CURSOR_INFO xCursor;
    ASSERT_TRUE(GetConsoleCursorInfo(xConsole.Out(), &xCursor));
    EXPECT_FALSE(xCursor.bVisible);
    EXPECT_EQ(xCursor.dwSize, 1u);
    ConsoleHostSetCursor(true, 25);
    ASSERT_TRUE(GetConsoleCursorInfo(xConsole.Out(), &xCursor));
    EXPECT_TRUE(xCursor.bVisible);
    EXPECT_EQ(xCursor.dwSize, 25u);

    // Column first, then row, both counted from zero: the fourth column of the third row.
    ConsoleHostGotoXY(3, 2);
    CONSOLE_SCREEN_BUFFER_INFO xInfo;
    ASSERT_TRUE(GetConsoleScreenBufferInfo(xConsole.Out(), &xInfo));
    EXPECT_EQ(xInfo.dwCursorPosition.X, 3);
    EXPECT_EQ(xInfo.dwCursorPosition.Y, 2);
}
