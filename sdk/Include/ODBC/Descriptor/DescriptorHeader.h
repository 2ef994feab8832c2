// DescriptorHeader: the seven header fields every descriptor has.  Widths
// follow the 64-bit ODBC types: the array size is an SQLULEN, the three
// pointers are read back whole, the bind type is the 32-bit SQLINTEGER.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    class DescriptorHeader
    {
    public:
        DescriptorHeader() = default;

        /// Writes the field's value to out_value (when not null) and its width to out_length (when not null).
        void GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_length) const;

        /// The pointer fields take in_value itself; the others read their
        /// value through it (a count as 16 bits, the array size as SQLULEN,
        /// the bind type as 32 bits).  A negative count is 07009.
        void SetField(SQLSMALLINT in_field, SQLPOINTER in_value);

        SQLSMALLINT GetAllocType() const { return m_allocType; }
        void SetAllocType(SQLSMALLINT in_allocType) { m_allocType = in_allocType; }
        SQLSMALLINT GetCount() const { return m_count; }
        void SetCount(SQLSMALLINT in_count);
        SQLULEN GetArraySize() const { return m_arraySize; }
        void SetArraySize(SQLULEN in_arraySize) { m_arraySize = in_arraySize; }
        SQLUSMALLINT* GetArrayStatusPtr() const { return m_arrayStatusPtr; }
        SQLLEN* GetBindOffsetPtr() const { return m_bindOffsetPtr; }
        SQLINTEGER GetBindType() const { return m_bindType; }
        SQLULEN* GetRowsProcessedPtr() const { return m_rowsProcessedPtr; }

    private:
        SQLSMALLINT m_allocType = SQL_DESC_ALLOC_AUTO;
        SQLUSMALLINT* m_arrayStatusPtr = nullptr;
        SQLSMALLINT m_count = 0;
        SQLULEN m_arraySize = 0;
        SQLLEN* m_bindOffsetPtr = nullptr;
        SQLINTEGER m_bindType = SQL_BIND_BY_COLUMN;
        SQLULEN* m_rowsProcessedPtr = nullptr;
    };
}
}
