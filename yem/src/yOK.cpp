/*
 * Carries success or failure with optional messages. Success is a null record; a failure is a heap
 * record that its copies share through a reference count, so a message added through one copy
 * shows in the others. Whoever drops the last reference deletes it.
 */
#include "yem/yOK.h"

YOK::YOK(const char* p_pkMessage)
{
    // Failure is set before the text is looked at, so a null message still makes a failed result,
    // with no errors listed.
    SetFailed();
    if (p_pkMessage != nullptr) {
        m_pxRecord->m_vsMessages.AddEntry(YStr(p_pkMessage));
    }
}

YOK::YOK(const YOK& p_krOther) : m_pxRecord(p_krOther.m_pxRecord)
{
    if (m_pxRecord != nullptr) {
        ++m_pxRecord->m_iRefCount;
    }
}

YOK::YOK(YOK&& p_rrOther) noexcept : m_pxRecord(p_rrOther.m_pxRecord)
{
    p_rrOther.m_pxRecord = nullptr;
}

YOK::~YOK()
{
    Release();
}

YOK& YOK::operator=(const YOK& p_krOther)
{
    // Taking the new reference first keeps self-assignment safe.
    Record* pxRecord = p_krOther.m_pxRecord;
    if (pxRecord != nullptr) {
        ++pxRecord->m_iRefCount;
    }
    Release();
    m_pxRecord = pxRecord;
    return *this;
}

YOK& YOK::operator=(YOK&& p_rrOther) noexcept
{
    // In a self-move, releasing first could delete the very record that is about to be taken.
    if (this != &p_rrOther) {
        Release();
        m_pxRecord = p_rrOther.m_pxRecord;
        p_rrOther.m_pxRecord = nullptr;
    }
    return *this;
}

YOK YOK::Fail()
{
    YOK xResult;
    xResult.SetFailed();
    return xResult;
}

void YOK::Release()
{
    if (m_pxRecord != nullptr && --m_pxRecord->m_iRefCount == 0) {
        delete m_pxRecord;
    }
    m_pxRecord = nullptr;
}

void YOK::SetFailed()
{
    if (m_pxRecord == nullptr) {
        // The new record starts at a count of one, for this object.
        m_pxRecord = new Record{1, {}};
    }
}

void YOK::AddError(const YStr& p_krMessage)
{
    SetFailed();
    m_pxRecord->m_vsMessages.AddEntry(p_krMessage);
}

int32_t YOK::GetNumErrors() const
{
    return m_pxRecord != nullptr ? m_pxRecord->m_vsMessages.NumEntries() : 0;
}

YStr YOK::GetError(int32_t p_iIndex) const
{
    if (p_iIndex < 0 || p_iIndex >= GetNumErrors()) {
        return YStr();
    }
    return m_pxRecord->m_vsMessages[p_iIndex];
}

YStr YOK::ToString() const
{
    if (m_pxRecord == nullptr) {
        return YStr("YOK: Ok");
    }
    YStr sText("YOK: Fail");
    for (const YStr& krMessage : m_pxRecord->m_vsMessages) {
        sText.Append("\n ");
        sText += krMessage;
    }
    return sText;
}
