// The exported ANSI forms of the functions with text.  Each forwards to its
// body, which converts the application's narrow text at the edge.
#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceAnsi.h"

namespace CA = Quarn::ODBC::CInterfaceAnsi;

extern "C"
{
    SQLRETURN SQL_API SQLConnect(SQLHDBC Connection, SQLCHAR* Server, SQLSMALLINT ServerLength, SQLCHAR* User,
                                 SQLSMALLINT UserLength, SQLCHAR* Authentication, SQLSMALLINT AuthenticationLength)
    {
        return CA::SQLConnect(Connection, Server, ServerLength, User, UserLength, Authentication, AuthenticationLength);
    }

    SQLRETURN SQL_API SQLDriverConnect(SQLHDBC Connection, SQLHWND Window, SQLCHAR* Input, SQLSMALLINT InputLength,
                                       SQLCHAR* Output, SQLSMALLINT BufferLength, SQLSMALLINT* OutputLength,
                                       SQLUSMALLINT Completion)
    {
        return CA::SQLDriverConnect(Connection, Window, Input, InputLength, Output, BufferLength, OutputLength,
                                    Completion);
    }

    SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC Connection, SQLCHAR* Input, SQLSMALLINT InputLength, SQLCHAR* Output,
                                       SQLSMALLINT BufferLength, SQLSMALLINT* OutputLength)
    {
        return CA::SQLBrowseConnect(Connection, Input, InputLength, Output, BufferLength, OutputLength);
    }

    SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC Connection, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER StringLength)
    {
        return CA::SQLSetConnectAttr(Connection, Attribute, Value, StringLength);
    }

    SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC Connection, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        return CA::SQLGetConnectAttr(Connection, Attribute, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLNativeSql(SQLHDBC Connection, SQLCHAR* Input, SQLINTEGER InputLength, SQLCHAR* Output,
                                   SQLINTEGER BufferLength, SQLINTEGER* OutputLength)
    {
        return CA::SQLNativeSql(Connection, Input, InputLength, Output, BufferLength, OutputLength);
    }

    SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT Statement, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        return CA::SQLGetStmtAttr(Statement, Attribute, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT Statement, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER StringLength)
    {
        return CA::SQLSetStmtAttr(Statement, Attribute, Value, StringLength);
    }

    SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT Statement, SQLCHAR* Name, SQLSMALLINT BufferLength,
                                       SQLSMALLINT* NameLength)
    {
        return CA::SQLGetCursorName(Statement, Name, BufferLength, NameLength);
    }

    SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT Statement, SQLCHAR* Name, SQLSMALLINT NameLength)
    {
        return CA::SQLSetCursorName(Statement, Name, NameLength);
    }

    SQLRETURN SQL_API SQLExecDirect(SQLHSTMT Statement, SQLCHAR* Text, SQLINTEGER TextLength)
    {
        return CA::SQLExecDirect(Statement, Text, TextLength);
    }

    SQLRETURN SQL_API SQLPrepare(SQLHSTMT Statement, SQLCHAR* Text, SQLINTEGER TextLength)
    {
        return CA::SQLPrepare(Statement, Text, TextLength);
    }

    SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT Statement, SQLUSMALLINT Column, SQLCHAR* Name, SQLSMALLINT BufferLength,
                                     SQLSMALLINT* NameLength, SQLSMALLINT* DataType, SQLULEN* ColumnSize,
                                     SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
    {
        return CA::SQLDescribeCol(Statement, Column, Name, BufferLength, NameLength, DataType, ColumnSize,
                                  DecimalDigits, Nullable);
    }

    SQLRETURN SQL_API SQLColAttribute(SQLHSTMT Statement, SQLUSMALLINT Column, SQLUSMALLINT FieldIdentifier,
                                      SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength,
                                      SQLSMALLINT* StringLength, SQLLEN* NumericAttribute)
    {
        return CA::SQLColAttribute(Statement, Column, FieldIdentifier, CharacterAttribute, BufferLength, StringLength,
                                   NumericAttribute);
    }

    SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT Statement, SQLSMALLINT DataType)
    {
        return CA::SQLGetTypeInfo(Statement, DataType);
    }

    SQLRETURN SQL_API SQLTables(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength, SQLCHAR* TableType,
                                SQLSMALLINT TableTypeLength)
    {
        return CA::SQLTables(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, TableType,
                             TableTypeLength);
    }

    SQLRETURN SQL_API SQLColumns(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                 SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength, SQLCHAR* Column,
                                 SQLSMALLINT ColumnLength)
    {
        return CA::SQLColumns(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, Column,
                              ColumnLength);
    }

    SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                     SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength)
    {
        return CA::SQLPrimaryKeys(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength);
    }

    SQLRETURN SQL_API SQLStatistics(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                    SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength,
                                    SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
    {
        return CA::SQLStatistics(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, Unique,
                                 Reserved);
    }

    SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT Statement, SQLUSMALLINT IdentifierType, SQLCHAR* Catalog,
                                        SQLSMALLINT CatalogLength, SQLCHAR* Schema, SQLSMALLINT SchemaLength,
                                        SQLCHAR* Table, SQLSMALLINT TableLength, SQLUSMALLINT Scope,
                                        SQLUSMALLINT Nullable)
    {
        return CA::SQLSpecialColumns(Statement, IdentifierType, Catalog, CatalogLength, Schema, SchemaLength, Table,
                                     TableLength, Scope, Nullable);
    }

    SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT Statement, SQLCHAR* PkCatalog, SQLSMALLINT PkCatalogLength,
                                     SQLCHAR* PkSchema, SQLSMALLINT PkSchemaLength, SQLCHAR* PkTable,
                                     SQLSMALLINT PkTableLength, SQLCHAR* FkCatalog, SQLSMALLINT FkCatalogLength,
                                     SQLCHAR* FkSchema, SQLSMALLINT FkSchemaLength, SQLCHAR* FkTable,
                                     SQLSMALLINT FkTableLength)
    {
        return CA::SQLForeignKeys(Statement, PkCatalog, PkCatalogLength, PkSchema, PkSchemaLength, PkTable,
                                  PkTableLength, FkCatalog, FkCatalogLength, FkSchema, FkSchemaLength, FkTable,
                                  FkTableLength);
    }

    SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                         SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Table,
                                         SQLSMALLINT TableLength)
    {
        return CA::SQLTablePrivileges(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength);
    }

    SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                          SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Table,
                                          SQLSMALLINT TableLength, SQLCHAR* Column, SQLSMALLINT ColumnLength)
    {
        return CA::SQLColumnPrivileges(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength,
                                       Column, ColumnLength);
    }

    SQLRETURN SQL_API SQLProcedures(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                    SQLSMALLINT SchemaLength, SQLCHAR* Procedure, SQLSMALLINT ProcedureLength)
    {
        return CA::SQLProcedures(Statement, Catalog, CatalogLength, Schema, SchemaLength, Procedure, ProcedureLength);
    }

    SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                          SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Procedure,
                                          SQLSMALLINT ProcedureLength, SQLCHAR* Column, SQLSMALLINT ColumnLength)
    {
        return CA::SQLProcedureColumns(Statement, Catalog, CatalogLength, Schema, SchemaLength, Procedure,
                                       ProcedureLength, Column, ColumnLength);
    }

}
