// ETResult: the base of the engine's own results, with the downcasts to the
// three kinds (ETResultSet, ETProcedureResult, ETRowCountResult).
#pragma once

#include "DSI/Core/IResult.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETProcedureResult;
    class ETResultSet;
    class ETRowCountResult;

    class ETResult : public DSI::IResult
    {
    public:
        /// Refuses ("BulkFetch").
        quarn_unsigned_native BulkFetch(quarn_unsigned_native in_rowsetSize, DSI::IBulkBindings* in_bindings) override;
        bool SetDataNeeded(quarn_uint16, bool) override { return true; }
        bool GetDataNeeded(quarn_uint16) override { return true; }
        void SetFetchRowsetSize(quarn_unsigned_native) override {}
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>&) override { return false; }

        // Each refuses naming itself unless the result is of that kind.
        virtual ETProcedureResult* GetAsProcedureResult();
        virtual ETResultSet* GetAsResultSet();
        virtual ETRowCountResult* GetAsRowCountResult();
    };

    /// What the diagnostic header reports of a query's cursor.
    const DSI::ExecutedSQLInfo& GetSelectCursorInfo();
}
}
