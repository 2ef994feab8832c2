// UPDATE ... SET ... WHERE and the searched UPSERT: the SET values written
// into the selected rows of the target table, value by value in pieces.
#include "SQLEngine/ETree/Statement/ETDoSearchedUpdate.h"

#include <exception>

#include "DSI/Client/DSIColumn.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// Opens the clauses in list order and closes the ones it opened when
        /// the scope ends, also by an exception.
        class OpenSetClauses
        {
        public:
            explicit OpenSetClauses(ETSetClauseList& in_clauses) :
                m_clauses(in_clauses), m_uncaught(std::uncaught_exceptions())
            {
                for (; m_opened < m_clauses.GetChildCount(); ++m_opened)
                {
                    m_clauses.GetChild(m_opened)->Open();
                }
            }

            ~OpenSetClauses() noexcept(false)
            {
                const bool isUnwinding = (std::uncaught_exceptions() > m_uncaught);
                std::exception_ptr firstError;
                for (quarn_size_t i = 0; i < m_opened; ++i)
                {
                    try
                    {
                        m_clauses.GetChild(i)->Close();
                    }
                    catch (...)
                    {
                        if (!firstError)
                        {
                            firstError = std::current_exception();
                        }
                    }
                }
                if (firstError && !isUnwinding)
                {
                    std::rethrow_exception(firstError);
                }
            }

            OpenSetClauses(const OpenSetClauses&) = delete;
            OpenSetClauses& operator=(const OpenSetClauses&) = delete;

        private:
            ETSetClauseList& m_clauses;
            quarn_size_t m_opened = 0;
            int m_uncaught;
        };
    }

    ETDoSearchedUpdate::ETDoSearchedUpdate(Args in_args) :
        ETSearchedDMLExecutor(std::move(in_args.m_tableOperand),
                              in_args.m_isUpsert ? DSIEXT_DML_UPSERT : DSIEXT_DML_UPDATE,
                              std::move(in_args.m_condition), std::move(in_args.m_memoryManager),
                              in_args.m_cancelFlag, in_args.m_coalesceParameterSets,
                              std::move(in_args.m_requestedColumns)),
        m_setClauses(std::move(in_args.m_setClauses)),
        m_isUpsert(in_args.m_isUpsert)
    {
        if (in_args.m_tableColumns.IsNull() || m_setClauses.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        InitDataRequests(*in_args.m_tableColumns);
    }

    void ETDoSearchedUpdate::InitDataRequests(DSI::IColumns& in_columns)
    {
        const quarn_uint16 numColumns = in_columns.GetColumnCount();
        QUARN_ASSERT(numColumns && "colCount");
        m_dataRequests.resize(numColumns);
        for (quarn_size_t i = 0; i < m_setClauses->GetChildCount(); ++i)
        {
            const quarn_uint16 column = m_setClauses->GetChild(i)->GetColumnIndex();
            if (column >= numColumns)
            {
                QR_THROW_INVALID_ARGUMENT();
            }
            // The request keeps a copy of the type: the column list goes with the record.
            Support::AutoPtr<ETDataRequest> request(new ETDataRequest(in_columns.GetColumn(column)->GetMetadata(), true));
            request->SetMaxSize(DMLPieceSizeFor(request->GetMetadata()));
            m_dataRequests[column] = std::move(request);
        }
        for (quarn_uint16 column = 0; column < numColumns; ++column)
        {
            if (!m_dataRequests[column])
            {
                m_unsetColumns.push_back(column);
            }
        }
    }

    ETNode* ETDoSearchedUpdate::GetChild(quarn_size_t in_index) const
    {
        switch (in_index)
        {
            case 0:
                return m_tableOperand.Get();
            case 1:
                return m_setClauses.Get();
            case 2:
                return m_condition.Get();
            default:
                QR_THROW_INVALID_ARGUMENT();
        }
    }

    void ETDoSearchedUpdate::DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result)
    {
        ETTable& table = *m_tableOperand;
        RunParamSet(out_result, [this, &table] {
            OpenSetClauses clauses(*m_setClauses);
            ScanTarget([this, &table] {
                table.OnStartRowUpdate();
                UpdateCurrentRow();
                table.OnFinishRowUpdate();
            });
            if (m_isUpsert && (0 == m_rowCount))
            {
                table.AppendRow();
                UpdateCurrentRow();
                for (const quarn_uint16 column : m_unsetColumns)
                {
                    table.WriteData(column, nullptr, 0, true);
                }
                table.OnFinishRowUpdate();
                ++m_rowCount;
            }
        });
    }

    void ETDoSearchedUpdate::UpdateCurrentRow()
    {
        ETTable& table = *m_tableOperand;
        const quarn_size_t numClauses = m_setClauses->GetChildCount();
        for (quarn_size_t i = 0; i < numClauses; ++i)
        {
            ETSetClause* clause = m_setClauses->GetChild(i);
            const quarn_uint16 column = clause->GetColumnIndex();
            try
            {
                WriteDMLValue(
                    table, column, *m_dataRequests[column],
                    [clause](ETDataRequest& io_request) { return clause->RetrieveData(io_request); },
                    DML_ROW_NUMBER_UNKNOWN, static_cast<quarn_int32>(i) + 1);
            }
            catch (const Support::ErrorException& e)
            {
                RethrowDMLValueError(e, *table.GetColumns()->GetColumn(column), DML_ROW_NUMBER_UNKNOWN,
                                     static_cast<quarn_int32>(i) + 1);
            }
        }
    }
}
}
