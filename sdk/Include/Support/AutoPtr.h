// AutoPtr: the owning pointer of one heap object (deleted with it).
#pragma once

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
        explicit AutoPtr(T* in_object) : m_object(in_object) {}
        AutoPtr(AutoPtr&& io_other) noexcept : m_object(io_other.Detach()) {}

        template <typename U>
        AutoPtr(AutoPtr<U>&& io_other) noexcept : m_object(io_other.Detach()) {}

        ~AutoPtr() { delete m_object; }

        AutoPtr& operator=(AutoPtr&& io_other) noexcept
        {
            Reset(io_other.Detach());
            return *this;
        }

        AutoPtr(const AutoPtr&) = delete;
        AutoPtr& operator=(const AutoPtr&) = delete;

        T* Get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        bool IsNull() const { return nullptr == m_object; }

        /// Gives up ownership without deleting.
        T* Detach()
        {
            T* object = m_object;
            m_object = nullptr;
            return object;
        }

        /// Deletes the held object and holds the new one; resetting to the
        /// object already held keeps it.
        void Reset(T* in_object = nullptr)
        {
            if (in_object != m_object)
            {
                delete m_object;
                m_object = in_object;
            }
        }

    private:
        T* m_object;
    };
}
}
