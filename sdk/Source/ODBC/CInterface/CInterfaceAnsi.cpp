// The ANSI forms of the functions with text.
#include "ODBC/CInterface/CInterfaceAnsi.h"

#include <array>
#include <string>
#include <vector>

#include "DSI/Core/IConnection.h"
#include "DSI/Core/IStatement.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/CInterface/NarrowTextAdapters.h"
#include "ODBC/CInterface/TaskCall.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementAttributesInfo.h"
#include "ODBC/Task/CatalogTasks.h"
#include "ODBC/Task/ConnectionTasks.h"
#include "ODBC/Task/StatementTasks.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

namespace CInterfaceAnsiDetail
{
    [[noreturn]] void CaRaiseUnknownAttribute(SQLINTEGER in_attribute)
    {
        QUARN_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, u"InvalidAttrIdent",
                                   {quarn_wstring(std::to_string(in_attribute).c_str())}));
    }

    /// Whether a statement attribute holds text; one nobody knows is HY092.
    bool CaIsTextStatementAttribute(Statement& in_statement, SQLINTEGER in_attribute)
    {
        AttributeType type = ATTR_UINT_NATIVE;
        if (!StatementAttributesInfo::GetAttributeType(in_attribute, type))
        {
            Quarn::DSI::IStatement* dsiStatement = in_statement.GetDSIStatement();
            if (!dsiStatement->IsCustomProperty(in_attribute))
            {
                CaRaiseUnknownAttribute(in_attribute);
            }
            type = dsiStatement->GetCustomPropertyType(in_attribute);
        }
        return ATTR_WSTRING == type;
    }

    bool CaIsTextConnectionAttribute(Connection& in_connection, SQLINTEGER in_attribute)
    {
        AttributeType type = ATTR_UINT32;
        if (!ConnectionAttributes::GetConnectionAttributeType(in_attribute, type))
        {
            Quarn::DSI::IConnection* dsiConnection = in_connection.GetDSIConnection();
            if (!dsiConnection->IsCustomProperty(in_attribute))
            {
                CaRaiseUnknownAttribute(in_attribute);
            }
            type = dsiConnection->GetCustomPropertyType(in_attribute);
        }
        return ATTR_WSTRING == type;
    }

    EncodingType ConnectionEncoding(SQLHANDLE in_connection)
    {
        return NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_DBC, in_connection);
    }

    EncodingType StatementEncoding(SQLHANDLE in_statement)
    {
        return NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_STMT, in_statement);
    }

    /// A cut text is a warning on the handle.
    SQLRETURN CaFinish(DiagManager& io_diagnostics, SQLRETURN in_result, bool in_truncated)
    {
        if (!in_truncated || !SQL_SUCCEEDED(in_result))
        {
            return in_result;
        }
        io_diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, u"StrRightTruncWarn");
        return SQL_SUCCESS_WITH_INFO;
    }

    template <typename T>
    SQLRETURN CaCatalog(const char* in_name, SQLHSTMT in_statement, typename T::Arguments&& io_arguments)
    {
        io_arguments.m_encoding = NarrowTextAdapters::GetApplicationEncoding(SQL_HANDLE_STMT, in_statement);
        return TaskCall::Run<T>(in_name, in_statement, io_arguments);
    }

    template <typename T, int COUNT>
    typename T::Arguments CaTexts(const std::array<SQLCHAR*, COUNT>& in_texts,
                                  const std::array<SQLSMALLINT, COUNT>& in_lengths)
    {
        typename T::Arguments arguments;
        for (int i = 0; i < COUNT; ++i)
        {
            arguments.m_text[i] = in_texts[i];
            arguments.m_length[i] = in_lengths[i];
        }
        return arguments;
    }
}

using namespace CInterfaceAnsiDetail;

SQLRETURN CInterfaceAnsi::SQLConnect(SQLHDBC in_connection, SQLCHAR* in_server, SQLSMALLINT in_serverLength,
                                     SQLCHAR* in_user, SQLSMALLINT in_userLength, SQLCHAR* in_authentication,
                                     SQLSMALLINT in_authenticationLength)
{
    return TaskCall::Run<SQLConnectTask<0>>("SQLConnect", in_connection,
                                            {in_server, in_serverLength, in_user, in_userLength, in_authentication,
                                             in_authenticationLength, ConnectionEncoding(in_connection)});
}

