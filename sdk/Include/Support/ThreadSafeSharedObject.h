// Intrusive reference-counted bases and the smart pointers that hold them.
//
// ThreadSafeSharedObject counts atomically (shared between threads, e.g. the
// implementations of localisable strings); UnsafeSharedObject counts plainly
// (one thread at a time, e.g. files). SharedPtr holds one counted reference.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

#include <atomic>
#include <utility>

namespace Quarn
{
namespace Support
{
    class ThreadSafeSharedObject
    {
    public:
        ThreadSafeSharedObject() : m_refCount(0) {}

        void Retain() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

        /// Deletes the object when the last reference goes.
        void Release() const;

        quarn_int32 GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }

        ThreadSafeSharedObject(const ThreadSafeSharedObject&) = delete;
        ThreadSafeSharedObject& operator=(const ThreadSafeSharedObject&) = delete;

    protected:
        /// Asserts that no reference is left.
        virtual ~ThreadSafeSharedObject();

    private:
        mutable std::atomic<quarn_int32> m_refCount;
    };

    class UnsafeSharedObject
    {
    public:
        UnsafeSharedObject() : m_refCount(0) {}

        void Retain() const;

        /// Deletes the object when the last reference goes.
        void Release() const;

        quarn_size_t GetRefCount() const { return m_refCount; }

        UnsafeSharedObject(const UnsafeSharedObject&) = delete;
        UnsafeSharedObject& operator=(const UnsafeSharedObject&) = delete;

    protected:
        /// Asserts that no reference is left.
        virtual ~UnsafeSharedObject();

    private:
        mutable quarn_size_t m_refCount;
    };

    /// One counted reference to an object with Retain and Release.
    template <typename T>
    class SharedPtr
    {
    public:
        SharedPtr() : m_object(nullptr) {}

        /// Takes a new reference to in_object (which may be null).
        explicit SharedPtr(T* in_object) : m_object(in_object)
        {
            if (m_object) { m_object->Retain(); }
        }

        SharedPtr(const SharedPtr& in_other) : SharedPtr(in_other.m_object) {}

        template <typename U>
        SharedPtr(const SharedPtr<U>& in_other) : SharedPtr(in_other.Get()) {}

        SharedPtr(SharedPtr&& io_other) noexcept : m_object(io_other.m_object) { io_other.m_object = nullptr; }

        ~SharedPtr()
        {
            if (m_object) { m_object->Release(); }
        }

        SharedPtr& operator=(SharedPtr in_other) noexcept
        {
            std::swap(m_object, in_other.m_object);
            return *this;
        }

        T* Get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        bool IsNull() const { return nullptr == m_object; }

        void Reset(T* in_object = nullptr) { *this = SharedPtr(in_object); }

    private:
        T* m_object;
    };
}
}
