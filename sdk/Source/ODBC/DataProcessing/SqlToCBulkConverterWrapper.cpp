// The block fetch's column wrapper: the converter asked for once per
// binding, each block converted at the rows after those done, a value whose
// routine throws made that cell's error while the rest of the block goes
// on, and the lengths and indicators finished as the application bound them.
#include "ODBC/DataProcessing/SqlToCBulkConverterWrapper.h"

#include <cstring>

#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "ODBC/DataProcessing/LengthBuffer.h"
#include "ODBC/DataProcessing/NumberTextDelivery.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCExceptions.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberTextException.h"
#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlNumericToCFunctor.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Quarn
{
namespace ODBC
{
    namespace BulkWrapperDetail
    {
        // Steps in bytes, not in SQLLEN elements, because a row-wise binding spaces its lengths by
        // the size of the application's row structure. With a stride of 24, row 2 lies 48 bytes
        // after in_first. A null array stays null for every row, so callers can test the result
        // instead of the array.
        SQLLEN* AtRow(SQLLEN* in_first, quarn_size_t in_row, quarn_size_t in_stride)
        {
            return (nullptr == in_first)
                       ? nullptr
                       : reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(in_first) + in_row * in_stride);
        }

        bool IsPlainTruncation(const Support::ConversionResult& in_result)
        {
            // The shared truncation object is recognised by its address, which spares the
            // comparison of fields below.
            if (&in_result == &Support::ConversionResult::MAKE_STRING_RIGHT_TRUNCATION())
            {
                return true;
            }
            // A result that is not the shared object itself, such as the copy that Post keeps
            // until Flush, has to match on every field. A preformatted message, a set SQLSTATE or
            // another message key carries something of its own, and a bare row number in
            // m_truncatedRows would lose it.
            return !in_result.IsPreformatted() && !in_result.GetSQLState().IsSet() &&
                   (Support::SUPPORT_ERROR == in_result.GetComponentId()) &&
                   (Support::CONV_STRING_RIGHT_TRUNCATION == in_result.GetConversionState()) &&
                   (in_result.GetMessageKey() == Support::quarn_wstring(u"StrRightTrunc"));
        }

        // Whether the per-row path delivers the column in parts, posting
        // its truncations in batches.
        bool CollectsTruncations(const Support::SqlTypeMetadata& in_source, const Support::SqlCTypeMetadata& in_target)
        {
            // Both sides count: the source must be character or binary data, and the target a
            // character, binary or default C type. A number converted to SQL_C_CHAR is therefore
            // not collected, and its truncation is posted as an ordinary record.
            const SQLSMALLINT cType = in_target.GetCType();
            return in_source.IsCharacterOrBinaryType() &&
                   ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType) ||
                    (SQL_C_DEFAULT == cType));
        }

        // The rows of a standard block from in_skip on, in a block of the
        // same layout.
        const Support::BulkSourceBlock& RestOf(const Support::BulkSourceBlock& in_block, quarn_uint32 in_skip,
                                               Support::BulkStridedSourceBlock& out_strided,
                                               Support::BulkPairsSourceBlock& out_pairs)
        {
            // With nothing to skip, the caller's own block is returned and neither out block is
            // filled. Otherwise the result refers to one of the two out blocks, so it must not be
            // used after they are gone.
            if (0 == in_skip)
            {
                return in_block;
            }
            if (Support::BULK_LAYOUT_STRIDED == in_block.m_layout)
            {
                // The whole descriptor is copied first, so only the count and the two start
                // addresses need moving. Skipping 4 of 10 rows with a data stride of 8 leaves 6
                // rows whose data starts 32 bytes further on; the lengths move by their own
                // stride.
                out_strided = static_cast<const Support::BulkStridedSourceBlock&>(in_block);
                out_strided.m_rowCount -= in_skip;
                out_strided.m_data = static_cast<const char*>(out_strided.m_data) + in_skip * out_strided.m_dataStride;
                out_strided.m_lengths = reinterpret_cast<const quarn_int32*>(
                    reinterpret_cast<const char*>(out_strided.m_lengths) + in_skip * out_strided.m_lengthStride);
                return out_strided;
            }
            // Anything that is not strided is taken for a block of pairs here, so callers must
            // have ruled out other layouts before the call.
            out_pairs = static_cast<const Support::BulkPairsSourceBlock&>(in_block);
            out_pairs.m_rowCount -= in_skip;
            out_pairs.m_pairs += in_skip;
            return out_pairs;
        }

        // in_count rows of a standard block from in_skip on, in a block of
        // the same layout.
        const Support::BulkSourceBlock& PartOf(const Support::BulkSourceBlock& in_block, quarn_uint32 in_skip,
                                               quarn_uint32 in_count, Support::BulkStridedSourceBlock& out_strided,
                                               Support::BulkPairsSourceBlock& out_pairs)
        {
            // RestOf may answer with in_block itself or with one of these locals. The part is
            // copied into the out block before its count is cut, which leaves the caller's block
            // unchanged and keeps the returned reference valid after the locals end. From 10 rows,
            // a skip of 4 and a count of 3 give rows 4 to 6.
            Support::BulkStridedSourceBlock strided{};
            Support::BulkPairsSourceBlock pairs{};
            const Support::BulkSourceBlock& rest = RestOf(in_block, in_skip, strided, pairs);
            if (Support::BULK_LAYOUT_STRIDED == in_block.m_layout)
            {
                out_strided = static_cast<const Support::BulkStridedSourceBlock&>(rest);
                out_strided.m_rowCount = in_count;
                return out_strided;
            }
            out_pairs = static_cast<const Support::BulkPairsSourceBlock&>(rest);
            out_pairs.m_rowCount = in_count;
            return out_pairs;
        }
    }

    using namespace BulkWrapperDetail;

    // The listener reads the row through in_currentRow instead of taking it with each result, so
    // the number behind that pointer has to name the value being converted whenever something is
    // posted.
    BulkConversionListener::BulkConversionListener(quarn_uint16 in_columnIndex, quarn_signed_native* in_currentRow,
                                                   DiagManager* in_diagManager, bool in_collectTruncations)
        : Support::SqlToCBulkConversionListener(in_columnIndex, in_currentRow, in_diagManager),
          m_collectTruncations(in_collectTruncations)
    {
    }

    // Holds back one result until its row is over. A second result for the same row replaces the
    // first, and a result for another row sends the held one out. Posts at rows 3, 3 and 5 report
    // only the second result of row 3, and keep that of row 5 pending until the next Flush.
    void BulkConversionListener::Post(const Support::ConversionResult& in_result)
    {
        const quarn_signed_native row = *GetCurrentRowPointer();
        if (m_pending && (m_pendingRow != row))
        {
            Flush();
        }
        // A copy is kept because the result is reported after this call has returned, when the
        // caller's object may no longer exist.
        m_pending = in_result.Clone();
        m_pendingRow = row;
    }

    // Must run once a conversion ends, since the last held result has no later row to push it out.
    // With nothing pending it does nothing.
    void BulkConversionListener::Flush()
    {
        if (!m_pending)
        {
            return;
        }
        // Ownership is taken out of m_pending before reporting, so a Report that throws does not
        // leave the same result to be reported again.
        const Support::AutoPtr<Support::ConversionResult> pending = std::move(m_pending);
        // Reporting reads the row through the shared pointer, which by now may name a later row.
        // It is set back to the held row for the length of the call and restored on both ways out,
        // because ConvertFrom uses the same number to find a failed value.
        quarn_signed_native* const row = GetCurrentRowPointer();
        const quarn_signed_native current = *row;
        *row = m_pendingRow;
        try
        {
            Report(*pending);
        }
        catch (...)
        {
            *row = current;
            throw;
        }
        *row = current;
    }

    // Drops the held result only if it belongs to in_row. A result still held for an earlier row
    // stays, and the caller can flush it afterwards.
    void BulkConversionListener::Discard(quarn_signed_native in_row)
    {
        if (m_pending && (m_pendingRow == in_row))
        {
            m_pending.Reset();
        }
    }

    void BulkConversionListener::Report(const Support::ConversionResult& in_result)
    {
        if (m_collectTruncations && IsPlainTruncation(in_result))
        {
            // A collected truncation leaves only its row number here and still counts the row as
            // one with a warning. The row is the one Flush has put behind the pointer, not the row
            // the conversion has reached.
            m_truncatedRows.push_back(static_cast<quarn_uint32>(*GetCurrentRowPointer()));
            AddWarningRow();
            return;
        }
        // All other results, and truncations of columns that do not collect, take the base class's
        // route at once.
        Support::SqlToCBulkConversionListener::Post(in_result);
    }

    // A pending result is thrown away here, not reported, so whatever should still reach the
    // application has to be flushed or read out before this call.
    void BulkConversionListener::Clear()
    {
        Support::SqlToCBulkConversionListener::Clear();
        m_truncatedRows.clear();
        m_pending.Reset();
    }

    // The listener is given the address of m_currentRow, so each move of that number here is seen
    // there at once. The wrapper must therefore stay at its address for as long as the listener is
    // in use.
    SqlToCBulkConverterWrapper::SqlToCBulkConverterWrapper(quarn_uint16 in_columnIndex,
                                                           const Support::SqlTypeMetadata& in_sqlMetadata,
                                                           const Support::SqlCTypeMetadata& in_cMetadata,
                                                           const BulkColumnAddresses& in_addresses,
                                                           DiagManager* in_diagManager,
                                                           const Support::TypeConversionInfo* in_typeInfo,
                                                           DSI::ISqlToCBulkConverterFactory* in_factory)
        : m_columnIndex(in_columnIndex),
          m_addresses(in_addresses),
          m_diagManager(in_diagManager),
          m_listener(in_columnIndex, &m_currentRow, in_diagManager, CollectsTruncations(in_sqlMetadata, in_cMetadata)),
          m_targetCType(in_cMetadata.GetCType()),
          m_targetEncoding(in_cMetadata.GetEncoding())
    {
        bool truncateZero = false;
        // The leading zero switch is read once per binding and used later, when DeliverNumberText
        // writes a number as text.
        Support::SqlToCDetail::ReadNumberTextSwitches(in_sqlMetadata, nullptr, m_keepLeadingZero, truncateZero);
        if (nullptr != in_factory)
        {
            m_converter = in_factory->Create(in_sqlMetadata, in_cMetadata, in_diagManager);
        }
        // The lengths are finished below as the final ODBC words a converter
        // of this system leaves; one that leaves its own coding is refused.
        if (m_converter.IsNull() || !m_converter->WritesFinalIndicators())
        {
            // The caller's type information supplies the two type names of the error message, and
            // the default instance stands in when none was given.
            const Support::TypeConversionInfo* info =
                (nullptr != in_typeInfo) ? in_typeInfo : &Support::TypeConversionInfo::GetDefaultInstance();
            const std::vector<Support::quarn_wstring> parameters{info->GetNameStringForTypeMetadata(&in_sqlMetadata),
                                                                 info->GetNameStringForTypeMetadata(&in_cMetadata)};
            QUARN_THROW(Support::InvalidTypeConversionException(
                Support::SupportError(Support::QU_ERR_DATA_CONV_ALG_NOT_SUPPORTED), parameters));
        }
    }

    SqlToCBulkConverterWrapper::~SqlToCBulkConverterWrapper() = default;

    // Starts a new rowset on the same converter. m_currentRow is the row number for diagnostics
    // and starts at 1, while m_rowsProcessed is the offset into the bound arrays and starts at 0.
    // The two must be reset and advanced together, or records would name other rows than those
    // written.
    void SqlToCBulkConverterWrapper::SetAddresses(const BulkColumnAddresses& in_addresses)
    {
        m_addresses = in_addresses;
        m_currentRow = 1;
        m_rowsProcessed = 0;
        m_listener.Clear();
    }

    quarn_uint32 SqlToCBulkConverterWrapper::Convert(const Support::BulkSourceBlock& in_block)
    {
        // An empty block is answered before any address is worked out, so ConvertWithFailures can
        // pass the empty parts before, between and after failures without a test of its own.
        const quarn_uint32 rows = in_block.m_rowCount;
        if (0 == rows)
        {
            return 0;
        }
        // The converter writes one array of lengths. It goes into the octet lengths if they are
        // bound, else into the indicators, else into scratch memory, and FinishLengths then turns
        // it into what the application asked for.
        SQLLEN* lengths = nullptr;
        quarn_size_t lengthStride = m_addresses.m_lengthStride;
        if (nullptr != m_addresses.m_octetLength)
        {
            lengths = AtRow(m_addresses.m_octetLength, m_rowsProcessed, lengthStride);
        }
        else if (nullptr != m_addresses.m_indicator)
        {
            lengths = AtRow(m_addresses.m_indicator, m_rowsProcessed, lengthStride);
        }
        else
        {
            // With neither array bound the lengths are still needed, because they are the only
            // sign of a NULL, which FinishLengths has to report. The scratch array only grows, and
            // it is indexed from the start of this block, not of the rowset.
            if (m_scratchLengths.size() < rows)
            {
                m_scratchLengths.resize(rows, 0);
            }
            lengths = m_scratchLengths.data();
            lengthStride = sizeof(SQLLEN);
        }
        // Data and lengths both start after the rows already done. After a first block of 100
        // rows, the second writes from element 100 of the bound arrays.
        char* target =
            (nullptr == m_addresses.m_data) ? nullptr : m_addresses.m_data + m_rowsProcessed * m_addresses.m_dataStride;
        // Read before the conversion, which moves m_currentRow; FinishLengths needs the number of
        // the block's first row.
        const quarn_uint32 firstRow = static_cast<quarn_uint32>(m_currentRow);
        const quarn_uint32 converted = ConvertFrom(in_block, target, lengths, lengthStride);
        // The lengths are finished before m_rowsProcessed moves on, since FinishLengths finds this
        // block's indicators by the old value.
        FinishLengths(firstRow, converted, lengths, lengthStride);
        m_rowsProcessed += converted;
        return converted;
    }

    // Merges cells that already failed at the source into the conversion. The failures must be in
    // rising row order, without duplicates and inside the block. For 10 rows with failures at 2
    // and 5, rows 0 and 1 are converted, 2 is posted, 3 and 4 are converted, 5 is posted, then 6
    // to 9 follow, and 10 is returned.
    quarn_uint32 SqlToCBulkConverterWrapper::ConvertWithFailures(const Support::BulkSourceBlock& in_block,
                                                                 const std::vector<DSI::BulkCellFailure>& in_failures)
    {
        if (in_failures.empty())
        {
            return Convert(in_block);
        }
        // PartOf can only cut these two layouts. A block of another layout is accepted solely
        // without failures, when it goes to Convert whole.
        if ((Support::BULK_LAYOUT_STRIDED != in_block.m_layout) && (Support::BULK_LAYOUT_PAIRS != in_block.m_layout))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        // The rows between the failures go as blocks of their own, so that
        // every record is posted at its row's turn.
        quarn_uint32 done = 0;
        Support::BulkStridedSourceBlock strided{};
        Support::BulkPairsSourceBlock pairs{};
        for (const DSI::BulkCellFailure& failure : in_failures)
        {
            // done is one past the last row handled, so this refuses a repeated or out-of-order
            // row as well as one past the end. It also keeps the unsigned subtraction below from
            // wrapping.
            if ((failure.m_row < done) || (failure.m_row >= in_block.m_rowCount))
            {
                QUARN_THROW_INVALID_ARGUMENT();
            }
            done += Convert(PartOf(in_block, done, failure.m_row - done, strided, pairs));
            PostCellError(failure.m_error);
            ++done;
        }
        // The rows after the last failure. If the last row itself failed, the part is empty and
        // Convert adds 0.
        return done + Convert(PartOf(in_block, done, in_block.m_rowCount - done, strided, pairs));
    }

    // Settles one cell that has no value to convert: either its number is delivered as text, or
    // its error is posted. Both ways advance the two row counters by one, so the next Convert
    // begins after this cell.
    void SqlToCBulkConverterWrapper::PostCellError(const std::exception_ptr& in_error)
    {
        // Called in a handler: the exception being handled is the cell's.
        auto post = [this]() {
            // The error is built from the exception in flight, which is why the lambda may run
            // only inside one of the catch blocks below.
            Support::ErrorException error = CurrentExceptionAsODBCError();
            error.SetRowNumber(m_currentRow, true);
            // The column index is zero-based here, while the diagnostic record counts columns from
            // 1.
            error.SetColumnNumber(static_cast<quarn_int32>(m_columnIndex) + 1, true);
            m_diagManager->PostError(error);
            m_listener.AddErrorRow();
        };
        try
        {
            // Rethrowing is how the stored exception gets its type back, so that the handlers can
            // pick it apart. in_error must hold an exception, because std::rethrow_exception has
            // no defined behaviour for a null pointer.
            std::rethrow_exception(in_error);
        }
        catch (const Support::NumberTextException& e)
        {
            // A number past the exact type still reads whole as text, made
            // only for a buffer that takes it.
            const std::string* text = TakesNumberText(m_targetCType) ? e.GetNumberText() : nullptr;
            if (nullptr != text)
            {
                DeliverNumberText(*text);
            }
            else
            {
                post();
            }
        }
        catch (...)
        {
            post();
        }
        ++m_currentRow;
        ++m_rowsProcessed;
    }

    // Writes the text at the cell's own place in the bound arrays and sets the lengths as
    // FinishLengths would for a value that is not NULL. It relies on PostCellError advancing
    // m_rowsProcessed only afterwards.
    void SqlToCBulkConverterWrapper::DeliverNumberText(const std::string& in_text)
    {
        char* target =
            (nullptr == m_addresses.m_data) ? nullptr : m_addresses.m_data + m_rowsProcessed * m_addresses.m_dataStride;
        SQLLEN length = 0;
        const bool written = WriteNumberText(in_text, m_targetCType, m_targetEncoding, m_keepLeadingZero, target,
                                             m_addresses.m_elementSize, length, &m_listener);
        // Whatever the writing posted is reported now, at this cell's turn, ahead of anything from
        // later rows.
        m_listener.Flush();
        // Without a written value the length and the indicator are left as they were.
        if (!written)
        {
            return;
        }
        SQLLEN* const octetLength = AtRow(m_addresses.m_octetLength, m_rowsProcessed, m_addresses.m_lengthStride);
        SQLLEN* const indicator = AtRow(m_addresses.m_indicator, m_rowsProcessed, m_addresses.m_lengthStride);
        // A separate indicator says only that the value is not NULL, which is 0. If both pointers
        // name one word, this is skipped and the word gets the length below.
        if ((nullptr != indicator) && (indicator != octetLength))
        {
            StoreLength(indicator, 0);
        }
        if (nullptr != octetLength)
        {
            StoreLength(octetLength, length);
        }
    }

    // Runs the converter over the block and takes it up again after each value that throws. With
    // rows 1 to 10 and a throw at row 4, the error is posted for row 4, done becomes 4, and the
    // next pass starts at row 5. The result counts failed rows too, because their places in the
    // bound arrays are used up.
    quarn_uint32 SqlToCBulkConverterWrapper::ConvertFrom(const Support::BulkSourceBlock& in_block, char* in_target,
                                                         SQLLEN* in_lengths, quarn_size_t in_lengthStride)
    {
        if ((Support::BULK_LAYOUT_STRIDED != in_block.m_layout) && (Support::BULK_LAYOUT_PAIRS != in_block.m_layout))
        {
            // A block of a layout the converter cannot read belongs to no
            // cell: what it throws ends the fetch.
            const quarn_uint32 converted = m_converter->Convert(in_block, in_target, m_addresses.m_elementSize,
                                                               m_addresses.m_dataStride, in_lengths, in_lengthStride,
                                                               &m_listener);
            m_listener.Flush();
            return converted;
        }
        const quarn_uint32 rows = in_block.m_rowCount;
        // first is the row number of the block's index 0. It stays fixed while m_currentRow moves,
        // so a row number can be turned back into an index.
        const quarn_signed_native first = m_currentRow;
        quarn_uint32 done = 0;
        while (done < rows)
        {
            Support::BulkStridedSourceBlock strided{};
            Support::BulkPairsSourceBlock pairs{};
            // Data, lengths and source are all advanced by the same done. If one were left behind,
            // values would land in another row's buffer.
            const Support::BulkSourceBlock& rest = RestOf(in_block, done, strided, pairs);
            try
            {
                done += m_converter->Convert(rest,
                                             (nullptr == in_target) ? nullptr
                                                                    : in_target + done * m_addresses.m_dataStride,
                                             m_addresses.m_elementSize, m_addresses.m_dataStride,
                                             AtRow(in_lengths, done, in_lengthStride), in_lengthStride, &m_listener);
                // The last row's result is still held when the converter returns, and no later row
                // in this block will push it out.
                m_listener.Flush();
                break;
            }
            catch (...)
            {
                // The listener's row names the value whose routine threw.
                const quarn_signed_native failed = m_currentRow;
                // A row outside what was still to be done cannot be blamed on a cell, so the
                // exception ends the fetch. The lower bound also guarantees progress: each handled
                // failure raises done by at least one, so the loop cannot repeat a row for ever.
                if ((failed < first + static_cast<quarn_signed_native>(done)) ||
                    (failed >= first + static_cast<quarn_signed_native>(rows)))
                {
                    throw;
                }
                // What the routine posted before it threw is lost, as on
                // the per-row path; the rows before it are reported.
                m_listener.Discard(failed);
                m_listener.Flush();
                Support::ErrorException error = CurrentExceptionAsODBCError();
                error.SetRowNumber(failed, true);
                error.SetColumnNumber(static_cast<quarn_int32>(m_columnIndex) + 1, true);
                m_diagManager->PostError(error);
                m_listener.AddErrorRow();
                // The index after the failed row. If that was the last one, done equals rows and
                // the loop ends without another call of the converter.
                done = static_cast<quarn_uint32>(failed - first) + 1;
                m_currentRow = failed + 1;
            }
        }
        return done;
    }

    // Turns the converter's lengths into the application's own arrangement, which depends on which
    // of the two arrays are bound and whether they are one. It must run before m_rowsProcessed is
    // raised, and in_firstRow is the 1-based row number of the first length.
    void SqlToCBulkConverterWrapper::FinishLengths(quarn_uint32 in_firstRow, quarn_uint32 in_count,
                                                   SQLLEN* in_lengths, quarn_size_t in_lengthStride)
    {
        SQLLEN* const octetLength = m_addresses.m_octetLength;
        SQLLEN* const indicator = m_addresses.m_indicator;
        if ((nullptr != indicator) && (octetLength == indicator))
        {
            // One buffer holds each row's length or SQL_NULL_DATA.
            return;
        }
        if ((nullptr != indicator) && (nullptr == octetLength))
        {
            // The lengths went into the indicators, which only say NULL or
            // not, as on the per-row path.
            for (quarn_uint32 row = 0; row < in_count; ++row)
            {
                SQLLEN* word = AtRow(in_lengths, row, in_lengthStride);
                if (SQL_NULL_DATA != LoadLength(word))
                {
                    StoreLength(word, 0);
                }
            }
            return;
        }
        // Both arrays are bound and separate. The converter marked a NULL in the length array, and
        // the mark is moved to the indicator. Lengths 5 and SQL_NULL_DATA become lengths 5 and 0
        // with indicators 0 and SQL_NULL_DATA.
        if (nullptr != indicator)
        {
            SQLLEN* indicators = AtRow(indicator, m_rowsProcessed, in_lengthStride);
            for (quarn_uint32 row = 0; row < in_count; ++row)
            {
                SQLLEN* length = AtRow(in_lengths, row, in_lengthStride);
                SQLLEN* rowIndicator = AtRow(indicators, row, in_lengthStride);
                if (SQL_NULL_DATA == LoadLength(length))
                {
                    StoreLength(length, 0);
                    StoreLength(rowIndicator, SQL_NULL_DATA);
                }
                else
                {
                    StoreLength(rowIndicator, 0);
                }
            }
            return;
        }
        // No indicator: a NULL cannot be told.
        const quarn_uint16 column = static_cast<quarn_uint16>(m_columnIndex + 1);
        for (quarn_uint32 row = 0; row < in_count; ++row)
        {
            if (SQL_NULL_DATA == LoadLength(AtRow(in_lengths, row, in_lengthStride)))
            {
                // The listener is set to the cell's row before the row is counted as failed,
                // because the conversion has already moved past it.
                m_listener.SetCurrentRow(in_firstRow + row);
                m_diagManager->PostError(Support::DIAG_INDICATOR_VAR_REQD, ODBC_ERROR, u"NullIndPtrNotSupplied", {},
                                         in_firstRow + row, column);
                m_listener.AddErrorRow();
            }
        }
        // Leaves the row number just after this block, undoing the moves made for NULL cells, so
        // the next block starts counting at the right row.
        m_listener.SetCurrentRow(in_firstRow + in_count);
    }
}
}