SQLRETURN CInterfaceAnsi::SQLDriverConnect(SQLHDBC in_connection, SQLHWND in_window, SQLCHAR* in_input,
                                           SQLSMALLINT in_inputLength, SQLCHAR* out_output,
                                           SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength,
                                           SQLUSMALLINT in_completion)
{
    return TaskCall::Run<SQLDriverConnectTask<0>>(
        "SQLDriverConnect", in_connection,
        {in_window, in_input, in_inputLength, out_output, in_bufferLength, out_outputLength, in_completion,
         ConnectionEncoding(in_connection)});
}

SQLRETURN CInterfaceAnsi::SQLBrowseConnect(SQLHDBC in_connection, SQLCHAR* in_input, SQLSMALLINT in_inputLength,
                                           SQLCHAR* out_output, SQLSMALLINT in_bufferLength,
                                           SQLSMALLINT* out_outputLength)
{
    return TaskCall::Run<SQLBrowseConnectTask<0>>(
        "SQLBrowseConnect", in_connection,
        {nullptr, in_input, in_inputLength, out_output, in_bufferLength, out_outputLength, SQL_DRIVER_NOPROMPT,
         ConnectionEncoding(in_connection)});
}

SQLRETURN CInterfaceAnsi::SQLSetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                            SQLINTEGER in_stringLength)
{
    return TaskCall::Run<SQLSetConnectAttrTask<0>>("SQLSetConnectAttr", in_connection,
                                                   {in_attribute, in_value, in_stringLength});
}

SQLRETURN CInterfaceAnsi::SQLGetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                            SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return HandleCall::Run<Connection>("SQLGetConnectAttr", SQL_API_SQLGETCONNECTATTR, in_connection,
                                       [&](Connection& io_connection) -> SQLRETURN {
        if (!CaIsTextConnectionAttribute(io_connection, in_attribute))
        {
            return io_connection.SQLGetConnectAttr(in_attribute, out_value, in_bufferLength, out_stringLength);
        }
        bool truncated = false;
        quarn_int64 length = 0;
        const SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                SQLINTEGER wideLength = -1;
                const SQLRETURN result = io_connection.SQLGetConnectAttr(
                    in_attribute, out_buffer, static_cast<SQLINTEGER>(in_room), &wideLength);
                *out_length = wideLength;
                return result;
            },
            true, 32767, static_cast<SQLCHAR*>(out_value), in_bufferLength, &length,
            io_connection.GetApplicationEncoding(), truncated);
        if (SQL_SUCCEEDED(rc) && (nullptr != out_stringLength))
        {
            *out_stringLength = static_cast<SQLINTEGER>(length);
        }
        return CaFinish(io_connection.GetDiagManager(), rc, truncated);
    });
}

SQLRETURN CInterfaceAnsi::SQLNativeSql(SQLHDBC in_connection, SQLCHAR* in_input, SQLINTEGER in_inputLength,
                                       SQLCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength)
{
    return HandleCall::Run<Connection>("SQLNativeSql", SQL_API_SQLNATIVESQL, in_connection,
                                       [&](Connection& io_connection) -> SQLRETURN {
        const EncodingType encoding = io_connection.GetApplicationEncoding();
        TaskSupport::NarrowInput input;
        quarn_int64 inputLength = 0;
        SQLWCHAR* inputText = input.Convert(in_input, in_inputLength, false, encoding, inputLength);
        bool truncated = false;
        quarn_int64 length = 0;
        const SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                SQLINTEGER wideLength = -1;
                const SQLRETURN result =
                    io_connection.SQLNativeSqlW(inputText, static_cast<SQLINTEGER>(inputLength),
                                                static_cast<SQLWCHAR*>(out_buffer), static_cast<SQLINTEGER>(in_room),
                                                &wideLength);
                *out_length = wideLength;
                return result;
            },
            false, 32767, out_output, in_bufferLength, &length, encoding, truncated);
        if (SQL_SUCCEEDED(rc) && (nullptr != out_outputLength))
        {
            *out_outputLength = static_cast<SQLINTEGER>(length);
        }
        return CaFinish(io_connection.GetDiagManager(), rc, truncated);
    });
}

