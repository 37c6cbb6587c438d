#pragma once
// Counted objects and the pointer that holds one reference to them.
#include <cstdint>

// A counted object: its virtual table (the deleting destructor first), then a
// 32-bit reference count. A new object has count 0; its first holder takes
// the first reference, and the last release deletes it.
class YRefCounted
{
public:
    virtual ~YRefCounted();

    int32_t GetRefCount() const { return m_iRefCount; }

    // Plain counting, for objects that stay on one thread.
    void AddRef() { ++m_iRefCount; }
    // Deletes the object when the count reaches 0; returns true then.
    bool Release();

    // Interlocked counting, for objects shared between threads.
    void AddRefInterlocked();
    bool ReleaseInterlocked();

protected:
    YRefCounted() = default;
    // A copy is a new object: its holders are not the original's.
    YRefCounted(const YRefCounted&) {}
    YRefCounted& operator=(const YRefCounted&) { return *this; }

private:
    alignas(4) int32_t m_iRefCount = 0;
};

// How a YRefPtr changes the count of its object.
struct YPlainRefCount
{
    static void AddRef(YRefCounted* p_pxObject) { p_pxObject->AddRef(); }
    static void Release(YRefCounted* p_pxObject) { p_pxObject->Release(); }
};

struct YInterlockedRefCount
{
    static void AddRef(YRefCounted* p_pxObject) { p_pxObject->AddRefInterlocked(); }
    static void Release(YRefCounted* p_pxObject) { p_pxObject->ReleaseInterlocked(); }
};

// Holds one reference to a counted object of class T (derived from
// YRefCounted), or null. One pointer wide, so arrays move it bytewise.
template <class T, class COUNT = YPlainRefCount>
class YRefPtr
{
public:
    YRefPtr() = default;
    YRefPtr(T* p_pxObject) : m_pxObject(p_pxObject) { AddRefTo(m_pxObject); }
    YRefPtr(const YRefPtr& p_krOther) : m_pxObject(p_krOther.m_pxObject) { AddRefTo(m_pxObject); }
    YRefPtr(YRefPtr&& p_rrOther) noexcept : m_pxObject(p_rrOther.m_pxObject) { p_rrOther.m_pxObject = nullptr; }
    ~YRefPtr() { Release(); }

    YRefPtr& operator=(const YRefPtr& p_krOther)
    {
        Assign(p_krOther.m_pxObject);
        return *this;
    }
    YRefPtr& operator=(YRefPtr&& p_rrOther) noexcept
    {
        if (this != &p_rrOther) {
            T* pxOld = m_pxObject;
            m_pxObject = p_rrOther.m_pxObject;
            p_rrOther.m_pxObject = nullptr;
            ReleaseOf(pxOld);
        }
        return *this;
    }
    YRefPtr& operator=(T* p_pxObject)
    {
        Assign(p_pxObject);
        return *this;
    }

    // The new object is counted before the old one is released, so assigning
    // an object to the pointer that holds its last reference keeps it alive.
    void Assign(T* p_pxObject)
    {
        AddRefTo(p_pxObject);
        T* pxOld = m_pxObject;
        m_pxObject = p_pxObject;
        ReleaseOf(pxOld);
    }
    void Assign(const YRefPtr& p_krOther) { Assign(p_krOther.m_pxObject); }

    // Gives up the reference; the pointer is null afterwards, so a second
    // release or the destructor cannot count the object down again.
    void Release()
    {
        T* pxOld = m_pxObject;
        m_pxObject = nullptr;
        ReleaseOf(pxOld);
    }

    T* Get() const { return m_pxObject; }
    T* operator->() const { return m_pxObject; }
    T& operator*() const { return *m_pxObject; }
    explicit operator bool() const { return m_pxObject != nullptr; }
    bool operator==(const YRefPtr& p_krOther) const { return m_pxObject == p_krOther.m_pxObject; }
    bool operator==(const T* p_pkObject) const { return m_pxObject == p_pkObject; }

private:
    static void AddRefTo(T* p_pxObject)
    {
        if (p_pxObject != nullptr) {
            COUNT::AddRef(p_pxObject);
        }
    }
    static void ReleaseOf(T* p_pxObject)
    {
        if (p_pxObject != nullptr) {
            COUNT::Release(p_pxObject);
        }
    }

    T* m_pxObject = nullptr;
};

// For objects that other threads release too (script runtime objects,
// network connections).
template <class T>
using YInterlockedRefPtr = YRefPtr<T, YInterlockedRefCount>;

static_assert(sizeof(YRefPtr<YRefCounted>) == sizeof(void*), "a reference is one pointer");
