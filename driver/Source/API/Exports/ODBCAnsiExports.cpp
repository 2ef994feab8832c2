// The exported ANSI forms of the functions with text.  Each forwards to its
// body, which converts the application's narrow text at the edge.
#include <sql.h>
#include <sqlext.h>

#include "ODBC/CInterface/CInterfaceAnsi.h"
#include "ODBC/CInterface/DriverCall.h"

namespace CA = Quarn::ODBC::CInterfaceAnsi;

extern "C"
{
    SQLRETURN SQL_API SQLConnect(SQLHDBC Connection, SQLCHAR* Server, SQLSMALLINT ServerLength, SQLCHAR* User,
                                 SQLSMALLINT UserLength, SQLCHAR* Authentication, SQLSMALLINT AuthenticationLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLConnect(Connection, Server, ServerLength, User, UserLength, Authentication, AuthenticationLength);
    }

    SQLRETURN SQL_API SQLDriverConnect(SQLHDBC Connection, SQLHWND Window, SQLCHAR* Input, SQLSMALLINT InputLength,
                                       SQLCHAR* Output, SQLSMALLINT BufferLength, SQLSMALLINT* OutputLength,
                                       SQLUSMALLINT Completion)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLDriverConnect(Connection, Window, Input, InputLength, Output, BufferLength, OutputLength,
                                    Completion);
    }

    SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC Connection, SQLCHAR* Input, SQLSMALLINT InputLength, SQLCHAR* Output,
                                       SQLSMALLINT BufferLength, SQLSMALLINT* OutputLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLBrowseConnect(Connection, Input, InputLength, Output, BufferLength, OutputLength);
    }

    SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC Connection, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLSetConnectAttr(Connection, Attribute, Value, StringLength);
    }

    SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC Connection, SQLINTEGER Attribute, SQLPOINTER Value,
                                        SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLGetConnectAttr(Connection, Attribute, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLNativeSql(SQLHDBC Connection, SQLCHAR* Input, SQLINTEGER InputLength, SQLCHAR* Output,
                                   SQLINTEGER BufferLength, SQLINTEGER* OutputLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLNativeSql(Connection, Input, InputLength, Output, BufferLength, OutputLength);
    }

    SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT Statement, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER BufferLength, SQLINTEGER* StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLGetStmtAttr(Statement, Attribute, Value, BufferLength, StringLength);
    }

    SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT Statement, SQLINTEGER Attribute, SQLPOINTER Value,
                                     SQLINTEGER StringLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLSetStmtAttr(Statement, Attribute, Value, StringLength);
    }

    SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT Statement, SQLCHAR* Name, SQLSMALLINT BufferLength,
                                       SQLSMALLINT* NameLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLGetCursorName(Statement, Name, BufferLength, NameLength);
    }

    SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT Statement, SQLCHAR* Name, SQLSMALLINT NameLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLSetCursorName(Statement, Name, NameLength);
    }

    SQLRETURN SQL_API SQLExecDirect(SQLHSTMT Statement, SQLCHAR* Text, SQLINTEGER TextLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLExecDirect(Statement, Text, TextLength);
    }

    SQLRETURN SQL_API SQLPrepare(SQLHSTMT Statement, SQLCHAR* Text, SQLINTEGER TextLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLPrepare(Statement, Text, TextLength);
    }

    SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT Statement, SQLUSMALLINT Column, SQLCHAR* Name, SQLSMALLINT BufferLength,
                                     SQLSMALLINT* NameLength, SQLSMALLINT* DataType, SQLULEN* ColumnSize,
                                     SQLSMALLINT* DecimalDigits, SQLSMALLINT* Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLDescribeCol(Statement, Column, Name, BufferLength, NameLength, DataType, ColumnSize,
                                  DecimalDigits, Nullable);
    }

    SQLRETURN SQL_API SQLColAttribute(SQLHSTMT Statement, SQLUSMALLINT Column, SQLUSMALLINT FieldIdentifier,
                                      SQLPOINTER CharacterAttribute, SQLSMALLINT BufferLength,
                                      SQLSMALLINT* StringLength, SQLLEN* NumericAttribute)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLColAttribute(Statement, Column, FieldIdentifier, CharacterAttribute, BufferLength, StringLength,
                                   NumericAttribute);
    }

    SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT Statement, SQLSMALLINT DataType)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLGetTypeInfo(Statement, DataType);
    }

    SQLRETURN SQL_API SQLTables(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength, SQLCHAR* TableType,
                                SQLSMALLINT TableTypeLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLTables(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, TableType,
                             TableTypeLength);
    }

    SQLRETURN SQL_API SQLColumns(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                 SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength, SQLCHAR* Column,
                                 SQLSMALLINT ColumnLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLColumns(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, Column,
                              ColumnLength);
    }

    SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                     SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLPrimaryKeys(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength);
    }

    SQLRETURN SQL_API SQLStatistics(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                    SQLSMALLINT SchemaLength, SQLCHAR* Table, SQLSMALLINT TableLength,
                                    SQLUSMALLINT Unique, SQLUSMALLINT Reserved)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLStatistics(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength, Unique,
                                 Reserved);
    }

    SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT Statement, SQLUSMALLINT IdentifierType, SQLCHAR* Catalog,
                                        SQLSMALLINT CatalogLength, SQLCHAR* Schema, SQLSMALLINT SchemaLength,
                                        SQLCHAR* Table, SQLSMALLINT TableLength, SQLUSMALLINT Scope,
                                        SQLUSMALLINT Nullable)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLSpecialColumns(Statement, IdentifierType, Catalog, CatalogLength, Schema, SchemaLength, Table,
                                     TableLength, Scope, Nullable);
    }

    SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT Statement, SQLCHAR* PkCatalog, SQLSMALLINT PkCatalogLength,
                                     SQLCHAR* PkSchema, SQLSMALLINT PkSchemaLength, SQLCHAR* PkTable,
                                     SQLSMALLINT PkTableLength, SQLCHAR* FkCatalog, SQLSMALLINT FkCatalogLength,
                                     SQLCHAR* FkSchema, SQLSMALLINT FkSchemaLength, SQLCHAR* FkTable,
                                     SQLSMALLINT FkTableLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLForeignKeys(Statement, PkCatalog, PkCatalogLength, PkSchema, PkSchemaLength, PkTable,
                                  PkTableLength, FkCatalog, FkCatalogLength, FkSchema, FkSchemaLength, FkTable,
                                  FkTableLength);
    }

    SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                         SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Table,
                                         SQLSMALLINT TableLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLTablePrivileges(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength);
    }

    SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                          SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Table,
                                          SQLSMALLINT TableLength, SQLCHAR* Column, SQLSMALLINT ColumnLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLColumnPrivileges(Statement, Catalog, CatalogLength, Schema, SchemaLength, Table, TableLength,
                                       Column, ColumnLength);
    }

    SQLRETURN SQL_API SQLProcedures(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength, SQLCHAR* Schema,
                                    SQLSMALLINT SchemaLength, SQLCHAR* Procedure, SQLSMALLINT ProcedureLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLProcedures(Statement, Catalog, CatalogLength, Schema, SchemaLength, Procedure, ProcedureLength);
    }

    SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT Statement, SQLCHAR* Catalog, SQLSMALLINT CatalogLength,
                                          SQLCHAR* Schema, SQLSMALLINT SchemaLength, SQLCHAR* Procedure,
                                          SQLSMALLINT ProcedureLength, SQLCHAR* Column, SQLSMALLINT ColumnLength)
    {
        const Quarn::ODBC::DriverCall call;
        return CA::SQLProcedureColumns(Statement, Catalog, CatalogLength, Schema, SchemaLength, Procedure,
                                       ProcedureLength, Column, ColumnLength);
    }

}