SQLRETURN CInterfaceAnsi::SQLGetStmtAttr(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                         SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return HandleCall::Run<Statement>("SQLGetStmtAttr", SQL_API_SQLGETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) -> SQLRETURN {
        if (!CaIsTextStatementAttribute(io_statement, in_attribute))
        {
            return io_statement.SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
        }
        bool truncated = false;
        quarn_int64 length = 0;
        const SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                SQLINTEGER wideLength = -1;
                const SQLRETURN result = io_statement.SQLGetStmtAttrW(in_attribute, out_buffer,
                                                                      static_cast<SQLINTEGER>(in_room), &wideLength);
                *out_length = wideLength;
                return result;
            },
            true, 32767, static_cast<SQLCHAR*>(out_value), in_bufferLength, &length,
            TaskSupport::EncodingOf(io_statement), truncated);
        if (SQL_SUCCEEDED(rc) && (nullptr != out_stringLength))
        {
            *out_stringLength = static_cast<SQLINTEGER>(length);
        }
        return CaFinish(io_statement.GetDiagManager(), rc, truncated);
    });
}

SQLRETURN CInterfaceAnsi::SQLSetStmtAttr(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                         SQLINTEGER in_stringLength)
{
    return HandleCall::Run<Statement>("SQLSetStmtAttr", SQL_API_SQLSETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) -> SQLRETURN {
        // The ANSI form checks as the wide one does: a worker may be running a task on the statement.
        if (CInterfaceStatement::IsRefusedUnderTask(io_statement, in_attribute))
        {
            return SQL_ERROR;
        }
        if ((nullptr == in_value) || !CaIsTextStatementAttribute(io_statement, in_attribute))
        {
            return io_statement.SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
        }
        TaskSupport::NarrowInput value;
        quarn_int64 bytes = 0;
        SQLWCHAR* text = value.Convert(static_cast<const SQLCHAR*>(in_value), in_stringLength, true,
                                       TaskSupport::EncodingOf(io_statement), bytes);
        return io_statement.SQLSetStmtAttrW(in_attribute, text, static_cast<SQLINTEGER>(bytes));
    });
}

SQLRETURN CInterfaceAnsi::SQLGetCursorName(SQLHSTMT in_statement, SQLCHAR* out_name, SQLSMALLINT in_bufferLength,
                                           SQLSMALLINT* out_nameLength)
{
    SQLRETURN refused = SQL_ERROR;
    if (HandleCall::IsRefused("SQLGetCursorName", refused))
    {
        return refused;
    }
    if ((nullptr != out_nameLength) &&
        (nullptr == Driver::GetInstanceUnlocked()->GetStatement(in_statement)))
    {
        *out_nameLength = 0;
    }
    return HandleCall::Run<Statement>("SQLGetCursorName", SQL_API_SQLGETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) -> SQLRETURN {
        bool truncated = false;
        quarn_int64 length = 0;
        const SQLRETURN rc = NarrowTextAdapters::ReadText(
            [&](SQLPOINTER out_buffer, quarn_int64 in_room, quarn_int64* out_length) {
                SQLSMALLINT wideLength = -1;
                const SQLRETURN result = io_statement.SQLGetCursorNameW(
                    static_cast<SQLWCHAR*>(out_buffer), TaskSupport::ToSmallLength(in_room), &wideLength);
                *out_length = wideLength;
                return result;
            },
            false, 32766, out_name, in_bufferLength, &length, TaskSupport::EncodingOf(io_statement), truncated);
        if (SQL_SUCCEEDED(rc) && (nullptr != out_nameLength))
        {
            *out_nameLength = TaskSupport::ToSmallLength(length);
        }
        return CaFinish(io_statement.GetDiagManager(), rc, truncated);
    });
}

SQLRETURN CInterfaceAnsi::SQLSetCursorName(SQLHSTMT in_statement, SQLCHAR* in_name, SQLSMALLINT in_nameLength)
{
    return HandleCall::Run<Statement>("SQLSetCursorName", SQL_API_SQLSETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) -> SQLRETURN {
        TaskSupport::NarrowInput name;
        quarn_int64 length = 0;
        SQLWCHAR* text = name.Convert(in_name, in_nameLength, false, TaskSupport::EncodingOf(io_statement), length);
        return io_statement.SQLSetCursorNameW(text, (nullptr == text) ? in_nameLength
                                                                      : TaskSupport::ToSmallLength(length));
    });
}

