// The statement functions' bodies.  They run on the caller's thread: the
// statement's own lock serialises them; executions and catalog functions go
// through the connection, which takes its lock first.
#include "ODBC/CInterface/CInterfaceStatement.h"

#include <vector>

#include "DSI/DSIMetadataTypes.h"
#include "ODBC/CInterface/HandleCall.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/QuarnAssert.h"
#include "Support/Variant.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;
namespace DSI = Quarn::DSI;

SQLRETURN CInterfaceStatement::SQLGetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                               SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return HandleCall::Run<Statement>("SQLGetStmtAttrW", SQL_API_SQLGETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLGetStmtAttrW(in_attribute, out_value, in_bufferLength, out_stringLength);
    });
}

SQLRETURN CInterfaceStatement::SQLSetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                               SQLINTEGER in_stringLength)
{
    return HandleCall::Run<Statement>("SQLSetStmtAttrW", SQL_API_SQLSETSTMTATTR, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLSetStmtAttrW(in_attribute, in_value, in_stringLength);
    });
}

SQLRETURN CInterfaceStatement::SQLGetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* out_name,
                                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength)
{
    return HandleCall::Run<Statement>("SQLGetCursorNameW", SQL_API_SQLGETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLGetCursorNameW(out_name, in_bufferLength, out_nameLength);
    });
}

SQLRETURN CInterfaceStatement::SQLSetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* in_name, SQLSMALLINT in_nameLength)
{
    return HandleCall::Run<Statement>("SQLSetCursorNameW", SQL_API_SQLSETCURSORNAME, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLSetCursorNameW(in_name, in_nameLength);
    });
}

namespace CInterfaceStatementDetail
{
    /// A catalog argument: a null pointer stays a null text, SQL_NTS ends at
    /// the terminator; any other negative length is refused.
    Variant CisArgument(SQLWCHAR* in_text, SQLSMALLINT in_length)
    {
        if (nullptr == in_text)
        {
            return Variant(quarn_wstring());
        }
        if (SQL_NTS == in_length)
        {
            return Variant(quarn_wstring(reinterpret_cast<const char16_t*>(in_text)));
        }
        if (in_length < 0)
        {
            QUARN_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, u"InvalidStrOrBuffLen"));
        }
        return Variant(quarn_wstring(reinterpret_cast<const char16_t*>(in_text), static_cast<quarn_int32>(in_length)));
    }

    /// The catalog function on the statement, with its arguments built under
    /// the statement's own failure rules.
    template <typename TArguments>
    SQLRETURN CisCatalog(const char* in_name, SQLUSMALLINT in_functionId, SQLHSTMT in_statement,
                         Quarn::DSI::DSIMetadataTableId in_table, TArguments in_arguments)
    {
        return HandleCall::Run<Statement>(in_name, in_functionId, in_statement, [&](Statement& io_statement) {
            std::vector<Variant> arguments;
            try
            {
                arguments = in_arguments();
            }
            catch (const ErrorException& e)
            {
                io_statement.GetDiagManager().Clear();
                io_statement.GetDiagManager().PostError(e);
                return static_cast<SQLRETURN>(SQL_ERROR);
            }
            return io_statement.GetParentConnection()->ExecuteCatalogFunction(io_statement, in_table, arguments);
        });
    }
}

using namespace CInterfaceStatementDetail;

SQLRETURN CInterfaceStatement::SQLPrepareW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return HandleCall::Run<Statement>("SQLPrepareW", SQL_API_SQLPREPARE, in_statement, [&](Statement& io_statement) {
        return io_statement.SQLPrepareW(in_text, in_textLength);
    });
}

SQLRETURN CInterfaceStatement::SQLExecDirectW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength)
{
    return HandleCall::Run<Statement>("SQLExecDirectW", SQL_API_SQLEXECDIRECT, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.GetParentConnection()->SQLExecDirectW(io_statement, in_text, in_textLength);
    });
}

SQLRETURN CInterfaceStatement::SQLExecute(SQLHSTMT in_statement)
{
    return HandleCall::Run<Statement>("SQLExecute", SQL_API_SQLEXECUTE, in_statement, [&](Statement& io_statement) {
        return io_statement.GetParentConnection()->SQLExecute(io_statement);
    });
}

