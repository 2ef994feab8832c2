// IRowBindings: what a cursor reads of the application row descriptor: the
// bound columns with their buffers, the bind offset, bind type and array
// size, an identity and change counters by which it notices rebinding
// cheaply, and the lock of a descriptor shared between statements.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class CriticalSection;
    class SqlCData;
}

namespace ODBC
{
    /// Which descriptor the bindings belong to; a new descriptor has a new identity.
    struct DescriptorIdentity
    {
        quarn_uint64 m_first = 0;
        quarn_uint64 m_second = 0;

        bool operator==(const DescriptorIdentity& in_other) const
        {
            return (m_first == in_other.m_first) && (m_second == in_other.m_second);
        }
    };

    class IRowBindingRecord
    {
    public:
        virtual ~IRowBindingRecord() = default;

        /// SQL_DESC_DATA_PTR; null unbinds the column.
        virtual void* GetDataPointer() = 0;
        /// The buffer as the converters see it: its C type and its octet length
        /// (the buffer length); owned by the record.
        virtual Support::SqlCData* GetTargetValue() = 0;
        virtual SQLLEN* GetIndicatorPointer() = 0;
        virtual SQLLEN* GetOctetLengthPointer() = 0;
        /// Changes whenever a field of the record changes.
        virtual quarn_uint64 GetStamp() = 0;
        virtual SQLSMALLINT GetConciseType() = 0;
        virtual SQLLEN GetOctetLength() = 0;
        virtual SQLSMALLINT GetPrecision() = 0;
        virtual SQLSMALLINT GetScale() = 0;
    };

    class IRowBindings
    {
    public:
        virtual ~IRowBindings() = default;

        virtual DescriptorIdentity GetIdentity() = 0;
        /// Grows with every change of a record or of the header.
        virtual quarn_uint64 GetChangeCount() = 0;
        /// Null when the column has no record.
        virtual IRowBindingRecord* GetRecord(quarn_uint16 in_column) = 0;
        virtual SQLLEN* GetBindOffsetPointer() = 0;
        /// SQL_BIND_BY_COLUMN (0) or the size of one row's structure.
        virtual SQLULEN GetBindType() = 0;
        virtual SQLULEN GetArraySize() = 0;
        /// The lock of a descriptor that statements share; null otherwise.
        virtual Support::CriticalSection* GetSharedLock() = 0;
    };
}
}
