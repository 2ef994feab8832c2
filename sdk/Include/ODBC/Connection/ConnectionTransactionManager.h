// ConnectionTransactionManager: the transaction state of one connection as
// the ODBC layer sees it: auto-commit, a manual transaction in progress, an
// end not yet delivered to the statements, and a failed end that left the
// outcome open.  Manual transactions begin implicitly before a statement runs.
//
// Lock order: a statement's lock, then this manager's lock (statements ask
// the manager while they run).  The manager therefore never holds its lock
// while it reaches a statement: an end is delivered after the lock is left.
#pragma once

#include <sql.h>

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class Connection;
    class Statement;

    class ConnectionTransactionManager
    {
    public:
        explicit ConnectionTransactionManager(Connection& in_connection) : m_connection(in_connection) {}
        virtual ~ConnectionTransactionManager() = default;

        /// Begins a manual transaction before a statement (or none) runs;
        /// false when it must not run (the reason is recorded).
        bool BeginTransaction(Statement* in_statement);

        void CommitAllTransactions(bool in_endFlag);
        void RollbackAllTransactions(bool in_endFlag);

        /// Tells the statements how the last transaction ended, once.
        void ApplyPendingTransactionEnd();
        /// Whether an end waits for ApplyPendingTransactionEnd.
        bool IsTransactionEndPending();

        bool IsAutoCommit();
        void SetAutoCommit(bool in_autoCommit);
        bool IsInTransaction();
        void SetInTransaction(bool in_inTransaction);
        /// Both flags in one read.
        void GetTransactionFlags(bool& out_inTransaction, bool& out_autoCommit);
        bool IsSuspended();
        void SetSuspended();
        void ClearSuspended();

    protected:
        virtual void NotifyBegin();
        virtual void NotifyCommit(bool in_endFlag);
        virtual void NotifyRollback(bool in_endFlag);

    private:
        /// Ends the data store's transaction (SQL_COMMIT or SQL_ROLLBACK)
        /// under the lock, then tells the statements after it.
        void EndAllTransactions(SQLUSMALLINT in_completionType, bool in_endFlag);
        void NotifyEnd(bool in_endFlag, SQLUSMALLINT in_completionType);

        Connection& m_connection;
        Support::CriticalSection m_lock;
        SQLUSMALLINT m_lastCompletionType = SQL_ROLLBACK;
        bool m_autoCommit = true;
        bool m_inTransaction = false;
        bool m_endPending = false;
        bool m_endFlag = false;
        bool m_suspended = false;
    };
}
}
