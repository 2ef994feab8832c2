// The forward-only fetch: rows skipped and counted under SQL_ATTR_MAX_ROWS,
// each rowset filled row by row with its status array and rows-fetched
// count, the truncation warnings collected per rowset, and the row number.
#include "ODBC/Cursor/ForwardOnlyCursor.h"

#include <algorithm>

#include <sqlext.h>

#include "DSI/Core/DSIStmtProperties.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "DSI/Core/ODBCSemantics.h"
#include "DSI/Client/DSISqlToCEncodings.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"
#include "ODBC/ODBCExceptions.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Quarn
{
namespace ODBC
{
    namespace ForwardOnlyDetail
    {
        // Gives the statement's row limit as a 64-bit count, where 0 means no limit. A missing
        // attribute and one of an unexpected type both come out as 0.
        quarn_uint64 StatementMaxRows(DSI::IStatement* in_statement)
        {
            const Support::AttributeData* value = in_statement->GetProperty(DSI::DSI_STMT_MAX_ROWS);
            if (nullptr == value)
            {
                return 0;
            }
            switch (value->GetAttributeType())
            {
                case Support::ATTR_UINT_NATIVE:
                    return value->GetUIntNativeValue();
                case Support::ATTR_UINT32:
                    return value->GetUInt32Value();
                default:
                    return 0;
            }
        }

        [[noreturn]] void ThrowFetchTypeNotSupported()
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_FETCH_TYPE_OUT_OF_RANGE, ODBC_ERROR,
                                                u"FetchTypeNotSupported"));
        }

        // The offset counts bytes, not SQLLEN elements, hence the detour through a byte pointer:
        // an offset of 16 moves two entries on where SQLLEN is 8 bytes wide. A null pointer stays
        // null, so an unbound length or indicator buffer is not turned into a stray address.
        SQLLEN* AtOffset(SQLLEN* in_pointer, SQLLEN in_offset)
        {
            return (nullptr == in_pointer)
                       ? nullptr
                       : reinterpret_cast<SQLLEN*>(reinterpret_cast<quarn_uint8*>(in_pointer) + in_offset);
        }

        // The target description the column's converter is made for: the
        // bound one, with text written in the encoding the per-row
        // strategies write it in.  A character value that the per-row path
        // transcodes into C BINARY has no block form.
        Support::SqlCTypeMetadata BulkTargetMetadata(DSI::IConnection* in_connection,
                                                     const Support::SqlTypeMetadata& in_source,
                                                     const Support::SqlCTypeMetadata& in_target,
                                                     const Support::TypeConversionInfo* in_info)
        {
            // Work on a copy, because the encoding set below must not reach the metadata of the
            // binding itself.
            Support::SqlCTypeMetadata target(in_target);
            Support::TDWType cType = target.GetTDWType();
            // The default type has to be resolved first, since the tests below only recognise
            // concrete C types.
            if (Support::TDW_C_DEFAULT == cType)
            {
                cType = Support::TypeConversionInfo::GetCDefaultType(in_source.GetTDWType());
            }
            if ((Support::TDW_C_CHAR == cType) || (Support::TDW_C_WCHAR == cType))
            {
                target.SetEncoding(DSI::GetSqlToCTextEncoding(in_connection, cType));
            }
            else if ((Support::TDW_C_BINARY == cType) && in_source.IsCharacterOrBinaryType() &&
                     DSI::GetCharToBinaryEncoding(in_connection, in_source))
            {
                const std::vector<Support::quarn_wstring> parameters{in_info->GetNameStringForTypeMetadata(&in_source),
                                                                     in_info->GetNameStringForTypeMetadata(&in_target)};
                // BuildBulkConverters catches this, so it does not fail the fetch; the rowset is
                // then read row by row.
                QUARN_THROW(Support::InvalidTypeConversionException(
                    Support::SupportError(Support::QU_ERR_DATA_CONV_ALG_NOT_SUPPORTED), parameters));
            }
            return target;
        }
    }

    ForwardOnlyCursor::ForwardOnlyCursor(Statement& in_statement, DSI::IResult* in_result,
                                         DiagManager* in_diagManager, bool in_useVariableBookmarks,
                                         bool in_restrictGetData)
        : Cursor(in_statement, in_result, in_diagManager, in_useVariableBookmarks, in_restrictGetData)
    {
        m_scrollingRejected = m_semantics->IsScrollingRejected(m_dsiConnection);
        m_result->SetCursorType(DSI::DSI_FORWARD_ONLY);
        const quarn_uint64 statementLimit = ForwardOnlyDetail::StatementMaxRows(in_statement.GetDSIStatement());
        const quarn_uint64 driverLimit = m_semantics->GetRowLimit(in_statement.GetDSIStatement());
        // The smaller non-zero limit wins. With a statement limit of 100 and a driver limit of 40,
        // m_maxRows is 40 and the flag is set; with 40 and 100 it is 40 without the flag. On a tie
        // the statement's limit counts. The flag later decides whether OnRowLimitReached is
        // called.
        if ((0 != driverLimit) && ((0 == statementLimit) || (driverLimit < statementLimit)))
        {
            m_maxRows = driverLimit;
            m_limitFromSemantics = true;
        }
        else
        {
            m_maxRows = statementLimit;
        }
    }

    ForwardOnlyCursor::~ForwardOnlyCursor() = default;

    // Works out where a block fetch writes one column. in_column is 1-based and must be a column
    // whose m_target is set, as it is dereferenced unchecked.
    BulkColumnAddresses ForwardOnlyCursor::GetBulkAddresses(quarn_uint16 in_column, IRowBindings* in_bindings)
    {
        const BoundColumnState& state = m_boundColumns[in_column];
        const SQLLEN* offsetPointer = in_bindings->GetBindOffsetPointer();
        // The offset is read through the pointer on every call, so a value the application changes
        // between two fetches takes effect with the next rowset.
        const SQLLEN bindOffset = (nullptr == offsetPointer) ? 0 : *offsetPointer;
        const Support::SqlCTypeMetadata* metadata = state.m_target->GetMetadata();
        BulkColumnAddresses addresses;
        char* data = static_cast<char*>(state.m_target->GetDataPointer());
        addresses.m_data = (nullptr == data) ? nullptr : data + bindOffset;
        // Fixed-length types advance by the size of their value, all others by the octet length
        // given in the binding.
        addresses.m_elementSize = metadata->IsFixedLength() ? static_cast<SQLLEN>(metadata->GetValueSize())
                                                            : static_cast<SQLLEN>(metadata->GetOctetLength());
        // PrepareBoundColumns has set the strides of this rowset.
        addresses.m_dataStride = static_cast<quarn_size_t>(state.m_dataStride);
        addresses.m_lengthStride = static_cast<quarn_size_t>(state.m_lengthStride);
        addresses.m_octetLength = ForwardOnlyDetail::AtOffset(state.m_record->GetOctetLengthPointer(), bindOffset);
        addresses.m_indicator = ForwardOnlyDetail::AtOffset(state.m_record->GetIndicatorPointer(), bindOffset);
        return addresses;
    }

    // Takes a snapshot of the bound columns that can be compared with ==: column number, record
    // pointer and stamp, with 0 for a column that has no stamp. Buffer addresses are left out,
    // because FetchBulk refreshes them for wrappers it keeps.
    std::vector<std::tuple<quarn_uint16, const void*, quarn_uint64>> ForwardOnlyCursor::BoundColumnStamps() const
    {
        std::vector<std::tuple<quarn_uint16, const void*, quarn_uint64>> stamps;
        for (quarn_uint16 column = 1; column <= m_highestBoundRecord; ++column)
        {
            const BoundColumnState& state = m_boundColumns[column];
            if (nullptr != state.m_target)
            {
                stamps.emplace_back(column, state.m_record, state.m_stamp.value_or(0));
            }
        }
        return stamps;
    }

    // Makes one converter wrapper per bound column and returns whether the block fetch can be
    // used. A failure while making them is logged and answered with false, which sends the caller
    // to the per-row path.
    bool ForwardOnlyCursor::BuildBulkConverters(IRowBindings* in_bindings)
    {
        std::vector<quarn_uint16> columns;
        for (quarn_uint16 column = 1; column <= m_highestBoundRecord; ++column)
        {
            if (nullptr != m_boundColumns[column].m_target)
            {
                // The result and the wrappers count columns from 0, m_boundColumns from 1, so
                // bound column 3 is passed on as index 2.
                columns.push_back(static_cast<quarn_uint16>(column - 1));
            }
        }
        // Assume failure first. The flag is cleared only once a complete list is in place, so
        // every early exit leaves a rebuild due.
        m_bulkNeedsRebuild = true;
        m_bulkInUse = !columns.empty() && m_result->IsBulkFetchSupported(columns);
        if (!m_bulkInUse)
        {
            return false;
        }
        try
        {
            // The list is filled locally and moved into the member when complete, so an exception
            // halfway cannot leave a partial list in use.
            auto list = Support::MakeAutoPtr<SqlToCBulkConverterList>();
            const Support::TypeConversionInfo* info = m_dsiConnection->GetTypeConversionInfo();
            if (nullptr == info)
            {
                info = &Support::TypeConversionInfo::GetDefaultInstance();
            }
            DSI::ISqlToCBulkConverterFactory* factory = m_dsiConnection->GetSqlToCBulkConverterFactory();
            for (const quarn_uint16 index : columns)
            {
                const quarn_uint16 column = static_cast<quarn_uint16>(index + 1);
                const Support::SqlTypeMetadata& source = *m_columnTypes[index].m_metadata;
                const Support::SqlCTypeMetadata target = ForwardOnlyDetail::BulkTargetMetadata(
                    m_dsiConnection, source, *m_boundColumns[column].m_target->GetMetadata(), info);
                list->m_wrappers.push_back(Support::MakeAutoPtr<SqlToCBulkConverterWrapper>(
                    index, source, target, GetBulkAddresses(column, in_bindings), m_diagMgr, info, factory));
            }
            m_bulkConverters = std::move(list);
            m_bulkStamps = BoundColumnStamps();
            m_bulkNeedsRebuild = false;
            return true;
        }
        catch (...)
        {
            QUARN_LOG_WARNING(m_statement.GetLog(), "Quarn::ODBC", "ForwardOnlyCursor", "FetchBulk",
                              "Exception thrown during %s", "making the column converters of the block fetch");
            m_bulkInUse = false;
            m_bulkConverters.Reset();
            return false;
        }
    }

    // Tries to read the whole rowset column-wise. True means the rowset is done and out_returnCode
    // holds its result, including SQL_NO_DATA. False is returned only before anything has been
    // read, so the caller can still fetch the same rows one by one.
    bool ForwardOnlyCursor::FetchBulk(quarn_uint64 in_rows, IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                                      SQLULEN* out_rowsFetched, SQLRETURN& out_returnCode)
    {
        if ((0 == in_rows) || (nullptr == in_bindings))
        {
            return false;
        }
        // With the last column bound no column of the row is left for
        // SQLGetData, so even a single row may go column-wise.
        const bool allBound = m_restrictGetData && (m_highestBoundRecord == m_columnCount);
        if ((1 == in_rows) && !allBound)
        {
            if (m_bulkInUse)
            {
                // A single row leaves block mode. The next larger rowset then builds its
                // converters afresh, since wrappers are reused only while m_bulkInUse is set.
                m_bulkInUse = false;
                m_bulkNeedsRebuild = true;
            }
            return false;
        }
        // A change of the bindings that left every bound record as it was
        // (the array size, say) keeps the wrappers.
        if (m_bulkNeedsRebuild && m_bulkInUse && m_bulkConverters && (BoundColumnStamps() == m_bulkStamps))
        {
            m_bulkNeedsRebuild = false;
        }
        if (m_bulkNeedsRebuild || !m_bulkInUse)
        {
            if (!BuildBulkConverters(in_bindings))
            {
                return false;
            }
        }
        else
        {
            // Reused wrappers still hold the addresses of the previous rowset. The bind offset,
            // the strides or the buffers may have changed since, so each wrapper gets its
            // addresses again.
            for (const Support::AutoPtr<SqlToCBulkConverterWrapper>& wrapper : m_bulkConverters->m_wrappers)
            {
                const quarn_uint16 column = static_cast<quarn_uint16>(wrapper->GetColumnIndex() + 1);
                wrapper->SetAddresses(GetBulkAddresses(column, in_bindings));
            }
        }

        quarn_uint64 fetched = 0;
        quarn_unsigned_native delivered = 0;
        // One call may deliver fewer rows than asked for, so the remainder is requested until the
        // rowset is full or a call delivers nothing. For 100 rows, deliveries of 60 and 40 fill
        // it; 60 followed by 0 ends it at 60.
        do
        {
            delivered = ReadResult([&]() {
                return m_result->BulkFetch(static_cast<quarn_unsigned_native>(in_rows - fetched),
                                           m_bulkConverters.Get());
            });
            fetched += delivered;
        } while ((0 != delivered) && (fetched < in_rows));
        QUARN_ASSERT(fetched <= in_rows);

        // The per-row offsets stand after the rowset, as if it had been
        // fetched row by row.
        for (const Support::AutoPtr<SqlToCBulkConverterWrapper>& wrapper : m_bulkConverters->m_wrappers)
        {
            BoundColumnState& state = m_boundColumns[wrapper->GetColumnIndex() + 1];
            // With a length stride of 8 and 100 fetched rows the offset moves on by 800 bytes.
            state.m_lengthOffset += state.m_lengthStride * static_cast<SQLLEN>(fetched);
            state.m_target->SetOffset(state.m_target->GetOffset() + state.m_dataStride * static_cast<SQLLEN>(fetched));
        }
        if (nullptr != out_rowsFetched)
        {
            *out_rowsFetched = static_cast<SQLULEN>(fetched);
        }
        if (0 == fetched)
        {
            m_location = AFTER_RESULT_SET;
            out_returnCode = SQL_NO_DATA;
        }
        else
        {
            // The old row count is needed here, so the start must be moved before the count is
            // replaced. A rowset starting at row 11 with 10 rows is followed by one starting at
            // 21.
            m_rowsetStart = (0 == m_rowsetStart) ? 1 : m_rowsetStart + m_rowsetRowCount;
            m_rowsetRowCount = fetched;
            // A short rowset shows that the result is exhausted. Recording it now lets the next
            // fetch answer SQL_NO_DATA without reading again.
            m_location = (fetched < in_rows) ? AFTER_RESULT_SET : ON_ROWSET;
            out_returnCode = FinishBulkRowset(fetched, out_rowStatus);
        }
        if (nullptr != out_rowStatus)
        {
            // With 60 of 100 rows fetched, entries 60 to 99 are marked; with none fetched, all 100
            // are.
            std::fill(out_rowStatus + fetched, out_rowStatus + in_rows, static_cast<SQLUSMALLINT>(SQL_ROW_NOROW));
        }
        return true;
    }

    // Turns what the column listeners collected into row statuses, truncation warnings and one
    // return code. in_fetched must not be 0: the comparison with errorRows at the end would then
    // report SQL_ERROR for an empty rowset.
    SQLRETURN ForwardOnlyCursor::FinishBulkRowset(quarn_uint64 in_fetched, SQLUSMALLINT* io_rowStatus)
    {
        SQLUSMALLINT* status = io_rowStatus;
        if (nullptr == status)
        {
            // The status array also serves to count each row once, so a scratch array stands in
            // when the application bound none.
            m_bulkRowStatus.resize(in_fetched);
            status = m_bulkRowStatus.data();
        }
        std::fill(status, status + in_fetched, static_cast<SQLUSMALLINT>(SQL_ROW_SUCCESS));
        // Errors take precedence over warnings whichever column reported
        // them, as on the per-row path.
        quarn_uint64 errorRows = 0;
        bool hasWarning = false;
        const auto& wrappers = m_bulkConverters->m_wrappers;
        for (const Support::AutoPtr<SqlToCBulkConverterWrapper>& wrapper : wrappers)
        {
            for (const quarn_signed_native row : wrapper->GetListener().GetErrorRows())
            {
                QUARN_ASSERT(row >= 1);
                // Listener rows count from 1, and rows past the fetched ones are ignored. If
                // columns 2 and 5 both fail in row 3, the second finds the row already marked and
                // errorRows stays at 1.
                if ((static_cast<quarn_uint64>(row) <= in_fetched) && (SQL_ROW_ERROR != status[row - 1]))
                {
                    status[row - 1] = SQL_ROW_ERROR;
                    ++errorRows;
                }
            }
        }
        std::vector<TruncatedCell> truncated;
        for (const Support::AutoPtr<SqlToCBulkConverterWrapper>& wrapper : wrappers)
        {
            for (const quarn_signed_native row : wrapper->GetListener().GetWarningRows())
            {
                QUARN_ASSERT(row >= 1);
                // Only a row still marked as success is changed, so a row in error keeps its
                // status and does not set hasWarning.
                if ((static_cast<quarn_uint64>(row) <= in_fetched) && (SQL_ROW_SUCCESS == status[row - 1]))
                {
                    status[row - 1] = SQL_ROW_SUCCESS_WITH_INFO;
                    hasWarning = true;
                }
            }
            const quarn_uint16 column = static_cast<quarn_uint16>(wrapper->GetColumnIndex() + 1);
            for (const quarn_uint32 row : wrapper->GetListener().GetTruncatedRows())
            {
                truncated.push_back({row, column});
            }
            // The wrappers outlive this rowset; without clearing, the same truncations would be
            // posted again after the next one.
            wrapper->GetListener().ClearTruncatedRows();
        }
        // In the order the per-row path posts them: row by row.
        std::stable_sort(truncated.begin(), truncated.end(), [](const TruncatedCell& in_a, const TruncatedCell& in_b) {
            // The cells were gathered column by column in ascending order, and the stable sort
            // keeps that order within a row. Column 1 truncated in rows 2 and 5 and column 3 in
            // row 2 become (2,1), (2,3), (5,1).
            return in_a.m_row < in_b.m_row;
        });
        PostTruncationWarnings(truncated.data(), static_cast<quarn_uint32>(truncated.size()));
        // Only a rowset in which every fetched row failed is an error as a whole; 3 failed rows
        // out of 10 give SQL_SUCCESS_WITH_INFO.
        if (errorRows == in_fetched)
        {
            return SQL_ERROR;
        }
        return ((0 != errorRows) || hasWarning) ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }

    quarn_uint64 ForwardOnlyCursor::GetRowNumber()
    {
        if (ON_ROWSET != m_location)
        {
            QUARN_THROW(Support::ErrorException(Support::DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, u"InvalidCursorPos"));
        }
        // This is the number of the first row of the rowset, counted from 1 over the whole result.
        return m_rowsetStart;
    }

    void ForwardOnlyCursor::CheckForGetDataErrors(quarn_uint16 in_column)
    {
        // A forward-only rowset of two or more rows has no single current row to read from. The
        // error names the column but no particular row. A rowset of one row goes on to the checks
        // of the base class.
        if ((ON_ROWSET == m_location) && (m_rowsetRowCount >= 2))
        {
            Support::ErrorException error(Support::DIAG_INVALID_CURSOR_POS, ODBC_ERROR, u"InvalidCursorPos");
            error.SetRowNumber(0, true);
            error.SetColumnNumber(in_column, true);
            QUARN_THROW(error);
        }
        Cursor::CheckForGetDataErrors(in_column);
    }

    void ForwardOnlyCursor::AddTruncatedCell(quarn_uint32 in_row, quarn_uint16 in_column)
    {
        // A full batch is posted before the new cell is stored, so the cell then goes to index 0
        // and the order of the warnings is kept.
        if (TRUNCATION_BATCH == m_truncatedCellCount)
        {
            FlushTruncationWarnings();
        }
        m_truncatedCells[m_truncatedCellCount++] = {in_row, in_column};
    }

    void ForwardOnlyCursor::FlushTruncationWarnings()
    {
        PostTruncationWarnings(m_truncatedCells.data(), m_truncatedCellCount);
        m_truncatedCellCount = 0;
    }

    // Serves relative and absolute fetches by reading forward over the rows in between. It stops
    // just before the wanted row, which the fetch that follows reads as the first of its rowset.
    void ForwardOnlyCursor::SkipRows(SQLSMALLINT in_orientation, SQLLEN in_offset)
    {
        if (m_scrollingRejected || (in_offset <= 0))
        {
            ForwardOnlyDetail::ThrowFetchTypeNotSupported();
        }
        const quarn_uint64 offset = static_cast<quarn_uint64>(in_offset);
        quarn_uint64 toSkip = 0;
        if (SQL_FETCH_RELATIVE == in_orientation)
        {
            // The relative offset counts from the start of the current rowset. A smaller offset
            // than its row count would land on a row already read, which a forward-only result
            // cannot return to.
            if (offset < m_rowsetRowCount)
            {
                ForwardOnlyDetail::ThrowFetchTypeNotSupported();
            }
            // With a current rowset of rows 11 to 20, an offset of 15 skips 5 rows, 21 to 25, and
            // the next rowset starts at 26. An offset of 10 skips nothing.
            toSkip = offset - m_rowsetRowCount;
        }
        else if (SQL_FETCH_ABSOLUTE == in_orientation)
        {
            if (offset <= LastRowNumber())
            {
                ForwardOnlyDetail::ThrowFetchTypeNotSupported();
            }
            // If the last row read is 20, a fetch of absolute row 26 skips 5 rows; row 21 skips
            // none.
            toSkip = offset - LastRowNumber() - 1;
        }
        else
        {
            ForwardOnlyDetail::ThrowFetchTypeNotSupported();
        }
        if ((0 == toSkip) || (AFTER_RESULT_SET == m_location))
        {
            return;
        }
        for (quarn_uint64 i = 0; i < toSkip; ++i)
        {
            if (!ReadResult([this]() { return m_result->Move(DSI::DSI_DIR_NEXT, 0); }))
            {
                // The target lies beyond the end. DoFetchRowset sees this location and returns
                // SQL_NO_DATA.
                m_location = AFTER_RESULT_SET;
                return;
            }
            // The first skipped row takes the place of the previous rowset as a rowset of one row;
            // each further one only moves its start. After skipping rows 21 to 25 the start is 25
            // and the count 1, from which the next rowset start comes out as 26.
            if (0 == i)
            {
                m_rowsetStart = (0 == m_rowsetStart) ? 1 : m_rowsetStart + m_rowsetRowCount;
                m_rowsetRowCount = 1;
            }
            else
            {
                ++m_rowsetStart;
            }
            m_location = ON_ROWSET;
        }
    }

    SQLRETURN ForwardOnlyCursor::DoFetchRowset(SQLSMALLINT in_orientation, SQLLEN in_offset, SQLULEN in_rowsetSize,
                                               IRowBindings* in_bindings, SQLUSMALLINT* out_rowStatus,
                                               SQLULEN* out_rowsFetched)
    {
        if (SQL_FETCH_NEXT != in_orientation)
        {
            // Skipping comes before the end check and the row limit, because it can reach the end
            // and it moves the row number the limit is measured against.
            SkipRows(in_orientation, in_offset);
        }
        if (AFTER_RESULT_SET == m_location)
        {
            if (nullptr != out_rowsFetched)
            {
                *out_rowsFetched = 0;
            }
            if (nullptr != out_rowStatus)
            {
                std::fill(out_rowStatus, out_rowStatus + in_rowsetSize, static_cast<SQLUSMALLINT>(SQL_ROW_NOROW));
            }
            // No current row is left, so no column may stay open to SQLGetData.
            m_getDataAllowed.clear();
            return SQL_NO_DATA;
        }
        if (ValidateBoundColumns(in_bindings))
        {
            // This only marks the converters as stale; FetchBulk may still keep them when the
            // stamps of the bound columns match.
            m_bulkNeedsRebuild = true;
        }

        quarn_uint64 rows = in_rowsetSize;
        if (0 != m_maxRows)
        {
            if (BEFORE_RESULT_SET == m_location)
            {
                rows = std::min<quarn_uint64>(in_rowsetSize, m_maxRows);
            }
            else if (m_maxRows <= LastRowNumber())
            {
                // The limit is reached, possibly by skipped rows, so the result is not read any
                // further. This test must come before the subtraction below, which is unsigned and
                // would wrap around once more rows than the limit had been passed.
                m_location = AFTER_RESULT_SET;
                if (m_limitFromSemantics)
                {
                    m_semantics->OnRowLimitReached(m_statement.GetDSIStatement());
                }
                m_getDataAllowed.clear();
                return SQL_NO_DATA;
            }
            else
            {
                // With a limit of 25 and a rowset size of 10, the fetches ask for 10, 10 and 5
                // rows, and the next one ends in the branch above.
                rows = std::min<quarn_uint64>(in_rowsetSize, m_maxRows - LastRowNumber());
            }
        }
        if (rows != m_rowsetRowCount)
        {
            m_result->SetFetchRowsetSize(static_cast<quarn_unsigned_native>(rows));
        }
        // Must run before FetchBulk, which takes the data and length strides from the bound column
        // state.
        PrepareBoundColumns(in_bindings);

        SQLRETURN bulkReturnCode = SQL_SUCCESS;
        if (FetchBulk(rows, in_bindings, out_rowStatus, out_rowsFetched, bulkReturnCode))
        {
            m_getDataAllowed.clear();
            return bulkReturnCode;
        }
        if (m_needToUpdateConvertersForBoundColumns)
        {
            // The per-row converters are made only here, after the block fetch has declined, so a
            // rowset served in blocks does not need them.
            CreateConverters();
        }
        quarn_uint64 errorRows = 0;
        quarn_uint64 notFetched = 0;
        bool hasWarning = false;
        // Drops cells left over from an earlier fetch that ended in an exception, so they are not
        // posted with this rowset.
        m_truncatedCellCount = 0;
        if (rows > 1)
        {
            m_getDataAllowed.clear();
        }
        for (quarn_uint64 row = 1; row <= rows; ++row)
        {
            QUARN_ASSERT(AFTER_RESULT_SET != m_location);
            if (ReadResult([this]() { return m_result->Move(DSI::DSI_DIR_NEXT, 0); }))
            {
                const SQLUSMALLINT status = FetchRow(static_cast<quarn_uint32>(row));
                if (SQL_ROW_ERROR == status)
                {
                    ++errorRows;
                }
                else if (SQL_ROW_SUCCESS_WITH_INFO == status)
                {
                    hasWarning = true;
                }
                if (nullptr != out_rowStatus)
                {
                    out_rowStatus[row - 1] = status;
                }
                continue;
            }
            m_location = AFTER_RESULT_SET;
            // Truncations of the rows already read are posted before either way out of the loop.
            FlushTruncationWarnings();
            if (1 == row)
            {
                if (nullptr != out_rowsFetched)
                {
                    *out_rowsFetched = 0;
                }
                // An empty fetch returns before the start and row count of the last rowset are
                // changed.
                return SQL_NO_DATA;
            }
            // With 10 rows wanted and the move failing at row 4, 7 rows are missing and 3 were
            // fetched.
            notFetched = rows - row + 1;
            if (nullptr != out_rowStatus)
            {
                std::fill(out_rowStatus + (row - 1), out_rowStatus + rows, static_cast<SQLUSMALLINT>(SQL_ROW_NOROW));
            }
            break;
        }
        FlushTruncationWarnings();
        const quarn_uint64 fetched = rows - notFetched;
        if (nullptr != out_rowsFetched)
        {
            *out_rowsFetched = static_cast<SQLULEN>(fetched);
        }
        // A location set to the end inside the loop must be kept, or the next call would read past
        // the end of the result.
        if (AFTER_RESULT_SET != m_location)
        {
            m_location = ON_ROWSET;
        }
        m_rowsetStart = (0 == m_rowsetStart) ? 1 : m_rowsetStart + m_rowsetRowCount;
        m_rowsetRowCount = fetched;
        if (0 != errorRows)
        {
            // Missing rows do not count as successes: with 10 wanted, 3 fetched and all 3 in
            // error, 3 + 7 equals 10 and the fetch returns SQL_ERROR.
            return (errorRows + notFetched == rows) ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
        }
        return hasWarning ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
}
}