SQLRETURN CInterfaceStatement::SQLNumResultCols(SQLHSTMT in_statement, SQLSMALLINT* out_count)
{
    return HandleCall::Run<Statement>("SQLNumResultCols", SQL_API_SQLNUMRESULTCOLS, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLNumResultCols(out_count); });
}

SQLRETURN CInterfaceStatement::SQLNumParams(SQLHSTMT in_statement, SQLSMALLINT* out_count)
{
    return HandleCall::Run<Statement>("SQLNumParams", SQL_API_SQLNUMPARAMS, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLNumParams(out_count); });
}

SQLRETURN CInterfaceStatement::SQLDescribeColW(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLWCHAR* out_name,
                                               SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength,
                                               SQLSMALLINT* out_dataType, SQLULEN* out_columnSize,
                                               SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable)
{
    return HandleCall::Run<Statement>("SQLDescribeColW", SQL_API_SQLDESCRIBECOL, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLDescribeColW(in_column, out_name, in_bufferLength, out_nameLength, out_dataType,
                                            out_columnSize, out_decimalDigits, out_nullable);
    });
}

SQLRETURN CInterfaceStatement::SQLColAttributeW(SQLHSTMT in_statement, SQLUSMALLINT in_column,
                                                SQLUSMALLINT in_fieldIdentifier, SQLPOINTER out_characterAttribute,
                                                SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength,
                                                SQLLEN* out_numericAttribute)
{
    return HandleCall::Run<Statement>("SQLColAttributeW", SQL_API_SQLCOLATTRIBUTE, in_statement,
                                      [&](Statement& io_statement) {
        return io_statement.SQLColAttributeW(in_column, in_fieldIdentifier, out_characterAttribute, in_bufferLength,
                                             out_stringLength, out_numericAttribute);
    });
}

SQLRETURN CInterfaceStatement::SQLRowCount(SQLHSTMT in_statement, SQLLEN* out_rowCount)
{
    return HandleCall::Run<Statement>("SQLRowCount", SQL_API_SQLROWCOUNT, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLRowCount(out_rowCount); });
}

SQLRETURN CInterfaceStatement::SQLMoreResults(SQLHSTMT in_statement)
{
    return HandleCall::Run<Statement>("SQLMoreResults", SQL_API_SQLMORERESULTS, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLMoreResults(); });
}

SQLRETURN CInterfaceStatement::SQLCloseCursor(SQLHSTMT in_statement)
{
    return HandleCall::Run<Statement>("SQLCloseCursor", SQL_API_SQLCLOSECURSOR, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLCloseCursor(); });
}

SQLRETURN CInterfaceStatement::SQLCancel(SQLHSTMT in_statement)
{
    return HandleCall::Run<Statement>("SQLCancel", SQL_API_SQLCANCEL, in_statement,
                                      [&](Statement& io_statement) { return io_statement.SQLCancel(); });
}

SQLRETURN CInterfaceStatement::SQLTablesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                          SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                          SQLSMALLINT in_tableLength, SQLWCHAR* in_tableType,
                                          SQLSMALLINT in_tableTypeLength)
{
    return CisCatalog("SQLTablesW", SQL_API_SQLTABLES, in_statement, Quarn::DSI::DSI_MDT_TABLES, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength),
                                    CisArgument(in_tableType, in_tableTypeLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                           SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                           SQLSMALLINT in_tableLength, SQLWCHAR* in_column,
                                           SQLSMALLINT in_columnLength)
{
    return CisCatalog("SQLColumnsW", SQL_API_SQLCOLUMNS, in_statement, Quarn::DSI::DSI_MDT_COLUMNS, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength), CisArgument(in_column, in_columnLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLPrimaryKeysW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                               SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                               SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                               SQLSMALLINT in_tableLength)
{
    return CisCatalog("SQLPrimaryKeysW", SQL_API_SQLPRIMARYKEYS, in_statement, Quarn::DSI::DSI_MDT_PRIMARY_KEYS, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLGetTypeInfoW(SQLHSTMT in_statement, SQLSMALLINT in_dataType)
{
    return CisCatalog("SQLGetTypeInfoW", SQL_API_SQLGETTYPEINFO, in_statement, Quarn::DSI::DSI_MDT_TYPE_INFO, [&]() {
        return std::vector<Variant>{Variant(static_cast<quarn_int16>(in_dataType))};
    });
}

SQLRETURN CInterfaceStatement::SQLStatisticsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                              SQLSMALLINT in_tableLength, SQLUSMALLINT in_unique,
                                              SQLUSMALLINT in_reserved)
{
    return CisCatalog("SQLStatisticsW", SQL_API_SQLSTATISTICS, in_statement, Quarn::DSI::DSI_MDT_STATISTICS, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength), Variant(static_cast<quarn_uint16>(in_unique)),
                                    Variant(static_cast<quarn_uint16>(in_reserved))};
    });
}