SQLRETURN CInterfaceAnsi::SQLExecDirect(SQLHSTMT in_statement, SQLCHAR* in_text, SQLINTEGER in_textLength)
{
    return TaskCall::Run<SQLExecDirectTask<0>>("SQLExecDirect", in_statement,
                                               {in_text, in_textLength, StatementEncoding(in_statement)});
}

SQLRETURN CInterfaceAnsi::SQLPrepare(SQLHSTMT in_statement, SQLCHAR* in_text, SQLINTEGER in_textLength)
{
    return TaskCall::Run<SQLPrepareTask<0>>("SQLPrepare", in_statement,
                                            {in_text, in_textLength, StatementEncoding(in_statement)});
}

SQLRETURN CInterfaceAnsi::SQLDescribeCol(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLCHAR* out_name,
                                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                         SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                         SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return TaskCall::Run<SQLDescribeColTask<0>>("SQLDescribeCol", in_statement,
                                                {in_column, out_name, in_bufferLength, out_nameLength, out_dataType,
                                                 out_columnSize, out_decimalDigits, out_nullable});
}

SQLRETURN CInterfaceAnsi::SQLColAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column,
                                          SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                                          SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                          SQLLEN* out_numericAttribute)
{
    return TaskCall::Run<SQLColAttributeTask<0>>("SQLColAttribute", in_statement,
                                                 {in_column, in_fieldIdentifier, out_characterAttribute,
                                                  in_bufferLength, out_stringLength, out_numericAttribute});
}

SQLRETURN CInterfaceAnsi::SQLGetTypeInfo(SQLHSTMT in_statement, SQLSMALLINT in_dataType)
{
    SQLGetTypeInfoTask::Arguments arguments;
    arguments.m_dataType = in_dataType;
    return TaskCall::Run<SQLGetTypeInfoTask>("SQLGetTypeInfo", in_statement, arguments);
}

SQLRETURN CInterfaceAnsi::SQLTables(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                    SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                    SQLSMALLINT in_tableLength, SQLCHAR* in_tableType, SQLSMALLINT in_tableTypeLength)
{
    return CaCatalog<SQLTablesTask<0>>(
        "SQLTables", in_statement,
        CaTexts<SQLTablesTask<0>, 4>({in_catalog, in_schema, in_table, in_tableType},
                                     {in_catalogLength, in_schemaLength, in_tableLength, in_tableTypeLength}));
}

SQLRETURN CInterfaceAnsi::SQLColumns(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                     SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                     SQLSMALLINT in_tableLength, SQLCHAR* in_column, SQLSMALLINT in_columnLength)
{
    return CaCatalog<SQLColumnsTask<0>>(
        "SQLColumns", in_statement,
        CaTexts<SQLColumnsTask<0>, 4>({in_catalog, in_schema, in_table, in_column},
                                      {in_catalogLength, in_schemaLength, in_tableLength, in_columnLength}));
}

SQLRETURN CInterfaceAnsi::SQLPrimaryKeys(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                         SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                         SQLSMALLINT in_tableLength)
{
    return CaCatalog<SQLPrimaryKeysTask<0>>(
        "SQLPrimaryKeys", in_statement,
        CaTexts<SQLPrimaryKeysTask<0>, 3>({in_catalog, in_schema, in_table},
                                          {in_catalogLength, in_schemaLength, in_tableLength}));
}

SQLRETURN CInterfaceAnsi::SQLStatistics(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                        SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                        SQLSMALLINT in_tableLength, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved)
{
    SQLStatisticsTask<0>::Arguments arguments;
    arguments.m_text[0] = in_catalog;
    arguments.m_length[0] = in_catalogLength;
    arguments.m_text[1] = in_schema;
    arguments.m_length[1] = in_schemaLength;
    arguments.m_text[2] = in_table;
    arguments.m_length[2] = in_tableLength;
    arguments.m_unique = in_unique;
    arguments.m_reserved = in_reserved;
    return CaCatalog<SQLStatisticsTask<0>>("SQLStatistics", in_statement, std::move(arguments));
}

