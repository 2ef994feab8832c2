// INSERT ... VALUES and INSERT ... SELECT: the rows of a source appended to
// the target table through its batch protocol.
#include "SQLEngine/ETree/Statement/ETDoInsert.h"

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETCloseOnExit.h"
#include "SQLEngine/ETree/Value/ETColumnRef.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    ETDoInsert::ETDoInsert(Args in_args) :
        ETDMLExecutor(std::move(in_args.m_tableOperand), DSIEXT_DML_INSERT, in_args.m_coalesceParameterSets,
                      std::move(in_args.m_requestedColumns)),
        m_tableColumns(std::move(in_args.m_tableColumns)),
        m_insertColumns(std::move(in_args.m_insertColumns)),
        m_relExprOperand(std::move(in_args.m_relExprOperand)),
        m_memoryManager(std::move(in_args.m_memoryManager)),
        m_cancelFlag(in_args.m_cancelFlag)
    {
        if (m_tableColumns.IsNull() || m_relExprOperand.IsNull() || m_memoryManager.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitDataRequests();
    }

    void ETDoInsert::InitDataRequests()
    {
        const quarn_uint16 numTableColumns = m_tableOperand->GetColumnCount();
        if (m_tableColumns->GetColumnCount() < numTableColumns)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_dataRequests.resize(numTableColumns);
        const bool namesColumns = !m_insertColumns.IsNull() && (0 != m_insertColumns->GetChildCount());
        const quarn_size_t numTargets = namesColumns ? m_insertColumns->GetChildCount() : numTableColumns;
        QUARN_ASSERT((numTargets <= numTableColumns) && "m_insertColumns->GetChildCount() <= numTableColumns");
        for (quarn_size_t position = 0; position < numTargets; ++position)
        {
            const quarn_uint16 column = namesColumns ? m_insertColumns->GetChild(position)->GetAsColumnRef()->GetColumn()
                                                     : static_cast<quarn_uint16>(position);
            if (column >= numTableColumns)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            Support::AutoPtr<InsertRequest> request(new InsertRequest(
                m_tableColumns->GetColumn(column)->GetMetadata(), static_cast<quarn_uint16>(position)));
            request->m_request.SetMaxSize(DMLPieceSizeFor(request->m_request.GetMetadata()));
            m_dataRequests[column] = std::move(request);
        }
    }

    quarn_size_t ETDoInsert::GetChildCount() const { return m_insertColumns.IsNull() ? 2 : 3; }

    ETNode* ETDoInsert::GetChild(quarn_size_t in_index) const
    {
        switch (in_index)
        {
            case 0:
                return m_tableOperand.Get();
            case 1:
                return m_relExprOperand.Get();
            case 2:
                if (!m_insertColumns.IsNull())
                {
                    return m_insertColumns.Get();
                }
                break;
            default:
                break;
        }
        QR_THROW_INVALID_ARGUMENT();
    }

    void ETDoInsert::DoBeginExecution(quarn_uint32 in_numParamSets)
    {
        if (m_insertColumns.IsNull())
        {
            OpenTable(EstimateDMLRows(*m_relExprOperand, in_numParamSets));
            return;
        }
        m_insertColumns->Open();
        try
        {
            OpenTable(EstimateDMLRows(*m_relExprOperand, in_numParamSets));
        }
        catch (...)
        {
            try
            {
                m_insertColumns->Close();
            }
            catch (...)
            {
            }
            throw;
        }
    }

    void ETDoInsert::DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result)
    {
        out_result.Reset();
        {
            ETDMLMemoryScope memory(*m_memoryManager);
            StartSetBatch(EstimateDMLRows(*m_relExprOperand, 1));
            m_relExprOperand->Open(ETRelationalExpr::Context());
            ETRelationalExpr::Closer closer(*m_relExprOperand);
            Insert();
        }
        FinishSetBatch(out_result);
    }

    void ETDoInsert::Insert()
    {
        QUARN_ASSERT(m_relExprOperand->IsOpen() && "m_relExprOperand->IsOpen()");
        QUARN_ASSERT((m_dataRequests.size() == m_tableOperand->GetColumnCount()) &&
                     "m_dataRequests.size() == m_tableOperand->GetColumnCount()");
        m_rowCount = 0;
        ETTable& table = *m_tableOperand;
        ETRelationalExpr& source = *m_relExprOperand;
        const quarn_uint16 numColumns = static_cast<quarn_uint16>(m_dataRequests.size());
        ETMoveRequest next;
        next.m_direction = DSI::DSI_DIR_NEXT;
        next.m_offset = 1;
        for (;;)
        {
            // Also after the last row: a cancel while it was written still counts.
            CheckDMLCanceled(m_cancelFlag);
            if (!source.Move(next))
            {
                return;
            }
            table.AppendRow();
            for (quarn_uint16 column = 0; column < numColumns; ++column)
            {
                InsertRequest* request = m_dataRequests[column].Get();
                if (nullptr == request)
                {
                    table.WriteData(column, nullptr, 0, true);
                    continue;
                }
                const quarn_uint16 sourceColumn = request->m_sourceColumn;
                try
                {
                    WriteDMLValue(
                        table, column, request->m_request,
                        [&source, sourceColumn](ETDataRequest& io_request) { return source.RetrieveData(sourceColumn, io_request); },
                        DML_NO_ROW_NUMBER, static_cast<quarn_int32>(sourceColumn) + 1);
                }
                catch (const Support::ErrorException& e)
                {
                    RethrowDMLValueError(e, *m_tableColumns->GetColumn(column), DML_NO_ROW_NUMBER,
                                         static_cast<quarn_int32>(sourceColumn) + 1);
                }
            }
            table.OnFinishRowUpdate();
            ++m_rowCount;
        }
    }

    void ETDoInsert::DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result)
    {
        if (m_insertColumns.IsNull())
        {
            CloseTable(out_result);
            return;
        }
        ETCloseOnExit<ETValueList> listCloser(*m_insertColumns);
        CloseTable(out_result);
    }
}
}
