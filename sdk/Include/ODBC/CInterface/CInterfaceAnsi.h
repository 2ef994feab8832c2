// CInterfaceAnsi: the ANSI forms of the functions that take or return text.
// Narrow text goes in and out in the handle's one application encoding (its
// connection's); lengths reported to the application count bytes of that
// encoding, and a cut text is a 01004 warning on the handle.  The
// task-capable ones go to the dispatcher like their wide forms.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    namespace CInterfaceAnsi
    {
        SQLRETURN SQLConnect(SQLHDBC in_connection, SQLCHAR* in_server, SQLSMALLINT in_serverLength, SQLCHAR* in_user,
                             SQLSMALLINT in_userLength, SQLCHAR* in_authentication,
                             SQLSMALLINT in_authenticationLength);
        SQLRETURN SQLDriverConnect(SQLHDBC in_connection, SQLHWND in_window, SQLCHAR* in_input,
                                   SQLSMALLINT in_inputLength, SQLCHAR* out_output, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_outputLength, SQLUSMALLINT in_completion);
        SQLRETURN SQLBrowseConnect(SQLHDBC in_connection, SQLCHAR* in_input, SQLSMALLINT in_inputLength,
                                   SQLCHAR* out_output, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_outputLength);
        SQLRETURN SQLSetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                    SQLINTEGER in_stringLength);
        SQLRETURN SQLGetConnectAttr(SQLHDBC in_connection, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLNativeSql(SQLHDBC in_connection, SQLCHAR* in_input, SQLINTEGER in_inputLength,
                               SQLCHAR* out_output, SQLINTEGER in_bufferLength, SQLINTEGER* out_outputLength);

        SQLRETURN SQLGetStmtAttr(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                 SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetStmtAttr(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                 SQLINTEGER in_stringLength);
        SQLRETURN SQLGetCursorName(SQLHSTMT in_statement, SQLCHAR* out_name, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_nameLength);
        SQLRETURN SQLSetCursorName(SQLHSTMT in_statement, SQLCHAR* in_name, SQLSMALLINT in_nameLength);
        SQLRETURN SQLExecDirect(SQLHSTMT in_statement, SQLCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN SQLPrepare(SQLHSTMT in_statement, SQLCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN SQLDescribeCol(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLCHAR* out_name,
                                 SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                                 SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
        SQLRETURN SQLColAttribute(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                  SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                  SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
        SQLRETURN SQLGetTypeInfo(SQLHSTMT in_statement, SQLSMALLINT in_dataType);
        SQLRETURN SQLTables(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                            SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                            SQLSMALLINT in_tableLength, SQLCHAR* in_tableType, SQLSMALLINT in_tableTypeLength);
        SQLRETURN SQLColumns(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                             SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                             SQLSMALLINT in_tableLength, SQLCHAR* in_column, SQLSMALLINT in_columnLength);
        SQLRETURN SQLPrimaryKeys(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                 SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                 SQLSMALLINT in_tableLength);
        SQLRETURN SQLStatistics(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                SQLSMALLINT in_tableLength, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved);
        SQLRETURN SQLSpecialColumns(SQLHSTMT in_statement, SQLUSMALLINT in_identifierType, SQLCHAR* in_catalog,
                                    SQLSMALLINT in_catalogLength, SQLCHAR* in_schema, SQLSMALLINT in_schemaLength,
                                    SQLCHAR* in_table, SQLSMALLINT in_tableLength, SQLUSMALLINT in_scope,
                                    SQLUSMALLINT in_nullable);
        SQLRETURN SQLForeignKeys(SQLHSTMT in_statement, SQLCHAR* in_pkCatalog, SQLSMALLINT in_pkCatalogLength,
                                 SQLCHAR* in_pkSchema, SQLSMALLINT in_pkSchemaLength, SQLCHAR* in_pkTable,
                                 SQLSMALLINT in_pkTableLength, SQLCHAR* in_fkCatalog, SQLSMALLINT in_fkCatalogLength,
                                 SQLCHAR* in_fkSchema, SQLSMALLINT in_fkSchemaLength, SQLCHAR* in_fkTable,
                                 SQLSMALLINT in_fkTableLength);
        SQLRETURN SQLTablePrivileges(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                     SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                     SQLSMALLINT in_tableLength);
        SQLRETURN SQLColumnPrivileges(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                      SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_table,
                                      SQLSMALLINT in_tableLength, SQLCHAR* in_column, SQLSMALLINT in_columnLength);
        SQLRETURN SQLProcedures(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_procedure,
                                SQLSMALLINT in_procedureLength);
        SQLRETURN SQLProcedureColumns(SQLHSTMT in_statement, SQLCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                      SQLCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLCHAR* in_procedure,
                                      SQLSMALLINT in_procedureLength, SQLCHAR* in_column,
                                      SQLSMALLINT in_columnLength);
    }
}
}
