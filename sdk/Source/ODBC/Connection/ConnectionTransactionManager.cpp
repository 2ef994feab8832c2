// Implicit transactions of a connection, their end through the data store,
// and the delivery of that end to the statements.
#include "ODBC/Connection/ConnectionTransactionManager.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Opens a transaction on request unless autocommit is on or one is open, ends it through the data
// store, and hands the end to the connection's statements. An end has two steps: NotifyEnd records
// its kind and in_endFlag as pending under m_lock, and ApplyPendingTransactionEnd delivers it
// after that lock is released. Until the delivery, NotifyBegin refuses a new transaction. Methods
// that hold m_lock call others that take it, so the lock must be re-entrant for its thread. A
// begin that fails posts a diagnostic to the statement, or to the connection if there is none, and
// returns false.
bool ConnectionTransactionManager::BeginTransaction(Statement* in_statement)
{
    CriticalSectionLock lock(m_lock);
    if (m_autoCommit || m_inTransaction)
    {
        return true;
    }
    m_suspended = false;
    DiagManager& diagnostics = (nullptr == in_statement) ? m_connection.GetDiagManager()
                                                         : in_statement->GetDiagManager();
    if (!m_connection.IsTransactionCapable())
    {
        diagnostics.PostError(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"TransNotSupported");
        return false;
    }
    bool begun = false;
    try
    {
        NotifyBegin();
        // Set after NotifyBegin succeeds and before the data store is called, so the handler
        // undoes the bookkeeping only when there is some. A throw from NotifyBegin leaves nothing
        // to roll back.
        begun = true;
        m_connection.GetDSIConnection()->BeginTransaction();
        return true;
    }
    catch (...)
    {
        const ErrorException error = CurrentExceptionAsODBCError();
        if (nullptr != in_statement)
        {
            diagnostics.Clear();
        }
        diagnostics.PostError(error);
        QUARN_LOG_ERROR(m_connection.GetLog(), "Quarn::ODBC", "ConnectionTransactionManager", "BeginTransaction",
                        "The transaction could not begin.");
        if (begun)
        {
            try
            {
                // Resets m_inTransaction and tells the environment, and leaves a rollback pending
                // that must be delivered before the next begin. An exception here is only logged,
                // as the first error is already posted.
                NotifyRollback(false);
            }
            catch (...)
            {
                QUARN_LOG_ERROR(m_connection.GetLog(), "Quarn::ODBC", "ConnectionTransactionManager",
                                "BeginTransaction", "Exception thrown during %s", "NotifyRollback");
            }
        }
        return false;
    }
}

void ConnectionTransactionManager::NotifyBegin()
{
    CriticalSectionLock lock(m_lock);
    if (m_inTransaction || m_endPending)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidTransState"));
    }
    m_connection.GetParentEnvironment().BeginTransaction(m_connection);
    // Set after the environment call, so that if the call throws, no transaction is recorded as
    // open.
    m_inTransaction = true;
}

void ConnectionTransactionManager::NotifyEnd(bool in_endFlag, SQLUSMALLINT in_completionType)
{
    CriticalSectionLock lock(m_lock);
    if (!m_inTransaction)
    {
        QUARN_THROW(ODBCInternalException(u"InvalidTransState"));
    }
    m_connection.GetParentEnvironment().EndTransaction();
    m_inTransaction = false;
    m_endPending = true;
    m_endFlag = in_endFlag;
    m_lastCompletionType = in_completionType;
}

void ConnectionTransactionManager::NotifyCommit(bool in_endFlag)
{
    NotifyEnd(in_endFlag, SQL_COMMIT);
}

void ConnectionTransactionManager::NotifyRollback(bool in_endFlag)
{
    NotifyEnd(in_endFlag, SQL_ROLLBACK);
}

void ConnectionTransactionManager::CommitAllTransactions(bool in_endFlag)
{
    EndAllTransactions(SQL_COMMIT, in_endFlag);
}

void ConnectionTransactionManager::RollbackAllTransactions(bool in_endFlag)
{
    EndAllTransactions(SQL_ROLLBACK, in_endFlag);
}

void ConnectionTransactionManager::EndAllTransactions(SQLUSMALLINT in_completionType, bool in_endFlag)
{
    {
        CriticalSectionLock lock(m_lock);
        if (!m_inTransaction)
        {
            return;
        }
        if (!m_connection.IsTransactionCapable())
        {
            QUARN_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, u"TransNotSupported"));
        }
        if (SQL_COMMIT == in_completionType)
        {
            // The data store goes first: if it throws, m_inTransaction stays true and no end
            // becomes pending, so the statements are not told of an end that was not confirmed.
            m_connection.GetDSIConnection()->Commit();
            NotifyCommit(in_endFlag);
        }
        else
        {
            m_connection.GetDSIConnection()->Rollback();
            NotifyRollback(in_endFlag);
        }
    }
    // After the lock: the statements' own locks come first (see the header).
    ApplyPendingTransactionEnd();
}

void ConnectionTransactionManager::ApplyPendingTransactionEnd()
{
    // The end is claimed under the lock and delivered after it: a statement
    // asks this manager while it holds its own lock, so this lock is never
    // held while a statement's lock is taken.
    SQLUSMALLINT completionType = SQL_ROLLBACK;
    bool endFlag = false;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_endPending)
        {
            return;
        }
        // The flag is cleared in the same locked block that reads it, so of two threads arriving
        // here one delivers the end and the other returns above.
        m_endPending = false;
        completionType = m_lastCompletionType;
        endFlag = m_endFlag;
    }
    CriticalSectionLock statementLock(m_connection.GetStatementLock());
    for (Statement* statement : m_connection.GetStatements())
    {
        statement->EndTransaction(completionType, endFlag);
    }
}

bool ConnectionTransactionManager::IsAutoCommit()
{
    CriticalSectionLock lock(m_lock);
    return m_autoCommit;
}

void ConnectionTransactionManager::SetAutoCommit(bool in_autoCommit)
{
    CriticalSectionLock lock(m_lock);
    // Switches the flag only; a transaction already open stays open until it is ended.
    m_autoCommit = in_autoCommit;
}

bool ConnectionTransactionManager::IsTransactionEndPending()
{
    CriticalSectionLock lock(m_lock);
    return m_endPending;
}

bool ConnectionTransactionManager::IsInTransaction()
{
    CriticalSectionLock lock(m_lock);
    return m_inTransaction;
}

void ConnectionTransactionManager::SetInTransaction(bool in_inTransaction)
{
    CriticalSectionLock lock(m_lock);
    m_inTransaction = in_inTransaction;
}

void ConnectionTransactionManager::GetTransactionFlags(bool& out_inTransaction, bool& out_autoCommit)
{
    CriticalSectionLock lock(m_lock);
    // One lock covers both reads, so that GetCurrentState gets a matching pair.
    out_inTransaction = m_inTransaction;
    out_autoCommit = m_autoCommit;
}

bool ConnectionTransactionManager::IsSuspended()
{
    CriticalSectionLock lock(m_lock);
    // m_suspended is not reset when a transaction ends, so it counts only together with
    // m_inTransaction. BeginTransaction clears it when it opens the next one.
    return m_inTransaction && m_suspended;
}

void ConnectionTransactionManager::SetSuspended()
{
    CriticalSectionLock lock(m_lock);
    m_suspended = true;
}

void ConnectionTransactionManager::ClearSuspended()
{
    CriticalSectionLock lock(m_lock);
    m_suspended = false;
}
