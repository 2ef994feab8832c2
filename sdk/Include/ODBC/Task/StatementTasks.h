// The task classes of the statement functions that are not catalog
// functions.  Functions with text come in a wide form (<1>) and an ANSI form
// (<0>); both call the same wide statement or connection method, the ANSI
// form converting at the edge in the connection's application encoding.
// A posted wide form keeps copies of its input text and its own output
// buffers, handed to the call that collects the result; a posted ANSI form
// reads and writes the application's storage, which ODBC keeps valid until
// then.
#pragma once

#include <vector>

#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/AsyncConfig.h"
#include "ODBC/Task/TaskSupport.h"

namespace Quarn
{
namespace ODBC
{
    struct SQLExecuteTask : PlainTask<SQLExecuteTask, Statement, NoArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLEXECUTE;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLEXECUTE;
        static constexpr const char* TASK_NAME = "SQLExecuteTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments&)
        {
            return io_statement.GetParentConnection()->SQLExecute(io_statement);
        }
    };

    struct SQLFetchTask : PlainTask<SQLFetchTask, Statement, NoArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLFETCH;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLFETCH;
        static constexpr const char* TASK_NAME = "SQLFetchTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments&) { return io_statement.SQLFetch(); }
    };

    struct SQLFetchScrollArguments
    {
        SQLSMALLINT m_orientation;
        SQLLEN m_offset;
    };

    struct SQLFetchScrollTask : PlainTask<SQLFetchScrollTask, Statement, SQLFetchScrollArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLFETCHSCROLL;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLFETCHSCROLL;
        static constexpr const char* TASK_NAME = "SQLFetchScrollTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLFetchScroll(in_arguments.m_orientation, in_arguments.m_offset);
        }
    };

    struct SQLMoreResultsTask : PlainTask<SQLMoreResultsTask, Statement, NoArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLMORERESULTS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLMORERESULTS;
        static constexpr const char* TASK_NAME = "SQLMoreResultsTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments&) { return io_statement.SQLMoreResults(); }
    };

    struct CountArguments
    {
        SQLSMALLINT* m_count;
    };

    struct SQLNumParamsTask : PlainTask<SQLNumParamsTask, Statement, CountArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLNUMPARAMS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLNUMPARAMS;
        static constexpr const char* TASK_NAME = "SQLNumParamsTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLNumParams(in_arguments.m_count);
        }
    };

    struct SQLNumResultColsTask : PlainTask<SQLNumResultColsTask, Statement, CountArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLNUMRESULTCOLS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLNUMRESULTCOLS;
        static constexpr const char* TASK_NAME = "SQLNumResultColsTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLNumResultCols(in_arguments.m_count);
        }
    };

    struct SQLGetDataArguments
    {
        SQLUSMALLINT m_column;
        SQLSMALLINT m_targetType;
        SQLPOINTER m_value;
        SQLLEN m_bufferLength;
        SQLLEN* m_lengthOrIndicator;
    };

    struct SQLGetDataTask : PlainTask<SQLGetDataTask, Statement, SQLGetDataArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLGETDATA;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLGETDATA;
        static constexpr const char* TASK_NAME = "SQLGetDataTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLGetData(in_arguments.m_column, in_arguments.m_targetType, in_arguments.m_value,
                                           in_arguments.m_bufferLength, in_arguments.m_lengthOrIndicator);
        }
    };

    // The task classes of the statement methods of parameters, pieces and
    // positioned operations.  Each is a template over the statement type so
    // that it is checked only where it is used.

    struct DescribeParamArguments
    {
        SQLUSMALLINT m_parameter;
        SQLSMALLINT* m_dataType;
        SQLULEN* m_size;
        SQLSMALLINT* m_decimalDigits;
        SQLSMALLINT* m_nullable;
    };

    template <typename TStatement = Statement>
    struct SQLDescribeParamTaskT : PlainTask<SQLDescribeParamTaskT<TStatement>, TStatement, DescribeParamArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDESCRIBEPARAM;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDESCRIBEPARAM;
        static constexpr const char* TASK_NAME = "SQLDescribeParamTask";
        static SQLRETURN DoSynchronously(TStatement& io_statement, DescribeParamArguments& in_arguments)
        {
            return io_statement.SQLDescribeParam(in_arguments.m_parameter, in_arguments.m_dataType,
                                                 in_arguments.m_size, in_arguments.m_decimalDigits,
                                                 in_arguments.m_nullable);
        }
    };
    using SQLDescribeParamTask = SQLDescribeParamTaskT<>;

    struct ParamDataArguments
    {
        SQLPOINTER* m_value;
    };

    template <typename TStatement = Statement>
    struct SQLParamDataTaskT : PlainTask<SQLParamDataTaskT<TStatement>, TStatement, ParamDataArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLPARAMDATA;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLPARAMDATA;
        static constexpr const char* TASK_NAME = "SQLParamDataTask";
        static SQLRETURN DoSynchronously(TStatement& io_statement, ParamDataArguments& in_arguments)
        {
            return io_statement.SQLParamData(in_arguments.m_value);
        }
    };
    using SQLParamDataTask = SQLParamDataTaskT<>;

    struct PutDataArguments
    {
        SQLPOINTER m_data;
        SQLLEN m_length;
    };

    template <typename TStatement = Statement>
    struct SQLPutDataTaskT : PlainTask<SQLPutDataTaskT<TStatement>, TStatement, PutDataArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLPUTDATA;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLPUTDATA;
        static constexpr const char* TASK_NAME = "SQLPutDataTask";
        static SQLRETURN DoSynchronously(TStatement& io_statement, PutDataArguments& in_arguments)
        {
            return io_statement.SQLPutData(in_arguments.m_data, in_arguments.m_length);
        }
    };
    using SQLPutDataTask = SQLPutDataTaskT<>;

    struct SetPosArguments
    {
        SQLSETPOSIROW m_row;
        SQLUSMALLINT m_operation;
        SQLUSMALLINT m_lockType;
    };

    template <typename TStatement = Statement>
    struct SQLSetPosTaskT : PlainTask<SQLSetPosTaskT<TStatement>, TStatement, SetPosArguments>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLSETPOS;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLSETPOS;
        static constexpr const char* TASK_NAME = "SQLSetPosTask";
        static SQLRETURN DoSynchronously(TStatement& io_statement, SetPosArguments& in_arguments)
        {
            return io_statement.SQLSetPos(in_arguments.m_row, in_arguments.m_operation, in_arguments.m_lockType);
        }
    };
    using SQLSetPosTask = SQLSetPosTaskT<>;

    template <typename TChar>
    struct StatementTextArguments
    {
        TChar* m_text;
        SQLINTEGER m_textLength;
    };

    /// The statement text of SQLExecDirect and SQLPrepare, in either form.
    template <typename TDerived, int WIDE>
    struct StatementTextTask;

    template <typename TDerived>
    struct StatementTextTask<TDerived, 1>
    {
        typedef Statement THandle;
        typedef StatementTextArguments<SQLWCHAR> Arguments;
        struct StoredArguments : Arguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : Arguments(in_arguments)
            {
                m_copy.Take(this->m_text, this->m_textLength);
            }
            TaskSupport::WideInput m_copy;
        };
        static HandleUse<Statement> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return TDerived::Wide(io_statement, in_arguments.m_text, in_arguments.m_textLength);
        }
        static SQLRETURN RunAsynchronously(Statement& io_statement, StoredArguments& in_stored)
        {
            return DoSynchronously(io_statement, in_stored);
        }
        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    struct NarrowStatementTextArguments
    {
        SQLCHAR* m_text;
        SQLINTEGER m_textLength;
        /// The application encoding of the statement's connection, for a posted call.
        Support::EncodingType m_encoding = Support::ENC_UTF8;
    };

    /// The ANSI form converts at once, so that a posted call never reads the application's text later.
    template <typename TDerived>
    struct StatementTextTask<TDerived, 0>
    {
        typedef Statement THandle;
        typedef NarrowStatementTextArguments Arguments;
        struct StoredArguments
        {
            explicit StoredArguments(const Arguments& in_arguments)
            {
                m_text = m_input.ConvertKeepingUtf8(in_arguments.m_text, in_arguments.m_textLength,
                                                    in_arguments.m_encoding, m_length);
            }
            TaskSupport::NarrowInput m_input;
            SQLWCHAR* m_text = nullptr;
            quarn_int64 m_length = 0;
        };
        static HandleUse<Statement> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            TaskSupport::NarrowInput input;
            quarn_int64 length = 0;
            SQLWCHAR* text = input.ConvertKeepingUtf8(in_arguments.m_text, in_arguments.m_textLength,
                                                      TaskSupport::EncodingOf(io_statement), length);
            const TaskSupport::Utf8TextOffer offer(text, input.GetUtf8());
            return TDerived::Wide(io_statement, text, static_cast<SQLINTEGER>(length));
        }
        static SQLRETURN RunAsynchronously(Statement& io_statement, StoredArguments& in_stored)
        {
            const TaskSupport::Utf8TextOffer offer(in_stored.m_text, in_stored.m_input.GetUtf8());
            return TDerived::Wide(io_statement, in_stored.m_text, static_cast<SQLINTEGER>(in_stored.m_length));
        }
        static SQLRETURN Complete(ODBCTask&, Arguments&, SQLRETURN in_result) { return in_result; }
    };

    template <int WIDE>
    struct SQLExecDirectTask : StatementTextTask<SQLExecDirectTask<WIDE>, WIDE>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLEXECDIRECT;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLEXECDIRECT;
        static constexpr const char* TASK_NAME = "SQLExecDirectTask";
        static SQLRETURN Wide(Statement& io_statement, SQLWCHAR* in_text, SQLINTEGER in_length)
        {
            return io_statement.GetParentConnection()->SQLExecDirectW(io_statement, in_text, in_length);
        }
    };

    template <int WIDE>
    struct SQLPrepareTask : StatementTextTask<SQLPrepareTask<WIDE>, WIDE>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLPREPARE;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLPREPARE;
        static constexpr const char* TASK_NAME = "SQLPrepareTask";
        static SQLRETURN Wide(Statement& io_statement, SQLWCHAR* in_text, SQLINTEGER in_length)
        {
            return io_statement.SQLPrepareW(in_text, in_length);
        }
    };

    template <typename TChar>
    struct DescribeColArguments
    {
        SQLUSMALLINT m_column;
        TChar* m_name;
        SQLSMALLINT m_bufferLength;
        SQLSMALLINT* m_nameLength;
        SQLSMALLINT* m_dataType;
        SQLULEN* m_columnSize;
        SQLSMALLINT* m_decimalDigits;
        SQLSMALLINT* m_nullable;
    };

    template <int WIDE>
    struct SQLDescribeColTask;

    template <>
    struct SQLDescribeColTask<1>
    {
        typedef Statement THandle;
        typedef DescribeColArguments<SQLWCHAR> Arguments;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDESCRIBECOL;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDESCRIBECOL;
        static constexpr const char* TASK_NAME = "SQLDescribeColTask";

        /// The task's own name buffer and output values.
        struct StoredArguments : Arguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : Arguments(in_arguments)
            {
                if ((nullptr != m_name) && (m_bufferLength > 0))
                {
                    m_nameBuffer.assign(static_cast<size_t>(m_bufferLength) * CInterfaceUtilities::GetCodeUnitSize(),
                                        0);
                    m_name = reinterpret_cast<SQLWCHAR*>(m_nameBuffer.data());
                }
                else
                {
                    m_name = nullptr;
                }
                m_nameLength = &m_ownNameLength;
                m_dataType = &m_ownDataType;
                m_columnSize = &m_ownColumnSize;
                m_decimalDigits = &m_ownDecimalDigits;
                m_nullable = &m_ownNullable;
            }
            std::vector<quarn_uint8> m_nameBuffer;
            SQLSMALLINT m_ownNameLength = 0;
            SQLSMALLINT m_ownDataType = 0;
            SQLULEN m_ownColumnSize = 0;
            SQLSMALLINT m_ownDecimalDigits = 0;
            SQLSMALLINT m_ownNullable = 0;
        };

        static HandleUse<Statement> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLDescribeColW(in_arguments.m_column, in_arguments.m_name, in_arguments.m_bufferLength,
                                                in_arguments.m_nameLength, in_arguments.m_dataType,
                                                in_arguments.m_columnSize, in_arguments.m_decimalDigits,
                                                in_arguments.m_nullable);
        }
        static SQLRETURN RunAsynchronously(Statement& io_statement, StoredArguments& in_stored)
        {
            return DoSynchronously(io_statement, in_stored);
        }
        static SQLRETURN Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result);
    };

    template <>
    struct SQLDescribeColTask<0> : PlainTask<SQLDescribeColTask<0>, Statement, DescribeColArguments<SQLCHAR>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLDESCRIBECOL;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLDESCRIBECOL;
        static constexpr const char* TASK_NAME = "SQLDescribeColTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments);
    };

    template <typename TPointer>
    struct ColAttributeArguments
    {
        SQLUSMALLINT m_column;
        SQLUSMALLINT m_field;
        SQLPOINTER m_characterAttribute;
        SQLSMALLINT m_bufferLength;
        SQLSMALLINT* m_stringLength;
        SQLLEN* m_numericAttribute;
    };

    template <int WIDE>
    struct SQLColAttributeTask;

    template <>
    struct SQLColAttributeTask<1>
    {
        typedef Statement THandle;
        typedef ColAttributeArguments<SQLWCHAR> Arguments;
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLCOLATTRIBUTE;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLCOLATTRIBUTE;
        static constexpr const char* TASK_NAME = "SQLColAttributeTask";

        /// A character attribute goes into the task's own buffer; others into the application's storage.
        struct StoredArguments : Arguments
        {
            explicit StoredArguments(const Arguments& in_arguments) : Arguments(in_arguments)
            {
                if (DescriptorHelper::IsStringField(static_cast<SQLSMALLINT>(m_field)) &&
                    (nullptr != m_characterAttribute) && (m_bufferLength > 0))
                {
                    m_buffer.assign(static_cast<size_t>(m_bufferLength), 0);
                    m_characterAttribute = m_buffer.data();
                    m_stringLength = &m_ownStringLength;
                    m_numericAttribute = &m_ownNumeric;
                    m_redirected = true;
                }
            }
            std::vector<quarn_uint8> m_buffer;
            SQLSMALLINT m_ownStringLength = 0;
            SQLLEN m_ownNumeric = 0;
            bool m_redirected = false;
        };

        static HandleUse<Statement> Find(Driver* in_driver, SQLHANDLE in_handle)
        {
            return TaskSupport::FindStatement(in_driver, in_handle);
        }
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments)
        {
            return io_statement.SQLColAttributeW(in_arguments.m_column, in_arguments.m_field,
                                                 in_arguments.m_characterAttribute, in_arguments.m_bufferLength,
                                                 in_arguments.m_stringLength, in_arguments.m_numericAttribute);
        }
        static SQLRETURN RunAsynchronously(Statement& io_statement, StoredArguments& in_stored)
        {
            return DoSynchronously(io_statement, in_stored);
        }
        static SQLRETURN Complete(ODBCTask& in_task, Arguments& io_arguments, SQLRETURN in_result);
    };

    template <>
    struct SQLColAttributeTask<0> : PlainTask<SQLColAttributeTask<0>, Statement, ColAttributeArguments<SQLCHAR>>
    {
        static constexpr quarn_uint32 ASYNC_ID = ASYNC_SQLCOLATTRIBUTE;
        static constexpr SQLUSMALLINT FUNCTION_ID = SQL_API_SQLCOLATTRIBUTE;
        static constexpr const char* TASK_NAME = "SQLColAttributeTask";
        static SQLRETURN DoSynchronously(Statement& io_statement, Arguments& in_arguments);
    };
}
}
