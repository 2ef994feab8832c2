// The exported descriptor functions' bodies: each runs its descriptor's
// entry under the handle checks, converts the ANSI forms' strings, and posts
// the truncation warning where a string was cut; SQLDescribeParam reads the
// statement's IPD.
#include "ODBC/CInterface/CInterfaceDescriptor.h"

#include <algorithm>
#include <new>
#include <vector>

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/CInterface/TaskCall.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Task/StatementTasks.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace CInterfaceDescriptorDetail
{
    enum class CdAnsi
    {
        NO,
        OUTPUT,
        INPUT
    };

    /// The common skeleton: gate, masking, profile, lookup, the connection's start event, failures recorded.
    template <typename TOperation>
    SQLRETURN CdRun(const char* in_name, SQLUSMALLINT in_functionId, SQLHDESC in_handle, TOperation in_operation,
                    CdAnsi in_ansi = CdAnsi::NO)
    {
        if (SQLRETURN refused = SQL_ERROR; HandleCall::IsRefused(in_name, refused))
        {
            return refused;
        }
        FPExceptionDisabler masking;
        ProfileLogger profile(in_name);
        EventHandlerHelper events(in_functionId);
        // Held to the end, also through the failure paths that post on the descriptor.
        HandleUse<Descriptor> use;
        Descriptor* descriptor = nullptr;
        try
        {
            Driver* driver = Driver::GetInstanceUnlocked();
            use = driver->UseDescriptor(in_handle);
            descriptor = use.Get();
            if (nullptr == descriptor)
            {
                QUARN_LOG_ERROR(driver->GetDriverLog(), "", "CInterface", in_name, "Invalid descriptor handle.");
                return SQL_INVALID_HANDLE;
            }
            Connection* connection = descriptor->GetParentConnection();
            QUARN_ASSERT(connection);
            events.StartConnectionFunction(connection->GetDSIConnection());
            return in_operation(*descriptor);
        }
        catch (const std::bad_alloc&)
        {
            if ((CdAnsi::NO != in_ansi) && (nullptr != descriptor))
            {
                descriptor->GetDiagManager().Clear();
                descriptor->GetDiagManager().PostError(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, u"MemAllocErr");
                return SQL_ERROR;
            }
            CInterface::LogODBCApiException(SQL_HANDLE_DESC, in_handle, in_name);
            return SQL_ERROR;
        }
        catch (const ErrorException& e)
        {
            if ((CdAnsi::INPUT == in_ansi) && (nullptr != descriptor))
            {
                // The text did not reach the descriptor: the failure is the call's only record.
                descriptor->GetDiagManager().Clear();
                descriptor->GetDiagManager().PostError(e);
                return SQL_ERROR;
            }
            CInterface::LogODBCApiException(SQL_HANDLE_DESC, in_handle, in_name);
            return SQL_ERROR;
        }
        catch (...)
        {
            CInterface::LogODBCApiException(SQL_HANDLE_DESC, in_handle, in_name);
            return SQL_ERROR;
        }
    }

    void CdPostTruncation(Descriptor& io_descriptor)
    {
        io_descriptor.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
    }
}

using namespace CInterfaceDescriptorDetail;

