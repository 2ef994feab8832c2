// The header fields read and written at their ODBC widths, and the count.
#include "ODBC/Descriptor/DescriptorHeader.h"

#include <cstring>

#include "ODBC/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace DescriptorHeaderDetail
{
    template <typename T>
    void DhWrite(const T& in_value, SQLPOINTER out_value, SQLINTEGER* out_length)
    {
        if (nullptr != out_value)
        {
            std::memcpy(out_value, &in_value, sizeof(T));
        }
        if (nullptr != out_length)
        {
            *out_length = static_cast<SQLINTEGER>(sizeof(T));
        }
    }

    template <typename T>
    T DhRead(SQLPOINTER in_value)
    {
        if (nullptr == in_value)
        {
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldValue"));
        }
        T value{};
        std::memcpy(&value, in_value, sizeof(T));
        return value;
    }
}

using namespace DescriptorHeaderDetail;

void DescriptorHeader::GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_length) const
{
    switch (in_field)
    {
        case SQL_DESC_ALLOC_TYPE:
            DhWrite(m_allocType, out_value, out_length);
            return;
        case SQL_DESC_ARRAY_STATUS_PTR:
            DhWrite(m_arrayStatusPtr, out_value, out_length);
            return;
        case SQL_DESC_COUNT:
            DhWrite(m_count, out_value, out_length);
            return;
        case SQL_DESC_ARRAY_SIZE:
            DhWrite(m_arraySize, out_value, out_length);
            return;
        case SQL_DESC_BIND_OFFSET_PTR:
            DhWrite(m_bindOffsetPtr, out_value, out_length);
            return;
        case SQL_DESC_BIND_TYPE:
            DhWrite(m_bindType, out_value, out_length);
            return;
        case SQL_DESC_ROWS_PROCESSED_PTR:
            DhWrite(m_rowsProcessedPtr, out_value, out_length);
            return;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
}

void DescriptorHeader::SetField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    switch (in_field)
    {
        case SQL_DESC_ALLOC_TYPE:
            QUARN_THROW(ODBCInternalException(u"CannotSetDescAllocType"));
        case SQL_DESC_ARRAY_STATUS_PTR:
            m_arrayStatusPtr = static_cast<SQLUSMALLINT*>(in_value);
            return;
        case SQL_DESC_COUNT:
            SetCount(DhRead<SQLSMALLINT>(in_value));
            return;
        case SQL_DESC_ARRAY_SIZE:
            m_arraySize = DhRead<SQLULEN>(in_value);
            return;
        case SQL_DESC_BIND_OFFSET_PTR:
            m_bindOffsetPtr = static_cast<SQLLEN*>(in_value);
            return;
        case SQL_DESC_BIND_TYPE:
            m_bindType = DhRead<SQLINTEGER>(in_value);
            return;
        case SQL_DESC_ROWS_PROCESSED_PTR:
            m_rowsProcessedPtr = static_cast<SQLULEN*>(in_value);
            return;
        default:
            QUARN_THROW(ODBCInternalException(u"InvalidDescFieldIdent"));
    }
}

void DescriptorHeader::SetCount(SQLSMALLINT in_count)
{
    if (in_count < 0)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, u"IllegalArgument"));
    }
    m_count = in_count;
}
