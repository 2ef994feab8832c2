// The exported statement functions: preparing and executing, describing
// results, row counts, statement attributes, cursor names and the catalog
// functions.  Each forwards to its body; the driver manager maps the ANSI
// forms onto the wide ones.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CS = Quarn::ODBC::CInterfaceStatement;

// Takes a statement from its text to its results. The text goes in through SQLPrepareW followed by
// SQLExecute, or through SQLExecDirectW in one step; the shape of the result is then described,
// SQLMoreResults steps to the next result and SQLCloseCursor discards what is left. The catalog
// functions deliver their answer as a result set on the same statement handle, so it is described
// and fetched like that of a query. Nothing is stored here: what one call leaves for the next
// lives behind StatementHandle.
extern "C"
{
    // Attribute decides the type behind Value. For text, both lengths count bytes, not characters,
    // although this is the wide form.
    SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                      SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLGetStmtAttrW(StatementHandle, Attribute, Value, BufferLength, StringLength);
    }

    // Value carries an integer itself or an address, depending on Attribute, so it is handed on
    // without being read.
    SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
                                      SQLINTEGER StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLSetStmtAttrW(StatementHandle, Attribute, Value, StringLength);
    }

    // BufferLength and NameLength count characters here, not bytes as in SQLGetStmtAttrW. A
    // NameLength that reaches BufferLength tells the caller that the name was cut.
    SQLRETURN SQL_API SQLGetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT BufferLength,
                                        SQLSMALLINT* NameLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLGetCursorNameW(StatementHandle, CursorName, BufferLength, NameLength);
    }

    // NameLength may be SQL_NTS, a negative marker for null-terminated text, so it is no plain
    // size.
    SQLRETURN SQL_API SQLSetCursorNameW(SQLHSTMT StatementHandle, SQLWCHAR* CursorName, SQLSMALLINT NameLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLSetCursorNameW(StatementHandle, CursorName, NameLength);
    }

    // TextLength is a count of characters or SQL_NTS. The prepared statement stays on the handle,
    // so it can be executed many times with new parameter values.
    SQLRETURN SQL_API SQLPrepareW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLPrepareW(StatementHandle, StatementText, TextLength);
    }

    // Parameters must be bound before this call, since there is no separate step between giving
    // the text and running it.
    SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR* StatementText, SQLINTEGER TextLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLExecDirectW(StatementHandle, StatementText, TextLength);
    }

    // Needs only the handle, because the text came with SQLPrepareW and the values come from the
    // bound parameter buffers as they stand now. With data-at-execution parameters it returns
    // SQL_NEED_DATA, and SQLParamData and SQLPutData finish the execution.
    SQLRETURN SQL_API SQLExecute(SQLHSTMT StatementHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLExecute(StatementHandle);
    }

    // A count of 0 means that the statement produces no result set, which is how a caller tells an
    // update from a query.
    SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT* ColumnCount)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLNumResultCols(StatementHandle, ColumnCount);
    }

    // Counts the parameter markers in the statement text, not the parameters bound so far.
    SQLRETURN SQL_API SQLNumParams(SQLHSTMT StatementHandle, SQLSMALLINT* ParameterCount)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLNumParams(StatementHandle, ParameterCount);
    }

    // Result columns count from 1. BufferLength and NameLength are in characters and concern
    // ColumnName alone; the other outputs are single values.
    SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLWCHAR* ColumnName,
                                      SQLSMALLINT BufferLength, SQLSMALLINT* NameLength, SQLSMALLINT* DataType,
                                      SQLULEN* ColumnSize, SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLDescribeColW(StatementHandle, ColumnNumber, ColumnName, BufferLength, NameLength, DataType,
                                   ColumnSize, DecimalDigits, Nullable);
    }

    // FieldIdentifier decides which output is used: text goes to CharacterAttribute with its
    // length in bytes, and a number goes to NumericAttribute. The caller reads only the one that
    // fits the field.
    SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
                                       SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttribute,
                                       SQLSMALLINT BufferLength, SQLSMALLINT* StringLength, SQLLEN* NumericAttribute)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLColAttributeW(StatementHandle, ColumnNumber, FieldIdentifier, CharacterAttribute, BufferLength,
                                    StringLength, NumericAttribute);
    }

    // The count is signed because -1 stands for a number of rows that is not available.
    SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN* RowCount)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLRowCount(StatementHandle, RowCount);
    }

    // Discards the rest of the current result before moving on; SQL_NO_DATA says that there was no
    // further one.
    SQLRETURN SQL_API SQLMoreResults(SQLHSTMT StatementHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLMoreResults(StatementHandle);
    }

    // Reports an error when no cursor is open, whereas SQLFreeStmt with SQL_CLOSE accepts that
    // case.
    SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLCloseCursor(StatementHandle);
    }

    // May arrive on another thread while a call on the same statement is still running, so its
    // body cannot count on being alone with the handle.
    SQLRETURN SQL_API SQLCancel(SQLHSTMT StatementHandle)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLCancel(StatementHandle);
    }

    // Each name is followed by its own length, and the pairs must stay together and in order: the
    // names share one type and so do the lengths, so the compiler accepts a mix-up. A null name
    // leaves that part unrestricted, while an empty one is a value of its own. TableType is a list
    // separated by commas.
    SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                 SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                 SQLSMALLINT NameLength3, SQLWCHAR* TableType, SQLSMALLINT NameLength4)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLTablesW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                              NameLength3, TableType, NameLength4);
    }

    // The fourth pair narrows the answer by column name; in SQLTablesW the same position holds the
    // table type.
    SQLRETURN SQL_API SQLColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                  SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                  SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLColumnsW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                               NameLength3, ColumnName, NameLength4);
    }

    // Names one table exactly, so TableName is not a search pattern here.
    SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                      SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                      SQLSMALLINT NameLength3)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLPrimaryKeysW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                                   NameLength3);
    }

    // DataType is one SQL type, or SQL_ALL_TYPES to list them all.
    SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT StatementHandle, SQLSMALLINT DataType)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLGetTypeInfoW(StatementHandle, DataType);
    }

    // Unique chooses between unique indexes and all indexes. Reserved says whether the cardinality
    // and page figures must be exact or may be left out when they are costly.
    SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                     SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                     SQLSMALLINT NameLength3, SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLStatisticsW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                                  NameLength3, Unique, Reserved);
    }

    // IdentifierType comes before the names, unlike in the other catalog calls. It chooses between
    // the columns that identify a row and those that change whenever the row is updated; Scope
    // says how long the identification must hold.
    SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
                                         SQLWCHAR* CatalogName, SQLSMALLINT NameLength1, SQLWCHAR* SchemaName,
                                         SQLSMALLINT NameLength2, SQLWCHAR* TableName, SQLSMALLINT NameLength3,
                                         SQLUSMALLINT Scope, SQLUSMALLINT Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLSpecialColumnsW(StatementHandle, IdentifierType, CatalogName, NameLength1, SchemaName,
                                      NameLength2, TableName, NameLength3, Scope, Nullable);
    }

    // The first three pairs name the table with the primary key, the last three the table with the
    // foreign key. Giving only the first asks who refers to that table, giving only the second
    // asks what it refers to, and giving both asks for the link between them.
    SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT StatementHandle, SQLWCHAR* PKCatalogName, SQLSMALLINT NameLength1,
                                      SQLWCHAR* PKSchemaName, SQLSMALLINT NameLength2, SQLWCHAR* PKTableName,
                                      SQLSMALLINT NameLength3, SQLWCHAR* FKCatalogName, SQLSMALLINT NameLength4,
                                      SQLWCHAR* FKSchemaName, SQLSMALLINT NameLength5, SQLWCHAR* FKTableName,
                                      SQLSMALLINT NameLength6)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLForeignKeysW(StatementHandle, PKCatalogName, NameLength1, PKSchemaName, NameLength2,
                                   PKTableName, NameLength3, FKCatalogName, NameLength4, FKSchemaName, NameLength5,
                                   FKTableName, NameLength6);
    }

    // Answers with one row for each privilege granted, so a table can appear in several rows.
    SQLRETURN SQL_API SQLTablePrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                          SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                          SQLSMALLINT NameLength3)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLTablePrivilegesW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                                       NameLength3);
    }

    // TableName names a single table, while ColumnName may be a search pattern.
    SQLRETURN SQL_API SQLColumnPrivilegesW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                           SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* TableName,
                                           SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLColumnPrivilegesW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, TableName,
                                        NameLength3, ColumnName, NameLength4);
    }

    // The third pair names a procedure where the table functions have a table.
    SQLRETURN SQL_API SQLProceduresW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                     SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                     SQLSMALLINT NameLength3)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLProceduresW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, ProcName,
                                  NameLength3);
    }

    // Besides the parameters, the answer can hold the return value and the columns of result sets,
    // told apart by a column type in each row.
    SQLRETURN SQL_API SQLProcedureColumnsW(SQLHSTMT StatementHandle, SQLWCHAR* CatalogName, SQLSMALLINT NameLength1,
                                           SQLWCHAR* SchemaName, SQLSMALLINT NameLength2, SQLWCHAR* ProcName,
                                           SQLSMALLINT NameLength3, SQLWCHAR* ColumnName, SQLSMALLINT NameLength4)
    {
        const Quarn::ODBC::DriverCall call;
        return CS::SQLProcedureColumnsW(StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2, ProcName,
                                        NameLength3, ColumnName, NameLength4);
    }
}
