// The statement kinds: the code and name that the diagnostic header fields
// SQL_DIAG_DYNAMIC_FUNCTION_CODE and SQL_DIAG_DYNAMIC_FUNCTION report for a
// statement; each statement class of the engine returns its pair.
#pragma once

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace DSI
{
    // Pairs a statement's numeric code with its name as compile-time constants, so reporting a
    // kind needs no lookup, allocation or set-up at run time. Code and name travel together in one
    // value. The code does not identify a kind on its own, because two of the constants share one.
    struct DSIStatementKind
    {
        // Signed, because the two index kinds are negative; widening it to a 32-bit field must
        // keep the sign, so that -2 stays -2.
        quarn_int16 m_code;
        // Points at a string literal with static storage, so nobody frees it. It is null in
        // DSI_STMT_KIND_NONE, so test it before reading it as text.
        const char16_t* m_name;
    };

    /// A statement that names no kind.
    constexpr DSIStatementKind DSI_STMT_KIND_NONE{ 0, nullptr };
    // From here on the codes are the SQL_DIAG_ values of the ODBC headers, which applications
    // compare against; they must not be renumbered to close gaps or to follow the order of the
    // list.
    constexpr DSIStatementKind DSI_STMT_KIND_ALTER_DOMAIN{ 3, u"ALTER DOMAIN" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_CHARACTER_SET{ 25, u"DROP CHARACTER SET" };
    constexpr DSIStatementKind DSI_STMT_KIND_ALTER_TABLE{ 4, u"ALTER TABLE" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_COLLATION{ 26, u"DROP COLLATION" };
    constexpr DSIStatementKind DSI_STMT_KIND_CALL{ 7, u"CALL" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_DOMAIN{ 27, u"DROP DOMAIN" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_ASSERTION{ 6, u"CREATE ASSERTION" };
    // ODBC gives the index statements negative codes: -2 here, -1 for CREATE INDEX.
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_INDEX{ -2, u"DROP INDEX" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_CHARACTER_SET{ 8, u"CREATE CHARACTER SET" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_SCHEMA{ 31, u"DROP SCHEMA" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_COLLATION{ 10, u"CREATE COLLATION" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_TABLE{ 32, u"DROP TABLE" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_DOMAIN{ 23, u"CREATE DOMAIN" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_TRANSLATION{ 33, u"DROP TRANSLATION" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_INDEX{ -1, u"CREATE INDEX" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_VIEW{ 36, u"DROP VIEW" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_SCHEMA{ 64, u"CREATE SCHEMA" };
    constexpr DSIStatementKind DSI_STMT_KIND_DYNAMIC_DELETE_CURSOR{ 38, u"DYNAMIC DELETE CURSOR" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_TABLE{ 77, u"CREATE TABLE" };
    constexpr DSIStatementKind DSI_STMT_KIND_DYNAMIC_UPDATE_CURSOR{ 81, u"DYNAMIC UPDATE CURSOR" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_TRANSLATION{ 79, u"CREATE TRANSLATION" };
    constexpr DSIStatementKind DSI_STMT_KIND_GRANT{ 48, u"GRANT" };
    constexpr DSIStatementKind DSI_STMT_KIND_CREATE_VIEW{ 84, u"CREATE VIEW" };
    constexpr DSIStatementKind DSI_STMT_KIND_INSERT{ 50, u"INSERT" };
    constexpr DSIStatementKind DSI_STMT_KIND_DELETE_WHERE{ 19, u"DELETE WHERE" };
    constexpr DSIStatementKind DSI_STMT_KIND_REVOKE{ 59, u"REVOKE" };
    constexpr DSIStatementKind DSI_STMT_KIND_DROP_ASSERTION{ 24, u"DROP ASSERTION" };
    constexpr DSIStatementKind DSI_STMT_KIND_SELECT_CURSOR{ 85, u"SELECT CURSOR" };
    constexpr DSIStatementKind DSI_STMT_KIND_UPDATE_WHERE{ 82, u"UPDATE WHERE" };
    // Has the same code as UPDATE WHERE, 82, so only the name tells the two apart.
    constexpr DSIStatementKind DSI_STMT_KIND_UPSERT{ 82, u"UPSERT" };
}
}
