// The client's side of writing: binding rows to prepared statements, the
// INSERT and DELETE texts of table writes, CQL batches and the insertion
// threads of asynchronous writes.
#include "Core/Client/CassandraClient.h"

#include "Core/Client/ClientErrors.h"
#include "Core/Client/ThreadSession_.h"
#include "Core/Client/TypeAgreement.h"
#include "Core/Conversion/CODataConverter.h"

#include "DSI/Core/ConnectionLockOffer.h"
#include "DSI/MemoryManager/MemoryManager.h"
#include "Support/AutoPtr.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/NumberConverter.h"

#include <uv.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        using Support::quarn_string;
        using Support::quarn_wstring;

        // Namespace and class names handed to the function-entrance log lines of the client's
        // methods below.
        constexpr const char* WRITES_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* WRITES_CLASS = "CassandraClient";
        // Takes the place of NumInsertQueryThreads when that setting is 0; a flush with fewer
        // statements than threads starts fewer still.
        constexpr quarn_uint32 DEFAULT_INSERT_THREADS = 2;
        // Takes the place of NumConcurrentRequests when that setting is 0. It counts per insertion
        // thread, so two threads at the default may have up to 200 requests between them.
        constexpr quarn_uint32 DEFAULT_CONCURRENT_REQUESTS = 100;

        quarn_string WriteUtf8(const quarn_wstring& in_text)
        {
            // A null name becomes an empty string here, so the conversion is asked only of strings
            // that hold something.
            return in_text.IsNull() ? quarn_string() : in_text.GetAsAnsiString(Support::ENC_UTF8);
        }

        // A record takes part in a write when one of its result columns is
        // flagged.
        bool TakesPart(const SourceColumnRecord& in_record, const std::vector<quarn_uint8>& in_flags)
        {
            // A record without columns gives false, since nothing in an empty list can be flagged;
            // it then gets neither a name nor a marker in the statement text.
            return std::any_of(in_record.m_columnIndices.begin(), in_record.m_columnIndices.end(),
                               [&](quarn_int32 in_column) {
                                   // The tests run left to right and guard the lookup after them:
                                   // a negative index is turned away before the cast could make it
                                   // a huge one, and an index past the flags counts as not
                                   // flagged. With 3 flags, columns -1 and 3 both give false.
                                   return (in_column >= 0) && (static_cast<size_t>(in_column) < in_flags.size()) &&
                                          (0 != in_flags[in_column]);
                               });
        }

        quarn_string QuotedName(const quarn_string& in_name, bool in_caseSensitive)
        {
            // QuoteIdentifier works on its argument in place, so it gets a copy and the record's
            // own column name stays as it was.
            quarn_string name = in_name;
            QuoteIdentifier(name, in_caseSensitive);
            return name;
        }

        // No value of the record's columns to write: each is null or was
        // never given (a DEFAULT).
        bool HoldsOnlyNulls(const SourceColumnRecord& in_record)
        {
            // An empty value list counts as only nulls too. For a record of several columns one
            // value that is not null is enough for the record to be bound as a whole.
            return std::all_of(in_record.m_values.begin(), in_record.m_values.end(),
                               [](const Support::SqlData* in_value) { return (nullptr == in_value) || in_value->IsNull(); });
        }

        // Copies up to in_count elements starting at in_first and stops early at the end of the
        // list, so the result may be shorter than asked for. From a list of 5, first 3 and count 4
        // give the two elements 3 and 4; a first of 5 or more gives none.
        template <typename T>
        std::vector<T> SliceFrom(const std::vector<T>& in_list, size_t in_first, size_t in_count)
        {
            std::vector<T> slice;
            slice.reserve(in_count);
            for (size_t i = in_first; (i < in_first + in_count) && (i < in_list.size()); ++i)
            {
                slice.push_back(in_list[i]);
            }
            return slice;
        }

        // Prepares the text, waits for the node under the context's cancel flag and call deadline,
        // and leaves the result in m_prepared for BindParametersOnNewStatement. in_markers must be
        // the number of question marks in the text, as it is kept as the parameter count.
        void PrepareWrite(CassSession* in_session, const quarn_string& in_text, quarn_int16 in_markers,
                          StatementContext& io_context, const char* in_failureKey)
        {
            // A statement still held here was bound for the previous text; dropping it first keeps
            // it from being queued or batched as if it belonged to the new one.
            io_context.m_statement.Reset();
            io_context.m_parameterCount = in_markers;
            CassFutureHandle future(StartPrepare(in_session, in_text, io_context.m_callDeadline));
            WaitForAnswer(future.Get(), io_context.m_canceled, io_context.m_callDeadline);
            if (CASS_OK != cass_future_error_code(future.Get()))
            {
                // After a refused text no earlier prepared statement may remain, or later rows
                // would be bound to a statement that is not theirs.
                io_context.m_prepared.Reset();
                ThrowFutureError(future.Get(), in_failureKey);
            }
            io_context.m_prepared.Reset(cass_future_get_prepared(future.Get()));
        }

        // Whether the node's marker takes the values made for the record: the
        // record's own type as the connection's description of the table
        // gave it.
        bool MarkerTakesRecord(const CassDataType* in_marker, const SourceColumnRecord& in_record)
        {
            if (nullptr == in_marker)
            {
                // Without a type for the marker there is nothing to compare, so the record passes
                // and no schema change is reported on a guess.
                return true;
            }
            const quarn_int32 marker = cass_data_type_type(in_marker);
            if (in_record.m_isUserDefinedType)
            {
                // Its fields are bound by name, which the client library
                // checks against the type of the marker.
                return CASS_VALUE_TYPE_UDT == marker;
            }
            if (nullptr != in_record.m_dataType)
            {
                // The full type is preferred where it is known: the value type alone cannot tell a
                // list of int from a list of text, as both are just lists.
                return SameDataType(in_marker, in_record.m_dataType);
            }
            // Last resort, by value type only. A record whose own type is unknown passes, for the
            // same reason as a marker without one.
            return (CASS_VALUE_TYPE_UNKNOWN == in_record.m_valueType) || SameValueType(marker, in_record.m_valueType);
        }

        // What is left of the whole call, not a fresh allowance for the request: time already
        // spent on preparing or binding is taken off.
        cass_uint64_t RequestTimeoutMs(const StatementContext& in_context)
        {
            return in_context.m_callDeadline.LeftMs();
        }

        // Range i of n positions split over T threads: floor(n / T) each, the
        // first one also the remainder.
        std::vector<std::pair<quarn_uint32, quarn_uint32>> SplitIntoRanges(quarn_uint32 in_count,
                                                                            quarn_uint32 in_threads)
        {
            // The pairs hold the first and last position, both included. in_threads must be at
            // least 1 and at most in_count: 0 would divide by zero, and an empty share would make
            // the last position first - 1, which wraps for unsigned numbers when first is 0.
            std::vector<std::pair<quarn_uint32, quarn_uint32>> ranges;
            const quarn_uint32 share = in_count / in_threads;
            quarn_uint32 first = 0;
            for (quarn_uint32 i = 0; i < in_threads; ++i)
            {
                // For 10 positions and 3 threads the share is 3 and the remainder 1, so the sizes
                // are 4, 3, 3 and the ranges 0-3, 4-6 and 7-9.
                const quarn_uint32 size = share + ((0 == i) ? (in_count % in_threads) : 0);
                ranges.emplace_back(first, first + size - 1);
                first += size;
            }
            return ranges;
        }
    }

    // ---------------------------------------------------------------- binding

    void CassandraClient::BindParametersOnNewStatement(const std::vector<quarn_uint8>& in_writtenFlags,
                                                       const std::vector<quarn_uint8>& in_completedFlags,
                                                       const std::vector<Support::SqlData*>& in_rowValues,
                                                       std::vector<SourceColumnRecord>& io_records,
                                                       StatementContext& io_context, bool in_nullsUnset)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITES_NS, WRITES_CLASS, "BindParametersOnNewStatement");
        // A new statement is made for the row from the prepared one, because the previous row's
        // may already have been moved into a batch or the asynchronous queue.
        io_context.m_statement.Reset(BindStatement(io_context.m_prepared.Get()));
        // Counts markers, not columns: it moves on only for records that take part. The flags must
        // therefore pick the same records, in the same order, as the markers of the prepared text;
        // with records a, b, c and b unflagged, c is parameter 1.
        quarn_uint16 parameter = 0;
        for (SourceColumnRecord& record : io_records)
        {
            if (record.m_columnIndices.empty() || !TakesPart(record, in_writtenFlags))
            {
                continue;
            }
            // Only the first index and the number of columns are used, so a record's columns must
            // lie next to each other in the row: indices 4, 5, 6 take the row values 4 to 6.
            const size_t first = static_cast<size_t>(record.m_columnIndices.front());
            const size_t count = record.m_columnIndices.size();
            // The slices hold pointers to the caller's row values, not copies of them, and replace
            // those of the previous row in the record.
            record.m_values = SliceFrom(in_rowValues, first, count);
            record.m_writtenFlags = SliceFrom(in_writtenFlags, first, count);
            record.m_completedFlags = SliceFrom(in_completedFlags, first, count);
            // Cassandra writes a bound null as a deletion of the column's value, while an unset
            // marker leaves the stored value alone. With in_nullsUnset a column without a value is
            // thus left untouched instead of being cleared.
            if (in_nullsUnset && HoldsOnlyNulls(record) && io_context.m_statement)
            {
                CODataConverter::CheckHandedOver(cass_statement_bind_unset(io_context.m_statement.Get(), parameter),
                                                 0, m_log);
                // The marker stays in the text although it got no value, so the count must move on
                // or the next record would be bound to this one's place.
                ++parameter;
                continue;
            }
            CODataConverter::PushParameter(&io_context, parameter, nullptr, record, m_settings->OdbcVersion >= 3, m_log,
                                           m_session.Get());
            ++parameter;
        }
        if (io_context.m_isCounterWrite && io_context.m_statement)
        {
            // A counter change adds to what is stored, so sending it twice counts twice: a change
            // of 5 repeated after a lost answer would add 10. Marked as not idempotent, it is not
            // repeated by the client library as a harmless write would be.
            cass_statement_set_is_idempotent(io_context.m_statement.Get(), cass_false);
        }
    }

    // ---------------------------------------------------------------- write statements

    void CassandraClient::CheckMarkerTypes(const quarn_wstring& in_keyspace, const quarn_wstring& in_table,
                                           const std::vector<const SourceColumnRecord*>& in_markers,
                                           StatementContext& io_context)
    {
        // Entry i of in_markers must be the record behind question mark i of the prepared text;
        // the three Prepare methods build the list in that order.
        const CassPrepared* prepared = io_context.m_prepared.Get();
        for (size_t i = 0; (nullptr != prepared) && (i < in_markers.size()); ++i)
        {
            const CassDataType* marker = cass_prepared_parameter_data_type(prepared, i);
            const SourceColumnRecord& record = *in_markers[i];
            // A frozen user type is written whole: a field the connection
            // does not know (another client added it) would be written NULL.
            const quarn_string unknownField =
                    record.m_isUserDefinedType ? FieldNotKnown(marker, record.m_fieldNames) : quarn_string();
            // Both conditions must hold: the type fits, and a user type has no field that the
            // record's field names lack. The second matters even when the marker is a user type as
            // expected.
            if (MarkerTakesRecord(marker, record) && unknownField.empty())
            {
                continue;
            }
            // The node that prepared it may lag behind the schema (or be
            // ahead of it): the statement is prepared afresh next time, not
            // taken again from what the process keeps.
            cass_prepared_mark_outdated(prepared);
            io_context.m_prepared.Reset();
            // The schema is read again before the error is raised, so that a repeated statement
            // can work with the new description. If this call ends in a cancel or a passed
            // deadline, that error leaves from here in place of the one about the type.
            FollowSchemaChange(io_context);
            if (!unknownField.empty() && (CASS_VALUE_TYPE_UDT == cass_data_type_type(marker)))
            {
                ThrowUserTypeFieldNotKnown(WriteUtf8(in_keyspace) + "." + WriteUtf8(in_table), record.m_columnName,
                                           unknownField);
            }
            ThrowColumnTypeChanged(WriteUtf8(in_keyspace) + "." + WriteUtf8(in_table), record.m_columnName,
                                   cass_data_type_type(marker), record.m_isUserDefinedType ? CASS_VALUE_TYPE_UDT
                                                                                           : record.m_valueType);
        }
    }

    // Reads the schema again as a best effort: a failure is swallowed, since the caller has its
    // own error to report, except for a cancel or a call deadline that has passed.
    void CassandraClient::FollowSchemaChange(const StatementContext& in_context)
    {
        // A part of what is left: the statement fails for the change it met
        // well before its deadline, also when the read gets no answer.
        try
        {
            RefreshSchema(true, in_context.m_canceled, in_context.m_callDeadline, true);
        }
        catch (const Support::ErrorException& e)
        {
            // A schema that could not be read now is read by the next
            // statement's own lookup; but a call whose deadline passed ends
            // with its time-out, whatever it met before.
            if ((Support::DIAG_OPER_CANCELED == e.GetDiagState()) ||
                ((Support::DIAG_TIMEOUT_EXPIRED == e.GetDiagState()) && in_context.m_callDeadline.HasPassed()))
            {
                // A time-out alone is not enough to get here. When the read gave up on its own
                // shorter share while the call still has time left, the error is dropped and the
                // caller's own is reported.
                throw;
            }
        }
    }

    // Builds an INSERT from the records that take part, prepares it and checks its marker types.
    // Cassandra's INSERT also overwrites a row with the same key, which is why it serves as an
    // upsert. Records a, b, c with b unflagged give, quoting aside, INSERT INTO ks.t (a, c) VALUES
    // (?, ?) and two markers.
    void CassandraClient::PrepareUpsertOperation(const quarn_wstring& in_keyspace, const quarn_wstring& in_table,
                                                 const std::vector<quarn_uint8>& in_flags,
                                                 const std::vector<SourceColumnRecord>& in_records,
                                                 StatementContext& io_context, bool /* in_unused */)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITES_NS, WRITES_CLASS, "PrepareUpsertOperation");
        const bool caseSensitive = m_settings->EnableCaseSensitive;
        quarn_string columns = "INSERT INTO " + QuotedName(WriteUtf8(in_keyspace), caseSensitive) + "." +
                               QuotedName(WriteUtf8(in_table), caseSensitive) + " (";
        quarn_string values = ") VALUES (";
        // Doubles as the test for the first record: the separators are added only once a marker
        // has been written, so a skipped leading record leaves no stray comma.
        quarn_int16 markers = 0;
        std::vector<const SourceColumnRecord*> marked;
        for (const SourceColumnRecord& record : in_records)
        {
            if (!TakesPart(record, in_flags))
            {
                continue;
            }
            if (0 != markers)
            {
                columns += ", ";
                values += ", ";
            }
            columns += QuotedName(record.m_columnName, caseSensitive);
            values += "?";
            ++markers;
            // The list points into in_records, which stays unchanged until CheckMarkerTypes has
            // used it.
            marked.push_back(&record);
        }
        PrepareWrite(m_session.Get(), columns + values + ")", markers, io_context, "COExecutionFailed");
        CheckMarkerTypes(in_keyspace, in_table, marked, io_context);
    }

    // Builds an UPDATE that changes counters relative to their stored value. An operator of 0
    // marks a key column, another character is the sign of the change: id with 0 and hits with '+'
    // give, quoting aside, UPDATE ks.t SET hits = hits + ? WHERE id = ?.
    void CassandraClient::PrepareCounterUpdate(const quarn_wstring& in_keyspace, const quarn_wstring& in_table,
                                               const std::vector<SourceColumnRecord>& in_records,
                                               const std::vector<char>& in_operators, StatementContext& io_context)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITES_NS, WRITES_CLASS, "PrepareCounterUpdate");
        const bool caseSensitive = m_settings->EnableCaseSensitive;
        quarn_string changes;
        quarn_string key;
        quarn_int16 markers = 0;
        std::vector<const SourceColumnRecord*> marked;
        // Records and operators are paired by position, and the walk ends with the shorter list;
        // the second walk below has the same bounds, so the marker count and the list of marked
        // records agree.
        for (size_t i = 0; (i < in_records.size()) && (i < in_operators.size()); ++i)
        {
            const quarn_string name = QuotedName(in_records[i].m_columnName, caseSensitive);
            if (0 == in_operators[i])
            {
                key += (key.empty() ? " WHERE " : " AND ") + name + " = ?";
            }
            else
            {
                // The first change opens the SET list and later ones follow a comma, whatever key
                // columns stand between them in in_records.
                changes += (changes.empty() ? " SET " : ", ") + name + " = " + name + " " + in_operators[i] + " ?";
            }
            ++markers;
        }
        // The markers: the changes first, then the key, as the text has them.
        for (const bool keyPart : {false, true})
        {
            for (size_t i = 0; (i < in_records.size()) && (i < in_operators.size()); ++i)
            {
                // The first pass takes the records with an operator, the second those without. For
                // id (0), hits ('+') the list becomes hits, id, although the records came the
                // other way round. Binding numbers its parameters by record order, so the records
                // bound to this statement must come changes first as well.
                if ((0 == in_operators[i]) == keyPart)
                {
                    marked.push_back(&in_records[i]);
                }
            }
        }
        // Read again later: binding marks the statement as not idempotent, StartBatch chooses a
        // counter batch and ExecuteCurrentBatch marks that batch likewise.
        io_context.m_isCounterWrite = true;
        PrepareWrite(m_session.Get(),
                     "UPDATE " + QuotedName(WriteUtf8(in_keyspace), caseSensitive) + "." +
                         QuotedName(WriteUtf8(in_table), caseSensitive) + changes + key,
                     markers, io_context, "COPrepareFailed");
        CheckMarkerTypes(in_keyspace, in_table, marked, io_context);
    }

    // Builds a DELETE whose condition joins the records that take part with AND, prepares it and
    // checks its marker types. Columns k1 and k2 give, quoting aside, DELETE FROM ks.t WHERE k1 =
    // ? AND k2 = ?. At least one record must be flagged: a bare WHERE is not valid CQL, so the
    // node refuses the text and no rows are deleted.
    void CassandraClient::PrepareDeleteOperation(const quarn_wstring& in_keyspace, const quarn_wstring& in_table,
                                                 const std::vector<quarn_uint8>& in_flags,
                                                 const std::vector<SourceColumnRecord>& in_records,
                                                 StatementContext& io_context)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITES_NS, WRITES_CLASS, "PrepareDeleteOperation");
        const bool caseSensitive = m_settings->EnableCaseSensitive;
        quarn_string text = "DELETE FROM " + QuotedName(WriteUtf8(in_keyspace), caseSensitive) + "." +
                            QuotedName(WriteUtf8(in_table), caseSensitive) + " WHERE ";
        quarn_int16 markers = 0;
        std::vector<const SourceColumnRecord*> marked;
        for (const SourceColumnRecord& record : in_records)
        {
            if (!TakesPart(record, in_flags))
            {
                continue;
            }
            if (0 != markers)
            {
                text += " AND ";
            }
            text += QuotedName(record.m_columnName, caseSensitive) + " = ?";
            ++markers;
            marked.push_back(&record);
        }
        PrepareWrite(m_session.Get(), text, markers, io_context, "COPrepareFailed");
        CheckMarkerTypes(in_keyspace, in_table, marked, io_context);
    }

    // ---------------------------------------------------------------- batches

    void CassandraClient::StartBatch(StatementContext& io_context)
    {
        io_context.ClearBatch();
        // Cassandra takes counter updates in counter batches only, and
        // nothing else in those.
        const quarn_uint32 counter = static_cast<quarn_uint32>(CASS_BATCH_TYPE_COUNTER);
        // A counter write overrides the configured type. Otherwise a setting above the counter
        // type matches no batch type of the client library and falls back to unlogged, which keeps
        // the cast below within the enumeration.
        const quarn_uint32 type = io_context.m_isCounterWrite ? counter
                                  : (m_settings->BatchType <= counter) ? m_settings->BatchType
                                                                       : static_cast<quarn_uint32>(CASS_BATCH_TYPE_UNLOGGED);
        io_context.m_batch.Reset(cass_batch_new(static_cast<CassBatchType>(type)));
    }

    // Moves the bound statement into the batch, opening one first if none is open; callers need
    // not call StartBatch themselves.
    void CassandraClient::AddCurrentStatementToBatch(StatementContext& io_context)
    {
        if (!io_context.m_batch)
        {
            StartBatch(io_context);
        }
        if (!io_context.m_statement)
        {
            // The batch has been opened by now even though there is nothing to add, so
            // ExecuteCurrentBatch finds an empty batch and returns quietly instead of raising its
            // error for a missing one.
            return;
        }
        if (CASS_OK != cass_batch_add_statement(io_context.m_batch.Get(), io_context.m_statement.Get()))
        {
            ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_BAD_PARAMS,
                             quarn_wstring("The statement could not be added to the batch"));
        }
        // Only statements the batch accepted get into this list; ExecuteCurrentBatch takes an
        // empty list to mean that there is nothing to send.
        io_context.m_batchStatements.push_back(std::move(io_context.m_statement));
    }

    void CassandraClient::ExecuteCurrentBatch(StatementContext& io_context)
    {
        if (!io_context.m_batch)
        {
            ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_BAD_PARAMS, quarn_wstring("No batch to execute"));
        }
        // A write has no further pages; a paging state left from an earlier result must not be
        // followed after it.
        io_context.m_nextPage.Reset();
        if (io_context.m_batchStatements.empty())
        {
            // Nothing to write, as after a row whose statement could not be
            // prepared: a request would only wait for the node again (on a
            // silent node past the failed statement's own bound) and could
            // put its failure in place of the statement's.
            io_context.m_result.Reset();
            return;
        }
        cass_batch_set_consistency(io_context.m_batch.Get(),
                                   static_cast<CassConsistency>(m_settings->TunableConsistency));
        if (io_context.m_isCounterWrite)
        {
            // The flag is set on the batch as well as on its statements, because the batch is what
            // gets sent and could be repeated.
            cass_batch_set_is_idempotent(io_context.m_batch.Get(), cass_false);
        }
        if (io_context.m_callDeadline.IsSet())
        {
            // Without a deadline the batch keeps the time-out the client library gives it. With
            // one, the time left is read just before sending.
            cass_batch_set_request_timeout(io_context.m_batch.Get(), RequestTimeoutMs(io_context));
        }
        CassFutureHandle future(cass_session_execute_batch(m_session.Get(), io_context.m_batch.Get()));
        WaitForAnswer(future.Get(), io_context.m_canceled, io_context.m_callDeadline);
        if (CASS_OK != cass_future_error_code(future.Get()))
        {
            ThrowFutureError(future.Get(), "COExecutionFailed");
        }
        io_context.m_result.Reset(cass_future_get_result(future.Get()));
    }

    // ---------------------------------------------------------------- asynchronous writes

    void CassandraClient::StartAsync(StatementContext& io_context)
    {
        // Never leaves 0 behind, so ExecuteCurrentAsyncBatch can take a 0 in this field as a sign
        // that StartAsync has not run yet.
        io_context.m_requestsPerThread =
                (0 == m_settings->NumConcurrentRequests) ? DEFAULT_CONCURRENT_REQUESTS : m_settings->NumConcurrentRequests;
    }

    void CassandraClient::AddCurrentStatementToAsync(StatementContext& io_context)
    {
        // A row without a statement adds nothing to the queue, so positions in the queue, and
        // later in the outcomes, count queued statements and not rows.
        if (io_context.m_statement)
        {
            io_context.m_asyncStatements.push_back(std::move(io_context.m_statement));
        }
    }

    // Sends the queued statements through insertion threads, one range of the queue per thread,
    // waits for them, gathers the outcomes and only then raises an error. With out_outcomes given,
    // failures of single writes are left to the caller to read; a thread that could not start, a
    // cancel and a time-out raise an error in both cases.
    void CassandraClient::ExecuteCurrentAsyncBatch(StatementContext& io_context,
                                                   std::vector<AsyncWriteOutcome>* out_outcomes)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, WRITES_NS, WRITES_CLASS, "ExecuteCurrentAsyncBatch");
        if (nullptr != out_outcomes)
        {
            // Cleared before the early return, so an empty queue does not leave the outcomes of an
            // earlier flush to be read as new ones.
            out_outcomes->clear();
        }
        const quarn_uint32 count = static_cast<quarn_uint32>(io_context.m_asyncStatements.size());
        if (0 == count)
        {
            return;
        }
        if (0 == io_context.m_requestsPerThread)
        {
            StartAsync(io_context);
        }
        const quarn_uint32 configured =
                (0 == m_settings->NumInsertQueryThreads) ? DEFAULT_INSERT_THREADS : m_settings->NumInsertQueryThreads;
        // No more threads than statements, which gives each thread at least one and meets what
        // SplitIntoRanges needs. One statement with 2 configured threads runs on one; 5 statements
        // on 2 threads are split into 0-2 and 3-4.
        const quarn_uint32 threads = std::min(count, configured);
        io_context.m_asyncStatementCount = count;
        io_context.m_threadCount = threads;
        io_context.m_threadRanges = SplitIntoRanges(count, threads);
        io_context.m_threads.assign(threads, uv_thread_t{});

        // Shared by the sessions of this flush through a pointer. It lives in this frame, declared
        // before the sessions, and the joins below end the threads before it goes away.
        std::mutex warningLock;
        // The call's deadline bounds the whole flush, as it does one request;
        // each request gets what is left of it as it goes.
        const std::optional<std::chrono::steady_clock::time_point> deadline = io_context.m_callDeadline.GetAt();
        std::vector<Support::AutoPtr<ThreadSession_>> sessions;
        sessions.reserve(threads);
        quarn_uint32 started = 0;
        int startFailure = 0;
        for (const auto& range : io_context.m_threadRanges)
        {
            std::vector<CassStatement*> statements;
            statements.reserve(range.second - range.first + 1);
            // The last position of the range is included, hence the comparison with <= and the + 1
            // in the size reserved above.
            for (quarn_uint32 p = range.first; p <= range.second; ++p)
            {
                // Plain pointers: the queue in the context keeps owning the statements and must
                // stay as it is until the threads have been joined.
                statements.push_back(io_context.m_asyncStatements[p].Get());
            }
            sessions.push_back(Support::MakeAutoPtr<ThreadSession_>(range.first, range.second,
                                                                io_context.m_requestsPerThread, m_session.Get(),
                                                                std::move(statements), m_settings, m_log,
                                                                io_context.m_warningListener));
            // The lock, the cancel flag and the deadline are set before the thread is created,
            // since its run may begin at once.
            sessions.back()->m_warningLock = &warningLock;
            sessions.back()->m_canceled = io_context.m_canceled;
            sessions.back()->m_deadline = deadline;
            startFailure = uv_thread_create(&io_context.m_threads[started], &ThreadSession_::Run, sessions.back().Get());
            if (0 != startFailure)
            {
                // The session just added has no thread. It is the last in the list, so the first
                // started sessions are those with a thread to join and outcomes to read.
                break;
            }
            ++started;
        }
        // Every thread that started is waited for, even when a later one could
        // not start: none may outlive the statements it sends.  Their answers
        // are the statement's own, waited for as one request's
        // (WaitForAnswer): without the connection's lock.
        DSI::ConnectionLockOffer::LetGoBeforeWait();
        for (quarn_uint32 i = 0; i < started; ++i)
        {
            uv_thread_join(&io_context.m_threads[i]);
        }
        io_context.m_threads.clear();
        // Each write's own outcome, in the queue's order; the writes of a
        // thread that never started were never sent.
        const AsyncWriteOutcome* firstFailed = nullptr;
        if (nullptr != out_outcomes)
        {
            // One entry per queued statement, so that an index into the outcomes is an index into
            // the queue.
            out_outcomes->resize(count);
        }
        for (quarn_uint32 i = 0; i < started; ++i)
        {
            const ThreadSession_& session = *sessions[i];
            for (quarn_uint32 k = 0; k < session.m_outcomes.size(); ++k)
            {
                // Threads are visited by ascending range, so this is the first failure in queue
                // order, not the first in time. The pointer leads into a session's own list, which
                // lives until this method ends.
                if ((nullptr == firstFailed) && (0 != session.m_outcomes[k].m_errorCode))
                {
                    firstFailed = &session.m_outcomes[k];
                }
                // The position within the session is shifted by the start of its range: with a
                // first position of 3, the session's outcome 1 goes to entry 4.
                if (nullptr != out_outcomes)
                {
                    (*out_outcomes)[session.m_first + k] = session.m_outcomes[k];
                }
            }
        }
        // Raised only after the joins and after the outcomes were copied, so the caller can still
        // see which writes of the started threads went through.
        if (0 != startFailure)
        {
            ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_NO_AVAILABLE_IO_THREAD,
                             quarn_wstring("An insertion thread could not start: ") + quarn_wstring(uv_strerror(startFailure)));
        }
        // Cancels are looked for in all sessions before time-outs are: if one thread timed out and
        // a later one was canceled, the call ends as canceled.
        for (const auto& session : sessions)
        {
            if (ThreadSession_::Stop::CANCELED == session->m_stopped)
            {
                throw DSI::OperationCanceledException(Support::ODBC_ERROR, quarn_wstring(u"OperationCanceled"));
            }
        }
        for (const auto& session : sessions)
        {
            if (ThreadSession_::Stop::TIMED_OUT == session->m_stopped)
            {
                ThrowClientError("COExecutionFailed", CASS_ERROR_LIB_REQUEST_TIMED_OUT,
                                 quarn_wstring("The writes did not end within the query timeout of ") +
                                         Support::NumberConverter::ConvertInt64ToWString(io_context.m_callDeadline.GetSeconds()) +
                                         quarn_wstring(" s"));
            }
        }
        // Writes that failed each on their own: the caller that reads the
        // outcomes tells each one's set; the others hear the first.
        if ((nullptr != firstFailed) && (nullptr == out_outcomes))
        {
            // Reached only when no thread was stopped early. Just the first failure is raised;
            // writes that succeeded, before or after it in the queue, stay written.
            ThrowClientError("COExecutionFailed", static_cast<CassError>(firstFailed->m_errorCode),
                             quarn_wstring(firstFailed->m_errorMessage));
        }
    }
}
}
