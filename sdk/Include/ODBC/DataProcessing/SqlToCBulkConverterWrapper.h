// SqlToCBulkConverterWrapper: one bound column of the block fetch.  It owns
// the column-at-a-time converter of its pair, knows where the column's
// buffers of the current rowset lie, and converts each block a result hands
// it at the rows after those already converted.  Its listener numbers the
// rows: every result a value posts becomes a record with its row and
// column, and the row is filed as a warning or error row for the row
// status array; plain string truncations are only collected, for the
// cursor to post in one batch.  A value whose routine throws is that cell's
// error; the rest of the block is still converted.
//
// SqlToCBulkConverterList is the cursor's list of wrappers, as the result
// sees it through IBulkBindings.
#pragma once

#include <string>
#include <vector>

#include <sqlext.h>

#include "DSI/Client/IBulkBindings.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

namespace Quarn
{
namespace Support
{
    class ConversionResult;
    class SqlCTypeMetadata;
    class SqlTypeMetadata;
    class TypeConversionInfo;
}

namespace DSI
{
    class ISqlToCBulkConverterFactory;
}

namespace ODBC
{
    class DiagManager;

    /// Where a bound column's values, lengths and indicators of the first
    /// row of a rowset lie, and the distances to the next row's.
    struct BulkColumnAddresses
    {
        /// Null when the column has no data buffer.
        char* m_data = nullptr;
        /// The room of one element in bytes.
        SQLLEN m_elementSize = 0;
        quarn_size_t m_dataStride = 0;
        SQLLEN* m_octetLength = nullptr;
        SQLLEN* m_indicator = nullptr;
        quarn_size_t m_lengthStride = sizeof(SQLLEN);
    };

    /// The listener of one wrapper's converter.
    class BulkConversionListener final : public Support::SqlToCBulkConversionListener
    {
    public:
        /// in_collectTruncations: the column's value is character or binary
        /// data delivered as such, whose cut the cursor posts in a batch as
        /// the per-row path does; any other column's truncation is posted
        /// at once like every other result.
        BulkConversionListener(quarn_uint16 in_columnIndex, quarn_signed_native* in_currentRow,
                               DiagManager* in_diagManager, bool in_collectTruncations);

        /// Kept until the row is done: as on the per-row path, a cell
        /// reports only the last result its routine posted.
        void Post(const Support::ConversionResult& in_result) override;
        void Clear() override;

        /// Reports the result kept: a plain string truncation is
        /// collected, anything else posted with its row and column.
        void Flush();
        /// Drops the result kept for in_row, whose routine threw.
        void Discard(quarn_signed_native in_row);

        /// The rows whose value was cut, in ascending order.
        const std::vector<quarn_uint32>& GetTruncatedRows() const { return m_truncatedRows; }
        void ClearTruncatedRows() { m_truncatedRows.clear(); }

    private:
        void Report(const Support::ConversionResult& in_result);

        std::vector<quarn_uint32> m_truncatedRows;
        Support::AutoPtr<Support::ConversionResult> m_pending;
        quarn_signed_native m_pendingRow = 0;
        bool m_collectTruncations;
    };

    class SqlToCBulkConverterWrapper
    {
    public:
        /// Asks the factory for the converter of the column's SQL type into
        /// the bound C type; InvalidTypeConversionException when there is none.
        SqlToCBulkConverterWrapper(quarn_uint16 in_columnIndex, const Support::SqlTypeMetadata& in_sqlMetadata,
                                   const Support::SqlCTypeMetadata& in_cMetadata,
                                   const BulkColumnAddresses& in_addresses, DiagManager* in_diagManager,
                                   const Support::TypeConversionInfo* in_typeInfo,
                                   DSI::ISqlToCBulkConverterFactory* in_factory);
        virtual ~SqlToCBulkConverterWrapper();

        SqlToCBulkConverterWrapper(const SqlToCBulkConverterWrapper&) = delete;
        SqlToCBulkConverterWrapper& operator=(const SqlToCBulkConverterWrapper&) = delete;

        quarn_uint16 GetColumnIndex() const { return m_columnIndex; }

        /// The next rows of the column; returns the rows converted.  Only a
        /// block the converter cannot read at all (its layout) throws.
        virtual quarn_uint32 Convert(const Support::BulkSourceBlock& in_block);

        /// Convert, with the rows of in_failures (ascending, within the
        /// block) posted as their cells' errors instead of converted.
        quarn_uint32 ConvertWithFailures(const Support::BulkSourceBlock& in_block,
                                         const std::vector<DSI::BulkCellFailure>& in_failures);

        /// The addresses of a new rowset: back to its first row, with the
        /// listener's rows forgotten.
        void SetAddresses(const BulkColumnAddresses& in_addresses);

        const BulkConversionListener& GetListener() const { return m_listener; }
        BulkConversionListener& GetListener() { return m_listener; }

    private:
        // The converter over the rows from in_first of the block, each cell
        // whose routine throws posted as its error.
        quarn_uint32 ConvertFrom(const Support::BulkSourceBlock& in_block, char* in_target, SQLLEN* in_lengths,
                                 quarn_size_t in_lengthStride);
        // The error of the cell at the current row, which is passed.
        void PostCellError(const std::exception_ptr& in_error);
        // The exact text of a number the source could not hold, into the
        // current row's element.
        void DeliverNumberText(const std::string& in_text);
        void FinishLengths(quarn_uint32 in_firstRow, quarn_uint32 in_count, SQLLEN* in_lengths,
                           quarn_size_t in_lengthStride);

        Support::AutoPtr<Support::ISqlToCBulkConverter> m_converter;
        quarn_uint16 m_columnIndex;
        BulkColumnAddresses m_addresses;
        DiagManager* m_diagManager;
        quarn_signed_native m_currentRow = 1;
        quarn_uint32 m_rowsProcessed = 0;
        BulkConversionListener m_listener;
        std::vector<SQLLEN> m_scratchLengths;
        SQLSMALLINT m_targetCType;
        Support::EncodingType m_targetEncoding;
        bool m_keepLeadingZero = false;
    };

    class SqlToCBulkConverterList final : public DSI::IBulkBindings
    {
    public:
        quarn_uint16 GetBindingCount() override { return static_cast<quarn_uint16>(m_wrappers.size()); }
        quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) override
        {
            return m_wrappers[in_binding]->GetColumnIndex();
        }
        quarn_uint32 Convert(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block) override
        {
            return m_wrappers[in_binding]->Convert(in_block);
        }
        quarn_uint32 ConvertWithFailures(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block,
                                         const std::vector<DSI::BulkCellFailure>& in_failures) override
        {
            return m_wrappers[in_binding]->ConvertWithFailures(in_block, in_failures);
        }

        std::vector<Support::AutoPtr<SqlToCBulkConverterWrapper>> m_wrappers;
    };
}
}
