// ETProcedureResult: the result set of a called procedure, read through the
// procedure node of the call's execution tree; it owns the algebraic call it
// was made for and shares the materialized call.
#pragma once

#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedureCall.h"
#include "SQLEngine/Results/ETResult.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEProcedureCall;

    /// What the diagnostic header reports of a procedure call.
    const DSI::ExecutedSQLInfo& GetCallStatementInfo();

    class ETProcedureResult : public ETResult
    {
    public:
        /// The procedure node must be open and its current result a result
        /// set; null arguments are assertion failures.
        ETProcedureResult(Support::AutoPtr<AEProcedureCall> in_procedureCall,
                          Support::SharedPtr<ETProcedureCall> in_materializedCall);
        ~ETProcedureResult() override;

        ETProcedureResult(const ETProcedureResult&) = delete;
        ETProcedureResult& operator=(const ETProcedureResult&) = delete;

        /// A closed procedure node is opened (run again) with the cursor type
        /// first; the current result then takes the cursor type.
        void SetCursorType(quarn_int32 in_cursorType) override;

        /// Closes the current result, then the procedure node.
        void CloseCursor() override;

        bool SetDataNeeded(quarn_uint16 in_column, bool in_needed) override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        quarn_int64 RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        void MarkCell(const void* in_cellMark) override;
        bool HasRowCount() override;
        bool TryGetRowCount(quarn_uint64& out_rowCount) override;
        DSI::IColumns* GetSelectColumns() override;
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        const DSI::ExecutedSQLInfo& GetExecutedSQLInfo() override { return GetCallStatementInfo(); }
        ETProcedureResult* GetAsProcedureResult() override { return this; }

    private:
        Support::AutoPtr<AEProcedureCall> m_procedureCall;
        Support::SharedPtr<ETProcedureCall> m_materializedCall;
        DSI::IResult* m_procedureResult;
    };
}
}
