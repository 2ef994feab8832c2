// The staged block fill: rows moved and values retrieved one at a time,
// staged per column in the two standard layouts, and each block handed to
// the bindings column by column.
#include "DSI/Client/DSIStagedBlockFiller.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/IBulkBindings.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace DSI
{
    struct DSIStagedBlockFiller::ColumnStage
    {
        quarn_uint16 m_column = 0;
        Support::AutoPtr<Support::SqlData> m_value;
        /// Character and binary values go to the arena.
        bool m_variable = false;
        /// The bytes of one fixed-size value.
        quarn_size_t m_valueSize = 0;
        std::vector<char> m_values;
        std::vector<quarn_int32> m_lengths;
        /// Where each variable value starts in the arena.
        std::vector<quarn_size_t> m_offsets;
        std::vector<Support::BulkSourcePair> m_pairs;
        /// The values of the block that could not be read.
        std::vector<BulkCellFailure> m_failures;
    };

    DSIStagedBlockFiller::DSIStagedBlockFiller(IResult* in_result, quarn_uint32 in_blockRows,
                                               quarn_size_t in_byteBudget)
        : m_result(in_result), m_blockRows(std::max<quarn_uint32>(in_blockRows, 1)), m_byteBudget(in_byteBudget)
    {
        QUARN_ASSERT(m_result);
    }

    DSIStagedBlockFiller::~DSIStagedBlockFiller() = default;

    void DSIStagedBlockFiller::PrepareStages(IBulkBindings* in_bindings)
    {
        const quarn_uint16 count = in_bindings->GetBindingCount();
        bool same = (count == m_stages.size());
        for (quarn_uint16 i = 0; same && (i < count); ++i)
        {
            same = (m_stages[i]->m_column == in_bindings->GetColumnIndex(i));
        }
        if (same)
        {
            return;
        }
        static Support::SqlDataFactory s_factory;
        IColumns* columns = m_result->GetSelectColumns();
        m_stages.clear();
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            auto stage = Support::MakeAutoPtr<ColumnStage>();
            stage->m_column = in_bindings->GetColumnIndex(i);
            Support::SqlTypeMetadata* metadata = columns->GetColumn(stage->m_column)->GetMetadata();
            stage->m_value = s_factory.CreateNewSqlData(metadata);
            stage->m_variable = metadata->IsCharacterOrBinaryType();
            stage->m_valueSize = stage->m_variable ? 0 : stage->m_value->GetLength();
            stage->m_lengths.resize(m_blockRows);
            if (stage->m_variable)
            {
                stage->m_offsets.resize(m_blockRows);
                stage->m_pairs.resize(m_blockRows);
            }
            else
            {
                stage->m_values.resize(static_cast<size_t>(m_blockRows) * std::max<quarn_size_t>(stage->m_valueSize, 1));
            }
            m_stages.push_back(std::move(stage));
        }
    }

    void DSIStagedBlockFiller::StageValue(ColumnStage& io_stage, quarn_uint32 in_row)
    {
        Support::SqlData* value = io_stage.m_value.Get();
        value->SetNull(false);
        const quarn_unsigned_native all = static_cast<quarn_unsigned_native>(-1);
        bool more = m_result->RetrieveData(io_stage.m_column, value, static_cast<quarn_signed_native>(0), all);
        if (value->IsNull())
        {
            io_stage.m_lengths[in_row] = Support::BULK_NULL_LENGTH;
            return;
        }
        if (!io_stage.m_variable)
        {
            const quarn_size_t size = std::min<quarn_size_t>(value->GetLength(), io_stage.m_valueSize);
            std::memcpy(&io_stage.m_values[in_row * io_stage.m_valueSize], value->GetBuffer(), size);
            io_stage.m_lengths[in_row] = static_cast<quarn_int32>(size);
            return;
        }
        const quarn_size_t start = m_arena.size();
        quarn_size_t length = 0;
        for (;;)
        {
            const char* bytes = static_cast<const char*>(value->GetBuffer());
            m_arena.insert(m_arena.end(), bytes, bytes + value->GetLength());
            length += value->GetLength();
            if (!more || (0 == value->GetLength()))
            {
                break;
            }
            more = m_result->RetrieveData(io_stage.m_column, value, static_cast<quarn_signed_native>(length), all);
        }
        if (length >= static_cast<quarn_size_t>(std::numeric_limits<quarn_int32>::max()))
        {
            // A block length is 32 bits, and its top value marks NULL.
            QUARN_THROW_INVALID_ARGUMENT();
        }
        io_stage.m_offsets[in_row] = start;
        io_stage.m_lengths[in_row] = static_cast<quarn_int32>(length);
    }

    void DSIStagedBlockFiller::HandOver(IBulkBindings* in_bindings, quarn_uint32 in_rows)
    {
        for (quarn_uint16 i = 0; i < m_stages.size(); ++i)
        {
            ColumnStage& stage = *m_stages[i];
            if (stage.m_variable)
            {
                // The arena has stopped moving: the addresses are taken now.
                for (quarn_uint32 row = 0; row < in_rows; ++row)
                {
                    const quarn_int32 length = stage.m_lengths[row];
                    stage.m_pairs[row] = {(Support::BULK_NULL_LENGTH == length) ? nullptr
                                                                                 : m_arena.data() + stage.m_offsets[row],
                                          length};
                }
                const Support::BulkPairsSourceBlock block{{Support::BULK_LAYOUT_PAIRS, in_rows}, stage.m_pairs.data()};
                in_bindings->ConvertWithFailures(i, block, stage.m_failures);
            }
            else
            {
                const Support::BulkStridedSourceBlock block{{Support::BULK_LAYOUT_STRIDED, in_rows},
                                                            stage.m_values.data(),
                                                            stage.m_valueSize,
                                                            stage.m_lengths.data(),
                                                            sizeof(quarn_int32)};
                in_bindings->ConvertWithFailures(i, block, stage.m_failures);
            }
        }
    }

    quarn_unsigned_native DSIStagedBlockFiller::Fill(quarn_unsigned_native in_rows, IBulkBindings* in_bindings,
                                                     const std::function<bool()>& in_moveToNextRow)
    {
        QUARN_ASSERT(in_bindings);
        PrepareStages(in_bindings);
        quarn_unsigned_native fetched = 0;
        bool ended = false;
        while (!ended && (fetched < in_rows))
        {
            m_arena.clear();
            for (const Support::AutoPtr<ColumnStage>& stage : m_stages)
            {
                stage->m_failures.clear();
            }
            quarn_uint32 staged = 0;
            const quarn_unsigned_native wanted = std::min<quarn_unsigned_native>(m_blockRows, in_rows - fetched);
            while ((staged < wanted) && ((0 == staged) || (m_arena.size() < m_byteBudget)))
            {
                if (!in_moveToNextRow())
                {
                    ended = true;
                    break;
                }
                for (const Support::AutoPtr<ColumnStage>& stage : m_stages)
                {
                    // A value that cannot be read is its cell's error, as
                    // on the per-row path; the row and the block go on.
                    try
                    {
                        StageValue(*stage, staged);
                    }
                    catch (...)
                    {
                        stage->m_failures.push_back({staged, std::current_exception()});
                        stage->m_lengths[staged] = Support::BULK_NULL_LENGTH;
                    }
                }
                ++staged;
            }
            if (0 == staged)
            {
                break;
            }
            HandOver(in_bindings, staged);
            fetched += staged;
        }
        return fetched;
    }
}
}
