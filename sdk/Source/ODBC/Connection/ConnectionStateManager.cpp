// The connection's counters and flags, and the state they give.
#include "ODBC/Connection/ConnectionStateManager.h"

#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "Support/QuarnAssert.h"

using namespace Quarn::ODBC;
using namespace Quarn::Support;

// Keeps, under one lock, the connected and browse flags and the counts of statements and open
// cursors, and works the ODBC connection state out of them on request instead of storing it. When
// connected, an open transaction, or autocommit with a cursor open, gives C6; otherwise any
// statement gives C5 and none gives C4. When not connected, a pending browse gives C3, else C2.
// With autocommit off, an open cursor alone leaves the state at C5. A statement must be reported
// before its cursor, and the cursor closed before the statement is freed.
ConnectionState& ConnectionStateManager::GetCurrentState()
{
    // The transaction flags are read before this manager's lock is taken: a
    // transaction end holds the transaction manager's lock while statements
    // report closed cursors here, so taking the two the other way round could
    // deadlock.
    bool inTransaction = false;
    bool autoCommit = true;
    m_transactionManager.GetTransactionFlags(inTransaction, autoCommit);

    CriticalSectionLock lock(m_lock);
    if (m_isConnected)
    {
        if (inTransaction || (autoCommit && (m_numOpenedCursors > 0)))
        {
            return ConnectionState::GetInstance(ConnectionState::STATE_C6);
        }
        if (0 != m_numChildStatements)
        {
            return ConnectionState::GetInstance(ConnectionState::STATE_C5);
        }
        return ConnectionState::GetInstance(ConnectionState::STATE_C4);
    }
    return ConnectionState::GetInstance(m_isBrowseConnectNeedData ? ConnectionState::STATE_C3
                                                                  : ConnectionState::STATE_C2);
}

void ConnectionStateManager::NotifyConnected()
{
    CriticalSectionLock lock(m_lock);
    // The browse flag may still be set here. The state ignores it while connected, and a
    // disconnect clears both flags, so the next state is C2 and not C3.
    m_isConnected = true;
}

void ConnectionStateManager::NotifyBrowseConnectNeedData()
{
    CriticalSectionLock lock(m_lock);
    m_isBrowseConnectNeedData = true;
}

void ConnectionStateManager::NotifyDisconnected()
{
    CriticalSectionLock lock(m_lock);
    m_isConnected = false;
    m_isBrowseConnectNeedData = false;
}

bool ConnectionStateManager::IsConnected()
{
    CriticalSectionLock lock(m_lock);
    return m_isConnected;
}

bool ConnectionStateManager::IsBrowseConnectNeedData()
{
    CriticalSectionLock lock(m_lock);
    return m_isBrowseConnectNeedData;
}

bool ConnectionStateManager::HasOpenCursors()
{
    CriticalSectionLock lock(m_lock);
    return m_numOpenedCursors > 0;
}

void ConnectionStateManager::NotifyStatementAllocated()
{
    CriticalSectionLock lock(m_lock);
    ++m_numChildStatements;
}

void ConnectionStateManager::NotifyStatementFreed(quarn_uint32 in_numFreed)
{
    CriticalSectionLock lock(m_lock);
    QUARN_ASSERT(m_numChildStatements >= in_numFreed);
    m_numChildStatements -= in_numFreed;
}

void ConnectionStateManager::NotifyCursorOpened()
{
    CriticalSectionLock lock(m_lock);
    QUARN_ASSERT(m_numChildStatements);
    ++m_numOpenedCursors;
}

void ConnectionStateManager::NotifyCursorClosed(quarn_uint32 in_numClosed)
{
    CriticalSectionLock lock(m_lock);
    // With one statement and one cursor, freeing the statement first would bring this count to 0,
    // and the check would fail for the 1 cursor closed.
    QUARN_ASSERT(m_numChildStatements >= in_numClosed);
    QUARN_ASSERT(m_numOpenedCursors >= in_numClosed);
    m_numOpenedCursors -= in_numClosed;
}
