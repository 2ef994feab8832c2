// ConnectionStateManager: the counters and flags of one connection from which
// its current state (C2 to C6) is computed on every call.  The state is never
// stored.
#pragma once

#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace ODBC
{
    class ConnectionState;
    class ConnectionTransactionManager;

    class ConnectionStateManager
    {
    public:
        explicit ConnectionStateManager(ConnectionTransactionManager& in_transactionManager)
            : m_transactionManager(in_transactionManager)
        {
        }

        /// The state the counters and flags give now.
        ConnectionState& GetCurrentState();

        void NotifyConnected();
        void NotifyBrowseConnectNeedData();
        void NotifyDisconnected();
        bool IsConnected();
        bool IsBrowseConnectNeedData();
        bool HasOpenCursors();
        void NotifyStatementAllocated();
        void NotifyStatementFreed(quarn_uint32 in_numFreed);
        void NotifyCursorOpened();
        void NotifyCursorClosed(quarn_uint32 in_numClosed);

    private:
        Support::CriticalSection m_lock;
        ConnectionTransactionManager& m_transactionManager;
        quarn_uint32 m_numChildStatements = 0;
        quarn_uint32 m_numOpenedCursors = 0;
        bool m_isConnected = false;
        bool m_isBrowseConnectNeedData = false;
    };
}
}
