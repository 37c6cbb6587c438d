#pragma once
// Natives of the Windows and MailSlot module (library flag 0x04) and the
// operating-system calls they need, which only the Windows build has (the
// native build's stand-ins open no mailslot and show no box).
#include "zslMathLib.h"

#include "yem/yStr.h"

#include <cstdint>

bool RegisterWindowsModule(CZSLProcess& p_rxProcess);

// MailSlot: the handle (null when closed) and whether it is the server end.
struct CZslMailSlot
{
    CZslMailSlot() = default;
    CZslMailSlot(const CZslMailSlot&) = delete;
    CZslMailSlot& operator=(const CZslMailSlot&) = delete;
    ~CZslMailSlot();

    void* m_pxHandle = nullptr;
    bool m_bServer = false;
};

// Largest message a server accepts and a client sends, NUL included.
constexpr int32_t kiMailSlotMaxMessage = 65536;

// 1 to 200 letters, digits, '_', '-' and '.', not only full stops.
bool MailSlotNameValid(const YStr& p_krsName);

// Operating-system side. A debugger break happens only with a debugger
// attached (true when it broke).
bool WindowsHostDbgBreak();
bool WindowsHostKeyDown(int32_t p_iKey);
// "ZSL: " and the text, to the debugger output and standard output.
void WindowsHostDebugPrint(const char* p_pkText);
// The text unchanged to the debugger output and standard output.
void WindowsHostDebugText(const char* p_pkText);
YStr WindowsHostComputerName();
YStr WindowsHostUserName();
uint32_t WindowsHostTickCount();
void WindowsHostSleep(uint32_t p_iMilliseconds);
int32_t WindowsHostMessageBox(const char* p_pkCaption, const char* p_pkText, uint32_t p_dwStyle);

// Mailslot handles; null when the call failed.
void* MailSlotHostCreate(const char* p_pkName);
void* MailSlotHostOpen(const char* p_pkName);
void MailSlotHostClose(void* p_pxHandle);
// Size of the next message and number waiting; false when the query failed.
bool MailSlotHostInfo(void* p_pxHandle, uint32_t& po_riNextSize, uint32_t& po_riCount);
// Exactly one message into the buffer of that size.
bool MailSlotHostRead(void* p_pxHandle, char* p_pcBuffer, uint32_t p_iSize);
bool MailSlotHostWrite(void* p_pxHandle, const char* p_pkData, uint32_t p_iSize);

#ifdef _WIN32
// The current user's SID as text (empty when unreadable), and a security
// descriptor granting that user alone (LocalFree; null on failure).
YStr MailSlotWinUserSid();
void* MailSlotWinUserOnlyDescriptor();
#endif
