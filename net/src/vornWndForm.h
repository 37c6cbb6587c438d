#pragma once
// Names and sizes of the window-message transport "WND", and the checks on
// what a peer hands us: a window's class name decides which shared memory we
// open and write into, so only the transport's own form is accepted.
#include <cstdint>

constexpr uint32_t kiWndSharedBytes = 65536;
constexpr const char* kpkWndPrefix = "VORN_MsgWnd-";
constexpr const char* kpkWndClassSuffix = "WinClass";
constexpr int32_t kiWndGuidLetters = 32;

// "VORN_MsgWnd-" followed by 32 guid letters ('a'..'p').
bool IsWndWindowName(const char* p_pkName);
// A connection window's class: its name followed by "WinClass".
bool IsWndClassName(const char* p_pkName);
// 0 < length and offset + length <= 65,536, in 64 bits.
bool WndRangeFits(uint64_t p_iOffset, uint64_t p_iLength);
