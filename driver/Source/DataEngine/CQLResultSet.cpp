// The CQL row set's reading: values from the current page, the move to the
// next row that takes the next page when the current one ends, the request
// of the page after it, and cancellation checked between pages.
#include "DataEngine/CQLResultSet.h"

#include "Core/Client/CassandraClient.h"
#include "Core/Client/ResultPaging.h"
#include "Core/Conversion/CODataConverter.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "DataEngine/CQLRequestErrors.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumericCast.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* RESULT_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* RESULT_CLASS = "CQLResultSet";
    }

    CQLResultSet::CQLResultSet(StatementContext* in_context, CassandraClient* in_client, Support::ILogger* in_log,
                               const std::atomic<bool>* in_canceled, DSI::IStatement* in_statement) :
        m_context(in_context),
        m_columns(true),
        m_client(in_client),
        m_log(in_log),
        m_canceled(in_canceled),
        m_statement(in_statement)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "CQLResultSet");
        m_client->GetResultSetMetadata(*m_context, Support::quarn_wstring(), Support::quarn_wstring(), m_columns);
    }

    inline bool CQLResultSet::ReadCell(quarn_uint16 in_column, Support::SqlData* io_data,
                                       quarn_signed_native in_offset, quarn_unsigned_native in_maxSize)
    {
        try
        {
            return m_client->RetrieveData(in_column, in_column, io_data, in_offset,
                                          static_cast<quarn_signed_native>(in_maxSize), *m_context);
        }
        catch (const Support::ErrorException& e)
        {
            // Nothing computes with the node's values here: a number past
            // the engine's digits goes on with its exact text, which a
            // character buffer takes whole.
            const CassRow* row = (m_context->m_rowIterator && !m_context->m_flattenCollection)
                                     ? cass_iterator_get_row(m_context->m_rowIterator.Get())
                                     : nullptr;
            CODataConverter::AddNumberText(e, (nullptr == row) ? nullptr : cass_row_get_column(row, in_column));
            throw;
        }
    }

    quarn_int64 CQLResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_uint64 in_offset,
                                           quarn_unsigned_native in_maxSize)
    {
        if (in_offset > 0x7FFFFFFFu)
        {
            // Offsets reach the client as 32-bit values: the cast reports the one that does not fit.
            static_cast<void>(QUARN_NUMERIC_CAST(quarn_int32, in_offset));
        }
        if (ReadCell(in_column, io_data, static_cast<quarn_signed_native>(in_offset), in_maxSize))
        {
            return DSI::DSI_RETRIEVE_NO_TOTAL;
        }
        return io_data->IsNull() ? 0 : static_cast<quarn_int64>(io_data->GetLength());
    }

    bool CQLResultSet::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                                    quarn_unsigned_native in_maxSize)
    {
        return ReadCell(in_column, io_data, in_offset, in_maxSize);
    }

    quarn_unsigned_native CQLResultSet::GetRowCount()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "GetRowCount");
        return static_cast<quarn_unsigned_native>(static_cast<quarn_uint32>(m_rowCount));
    }

    DSI::IColumns* CQLResultSet::GetSelectColumns()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "GetSelectColumns");
        return &m_columns;
    }

    void CQLResultSet::DoCloseCursor()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "DoCloseCursor");
        // A page still on its way is dropped with the rest.
        m_nextPage.Reset();
        m_context->m_elementIterator.Reset();
        m_context->m_rowIterator.Reset();
        m_context->m_result.Reset();
        m_context->m_elementIndex = -1;
        m_context->m_elementFlags[0] = false;
        m_context->m_elementFlags[1] = false;
    }

    void CQLResultSet::ThrowIfCanceled() const
    {
        if ((nullptr != m_canceled) && m_canceled->load(std::memory_order_acquire))
        {
            throw DSI::OperationCanceledException(Support::ODBC_ERROR, Support::quarn_wstring(u"OperationCanceled"));
        }
    }

    bool CQLResultSet::MoveToNextRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, RESULT_NS, RESULT_CLASS, "MoveToNextRow");
        ThrowIfCanceled();
        if (!StartRows())
        {
            return false;
        }
        while (!cass_iterator_next(m_context->m_rowIterator.Get()))
        {
            if (!m_nextPage)
            {
                return false;
            }
            TakeNextPage();
        }
        return true;
    }

    bool CQLResultSet::StartRows()
    {
        if (!m_context->m_rowIterator)
        {
            if (!m_context->m_result)
            {
                return false;
            }
            m_paging = m_client->GetSettings()->EnablePaging;
            m_context->m_rowIterator.Reset(cass_iterator_from_result(m_context->m_result.Get()));
            if (m_paging)
            {
                RequestNextPage();
            }
        }
        return true;
    }

    void CQLResultSet::RequestNextPage()
    {
        const CassResult* page = m_context->m_result.Get();
        CassStatement* statement = m_context->m_statement.Get();
        if ((nullptr == page) || (nullptr == statement) || !cass_result_has_more_pages(page))
        {
            return;
        }
        // The next page goes through the session the client holds now, with
        // what is left of the deadline of the call that asks for it.
        m_context->m_session = m_client->GetSession();
        m_nextPage.Reset(RequestPageAfter(m_context->m_session, statement, page, StatementDeadline(m_statement)));
    }

    void CQLResultSet::TakeNextPage()
    {
        // The wait is the waiting call's: its deadline bounds it, and a page
        // read ahead in an earlier call that ended it with that call's
        // deadline is asked for again.
        const RequestDeadline deadline = StatementDeadline(m_statement);
        CassFutureHandle page(std::move(m_nextPage));
        WaitForAnswer(page.Get(), m_canceled, deadline);
        if (EndedWithEarlierCall(page.Get(), deadline))
        {
            RequestNextPage();
            page.Reset(m_nextPage.Release());
            WaitForAnswer(page.Get(), m_canceled, deadline);
        }
        if (CASS_OK != cass_future_error_code(page.Get()))
        {
            RunClientRequest([&]() { ThrowFutureError(page.Get(), "COExecutionFailed"); });
        }
        m_context->m_rowIterator.Reset();
        m_context->m_result.Reset(cass_future_get_result(page.Get()));
        page.Reset();
        m_context->m_rowIterator.Reset(cass_iterator_from_result(m_context->m_result.Get()));
        RequestNextPage();
    }
}
}
