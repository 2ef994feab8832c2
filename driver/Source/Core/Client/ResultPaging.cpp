// Result paging, with the next page read ahead for contexts that ask for
// it, and the row stepping of virtual tables.
#include "Core/Client/ResultPaging.h"

#include "Core/Client/CassandraClient.h"
#include "Core/Schema/COTableMetadata.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        bool AdvanceRow(StatementContext& io_context)
        {
            return io_context.m_rowIterator && cass_iterator_next(io_context.m_rowIterator.Get());
        }

        // False while the context holds no result, so a caller may ask before anything has been
        // executed.
        bool HasMorePages(const StatementContext& io_context)
        {
            return io_context.m_result && cass_result_has_more_pages(io_context.m_result.Get());
        }

        // Asks for the page after the current one, when the context reads
        // ahead and no request is on its way.  The request copies the
        // statement: the current page stays readable meanwhile.
        void RequestNextPage(StatementContext& io_context)
        {
            // A future already in m_nextPage blocks a second one: at most one page is on its way
            // until ExecuteWithPagingState takes it.
            if (!io_context.m_readAhead || io_context.m_nextPage || !io_context.m_statement ||
                (nullptr == io_context.m_session) || !HasMorePages(io_context))
            {
                return;
            }
            io_context.m_nextPage.Reset(RequestPageAfter(io_context.m_session, io_context.m_statement.Get(),
                                                         io_context.m_result.Get(), io_context.m_callDeadline));
        }

        // The number of result columns one user-defined map value fills.
        void TakeElementStep(StatementContext& io_context)
        {
            if ((nullptr == io_context.m_tableMetadata) || (nullptr == io_context.m_tableColumns))
            {
                return;
            }
            // The key is the schema name, a dot and the third entry of the last table column: "ks"
            // and "addr" give "ks.addr". With two entries or fewer it stays "ks.".
            Support::quarn_string& name = io_context.m_elementTypeKey;
            name.assign(io_context.m_tableMetadata->GetSchemaName());
            name.push_back('.');
            if (!io_context.m_tableColumns->empty())
            {
                const std::vector<Support::quarn_string>& last = io_context.m_tableColumns->back();
                if (last.size() > 2)
                {
                    name += last[2];
                }
            }
            // A key that is not found leaves m_elementStep as it was; one whose entry holds 3
            // items sets it to 3.
            auto found = io_context.m_schemaMap.find(name);
            if (found != io_context.m_schemaMap.end())
            {
                io_context.m_elementStep = static_cast<quarn_int32>(found->second.size());
            }
        }

        // Opens the element iterator over a non-null collection of the current
        // row; true when it stands on a first element.
        bool EnterCollection(StatementContext& io_context)
        {
            const CassRow* row = cass_iterator_get_row(io_context.m_rowIterator.Get());
            // m_collectionColumnNumber counts from 1 and 0 stands for no collection column, while
            // the client library counts from 0: column 3 is read at index 2.
            if ((nullptr == row) || (0 == io_context.m_collectionColumnNumber))
            {
                return false;
            }
            const CassValue* value = cass_row_get_column(row, io_context.m_collectionColumnNumber - 1);
            if ((nullptr == value) || cass_value_is_null(value))
            {
                return false;
            }
            // Without table metadata the value is walked as a plain collection, one item at a
            // time, not as key and value pairs.
            const bool isMap = (nullptr != io_context.m_tableMetadata) &&
                               (CASS_VALUE_TYPE_MAP == io_context.m_tableMetadata->m_collectionType);
            if (isMap)
            {
                io_context.m_elementIterator.Reset(cass_iterator_from_map(value));
                if (CASS_VALUE_TYPE_UDT == cass_value_secondary_sub_type(value))
                {
                    TakeElementStep(io_context);
                }
            }
            else
            {
                io_context.m_elementIterator.Reset(cass_iterator_from_collection(value));
            }
            // A new iterator stands before its first element. An empty collection fails here, and
            // FetchNextRow goes on to the next row as it does for a null one.
            if (io_context.m_elementIterator && cass_iterator_next(io_context.m_elementIterator.Get()))
            {
                io_context.m_elementFlags[0] = true;
                io_context.m_elementIndex = 0;
                return true;
            }
            return false;
        }
    }

    CassFuture* RequestPageAfter(CassSession* in_session, CassStatement* in_statement, const CassResult* in_page,
                                 const RequestDeadline& in_deadline)
    {
        // The position comes from in_page, so that result must still be alive here. The caller
        // owns the returned future.
        cass_statement_set_paging_state(in_statement, in_page);
        if (in_deadline.IsSet())
        {
            cass_statement_set_request_timeout(in_statement, in_deadline.LeftMs());
        }
        // The request copies the statement: the current page stays readable.
        return cass_session_execute(in_session, in_statement);
    }

    // A page read ahead was sent with the time left to the call running then. Sent 9 seconds into
    // a 10 second call, it gets about 1000 ms; if it timed out and the present call still has
    // time, that time-out is not the present call's. cass_future_error_code blocks until the
    // future is set, so ask after WaitForAnswer.
    bool EndedWithEarlierCall(CassFuture* in_page, const RequestDeadline& in_deadline)
    {
        return in_deadline.IsSet() && (CASS_ERROR_LIB_REQUEST_TIMED_OUT == cass_future_error_code(in_page)) &&
               !in_deadline.HasPassed();
    }

    void ExecuteWithPagingState(StatementContext& io_context)
    {
        // The page read ahead when there is one, else asked for now; the
        // call's deadline and a cancel of the statement bound the wait.
        const RequestDeadline& deadline = io_context.m_callDeadline;
        // Taking the future out of the context leaves room for RequestNextPage to store the
        // following one at the end.
        CassFutureHandle future(std::move(io_context.m_nextPage));
        if (!future)
        {
            future.Reset(RequestPageAfter(io_context.m_session, io_context.m_statement.Get(), io_context.m_result.Get(),
                                          deadline));
        }
        WaitForAnswer(future.Get(), io_context.m_canceled, deadline);
        // Asked again once, now with this call's time; a second time-out is raised below. m_result
        // must still be the old page, since the request continues from it.
        if (EndedWithEarlierCall(future.Get(), deadline))
        {
            future.Reset(RequestPageAfter(io_context.m_session, io_context.m_statement.Get(), io_context.m_result.Get(),
                                          deadline));
            WaitForAnswer(future.Get(), io_context.m_canceled, deadline);
        }
        // The iterator reads from the result, so it goes first. Both go before the error check:
        // after a failure FetchNextRow finds neither and returns false.
        io_context.m_rowIterator.Reset();
        io_context.m_result.Reset();
        if (CASS_OK != cass_future_error_code(future.Get()))
        {
            ThrowFutureError(future.Get(), "COExecutionFailed");
        }
        io_context.m_result.Reset(cass_future_get_result(future.Get()));
        future.Reset();
        io_context.m_rowIterator.Reset(cass_iterator_from_result(io_context.m_result.Get()));
        // Must follow the change of m_result, as the page asked for is the one after it.
        RequestNextPage(io_context);
    }

    // Steps to the next row or, when flattening, the next collection element. With
    // in_mayFetchPages false it stops at the end of the current page, so false does not then mean
    // that the result is exhausted.
    bool FetchNextRow(StatementContext& io_context, bool in_mayFetchPages)
    {
        if (!io_context.m_rowIterator)
        {
            if (!io_context.m_result)
            {
                return false;
            }
            io_context.m_rowIterator.Reset(cass_iterator_from_result(io_context.m_result.Get()));
            if (in_mayFetchPages)
            {
                RequestNextPage(io_context);
            }
        }

        if (!io_context.m_flattenCollection)
        {
            if (AdvanceRow(io_context))
            {
                return true;
            }
            // A loop, because a page may hold no rows and still be followed by others.
            while (in_mayFetchPages && HasMorePages(io_context))
            {
                ExecuteWithPagingState(io_context);
                if (AdvanceRow(io_context))
                {
                    return true;
                }
            }
            return false;
        }

        // The second flag is true only after a call that ran off the end of a collection.
        io_context.m_elementFlags[1] = false;
        if (io_context.m_elementFlags[0])
        {
            // The row iterator stays put while elements remain. A row with 3 elements answers true
            // three times, with m_elementIndex 0, 1 and 2; the fourth call moves to another row.
            if (io_context.m_elementIterator && cass_iterator_next(io_context.m_elementIterator.Get()))
            {
                ++io_context.m_elementIndex;
                return true;
            }
            io_context.m_elementFlags[0] = false;
            io_context.m_elementFlags[1] = true;
        }

        while (true)
        {
            // Rows whose collection is null or empty are passed over and yield nothing.
            while (AdvanceRow(io_context))
            {
                if (EnterCollection(io_context))
                {
                    return true;
                }
            }
            if (!in_mayFetchPages || !HasMorePages(io_context))
            {
                break;
            }
            ExecuteWithPagingState(io_context);
        }
        io_context.m_elementFlags[0] = false;
        io_context.m_elementIndex = 0;
        return false;
    }
}
}
