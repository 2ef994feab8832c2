// The exported descriptor functions, wide and ANSI, and SQLDescribeParam,
// which answers from the implementation parameter descriptor.  Each forwards
// to its body.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterfaceDescriptor.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CD = Quarn::ODBC::CInterfaceDescriptor;

// Lets an application read and write descriptors, the records behind column and parameter
// bindings, either one field at a time or several fields of a record in one call. Functions that
// can carry text out or in by field come in a wide and an ANSI form, and each form calls its own
// body, so no text is converted here. SQLSetDescRec and SQLCopyDesc take no text and have a single
// form. Handles and pointers pass through unexamined.
extern "C"
{
    // Value is untyped because FieldIdentifier decides whether it receives an integer, a pointer
    // or text. BufferLength counts bytes here, even for wide text.
    SQLRETURN SQL_API SQLGetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                       SQLPOINTER Value, SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLGetDescFieldW(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLGetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                      SQLPOINTER Value, SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLGetDescField(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength, StringLength);
    }

    // Value holds either the new value itself or the address of text, depending on
    // FieldIdentifier, so it must not be dereferenced before the field is known.
    SQLRETURN SQL_API SQLSetDescFieldW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                       SQLPOINTER Value, SQLINTEGER BufferLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLSetDescFieldW(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength);
    }

    SQLRETURN SQL_API SQLSetDescField(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT FieldIdentifier,
                                      SQLPOINTER Value, SQLINTEGER BufferLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLSetDescField(DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength);
    }

    // BufferLength counts characters of Name here, unlike the byte count of SQLGetDescFieldW, so a
    // buffer of 20 SQLWCHAR is passed as 20 and not as its size in bytes.
    SQLRETURN SQL_API SQLGetDescRecW(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLWCHAR* Name,
                                     SQLSMALLINT BufferLength, SQLSMALLINT* StringLength, SQLSMALLINT* Type,
                                     SQLSMALLINT* SubType, SQLLEN* Length, SQLSMALLINT* Precision, SQLSMALLINT* Scale,
                                     SQLSMALLINT* Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLGetDescRecW(DescriptorHandle, RecNumber, Name, BufferLength, StringLength, Type, SubType,
                                  Length, Precision, Scale, Nullable);
    }

    SQLRETURN SQL_API SQLGetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR* Name,
                                    SQLSMALLINT BufferLength, SQLSMALLINT* StringLength, SQLSMALLINT* Type,
                                    SQLSMALLINT* SubType, SQLLEN* Length, SQLSMALLINT* Precision, SQLSMALLINT* Scale,
                                    SQLSMALLINT* Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLGetDescRec(DescriptorHandle, RecNumber, Name, BufferLength, StringLength, Type, SubType, Length,
                                 Precision, Scale, Nullable);
    }

    // Data, StringLength and Indicator are deferred addresses: later fetches or executions use
    // them, so what they point to must outlive this call.
    SQLRETURN SQL_API SQLSetDescRec(SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT Type,
                                    SQLSMALLINT SubType, SQLLEN Length, SQLSMALLINT Precision, SQLSMALLINT Scale,
                                    SQLPOINTER Data, SQLLEN* StringLength, SQLLEN* Indicator)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLSetDescRec(DescriptorHandle, RecNumber, Type, SubType, Length, Precision, Scale, Data,
                                 StringLength, Indicator);
    }

    // Source comes first and target second; both have the same type, so the compiler cannot catch
    // a swap.
    SQLRETURN SQL_API SQLCopyDesc(SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLCopyDesc(SourceDescHandle, TargetDescHandle);
    }

    // Takes a statement, not a descriptor, and counts parameters from 1 in the order of their
    // markers.
    SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber, SQLSMALLINT* DataType,
                                       SQLULEN* ParameterSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CD::SQLDescribeParam(StatementHandle, ParameterNumber, DataType, ParameterSize, DecimalDigits,
                                    Nullable);
    }
}