SQLRETURN CInterfaceAnsi::SQLSpecialColumns(SQLHSTMT in_statement, SQLUSMALLINT in_identifierType,
                                            SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength, SQLCHAR* in_schema,
                                            SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                            SQLSMALLINT in_tableLength, SQLUSMALLINT in_scope,
                                            SQLUSMALLINT in_nullable)
{
    SQLSpecialColumnsTask<0>::Arguments arguments;
    arguments.m_text[0] = in_catalog;
    arguments.m_length[0] = in_catalogLength;
    arguments.m_text[1] = in_schema;
    arguments.m_length[1] = in_schemaLength;
    arguments.m_text[2] = in_table;
    arguments.m_length[2] = in_tableLength;
    arguments.m_identifierType = in_identifierType;
    arguments.m_scope = in_scope;
    arguments.m_nullable = in_nullable;
    return CaCatalog<SQLSpecialColumnsTask<0>>("SQLSpecialColumns", in_statement, std::move(arguments));
}

SQLRETURN CInterfaceAnsi::SQLForeignKeys(SQLHSTMT in_statement, SQLCHAR* in_pkCatalog, SQLSMALLINT in_pkCatalogLength,
                                         SQLCHAR* in_pkSchema, SQLSMALLINT in_pkSchemaLength, SQLCHAR* in_pkTable,
                                         SQLSMALLINT in_pkTableLength, SQLCHAR* in_fkCatalog,
                                         SQLSMALLINT in_fkCatalogLength, SQLCHAR* in_fkSchema,
                                         SQLSMALLINT in_fkSchemaLength, SQLCHAR* in_fkTable,
                                         SQLSMALLINT in_fkTableLength)
{
    return CaCatalog<SQLForeignKeysTask<0>>(
        "SQLForeignKeys", in_statement,
        CaTexts<SQLForeignKeysTask<0>, 6>({in_pkCatalog, in_pkSchema, in_pkTable, in_fkCatalog, in_fkSchema,
                                           in_fkTable},
                                          {in_pkCatalogLength, in_pkSchemaLength, in_pkTableLength, in_fkCatalogLength,
                                           in_fkSchemaLength, in_fkTableLength}));
}

SQLRETURN CInterfaceAnsi::SQLTablePrivileges(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                             SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                             SQLSMALLINT in_tableLength)
{
    return CaCatalog<SQLTablePrivilegesTask<0>>(
        "SQLTablePrivileges", in_statement,
        CaTexts<SQLTablePrivilegesTask<0>, 3>({in_catalog, in_schema, in_table},
                                              {in_catalogLength, in_schemaLength, in_tableLength}));
}

SQLRETURN CInterfaceAnsi::SQLColumnPrivileges(SQLHSTMT in_statement, SQLCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                              SQLSMALLINT in_tableLength, SQLCHAR* in_column,
                                              SQLSMALLINT in_columnLength)
{
    return CaCatalog<SQLColumnPrivilegesTask<0>>(
        "SQLColumnPrivileges", in_statement,
        CaTexts<SQLColumnPrivilegesTask<0>, 4>({in_catalog, in_schema, in_table, in_column},
                                               {in_catalogLength, in_schemaLength, in_tableLength, in_columnLength}));
}

SQLRETURN CInterfaceAnsi::SQLProcedures(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                        SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_procedure,
                                        SQLSMALLINT in_procedureLength)
{
    return CaCatalog<SQLProceduresTask<0>>(
        "SQLProcedures", in_statement,
        CaTexts<SQLProceduresTask<0>, 3>({in_catalog, in_schema, in_procedure},
                                         {in_catalogLength, in_schemaLength, in_procedureLength}));
}

SQLRETURN CInterfaceAnsi::SQLProcedureColumns(SQLHSTMT in_statement, SQLCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLCHAR* in_procedure,
                                              SQLSMALLINT in_procedureLength, SQLCHAR* in_column,
                                              SQLSMALLINT in_columnLength)
{
    return CaCatalog<SQLProcedureColumnsTask<0>>(
        "SQLProcedureColumns", in_statement,
        CaTexts<SQLProcedureColumnsTask<0>, 4>({in_catalog, in_schema, in_procedure, in_column},
                                               {in_catalogLength, in_schemaLength, in_procedureLength,
                                                in_columnLength}));
}
