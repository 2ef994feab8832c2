// The driver statement: it makes a CODataEngine for every data engine the
// ODBC layer asks of it.
#include "Core/DSI/COStatement.h"

#include "DataEngine/CODataEngine.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* STATEMENT_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* STATEMENT_CLASS = "COStatement";
    }

    COStatement::COStatement(DSI::IConnection* in_connection) : DSI::DSIStatement(in_connection, true)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), STATEMENT_NS, STATEMENT_CLASS, "COStatement");
    }

    DSI::IDataEngine* COStatement::CreateDataEngine()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), STATEMENT_NS, STATEMENT_CLASS, "CreateDataEngine");
        return new CODataEngine(this);
    }
}
}