SQLRETURN CInterfaceStatement::SQLSpecialColumnsW(SQLHSTMT in_statement, SQLUSMALLINT in_identifierType,
                                                  SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                                  SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                  SQLSMALLINT in_tableLength, SQLUSMALLINT in_scope,
                                                  SQLUSMALLINT in_nullable)
{
    return CisCatalog("SQLSpecialColumnsW", SQL_API_SQLSPECIALCOLUMNS, in_statement,
                      Quarn::DSI::DSI_MDT_SPECIAL_COLUMNS, [&]() {
        return std::vector<Variant>{Variant(static_cast<quarn_uint16>(in_identifierType)),
                                    CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength), Variant(static_cast<quarn_int16>(in_scope)),
                                    Variant(static_cast<quarn_uint16>(in_nullable))};
    });
}

SQLRETURN CInterfaceStatement::SQLForeignKeysW(SQLHSTMT in_statement, SQLWCHAR* in_pkCatalog,
                                               SQLSMALLINT in_pkCatalogLength, SQLWCHAR* in_pkSchema,
                                               SQLSMALLINT in_pkSchemaLength, SQLWCHAR* in_pkTable,
                                               SQLSMALLINT in_pkTableLength, SQLWCHAR* in_fkCatalog,
                                               SQLSMALLINT in_fkCatalogLength, SQLWCHAR* in_fkSchema,
                                               SQLSMALLINT in_fkSchemaLength, SQLWCHAR* in_fkTable,
                                               SQLSMALLINT in_fkTableLength)
{
    return CisCatalog("SQLForeignKeysW", SQL_API_SQLFOREIGNKEYS, in_statement, Quarn::DSI::DSI_MDT_FOREIGN_KEYS, [&]() {
        return std::vector<Variant>{
            CisArgument(in_pkCatalog, in_pkCatalogLength), CisArgument(in_pkSchema, in_pkSchemaLength),
            CisArgument(in_pkTable, in_pkTableLength),     CisArgument(in_fkCatalog, in_fkCatalogLength),
            CisArgument(in_fkSchema, in_fkSchemaLength),   CisArgument(in_fkTable, in_fkTableLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLTablePrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                   SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                   SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                   SQLSMALLINT in_tableLength)
{
    return CisCatalog("SQLTablePrivilegesW", SQL_API_SQLTABLEPRIVILEGES, in_statement,
                      Quarn::DSI::DSI_MDT_TABLE_PRIVILEGES, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLColumnPrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                    SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                    SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                                    SQLSMALLINT in_tableLength, SQLWCHAR* in_column,
                                                    SQLSMALLINT in_columnLength)
{
    return CisCatalog("SQLColumnPrivilegesW", SQL_API_SQLCOLUMNPRIVILEGES, in_statement,
                      Quarn::DSI::DSI_MDT_COLUMN_PRIVILEGES, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_table, in_tableLength), CisArgument(in_column, in_columnLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLProceduresW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                              SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                              SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                              SQLSMALLINT in_procedureLength)
{
    return CisCatalog("SQLProceduresW", SQL_API_SQLPROCEDURES, in_statement, Quarn::DSI::DSI_MDT_PROCEDURES, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_procedure, in_procedureLength)};
    });
}

SQLRETURN CInterfaceStatement::SQLProcedureColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog,
                                                    SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema,
                                                    SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                                    SQLSMALLINT in_procedureLength, SQLWCHAR* in_column,
                                                    SQLSMALLINT in_columnLength)
{
    return CisCatalog("SQLProcedureColumnsW", SQL_API_SQLPROCEDURECOLUMNS, in_statement,
                      Quarn::DSI::DSI_MDT_PROCEDURE_COLUMNS, [&]() {
        return std::vector<Variant>{CisArgument(in_catalog, in_catalogLength), CisArgument(in_schema, in_schemaLength),
                                    CisArgument(in_procedure, in_procedureLength),
                                    CisArgument(in_column, in_columnLength)};
    });
}
