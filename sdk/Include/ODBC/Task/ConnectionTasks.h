// The task classes of connecting and of setting a connection attribute, in
// the wide (<1>) and ANSI (<0>) forms.  A posted wide connect keeps copies of
// its input texts and its own output buffer, handed to the call that
// collects the result.  SQLSetConnectAttr always runs on the caller's thread.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/TaskSupport.h"

namespace Quarn
{
namespace ODBC
{
    template <typename TChar>
    struct ConnectArguments
    {
        TChar* m_server;
        SQLSMALLINT m_serverLength;
        TChar* m_user;
        SQLSMALLINT m_userLength;
        TChar* m_authentication;
        SQLSMALLINT m_authenticationLength;
        /// The connection's application encoding, for a posted ANSI call.
        Support::EncodingType m_encoding = Support::ENC_UTF8;
    };

    template <int WIDE>
    struct SQLConnectTask;

    template <>
    struct SQLConnectTask<1>
    {
        typedef Connection THandle;
        typedef ConnectArguments<SQLWCHAR> Arguments;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLCONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLCONNECT;
        static constexpr const char* TASK_NAME = "SQLConnectTask";

        struct StoredArguments : Arguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : Arguments(in_arguments)
            {
                m_serverCopy.Take(m_server, m_serverLength);
                m_userCopy.Take(m_user, m_userLength);
                m_authenticationCopy.Take(m_authentication, m_authenticationLength);
            }
            TaskSupport::WideInput m_serverCopy;
            TaskSupport::WideInput m_userCopy;
            TaskSupport::WideInput m_authenticationCopy;
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindConnection(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments)
        {
            return io_connection.SQLConnectW(in_arguments.m_server, in_arguments.m_serverLength, in_arguments.m_user,
                                             in_arguments.m_userLength, in_arguments.m_authentication,
                                             in_arguments.m_authenticationLength);
        }
        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_stored)
        {
            return DoSynchronously(io_connection, in_stored);
        }
        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    /// The ANSI form converts its texts at once, also for a posted call.
    template <>
    struct SQLConnectTask<0>
    {
        typedef Connection THandle;
        typedef ConnectArguments<SQLCHAR> Arguments;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLCONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLCONNECT;
        static constexpr const char* TASK_NAME = "SQLConnectTask";

        struct StoredArguments
        {
            explicit StoredArguments(const Arguments& in_arguments);
            TaskSupport::NarrowInput m_inputs[3];
            SQLWCHAR* m_texts[3] = {};
            SQLSMALLINT m_lengths[3] = {};
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindConnection(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments);
        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_stored);
        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    /// The arguments of SQLDriverConnect and SQLBrowseConnect (the window
    /// and completion are those of SQLDriverConnect only).
    template <typename TChar>
    struct ConnectStringArguments
    {
        SQLHWND m_window = nullptr;
        TChar* m_input;
        SQLSMALLINT m_inputLength;
        TChar* m_output;
        SQLSMALLINT m_bufferLength;
        SQLSMALLINT* m_outputLength;
        SQLUSMALLINT m_completion = SQL_DRIVER_NOPROMPT;
        /// The connection's application encoding, for a posted ANSI call.
        Support::EncodingType m_encoding = Support::ENC_UTF8;
    };

    /// The wide connect-string functions: copies of the input, the task's own output.
    template <typename TDerived>
    struct WideConnectStringTask
    {
        typedef Connection THandle;
        typedef ConnectStringArguments<SQLWCHAR> Arguments;

        struct StoredArguments : Arguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : Arguments(in_arguments)
            {
                m_inputCopy.Take(this->m_input, this->m_inputLength);
                if ((nullptr != this->m_output) && (this->m_bufferLength > 0))
                {
                    m_outputBuffer.assign(
                        static_cast<size_t>(this->m_bufferLength) * CInterfaceUtilities::GetCodeUnitSize(), 0);
                    this->m_output = reinterpret_cast<SQLWCHAR*>(m_outputBuffer.data());
                }
                else
                {
                    this->m_output = nullptr;
                }
                this->m_outputLength = &m_ownOutputLength;
            }
            TaskSupport::WideInput m_inputCopy;
            std::vector<quarn_uint8> m_outputBuffer;
            SQLSMALLINT m_ownOutputLength = 0;
        };

