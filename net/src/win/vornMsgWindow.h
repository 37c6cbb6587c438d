#pragma once
// A hidden message-only window of the "WND" transport: the plain kind, and
// the base of the accept and connection windows. A connection window also
// owns its end's shared memory.
#include "yem/win/yMappedFile.h"
#include "yem/yStr.h"

#include <windows.h>

#include <cstdint>

class CMsgWindow
{
public:
    CMsgWindow() = default;
    virtual ~CMsgWindow();
    CMsgWindow(const CMsgWindow&) = delete;
    CMsgWindow& operator=(const CMsgWindow&) = delete;

    virtual LRESULT OnMessage(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);
    // Every message is dispatched.
    virtual bool PreTranslate(MSG&) { return true; }
    // Destroys any previous window; registers the class name + "WinClass"
    // and creates a message-only window of it named p_krName.
    virtual bool Create(const YStr& p_krName);
    virtual void Destroy();
    virtual void OnCreated() {}
    virtual void OnDestroying() {}

    // Create, then a page-file mapping of 65,536 bytes named by the class
    // name, user-only and deleted on close; the owner is set on success.
    bool CreateShared(const YStr& p_krName, void* p_pOwner);
    // Handles the messages waiting for this window (one unless p_bAll);
    // whether it is not closed.
    bool Pump(bool p_bAll);

    HWND GetHandle() const { return m_hWnd; }
    const YStr& GetName() const { return m_sName; }
    const YStr& GetClassName() const { return m_sClass; }
    bool IsClosed() const { return m_bClosed; }
    bool IsActive() const { return m_bActive; }
    void* GetOwner() const { return m_pOwner; }
    void SetOwner(void* p_pOwner) { m_pOwner = p_pOwner; }
    YMappedFile& GetShared() { return m_xShared; }

    static LRESULT CALLBACK WindowProc(HWND p_hWnd, UINT p_iMsg, WPARAM p_iWParam, LPARAM p_iLParam);

private:
    HWND m_hWnd = nullptr;
    YStr m_sName;
    YStr m_sClass;
    bool m_bClosed = false;
    bool m_bActive = false;
    bool m_bRegistered = false;
    void* m_pOwner = nullptr;
    YMappedFile m_xShared;
};
