// Owning holders of the client library's handles.  Each frees its handle
// with the library's release function when it is reset, reassigned or
// destroyed; a holder given the handle it already holds keeps it.
#pragma once

#include "cass.h"

#include <utility>

namespace Quarn
{
namespace ZizedovirIROZ
{
    template <typename T, void (*FreeFn)(T*)>
    class CassHandle
    {
    public:
        CassHandle() = default;
        explicit CassHandle(T* in_handle) : m_handle(in_handle) {}
        ~CassHandle() { Reset(); }

        CassHandle(const CassHandle&) = delete;
        CassHandle& operator=(const CassHandle&) = delete;
        CassHandle(CassHandle&& io_other) noexcept : m_handle(io_other.Release()) {}
        CassHandle& operator=(CassHandle&& io_other) noexcept
        {
            Reset(io_other.Release());
            return *this;
        }

        void Reset(T* in_handle = nullptr)
        {
            if (in_handle == m_handle)
            {
                return;
            }
            T* old = m_handle;
            m_handle = in_handle;
            if (nullptr != old)
            {
                FreeFn(old);
            }
        }

        T* Release() { return std::exchange(m_handle, nullptr); }
        T* Get() const { return m_handle; }
        explicit operator bool() const { return nullptr != m_handle; }

    private:
        T* m_handle = nullptr;
    };

    namespace CassFree
    {
        // The release functions take const handles for results, prepared
        // statements and snapshots; these adapters give every holder one shape.
        inline void Result(const CassResult* in_handle) { cass_result_free(in_handle); }
        inline void Prepared(const CassPrepared* in_handle) { cass_prepared_free(in_handle); }
        inline void Schema(const CassSchemaMeta* in_handle) { cass_schema_meta_free(in_handle); }
    }

    using CassClusterHandle = CassHandle<CassCluster, cass_cluster_free>;
    using CassSessionHandle = CassHandle<CassSession, cass_session_free>;
    using CassFutureHandle = CassHandle<CassFuture, cass_future_free>;
    using CassSslHandle = CassHandle<CassSsl, cass_ssl_free>;
    using CassStatementHandle = CassHandle<CassStatement, cass_statement_free>;
    using CassBatchHandle = CassHandle<CassBatch, cass_batch_free>;
    using CassResultHandle = CassHandle<const CassResult, CassFree::Result>;
    using CassPreparedHandle = CassHandle<const CassPrepared, CassFree::Prepared>;
    using CassIteratorHandle = CassHandle<CassIterator, cass_iterator_free>;
    using CassSchemaHandle = CassHandle<const CassSchemaMeta, CassFree::Schema>;
}
}