SQLRETURN CInterfaceDescriptor::SQLGetDescFieldW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                                 SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                 SQLINTEGER* out_stringLength)
{
    return CdRun("SQLGetDescFieldW", SQL_API_SQLGETDESCFIELD, in_descriptor, [&](Descriptor& io_descriptor) {
        return io_descriptor.SQLGetDescFieldW(in_record, in_field, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceDescriptor::SQLGetDescField(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                                SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                                SQLINTEGER* out_stringLength)
{
    return CdRun(
        "SQLGetDescField", SQL_API_SQLGETDESCFIELD, in_descriptor,
        [&](Descriptor& io_descriptor) -> SQLRETURN {
            if (!DescriptorHelper::IsStringField(in_field))
            {
                return io_descriptor.SQLGetDescFieldW(in_record, in_field, out_value, in_bufferLength,
                                                      out_stringLength);
            }
            bool truncated = false;
            quarn_int64 length = 0;
            SQLRETURN rc = NarrowTextAdapters::ReadText(
                [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                    SQLINTEGER wideLength = -1;
                    const quarn_int64 bytes = std::min<quarn_int64>(in_room, 2147483647);
                    const SQLRETURN result = io_descriptor.SQLGetDescFieldW(
                        in_record, in_field, out_buffer, static_cast<SQLINTEGER>(bytes), &wideLength);
                    *out_length = wideLength;
                    return result;
                },
                true, 32767, static_cast<SQLCHAR*>(out_value), in_bufferLength, &length,
                NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_DESC, in_descriptor), truncated);
            if (SQL_SUCCEEDED(rc) && (nullptr != out_stringLength))
            {
                *out_stringLength = static_cast<SQLINTEGER>(std::min<quarn_int64>(length, 2147483647));
            }
            if (SQL_SUCCEEDED(rc) && truncated)
            {
                CdPostTruncation(io_descriptor);
                rc = SQL_SUCCESS_WITH_INFO;
            }
            return rc;
        },
        CdAnsi::OUTPUT);
}

SQLRETURN CInterfaceDescriptor::SQLSetDescFieldW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                                 SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    return CdRun("SQLSetDescFieldW", SQL_API_SQLSETDESCFIELD, in_descriptor, [&](Descriptor& io_descriptor) {
        return io_descriptor.SQLSetDescFieldW(in_record, in_field, in_value, in_bufferLength);
    });
}

SQLRETURN CInterfaceDescriptor::SQLSetDescField(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field,
                                                SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    return CdRun(
        "SQLSetDescField", SQL_API_SQLSETDESCFIELD, in_descriptor,
        [&](Descriptor& io_descriptor) -> SQLRETURN {
            if (!DescriptorHelper::IsStringField(in_field) || (nullptr == in_value))
            {
                return io_descriptor.SQLSetDescFieldW(in_record, in_field, in_value, in_bufferLength);
            }
            std::vector<quarn_uint8> wide;
            const quarn_int64 bytes = NarrowTextAdapters::ConvertInput(
                static_cast<const SQLCHAR*>(in_value), in_bufferLength, true,
                NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_DESC, in_descriptor), wide);
            wide.push_back(0);
            wide.push_back(0);
            return io_descriptor.SQLSetDescFieldW(in_record, in_field, wide.data(), static_cast<SQLINTEGER>(bytes));
        },
        CdAnsi::INPUT);
}

SQLRETURN CInterfaceDescriptor::SQLGetDescRecW(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLWCHAR* out_name,
                                               SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                               SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                                               SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                               SQLSMALLINT* out_nullable)
{
    const SQLRETURN rc = CdRun("SQLGetDescRecW", SQL_API_SQLGETDESCREC, in_descriptor, [&](Descriptor& io_descriptor) {
        return io_descriptor.SQLGetDescRecW(in_record, out_name, in_bufferLength, out_stringLength, out_type,
                                            out_subType, out_length, out_precision, out_scale, out_nullable);
    });
    if (SQL_INVALID_HANDLE == rc)
    {
        // Nothing is left undefined for a handle that names no descriptor.
        for (SQLSMALLINT* output : {out_stringLength, out_type, out_subType, out_precision, out_scale, out_nullable})
        {
            if (nullptr != output)
            {
                *output = 0;
            }
        }
        if (nullptr != out_length)
        {
            *out_length = 0;
        }
    }
    return rc;
}

SQLRETURN CInterfaceDescriptor::SQLGetDescRec(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLCHAR* out_name,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                              SQLSMALLINT* out_type, SQLSMALLINT* out_subType, SQLLEN* out_length,
                                              SQLSMALLINT* out_precision, SQLSMALLINT* out_scale,
                                              SQLSMALLINT* out_nullable)
{
    return CdRun(
        "SQLGetDescRec", SQL_API_SQLGETDESCREC, in_descriptor,
        [&](Descriptor& io_descriptor) -> SQLRETURN {
            if ((nullptr == out_name) && (nullptr == out_stringLength))
            {
                return io_descriptor.SQLGetDescRecW(in_record, nullptr, 0, nullptr, out_type, out_subType,
                                                    out_length, out_precision, out_scale, out_nullable);
            }
            bool truncated = false;
            quarn_int64 length = 0;
            SQLRETURN rc = NarrowTextAdapters::ReadText(
                [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length_) {
                    SQLSMALLINT wideLength = -1;
                    const SQLRETURN result = io_descriptor.SQLGetDescRecW(
                        in_record, static_cast<SQLWCHAR*>(out_buffer),
                        static_cast<SQLSMALLINT>(std::min<quarn_int64>(in_room, 32767)), &wideLength, out_type,
                        out_subType, out_length, out_precision, out_scale, out_nullable);
                    *out_length_ = wideLength;
                    return result;
                },
                false, 32767, out_name, in_bufferLength, &length,
                NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_DESC, in_descriptor), truncated);
            if (SQL_SUCCEEDED(rc) && (nullptr != out_stringLength))
            {
                *out_stringLength = static_cast<SQLSMALLINT>(std::min<quarn_int64>(length, 32767));
            }
            if (SQL_SUCCEEDED(rc) && truncated)
            {
                CdPostTruncation(io_descriptor);
                rc = SQL_SUCCESS_WITH_INFO;
            }
            return rc;
        },
        CdAnsi::OUTPUT);
}

