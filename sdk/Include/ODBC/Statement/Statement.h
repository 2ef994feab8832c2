// Statement: the object behind an ODBC statement handle.  It owns the data
// store statement, its attributes, its diagnostics and its cursor name; every
// statement call runs inside the same frame (statement lock, cleared
// diagnostics, entry trace, failures turned into diagnostic records).
#pragma once

#include <memory>

#include <sql.h>

#include "ODBC/Driver/ObjectWithHandle.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/ThreadSafeSharedObject.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class ILogger;
}

namespace DSI
{
    class IMessageSource;
    class IStatement;
}

namespace ODBC
{
    class Connection;
    class StatementAttributes;

    class Statement : public ObjectWithHandle
    {
    public:
        /// Creates the data store statement through the connection's data store connection.
        explicit Statement(Connection& in_connection);
        ~Statement() override;

        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Connection* GetParentConnection() { return &m_connection; }
        DSI::IStatement* GetDSIStatement() { return m_dsiStatement.get(); }
        DiagManager& GetDiagManager() { return m_diagManager; }
        StatementAttributes& GetAttributes() { return *m_attributes; }
        Support::ILogger* GetLog();
        Support::CriticalSection& GetLock() { return m_statementLock; }

        /// SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS; SQL_DROP frees the handle instead.
        SQLRETURN SQLFreeStmt(SQLUSMALLINT in_option);
        SQLRETURN SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                  SQLINTEGER* out_stringLength);
        SQLRETURN SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);
        SQLRETURN SQLGetCursorNameW(SQLWCHAR* out_name, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_nameLength);
        SQLRETURN SQLSetCursorNameW(SQLWCHAR* in_name, SQLSMALLINT in_nameLength);

        const Support::quarn_wstring& GetCursorName() const { return m_cursorName; }
        /// Refuses the reserved prefixes "SQL_CUR" and "SQLCUR" (34000).
        void SetCursorName(const Support::quarn_wstring& in_name);

        // What the connection asks of its statements when a transaction
        // ends and before it disconnects; until statements execute there is
        // never a cursor to close.
        bool HasOpenCursor() { return false; }
        void EndTransaction(SQLUSMALLINT, bool) {}
        SQLRETURN SQLCloseCursor() { return SQL_SUCCESS; }

    protected:
        /// The default cursor name, "SQL_CUR" and the handle in decimal.
        void OnHandleSet() override;

    private:
        template <typename TOperation>
        SQLRETURN RunFrame(const char* in_name, TOperation in_operation);

        Connection& m_connection;
        Support::SharedPtr<DSI::IMessageSource> m_messageSource;
        DiagManager m_diagManager;
        std::unique_ptr<DSI::IStatement> m_dsiStatement;
        std::unique_ptr<StatementAttributes> m_attributes;
        Support::CriticalSection m_statementLock;
        Support::quarn_wstring m_cursorName;
    };
}
}
