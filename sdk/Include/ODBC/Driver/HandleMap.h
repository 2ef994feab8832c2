// HandleMap: turns one kind of handle object into ODBC handle values and
// back.  Two forms exist and the driver picks one for every kind when it
// starts: the identity map, where the handle is the object's address and
// nothing is checked, and the generated map, where handles are small
// integers from a generator shared by all kinds, so that a stale or foreign
// value finds nothing instead of a dangling object.
#pragma once

#include <shared_mutex>
#include <vector>

#include <sql.h>

#include "ODBC/Driver/ObjectWithHandle.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/HandleGenerator.h"

namespace Quarn
{
namespace ODBC
{
    typedef Support::HandleGenerator<quarn_unsigned_native> ODBCHandleGenerator;

    template <typename T>
    class HandleMap
    {
    public:
        virtual ~HandleMap() = default;

        virtual void Remove(SQLHANDLE in_handle) = 0;

        /// The object, or null when the map holds no such handle.
        virtual T* Lookup(SQLHANDLE in_handle) = 0;

        /// Registers the object under a new handle and gives it to the object.
        SQLHANDLE GenerateHandle(T* in_object)
        {
            SQLHANDLE handle = DoGenerateHandle(in_object);
            try
            {
                in_object->SetHandle(handle);
            }
            catch (...)
            {
                Remove(handle);
                throw;
            }
            return handle;
        }

    protected:
        virtual SQLHANDLE DoGenerateHandle(T* in_object) = 0;
    };

    /// Handles are the objects' addresses.
    template <typename T>
    class IdentityHandleMap : public HandleMap<T>
    {
    public:
        void Remove(SQLHANDLE) override {}
        T* Lookup(SQLHANDLE in_handle) override { return static_cast<T*>(static_cast<ObjectWithHandle*>(in_handle)); }

    protected:
        SQLHANDLE DoGenerateHandle(T* in_object) override
        {
            return static_cast<ObjectWithHandle*>(in_object);
        }
    };

    /// Handles are generated integers, validated on every look-up.
    template <typename T>
    class GeneratedHandleMap : public HandleMap<T>
    {
    public:
        explicit GeneratedHandleMap(ODBCHandleGenerator& in_generator) : m_generator(in_generator) {}

        void Remove(SQLHANDLE in_handle) override
        {
            const quarn_unsigned_native value = ToValue(in_handle);
            {
                std::unique_lock<std::shared_mutex> lock(m_lock);
                if (0 != value && value <= m_handleMap.size())
                {
                    m_handleMap[HandleToIndex(value)] = nullptr;
                }
            }
            m_generator.RemoveHandle(value);
        }

        T* Lookup(SQLHANDLE in_handle) override
        {
            const quarn_unsigned_native value = ToValue(in_handle);
            if (0 == value)
            {
                return nullptr;
            }
            std::shared_lock<std::shared_mutex> lock(m_lock);
            return (value <= m_handleMap.size()) ? m_handleMap[HandleToIndex(value)] : nullptr;
        }

    protected:
        SQLHANDLE DoGenerateHandle(T* in_object) override
        {
            const quarn_unsigned_native value = m_generator.GenerateHandle();
            if (0 == value)
            {
                QUARN_THROW(Support::ErrorException(Support::DIAG_HANDLE_LIMIT_EXCEEDED, 1, u"TooManyHandles"));
            }
            try
            {
                std::unique_lock<std::shared_mutex> lock(m_lock);
                if (m_handleMap.size() < value)
                {
                    m_handleMap.reserve(std::max<size_t>(value, 2 * m_handleMap.capacity()));
                    m_handleMap.resize(value, nullptr);
                }
                QUARN_ASSERT(!m_handleMap[HandleToIndex(value)]);
                m_handleMap[HandleToIndex(value)] = in_object;
            }
            catch (...)
            {
                m_generator.RemoveHandle(value);
                throw;
            }
            return reinterpret_cast<SQLHANDLE>(value);
        }

    private:
        static quarn_unsigned_native ToValue(SQLHANDLE in_handle)
        {
            return reinterpret_cast<quarn_unsigned_native>(in_handle);
        }

        static size_t HandleToIndex(quarn_unsigned_native in_value)
        {
            QUARN_ASSERT(0 != in_value);
            return static_cast<size_t>(in_value - 1);
        }

        ODBCHandleGenerator& m_generator;
        std::shared_mutex m_lock;
        std::vector<T*> m_handleMap;
    };
}
}
