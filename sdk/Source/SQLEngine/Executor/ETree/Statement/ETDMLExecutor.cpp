// The target table and batch protocol that the INSERT, DELETE and UPDATE
// executors share, and their helpers for pieces, estimates and cancels.
#include "SQLEngine/ETree/Statement/ETDMLExecutor.h"

#include "DSI/Core/IColumn.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/TypedDataWrapper/Conversions/ExactNumCvt.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    void ThrowDMLTruncation(quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber)
    {
        QR_THROW(QRSqlErrorException(QRSqlError(QR_ERR_RIGHT_DATA_TRUNCATION, in_rowNumber, in_columnNumber)));
    }

    void RethrowDMLValueError(const Support::ErrorException& in_error, DSI::IColumn& in_column,
                              quarn_signed_native in_rowNumber, quarn_int32 in_columnNumber)
    {
        const Support::SqlTypeMetadata* metadata = in_column.GetMetadata();
        // A parameter's value that is not held names the parameter already.
        if ((nullptr == metadata) || !metadata->KeepsValueScale() ||
            (Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE != in_error.GetDiagState()) ||
            Support::IsParamValueNotHeld(in_error))
        {
            throw;
        }
        quarn_wstring name;
        in_column.GetName(name);
        QR_THROW(QRSqlEngineException(Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, u"DecimalValueNotHeld",
                                      Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters(),
                                      in_rowNumber, in_columnNumber));
    }

    quarn_int64 DMLPieceSizeFor(const Support::SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(in_metadata);
        if (!in_metadata->IsLOBType())
        {
            return -1;
        }
        const quarn_int32 chunkSize = DSI::DSIDriverSingleton::GetMaxRetrieveDataChunkSize();
        return (chunkSize >= 1) ? chunkSize : -1;
    }

    quarn_uint32 EstimateDMLRows(ETRelationalExpr& in_source, quarn_uint32 in_numParamSets)
    {
        QUARN_ASSERT(0 != in_numParamSets);
        quarn_uint64 rows = 0;
        if (!in_source.GetRowCount(rows) || (0 != (rows >> 32)) ||
            (static_cast<quarn_uint32>(rows) > DML_ROW_ESTIMATE_UNKNOWN / in_numParamSets))
        {
            return DML_ROW_ESTIMATE_UNKNOWN;
        }
        return static_cast<quarn_uint32>(rows) * in_numParamSets;
    }

    void CheckDMLCanceled(const std::atomic<bool>* in_cancelFlag)
    {
        if (nullptr != in_cancelFlag)
        {
            CheckAndThrowIfCanceled(*in_cancelFlag);
        }
    }

    ETDMLMemoryScope::ETDMLMemoryScope(ETMemoryManager& in_memoryManager) : m_memoryManager(in_memoryManager)
    {
        m_memoryManager.Allocate();
    }

    ETDMLMemoryScope::~ETDMLMemoryScope() { m_memoryManager.Deallocate(); }

    ETDMLExecutor::ETDMLExecutor(Support::AutoPtr<ETTable> in_table, DSIExtDmlKind in_kind, bool in_coalesce,
                                 std::vector<quarn_uint16> in_requestedColumns) :
        m_tableOperand(std::move(in_table)),
        m_kind(in_kind),
        m_coalesceParameterSets(in_coalesce),
        m_requestedColumns(std::move(in_requestedColumns))
    {
        if (m_tableOperand.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_uint16 columnCount = m_tableOperand->GetColumnCount();
        for (const quarn_uint16 column : m_requestedColumns)
        {
            if (column >= columnCount)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
        }
    }

    void ETDMLExecutor::OpenTable(quarn_uint32 in_estimate)
    {
        m_tableOperand->Open(ETRelationalExpr::Context());
        if (m_coalesceParameterSets)
        {
            try
            {
                m_tableOperand->OnStartDMLBatch(m_kind, in_estimate, m_requestedColumns);
            }
            catch (...)
            {
                try
                {
                    m_tableOperand->Close();
                }
                catch (...)
                {
                }
                throw;
            }
        }
        m_isExecuting = true;
    }

    void ETDMLExecutor::StartSetBatch(quarn_uint32 in_estimate)
    {
        if (!m_coalesceParameterSets)
        {
            m_tableOperand->OnStartDMLBatch(m_kind, in_estimate, m_requestedColumns);
        }
    }

    void ETDMLExecutor::FinishSetBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        if (!m_coalesceParameterSets)
        {
            FinishBatch(out_result);
        }
    }

    void ETDMLExecutor::CloseTable(Support::AutoPtr<DSI::IResult>& out_result)
    {
        out_result.Reset();
        ETRelationalExpr::Closer closer(*m_tableOperand);
        if (m_isExecuting)
        {
            m_isExecuting = false;
            if (m_coalesceParameterSets)
            {
                FinishBatch(out_result);
            }
        }
    }

    void ETDMLExecutor::FinishBatch(Support::AutoPtr<DSI::IResult>& out_result)
    {
        Support::AutoPtr<DSI::IResult> result;
        m_tableOperand->OnFinishDMLBatch(result);
        QUARN_ASSERT((!result == m_requestedColumns.empty()) && "result.IsNull() == m_requestedColumns.empty()");
        out_result = std::move(result);
    }
}
}