SQLRETURN CInterfaceDescriptor::SQLSetDescRec(SQLHDESC in_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_type,
                                              SQLSMALLINT in_subType, SQLLEN in_length, SQLSMALLINT in_precision,
                                              SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                                              SQLLEN* in_indicator)
{
    return CdRun("SQLSetDescRec", SQL_API_SQLSETDESCREC, in_descriptor, [&](Descriptor& io_descriptor) {
        return io_descriptor.SQLSetDescRec(in_record, in_type, in_subType, in_length, in_precision, in_scale, in_data,
                                           in_stringLength, in_indicator);
    });
}

SQLRETURN CInterfaceDescriptor::SQLCopyDesc(SQLHDESC in_source, SQLHDESC in_target)
{
    if (SQLRETURN refused = SQL_ERROR; HandleCall::IsRefused("SQLCopyDesc", refused))
    {
        return refused;
    }
    FPExceptionDisabler masking;
    ProfileLogger profile("SQLCopyDesc");
    EventHandlerHelper events(SQL_API_SQLCOPYDESC);
    try
    {
        Driver* driver = Driver::GetInstanceUnlocked();
        const HandleUse<Descriptor> source = driver->UseDescriptor(in_source);
        const HandleUse<Descriptor> target = driver->UseDescriptor(in_target);
        if (!source || !target)
        {
            QUARN_LOG_ERROR(driver->GetDriverLog(), "", "CInterface", "SQLCopyDesc", "Invalid descriptor handle.");
            return SQL_INVALID_HANDLE;
        }
        events.StartConnectionFunction(source->GetParentConnection()->GetDSIConnection());
        return target->SQLCopyDesc(*source);
    }
    catch (...)
    {
        CInterface::LogODBCApiException(SQL_HANDLE_DESC, in_target, "SQLCopyDesc");
        return SQL_ERROR;
    }
}

SQLRETURN CInterfaceDescriptor::SQLDescribeParam(SQLHSTMT in_statement, SQLUSMALLINT in_parameter,
                                                 SQLSMALLINT* out_dataType, SQLULEN* out_size,
                                                 SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return TaskCall::Run<SQLDescribeParamTask>("SQLDescribeParam", in_statement,
                                               {in_parameter, out_dataType, out_size, out_decimalDigits, out_nullable});
}
