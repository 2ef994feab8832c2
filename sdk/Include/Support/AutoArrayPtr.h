// AutoArrayPtr: the owning pointer of one heap array (new[]), deleted with it
// by delete[]; MakeAutoArrayPtr builds a zeroed (value-initialised) array.
#pragma once

#include <cstddef>

namespace Quarn
{
namespace Support
{
    template <typename T>
    class AutoArrayPtr
    {
    public:
        AutoArrayPtr() : m_array(nullptr) {}
        AutoArrayPtr(std::nullptr_t) : m_array(nullptr) {}
        explicit AutoArrayPtr(T* in_array) : m_array(in_array) {}
        AutoArrayPtr(AutoArrayPtr&& io_other) noexcept : m_array(io_other.Detach()) {}

        ~AutoArrayPtr() { delete[] m_array; }

        AutoArrayPtr& operator=(AutoArrayPtr&& io_other) noexcept
        {
            Reset(io_other.Detach());
            return *this;
        }

        AutoArrayPtr& operator=(std::nullptr_t) noexcept
        {
            Reset();
            return *this;
        }

        AutoArrayPtr(const AutoArrayPtr&) = delete;
        AutoArrayPtr& operator=(const AutoArrayPtr&) = delete;

        T* Get() const { return m_array; }
        T& operator[](std::size_t in_index) const { return m_array[in_index]; }
        bool IsNull() const { return nullptr == m_array; }
        explicit operator bool() const { return nullptr != m_array; }

        /// Gives up ownership without deleting.
        T* Detach()
        {
            T* array = m_array;
            m_array = nullptr;
            return array;
        }

        /// Holds the new array and deletes the one held before.
        void Reset(T* in_array = nullptr)
        {
            if (in_array != m_array)
            {
                T* old = m_array;
                m_array = in_array;
                delete[] old;
            }
        }

        void Swap(AutoArrayPtr& io_other) noexcept
        {
            T* mine = m_array;
            m_array = io_other.m_array;
            io_other.m_array = mine;
        }

        friend bool operator==(const AutoArrayPtr& in_pointer, std::nullptr_t) { return in_pointer.IsNull(); }

    private:
        T* m_array;
    };

    /// A value-initialised array of in_count elements and its owner.
    template <typename T>
    AutoArrayPtr<T> MakeAutoArrayPtr(std::size_t in_count)
    {
        return AutoArrayPtr<T>(new T[in_count]());
    }
}
}
