// The hand-over of the describing functions' outputs and their ANSI bodies.
#include "ODBC/Task/StatementTasks.h"

#include <algorithm>

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/Exceptions/ErrorException.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// The worker wrote into storage owned by the task. The values reach the caller's variables only
// here, through the pointers of the completing call, and null pointers are skipped.
SQLRETURN SQLDescribeColTask<1>::Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result)
{
    // The downcast is unchecked and relies on the task having been created for this very task
    // type.
    StoredArguments& stored = static_cast<ODBCTaskT<Statement, SQLDescribeColTask<1>>&>(in_task).GetStored();
    if (nullptr != io_arguments.m_nameLength)
    {
        *io_arguments.m_nameLength = stored.m_ownNameLength;
    }
    if (nullptr != io_arguments.m_dataType)
    {
        *io_arguments.m_dataType = stored.m_ownDataType;
    }
    if (nullptr != io_arguments.m_columnSize)
    {
        *io_arguments.m_columnSize = stored.m_ownColumnSize;
    }
    if (nullptr != io_arguments.m_decimalDigits)
    {
        *io_arguments.m_decimalDigits = stored.m_ownDecimalDigits;
    }
    if (nullptr != io_arguments.m_nullable)
    {
        *io_arguments.m_nullable = stored.m_ownNullable;
    }
    // With no name buffer stored there is no text to hand over, and the result stands as it is.
    if (stored.m_nameBuffer.empty())
    {
        return in_result;
    }
    return TaskSupport::HandOverText(stored.m_nameBuffer, stored.m_ownNameLength, io_arguments.m_name,
                                     io_arguments.m_bufferLength, stored.m_bufferLength, false,
                                     in_task.GetDiagnostics(), in_result);
}

SQLRETURN SQLDescribeColTask<0>::DoSynchronously(Statement& io_statement, Arguments& in_arguments)
{
    bool truncated = false;
    quarn_int64 length = 0;
    // The lambda fetches the wide name into whatever buffer ReadText offers, and ReadText turns it
    // into the application encoding. Type, size, digits and nullability bypass this and go
    // straight to the caller's pointers.
    const SQLRETURN rc = NarrowTextAdapters::ReadText(
        [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
            // The wide method reports a 16-bit length while ReadText expects a 64-bit one, hence
            // the local. The room is capped likewise: 40000 is passed on as 32767.
            SQLSMALLINT wideLength = 0;
            const SQLRETURN result = io_statement.SQLDescribeColW(
                in_arguments.m_column, static_cast<SQLWCHAR*>(out_buffer),
                static_cast<SQLSMALLINT>(std::min<quarn_int64>(in_room, 32767)), &wideLength, in_arguments.m_dataType,
                in_arguments.m_columnSize, in_arguments.m_decimalDigits, in_arguments.m_nullable);
            *out_length = wideLength;
            return result;
        },
        false, 32766, in_arguments.m_name, in_arguments.m_bufferLength, &length, TaskSupport::EncodingOf(io_statement),
        truncated);
    // A failed call leaves the caller's name length untouched.
    if (!SQL_SUCCEEDED(rc))
    {
        return rc;
    }
    if (nullptr != in_arguments.m_nameLength)
    {
        *in_arguments.m_nameLength = TaskSupport::ToSmallLength(length);
    }
    if (truncated)
    {
        // ReadText only reports the truncation through its flag, so the warning and the matching
        // return code are produced here, once the full length has been stored.
        io_statement.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
        return SQL_SUCCESS_WITH_INFO;
    }
    return rc;
}

SQLRETURN SQLColAttributeTask<1>::Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result)
{
    StoredArguments& stored = static_cast<ODBCTaskT<Statement, SQLColAttributeTask<1>>&>(in_task).GetStored();
    // Without redirection the task holds no outputs of its own to copy, so only the result is
    // returned.
    if (!stored.m_redirected)
    {
        return in_result;
    }
    if (nullptr != io_arguments.m_stringLength)
    {
        *io_arguments.m_stringLength = stored.m_ownStringLength;
    }
    if (nullptr != io_arguments.m_numericAttribute)
    {
        *io_arguments.m_numericAttribute = stored.m_ownNumeric;
    }
    // This function counts its text in bytes, but the hand-over takes code units: 24 bytes are 12
    // units of 2 bytes. SQLDescribeColTask passes its name length undivided because that is
    // already in characters.
    return TaskSupport::HandOverText(stored.m_buffer,
                                     stored.m_ownStringLength / CInterfaceUtilities::GetCodeUnitSize(),
                                     io_arguments.m_characterAttribute, io_arguments.m_bufferLength,
                                     stored.m_bufferLength, true, in_task.GetDiagnostics(), in_result);
}

SQLRETURN SQLColAttributeTask<0>::DoSynchronously(Statement& io_statement, Arguments& in_arguments)
{
    // A field that is not a string has no text to convert, so the caller's pointers go to the wide
    // method directly.
    if (!DescriptorHelper::IsStringField(static_cast<SQLSMALLINT>(in_arguments.m_field)))
    {
        return io_statement.SQLColAttributeW(in_arguments.m_column, in_arguments.m_field,
                                             in_arguments.m_characterAttribute, in_arguments.m_bufferLength,
                                             in_arguments.m_stringLength, in_arguments.m_numericAttribute);
    }
    // The unit size shapes both limits below. With 2-byte units the room is at most 32766 bytes
    // and the text limit 16382 units; with 4-byte units they are 32764 and 8190.
    const quarn_int64 unit = CInterfaceUtilities::GetCodeUnitSize();
    bool truncated = false;
    quarn_int64 length = 0;
    const SQLRETURN rc = NarrowTextAdapters::ReadText(
        [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
            SQLSMALLINT wideLength = 0;
            // The room counts bytes and must fit the 16-bit length, in whole code units.
            const quarn_int64 room = std::min<quarn_int64>(in_room, (32767 / unit) * unit);
            const SQLRETURN result = io_statement.SQLColAttributeW(
                in_arguments.m_column, in_arguments.m_field, out_buffer, static_cast<SQLSMALLINT>(room), &wideLength,
                in_arguments.m_numericAttribute);
            *out_length = wideLength;
            return result;
        },
        true, 32767 / unit - 1, static_cast<SQLCHAR*>(in_arguments.m_characterAttribute), in_arguments.m_bufferLength,
        &length, TaskSupport::EncodingOf(io_statement), truncated);
    if (!SQL_SUCCEEDED(rc))
    {
        return rc;
    }
    // The length is written before the truncation is looked at, so a caller whose buffer was too
    // small still learns it.
    if (nullptr != in_arguments.m_stringLength)
    {
        *in_arguments.m_stringLength = TaskSupport::ToSmallLength(length);
    }
    if (truncated)
    {
        io_statement.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
        return SQL_SUCCESS_WITH_INFO;
    }
    return rc;
}
