// The driver statement: it makes a CODataEngine for every data engine the
// ODBC layer asks of it.
#include "Core/DSI/COStatement.h"

#include "DSI/Core/DSIStmtProperties.h"
#include "DataEngine/CODataEngine.h"
#include "Support/AttributeData.h"
#include "Support/Logging/QuarnLog.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // Supplies the statement object with its data engine and with its own answer for the
        // maximum-length property. IsValueSupported and GetLimits work as a pair on that property:
        // the first accepts 0 alone, the second names 0 as the value to use instead, and other
        // properties go to the base class.
        constexpr const char* STATEMENT_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* STATEMENT_CLASS = "COStatement";
    }

    COStatement::COStatement(DSI::IConnection* in_connection) : DSI::DSIStatement(in_connection, true)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), STATEMENT_NS, STATEMENT_CLASS, "COStatement");
    }

    bool COStatement::IsValueSupported(quarn_int32 in_key, const Support::AttributeData* in_value)
    {
        if (DSI::DSI_STMT_MAX_LENGTH == in_key)
        {
            // A request for 1000 gives false here, and GetLimits then answers 0; the two must
            // change together.
            return 0 == in_value->GetUIntNativeValue();
        }
        return DSI::DSIStatement::IsValueSupported(in_key, in_value);
    }

    Support::AttributeData* COStatement::GetLimits(quarn_int32 in_key, const Support::AttributeData* in_value)
    {
        if (DSI::DSI_STMT_MAX_LENGTH == in_key)
        {
            return Support::AttributeData::MakeNewUIntNativeAttributeData(0);
        }
        return DSI::DSIStatement::GetLimits(in_key, in_value);
    }

    DSI::IDataEngine* COStatement::CreateDataEngine()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(GetLog(), STATEMENT_NS, STATEMENT_CLASS, "CreateDataEngine");
        // The engine is given this statement's pointer, so it must not be used after the statement
        // is gone.
        return new CODataEngine(this);
    }
}
}
