// ETResult: the base of the engine's own results, refusing what its kind
// does not offer, and what the cursor of a query reports.
#include "SQLEngine/Results/ETResult.h"

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    quarn_unsigned_native ETResult::BulkFetch(quarn_unsigned_native, DSI::IBulkBindings*)
    {
        QR_THROW_INVALID_OPERATION("BulkFetch");
    }

    ETProcedureResult* ETResult::GetAsProcedureResult() { QR_THROW_INVALID_OPERATION("GetAsProcedureResult"); }

    ETResultSet* ETResult::GetAsResultSet() { QR_THROW_INVALID_OPERATION("GetAsResultSet"); }

    ETRowCountResult* ETResult::GetAsRowCountResult() { QR_THROW_INVALID_OPERATION("GetAsRowCountResult"); }

    const DSI::ExecutedSQLInfo& GetSelectCursorInfo()
    {
        static const DSI::ExecutedSQLInfo info{85, Support::quarn_wstring(u"SELECT CURSOR")};
        return info;
    }
}
}
