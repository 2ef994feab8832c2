// ETProcedureResult: a procedure's result set, read through its procedure node.
#include "SQLEngine/Results/ETProcedureResult.h"

#include "DSI/Core/IColumns.h"
#include "SQLEngine/AETree/Statement/AEProcedureCall.h"

namespace Quarn
{
namespace SQLEngine
{
    const DSI::ExecutedSQLInfo& GetCallStatementInfo()
    {
        static const DSI::ExecutedSQLInfo info{7, Support::quarn_wstring(u"CALL")};
        return info;
    }

    ETProcedureResult::ETProcedureResult(Support::AutoPtr<AEProcedureCall> in_procedureCall,
                                         Support::SharedPtr<ETProcedureCall> in_materializedCall) :
        m_procedureCall(std::move(in_procedureCall)),
        m_materializedCall(std::move(in_materializedCall)),
        m_procedureResult(nullptr)
    {
        QUARN_ASSERT(!m_procedureCall.IsNull() && "!m_procedureCall.IsNull()");
        QUARN_ASSERT(!m_materializedCall.IsNull() && m_materializedCall->GetProcedure() &&
                     m_materializedCall->GetProcedure()->IsOpen());
        m_procedureResult = m_materializedCall->GetProcedure()->GetCurrentResult();
        QUARN_ASSERT(m_procedureResult && (DSI::RESULT_SET == m_procedureResult->GetResultType()));
    }

    ETProcedureResult::~ETProcedureResult()
    {
        // The tree goes before the algebraic call it was made from.
        m_materializedCall = Support::SharedPtr<ETProcedureCall>();
        m_procedureCall.Reset();
    }

    void ETProcedureResult::SetCursorType(quarn_int32 in_cursorType)
    {
        ETProcedure* procedure = m_materializedCall->GetProcedure();
        if (!procedure->IsOpen())
        {
            procedure->Open(ETRelationalExpr::Context::ForCursorType(in_cursorType));
        }
        m_procedureResult = procedure->GetCurrentResult();
        m_procedureResult->SetCursorType(in_cursorType);
    }

    void ETProcedureResult::CloseCursor()
    {
        m_procedureResult->CloseCursor();
        m_materializedCall->GetProcedure()->Close();
    }

    bool ETProcedureResult::SetDataNeeded(quarn_uint16 in_column, bool in_needed)
    {
        return m_procedureResult->SetDataNeeded(in_column, in_needed);
    }

    bool ETProcedureResult::GetDataNeeded(quarn_uint16 in_column) { return m_procedureResult->GetDataNeeded(in_column); }

    quarn_int64 ETProcedureResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                                quarn_uint64 in_offset, quarn_unsigned_native in_maxSize)
    {
        return m_procedureResult->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

    bool ETProcedureResult::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data,
                                         quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        return m_procedureResult->RetrieveData(in_column, io_data, in_offset, in_maxSize);
    }

    void ETProcedureResult::MarkCell(const void* in_cellMark) { m_procedureResult->MarkCell(in_cellMark); }

    bool ETProcedureResult::HasRowCount() { return m_procedureResult->HasRowCount(); }

    bool ETProcedureResult::TryGetRowCount(quarn_uint64& out_rowCount)
    {
        return m_procedureResult->TryGetRowCount(out_rowCount);
    }

    DSI::IColumns* ETProcedureResult::GetSelectColumns() { return m_procedureResult->GetSelectColumns(); }

    bool ETProcedureResult::Move(quarn_int32 in_direction, quarn_signed_native in_offset)
    {
        return m_procedureResult->Move(in_direction, in_offset);
    }
}
}
