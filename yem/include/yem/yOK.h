#pragma once
#include <cstdint>

#include "yem/DynArray.h"
#include "yem/yStr.h"

// Result of an operation that can fail with messages: no record means
// success; a record, even without messages, means failure. Copies share the
// record, so a message added through one copy shows in all of them. The
// record's count is not atomic: a result belongs to one thread at a time.
class YOK
{
public:
    YOK() = default;
    // Failure; a non-null text becomes the first message.
    explicit YOK(const char* p_pkMessage);
    YOK(const YOK& p_krOther);
    YOK(YOK&& p_rrOther) noexcept;
    ~YOK();
    YOK& operator=(const YOK& p_krOther);
    YOK& operator=(YOK&& p_rrOther) noexcept;

    // A failure without messages.
    static YOK Fail();

    bool IsOk() const { return m_pxRecord == nullptr; }
    bool IsFailed() const { return m_pxRecord != nullptr; }

    // Makes this a failure, keeping any messages.
    void SetFailed();
    // Appends a message, making this a failure when it was not.
    void AddError(const YStr& p_krMessage);

    int32_t GetNumErrors() const;
    // Message p_iIndex (0..GetNumErrors() - 1); the null string outside.
    YStr GetError(int32_t p_iIndex) const;

    // "YOK: Ok", or "YOK: Fail" followed by "\n " and each message.
    YStr ToString() const;

private:
    struct Record
    {
        int32_t m_iRefCount;
        DynArray<YStr> m_vsMessages;
    };

    void Release();

    Record* m_pxRecord = nullptr;
};
