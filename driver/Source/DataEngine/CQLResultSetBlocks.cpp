// The CQL row set's block fetch: the bound columns of the common fixed-size
// types decoded from the current page into one array per column, text and
// blob columns handed over as pointers into the page, and every other
// column staged through SqlData.  A block stops at the end of its page, so
// that the page outlives every pointer into it; the next call takes the next
// page.
#include "DataEngine/CQLResultSet.h"

#include "Core/Conversion/CODataConverter.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIStagedBlockFiller.h"
#include "DSI/Client/IBulkBindings.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        // The rows of one block: the staged fill's block, so that a fetch of
        // a mixed set of columns hands over blocks of one size.
        constexpr quarn_uint32 BLOCK_ROWS = DSI::DSIStagedBlockFiller::DEFAULT_BLOCK_ROWS;
    }

    enum class CQLBlockKind
    {
        FIXED,
        BYTES,
        STAGED
    };

    struct CQLResultSet::BlockColumn
    {
        quarn_uint16 m_binding = 0;
        quarn_uint16 m_column = 0;
        quarn_int16 m_sqlType = 0;
        CQLBlockKind m_kind = CQLBlockKind::STAGED;
        quarn_size_t m_valueSize = 0;
        std::vector<char> m_values;
        std::vector<quarn_int32> m_lengths;
        std::vector<Support::BulkSourcePair> m_pairs;
        // The values of the current block that could not be decoded, by
        // their row in the block.
        std::vector<DSI::BulkCellFailure> m_failures;
    };

    // The bindings of the staged columns as the staged fill sees them.  The
    // conversions of a block must run in binding order, as the diagnostics of
    // a row are posted in column order: before the fill hands over a staged
    // column, the direct columns before it get the same rows.
    class CQLResultSet::StagedBindings : public DSI::IBulkBindings
    {
    public:
        StagedBindings(CQLResultSet& in_owner, DSI::IBulkBindings* in_all, std::vector<quarn_uint16> in_bindings) :
            m_owner(in_owner), m_all(in_all), m_bindings(std::move(in_bindings))
        {
        }

        quarn_uint16 GetBindingCount() override { return static_cast<quarn_uint16>(m_bindings.size()); }

        quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) override
        {
            return m_all->GetColumnIndex(m_bindings[in_binding]);
        }

        quarn_uint32 Convert(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block) override
        {
            return ConvertWithFailures(in_binding, in_block, {});
        }

        quarn_uint32 ConvertWithFailures(quarn_uint16 in_binding, const Support::BulkSourceBlock& in_block,
                                         const std::vector<DSI::BulkCellFailure>& in_failures) override
        {
            if (0 == in_binding)
            {
                // The fill's next block: the rows after its last one.
                FinishBlock();
                m_blockRows = in_block.m_rowCount;
            }
            m_owner.ConvertDirect(m_nextBinding, m_bindings[in_binding], m_blockStart, m_blockRows);
            m_nextBinding = static_cast<quarn_uint16>(m_bindings[in_binding] + 1);
            return m_all->ConvertWithFailures(m_bindings[in_binding], in_block, in_failures);
        }

        // The direct columns after the last staged one, over the fill's last
        // block.
        void FinishBlock()
        {
            m_owner.ConvertDirect(m_nextBinding, m_all->GetBindingCount(), m_blockStart, m_blockRows);
            m_blockStart += m_blockRows;
            m_blockRows = 0;
            m_nextBinding = 0;
        }

        void Start(DSI::IBulkBindings* in_all)
        {
            m_all = in_all;
            m_blockStart = 0;
            m_blockRows = 0;
            m_nextBinding = 0;
        }

        CQLResultSet& m_owner;
        DSI::IBulkBindings* m_all;
        std::vector<quarn_uint16> m_bindings;
        quarn_uint32 m_blockStart = 0;
        quarn_uint32 m_blockRows = 0;
        quarn_uint16 m_nextBinding = 0;
    };

    namespace
    {
        // The failures among rows in_start to in_start + in_rows - 1 of a
        // block, by their row in that part.
        std::vector<DSI::BulkCellFailure> FailuresOf(const std::vector<DSI::BulkCellFailure>& in_failures,
                                                     quarn_uint32 in_start, quarn_uint32 in_rows)
        {
            std::vector<DSI::BulkCellFailure> failures;
            for (const DSI::BulkCellFailure& failure : in_failures)
            {
                if ((failure.m_row >= in_start) && (failure.m_row - in_start < in_rows))
                {
                    failures.push_back({failure.m_row - in_start, failure.m_error});
                }
            }
            return failures;
        }
    }

    CQLResultSet::~CQLResultSet() = default;

    void CQLResultSet::BlockPartDeleter::operator()(BlockColumn* in_column) const { delete in_column; }

    void CQLResultSet::BlockPartDeleter::operator()(StagedBindings* in_bindings) const { delete in_bindings; }

    void CQLResultSet::BlockPartDeleter::operator()(DSI::DSIStagedBlockFiller* in_filler) const { delete in_filler; }

    bool CQLResultSet::IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns)
    {
        const quarn_size_t count = m_columns.GetColumnCount();
        return !in_columns.empty() &&
               std::all_of(in_columns.begin(), in_columns.end(), [count](quarn_uint16 in_c) { return in_c < count; });
    }

    void CQLResultSet::PrepareBlockColumns(DSI::IBulkBindings* in_bindings)
    {
        const quarn_uint16 count = in_bindings->GetBindingCount();
        bool same = (count == m_blockColumns.size());
        for (quarn_uint16 i = 0; same && (i < count); ++i)
        {
            same = (m_blockColumns[i]->m_column == in_bindings->GetColumnIndex(i));
        }
        if (same)
        {
            m_stagedBindings->Start(in_bindings);
            return;
        }
        m_blockColumns.clear();
        std::vector<quarn_uint16> staged;
        Support::SqlDataFactory factory;
        const CassResult* page = m_context->m_result.Get();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            std::unique_ptr<BlockColumn, BlockPartDeleter> column(new BlockColumn());
            column->m_binding = i;
            column->m_column = in_bindings->GetColumnIndex(i);
            Support::SqlTypeMetadata* metadata = m_columns.GetColumn(column->m_column)->GetMetadata();
            column->m_sqlType = metadata->GetSqlType();
            const quarn_int32 cassType = cass_result_column_type(page, column->m_column);
            const quarn_size_t size = CODataConverter::GetDirectValueSize(cassType, column->m_sqlType);
            // The array holds what RetrieveData would: the column's own
            // value size, or the column is staged.
            if ((0 != size) && (factory.CreateNewSqlData(metadata)->GetLength() == size))
            {
                column->m_kind = CQLBlockKind::FIXED;
                column->m_valueSize = size;
                column->m_values.resize(static_cast<size_t>(BLOCK_ROWS) * size);
                column->m_lengths.resize(BLOCK_ROWS);
            }
            else if (CODataConverter::IsDirectBytesPair(cassType, column->m_sqlType))
            {
                column->m_kind = CQLBlockKind::BYTES;
                column->m_pairs.resize(BLOCK_ROWS);
            }
            else
            {
                staged.push_back(i);
            }
            m_blockColumns.push_back(std::move(column));
        }
        m_stagedBindings.reset(new StagedBindings(*this, in_bindings, std::move(staged)));
        if (!m_stagedBindings->m_bindings.empty() && !m_stagedFiller)
        {
            m_stagedFiller.reset(new DSI::DSIStagedBlockFiller(this, BLOCK_ROWS));
        }
    }

    bool CQLResultSet::NextBlockRow(quarn_uint32 in_blockRow)
    {
        ThrowIfCanceled();
        while (!cass_iterator_next(m_context->m_rowIterator.Get()))
        {
            // The page is given up only before the block points into it.
            if ((0 != in_blockRow) || !m_nextPage)
            {
                return false;
            }
            TakeNextPage();
        }
        const CassRow* row = cass_iterator_get_row(m_context->m_rowIterator.Get());
        for (const auto& column : m_blockColumns)
        {
            if (CQLBlockKind::STAGED == column->m_kind)
            {
                continue;
            }
            if (0 == in_blockRow)
            {
                column->m_failures.clear();
            }
            // A value that cannot be decoded is its cell's error, as on the
            // per-row path; the row and the block go on.
            try
            {
                DecodeBlockValue(*column, row, in_blockRow);
            }
            catch (...)
            {
                column->m_failures.push_back({in_blockRow, std::current_exception()});
            }
        }
        return true;
    }

    void CQLResultSet::DecodeBlockValue(BlockColumn& io_column, const CassRow* in_row, quarn_uint32 in_blockRow)
    {
        const CassValue* value = (nullptr == in_row) ? nullptr : cass_row_get_column(in_row, io_column.m_column);
        const bool isNull = (nullptr == value) || cass_value_is_null(value);
        if (CQLBlockKind::FIXED == io_column.m_kind)
        {
            io_column.m_lengths[in_blockRow] = Support::BULK_NULL_LENGTH;
            if (!isNull)
            {
                try
                {
                    CODataConverter::DecodeFixedValue(value, io_column.m_sqlType,
                                                      &io_column.m_values[in_blockRow * io_column.m_valueSize], m_log);
                }
                catch (const Support::ErrorException& e)
                {
                    CODataConverter::NameColumnOf(
                        e, CODataConverter::ResultColumnName(m_context->m_result.Get(), io_column.m_column));
                    throw;
                }
                io_column.m_lengths[in_blockRow] = static_cast<quarn_int32>(io_column.m_valueSize);
            }
            return;
        }
        io_column.m_pairs[in_blockRow] = {nullptr, Support::BULK_NULL_LENGTH};
        if (isNull)
        {
            return;
        }
        const cass_byte_t* bytes = nullptr;
        size_t size = 0;
        CODataConverter::ReadDirectBytes(value, io_column.m_sqlType, bytes, size, m_log);
        if (size >= static_cast<size_t>(std::numeric_limits<quarn_int32>::max()))
        {
            // A block length is 32 bits, and its top value marks NULL.
            QUARN_THROW_INVALID_ARGUMENT();
        }
        io_column.m_pairs[in_blockRow] = {bytes, static_cast<quarn_int32>(size)};
    }

    void CQLResultSet::ConvertDirect(quarn_uint16 in_from, quarn_uint16 in_to, quarn_uint32 in_start,
                                     quarn_uint32 in_rows)
    {
        if (0 == in_rows)
        {
            return;
        }
        DSI::IBulkBindings* bindings = m_stagedBindings->m_all;
        for (quarn_uint16 binding = in_from; binding < in_to; ++binding)
        {
            const BlockColumn& column = *m_blockColumns[binding];
            if (CQLBlockKind::FIXED == column.m_kind)
            {
                const Support::BulkStridedSourceBlock block{{Support::BULK_LAYOUT_STRIDED, in_rows},
                                                            &column.m_values[in_start * column.m_valueSize],
                                                            column.m_valueSize,
                                                            &column.m_lengths[in_start],
                                                            sizeof(quarn_int32)};
                bindings->ConvertWithFailures(binding, block, FailuresOf(column.m_failures, in_start, in_rows));
            }
            else if (CQLBlockKind::BYTES == column.m_kind)
            {
                const Support::BulkPairsSourceBlock block{{Support::BULK_LAYOUT_PAIRS, in_rows},
                                                          &column.m_pairs[in_start]};
                bindings->ConvertWithFailures(binding, block, FailuresOf(column.m_failures, in_start, in_rows));
            }
        }
    }

    quarn_unsigned_native CQLResultSet::DoBulkFetch(quarn_unsigned_native in_rowsetSize,
                                                    DSI::IBulkBindings* in_bindings)
    {
        QUARN_ASSERT(in_bindings);
        if ((0 == in_rowsetSize) || !StartRows())
        {
            return 0;
        }
        PrepareBlockColumns(in_bindings);
        const quarn_uint32 wanted =
            static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(in_rowsetSize, BLOCK_ROWS));
        quarn_uint32 rows = 0;
        auto next = [this, &rows, wanted]() {
            if ((rows >= wanted) || !NextBlockRow(rows))
            {
                return false;
            }
            ++rows;
            return true;
        };
        if (m_stagedBindings->m_bindings.empty())
        {
            while (next())
            {
            }
            ConvertDirect(0, in_bindings->GetBindingCount(), 0, rows);
        }
        else
        {
            m_stagedFiller->Fill(wanted, m_stagedBindings.get(), next);
            m_stagedBindings->FinishBlock();
        }
        return rows;
    }
}
}
