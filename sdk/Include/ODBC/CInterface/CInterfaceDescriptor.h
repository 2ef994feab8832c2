// CInterfaceDescriptor: the bodies of the descriptor functions as the library
// exports them, in their wide and ANSI forms, and of SQLDescribeParam, which
// reads the implementation parameter descriptor.  Each passes the
// driver-state gate, masks floating-point exceptions, finds the descriptor
// behind the handle, raises its connection's start event and calls it.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    namespace CInterfaceDescriptor
    {
        SQLRETURN SQLGetDescFieldW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                   SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLGetDescField(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                  SQLPOINTER out_value, SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetDescFieldW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                   SQLPOINTER in_value, SQLINTEGER in_bufferLength);
        SQLRETURN SQLSetDescField(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                  SQLPOINTER in_value, SQLINTEGER in_bufferLength);
        SQLRETURN SQLGetDescRecW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLWCHAR* out_name,
                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                 SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                 SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable);
        SQLRETURN SQLGetDescRec(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLCHAR* out_name,
                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                                SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                                SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable);
        SQLRETURN SQLSetDescRec(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_type,
                                SQLSMALLINT in_subType, SQLLEN in_length, SQLSMALLINT in_precision,
                                SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                                SQLLEN* in_indicator);
        SQLRETURN SQLCopyDesc(SQLHDESC in_source, SQLHDESC in_target);
        SQLRETURN SQLDescribeParam(SQLHSTMT in_statement, SQLUSMALLINT in_parameter, SQLSMALLINT* out_dataType,
                                   SQLULEN* out_size, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
    }
}
}