        static HandleUse<Connection> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindConnection(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments)
        {
            return TDerived::Wide(io_connection, in_arguments);
        }
        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_stored)
        {
            return TDerived::Wide(io_connection, in_stored);
        }
        static SQLRETURN Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result)
        {
            StoredArguments& stored = static_cast<ODBCTaskT<Connection, TDerived>&>(in_task).GetStored();
            if (nullptr != io_arguments.m_outputLength)
            {
                *io_arguments.m_outputLength = stored.m_ownOutputLength;
            }
            if (stored.m_outputBuffer.empty())
            {
                return in_result;
            }
            return TaskSupport::HandOverText(stored.m_outputBuffer, stored.m_ownOutputLength, io_arguments.m_output,
                                             io_arguments.m_bufferLength, stored.m_bufferLength, false,
                                             in_task.GetDiagnostics(), in_result);
        }
    };

    namespace ConnectionTasksDetail
    {
        /// The ANSI connect-string body over the wide method (driver connect or browse).
        SQLRETURN NarrowConnectString(Connection& io_connection, ConnectStringArguments<SQLCHAR>& in_arguments,
                                      SQLWCHAR* in_input, SQLSMALLINT in_inputLength, bool in_isBrowse);

        /// The input converted at once; the outputs stay the application's.
        struct NarrowConnectStringStored : ConnectStringArguments<SQLCHAR>
        {
            explicit NarrowConnectStringStored(const ConnectStringArguments<SQLCHAR>& in_arguments);
            TaskSupport::NarrowInput m_converted;
            SQLWCHAR* m_wideInput = nullptr;
            SQLSMALLINT m_wideLength = 0;
        };

        SQLRETURN NarrowConnectStringNow(Connection& io_connection, ConnectStringArguments<SQLCHAR>& in_arguments,
                                         bool in_isBrowse);
    }

    template <int WIDE>
    struct SQLDriverConnectTask;

    template <>
    struct SQLDriverConnectTask<1> : WideConnectStringTask<SQLDriverConnectTask<1>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDRIVERCONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDRIVERCONNECT;
        static constexpr const char* TASK_NAME = "SQLDriverConnectTask";
        static SQLRETURN Wide(Connection& io_connection, Arguments& in_arguments)
        {
            return io_connection.SQLDriverConnectW(in_arguments.m_window, in_arguments.m_input,
                                                   in_arguments.m_inputLength, in_arguments.m_output,
                                                   in_arguments.m_bufferLength, in_arguments.m_outputLength,
                                                   in_arguments.m_completion);
        }
    };

    template <>
    struct SQLDriverConnectTask<0>
        : PlainTask<SQLDriverConnectTask<0>, Connection, ConnectStringArguments<SQLCHAR>>
    {
        typedef ConnectionTasksDetail::NarrowConnectStringStored StoredArguments;
        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_stored)
        {
            return ConnectionTasksDetail::NarrowConnectString(io_connection, in_stored, in_stored.m_wideInput,
                                                              in_stored.m_wideLength, false);
        }
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDRIVERCONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDRIVERCONNECT;
        static constexpr const char* TASK_NAME = "SQLDriverConnectTask";
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments)
        {
            return ConnectionTasksDetail::NarrowConnectStringNow(io_connection, in_arguments, false);
        }
    };

    template <int WIDE>
    struct SQLBrowseConnectTask;

    template <>
    struct SQLBrowseConnectTask<1> : WideConnectStringTask<SQLBrowseConnectTask<1>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLBROWSECONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLBROWSECONNECT;
        static constexpr const char* TASK_NAME = "SQLBrowseConnectTask";
        static SQLRETURN Wide(Connection& io_connection, Arguments& in_arguments)
        {
            return io_connection.SQLBrowseConnectW(in_arguments.m_input, in_arguments.m_inputLength,
                                                   in_arguments.m_output, in_arguments.m_bufferLength,
                                                   in_arguments.m_outputLength);
        }
    };

    template <>
    struct SQLBrowseConnectTask<0>
        : PlainTask<SQLBrowseConnectTask<0>, Connection, ConnectStringArguments<SQLCHAR>>
    {
        typedef ConnectionTasksDetail::NarrowConnectStringStored StoredArguments;
        static SQLRETURN RunAsynchronously(Connection& io_connection, StoredArguments& in_stored)
        {
            return ConnectionTasksDetail::NarrowConnectString(io_connection, in_stored, in_stored.m_wideInput,
                                                              in_stored.m_wideLength, true);
        }
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLBROWSECONNECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLBROWSECONNECT;
        static constexpr const char* TASK_NAME = "SQLBrowseConnectTask";
        static SQLRETURN DoSynchronously(Connection& io_connection, Arguments& in_arguments)
        {
            return ConnectionTasksDetail::NarrowConnectStringNow(io_connection, in_arguments, true);
        }
    };

    struct SetConnectAttrArguments
    {
        SQLINTEGER m_attribute;
        SQLPOINTER m_value;
        SQLINTEGER m_stringLength;
    };

    template <int WIDE>
    struct SQLSetConnectAttrTask : PlainTask<SQLSetConnectAttrTask<WIDE>, Connection, SetConnectAttrArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLSETCONNECTATTR;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLSETCONNECTATTR;
        static constexpr const char* TASK_NAME = "SQLSetConnectAttrTask";
        static SQLRETURN DoSynchronously(Connection& io_connection, SetConnectAttrArguments& in_arguments);
    };

    template <>
    inline SQLRETURN SQLSetConnectAttrTask<1>::DoSynchronously(Connection& io_connection,
                                                               SetConnectAttrArguments& in_arguments)
    {
        TaskSupport::RefuseWhileStatementTasksPending(io_connection);
        return io_connection.SQLSetConnectAttr(in_arguments.m_attribute, in_arguments.m_value,
                                               in_arguments.m_stringLength);
    }

    template <>
    SQLRETURN SQLSetConnectAttrTask<0>::DoSynchronously(Connection& io_connection,
                                                        SetConnectAttrArguments& in_arguments);
}
}
