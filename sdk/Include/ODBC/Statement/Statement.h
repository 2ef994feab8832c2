// Statement: the object behind an ODBC statement handle, as the entry layer
// and the driver's maps see it.  The statement itself (attributes, states,
// cursor) derives from this interface.
#pragma once

#include <sql.h>

#include "ODBC/Driver/ObjectWithHandle.h"

namespace Quarn
{
namespace DSI
{
    class IStatement;
}

namespace ODBC
{
    class Connection;
    class DiagManager;

    class Statement : public ObjectWithHandle
    {
    public:
        virtual Connection* GetParentConnection() = 0;
        virtual DSI::IStatement* GetDSIStatement() = 0;
        virtual DiagManager& GetDiagManager() = 0;

        /// SQL_CLOSE, SQL_UNBIND or SQL_RESET_PARAMS; SQL_DROP frees the handle instead.
        virtual SQLRETURN SQLFreeStmt(SQLUSMALLINT in_option) = 0;

        // What the connection asks of its statements when a transaction
        // ends and before it disconnects; a statement without a cursor has
        // nothing to do.
        virtual bool HasOpenCursor() { return false; }
        virtual void EndTransaction(SQLUSMALLINT, bool) {}
        virtual SQLRETURN SQLCloseCursor() { return SQL_SUCCESS; }
    };
}
}
