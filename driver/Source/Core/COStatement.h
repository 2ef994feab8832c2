// COStatement: the data source's statement; it makes the statement's data
// engine and keeps every statement property of the interface's base.
#pragma once

#include "DSI/DSIStatement.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COStatement : public DSI::DSIStatement
    {
    public:
        explicit COStatement(DSI::IConnection* in_connection);
        ~COStatement() override = default;

        // The statement's data engine; "CODataEngineNotAvailable" until the
        // Cassandra data engine exists.
        DSI::IDataEngine* CreateDataEngine() override;
    };
}
}
