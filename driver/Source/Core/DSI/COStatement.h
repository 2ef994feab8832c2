// COStatement: the data source's statement; it makes the statement's data
// engine and keeps every statement property of the interface's base.
#pragma once

#include "DSI/Core/DSIStatement.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class COStatement : public DSI::DSIStatement
    {
    public:
        explicit COStatement(DSI::IConnection* in_connection);
        ~COStatement() override = default;

        // A new data engine of the statement, owned by the caller.
        DSI::IDataEngine* CreateDataEngine() override;
    };
}
}
