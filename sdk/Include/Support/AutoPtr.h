// AutoPtr: the owning pointer of one heap object (deleted with it), and
// MakeAutoPtr, which builds the object and its owner in one step.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Quarn
{
namespace Support
{
    template <typename T>
    class AutoPtr
    {
    public:
        AutoPtr() : m_object(nullptr) {}
        AutoPtr(std::nullptr_t) : m_object(nullptr) {}
        explicit AutoPtr(T* in_object) : m_object(in_object) {}
        AutoPtr(AutoPtr&& io_other) noexcept : m_object(io_other.Detach()) {}

        template <typename U>
            requires std::is_convertible_v<U*, T*>
        AutoPtr(AutoPtr<U>&& io_other) noexcept : m_object(io_other.Detach()) {}

        ~AutoPtr() { delete m_object; }

        AutoPtr& operator=(AutoPtr&& io_other) noexcept
        {
            Reset(io_other.Detach());
            return *this;
        }

        AutoPtr& operator=(std::nullptr_t) noexcept
        {
            Reset();
            return *this;
        }

        AutoPtr(const AutoPtr&) = delete;
        AutoPtr& operator=(const AutoPtr&) = delete;

        T* Get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        bool IsNull() const { return nullptr == m_object; }
        explicit operator bool() const { return nullptr != m_object; }

        /// Gives up ownership without deleting.
        T* Detach()
        {
            T* object = m_object;
            m_object = nullptr;
            return object;
        }

        /// Holds the new object and deletes the one held before (after the
        /// swap, so that its destructor never sees itself still held);
        /// resetting to the object already held keeps it.
        void Reset(T* in_object = nullptr)
        {
            if (in_object != m_object)
            {
                T* old = m_object;
                m_object = in_object;
                delete old;
            }
        }

        void Swap(AutoPtr& io_other) noexcept
        {
            T* mine = m_object;
            m_object = io_other.m_object;
            io_other.m_object = mine;
        }

        friend bool operator==(const AutoPtr& in_pointer, std::nullptr_t) { return in_pointer.IsNull(); }

    private:
        T* m_object;
    };

    /// Builds a T from the arguments and hands it to its owner.
    template <typename T, typename... Args>
    AutoPtr<T> MakeAutoPtr(Args&&... in_args)
    {
        return AutoPtr<T>(new T(std::forward<Args>(in_args)...));
    }
}
}
