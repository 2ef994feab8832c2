// CInterfaceStatement: the bodies of the statement functions as the library
// exports them: preparing and executing, describing results, row counts,
// statement attributes, cursor names and the catalog functions.  Each passes the
// driver-state gate, masks floating-point exceptions and calls the statement
// behind the handle.
#pragma once

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace ODBC
{
    class Statement;

    namespace CallSlots
    {
        struct Slot;
    }

    namespace CInterfaceStatement
    {
        /// A statement with an asynchronous task pending on it refuses to
        /// change: HY011 for the cursor attributes of a prepared statement,
        /// HY010 otherwise, recorded apart from the task's records
        /// (ODBCTaskContainer::RefuseUnderTask); true when it refused.  Both
        /// forms of SQLSetStmtAttr check.
        bool IsRefusedUnderTask(Statement& in_statement, SQLINTEGER in_attribute);

        /// The cancel of both SQLCancel and SQLCancelHandle: a task no worker
        /// has started is taken off the queue and ends with HY008 at its poll;
        /// otherwise the statement's own cancel reaches what runs.
        SQLRETURN CancelStatement(Statement& io_statement);

        SQLRETURN SQLGetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER out_value,
                                  SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetStmtAttrW(SQLHSTMT in_statement, SQLINTEGER in_attribute, SQLPOINTER in_value,
                                  SQLINTEGER in_stringLength);
        SQLRETURN SQLGetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* out_name, SQLSMALLINT in_bufferLength,
                                    SQLSMALLINT* out_nameLength);
        SQLRETURN SQLSetCursorNameW(SQLHSTMT in_statement, SQLWCHAR* in_name, SQLSMALLINT in_nameLength);
        SQLRETURN SQLPrepareW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN SQLExecDirectW(SQLHSTMT in_statement, SQLWCHAR* in_text, SQLINTEGER in_textLength);
        SQLRETURN SQLExecute(SQLHSTMT in_statement);
        SQLRETURN SQLNumResultCols(SQLHSTMT in_statement, SQLSMALLINT* out_count);
        SQLRETURN SQLNumParams(SQLHSTMT in_statement, SQLSMALLINT* out_count);
        SQLRETURN SQLDescribeColW(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLWCHAR* out_name,
                                  SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength, SQLSMALLINT* out_dataType,
                                  SQLULEN* out_columnSize, SQLSMALLINT* out_decimalDigits, SQLSMALLINT* out_nullable);
        SQLRETURN SQLColAttributeW(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLUSMALLINT in_fieldIdentifier,
                                   SQLPOINTER out_characterAttribute, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_stringLength, SQLLEN* out_numericAttribute);
        SQLRETURN SQLRowCount(SQLHSTMT in_statement, SQLLEN* out_rowCount);
        SQLRETURN SQLFetch(SQLHSTMT in_statement);
        SQLRETURN SQLFetchScroll(SQLHSTMT in_statement, SQLSMALLINT in_orientation, SQLLEN in_offset);
        SQLRETURN SQLGetData(SQLHSTMT in_statement, SQLUSMALLINT in_column, SQLSMALLINT in_targetType,
                             SQLPOINTER out_value, SQLLEN in_bufferLength, SQLLEN* out_lengthOrIndicator);
        /// The same with the calling thread's slot, which the exported call counts in (DriverCall).
        SQLRETURN SQLGetData(CallSlots::Slot& io_slot, SQLHSTMT in_statement, SQLUSMALLINT in_column,
                             SQLSMALLINT in_targetType, SQLPOINTER out_value, SQLLEN in_bufferLength,
                             SQLLEN* out_lengthOrIndicator);
        SQLRETURN SQLMoreResults(SQLHSTMT in_statement);
        SQLRETURN SQLCloseCursor(SQLHSTMT in_statement);
        /// Runs beside a call in progress on another thread.
        SQLRETURN SQLCancel(SQLHSTMT in_statement);
        SQLRETURN SQLTablesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                             SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                             SQLSMALLINT in_tableLength, SQLWCHAR* in_tableType, SQLSMALLINT in_tableTypeLength);
        SQLRETURN SQLColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                              SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                              SQLSMALLINT in_tableLength, SQLWCHAR* in_column, SQLSMALLINT in_columnLength);
        SQLRETURN SQLPrimaryKeysW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                  SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                  SQLSMALLINT in_tableLength);
        SQLRETURN SQLGetTypeInfoW(SQLHSTMT in_statement, SQLSMALLINT in_dataType);
        SQLRETURN SQLStatisticsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                 SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                 SQLSMALLINT in_tableLength, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved);
        SQLRETURN SQLSpecialColumnsW(SQLHSTMT in_statement, SQLUSMALLINT in_identifierType, SQLWCHAR* in_catalog,
                                     SQLSMALLINT in_catalogLength, SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength,
                                     SQLWCHAR* in_table, SQLSMALLINT in_tableLength, SQLUSMALLINT in_scope,
                                     SQLUSMALLINT in_nullable);
        SQLRETURN SQLForeignKeysW(SQLHSTMT in_statement, SQLWCHAR* in_pkCatalog, SQLSMALLINT in_pkCatalogLength,
                                  SQLWCHAR* in_pkSchema, SQLSMALLINT in_pkSchemaLength, SQLWCHAR* in_pkTable,
                                  SQLSMALLINT in_pkTableLength, SQLWCHAR* in_fkCatalog, SQLSMALLINT in_fkCatalogLength,
                                  SQLWCHAR* in_fkSchema, SQLSMALLINT in_fkSchemaLength, SQLWCHAR* in_fkTable,
                                  SQLSMALLINT in_fkTableLength);
        SQLRETURN SQLTablePrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                      SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                      SQLSMALLINT in_tableLength);
        SQLRETURN SQLColumnPrivilegesW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                       SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_table,
                                       SQLSMALLINT in_tableLength, SQLWCHAR* in_column, SQLSMALLINT in_columnLength);
        SQLRETURN SQLProceduresW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                 SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                 SQLSMALLINT in_procedureLength);
        SQLRETURN SQLProcedureColumnsW(SQLHSTMT in_statement, SQLWCHAR* in_catalog, SQLSMALLINT in_catalogLength,
                                       SQLWCHAR* in_schema, SQLSMALLINT in_schemaLength, SQLWCHAR* in_procedure,
                                       SQLSMALLINT in_procedureLength, SQLWCHAR* in_column,
                                       SQLSMALLINT in_columnLength);
    }
}
}
