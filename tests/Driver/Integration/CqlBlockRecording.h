// What the CQL row set's block fetch hands over and what RetrieveData gives,
// cell by cell, for the tests that compare the two: bindings that record
// every block (cells, the cells reported as failures, layouts and sizes) and
// a reading of every cell through RetrieveData.
#pragma once

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/IBulkBindings.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/BulkSourceBlock.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace CqlBlockRecording
{
    /// A cell's bytes; nothing for NULL.
    using Cell = std::optional<std::string>;

    /// What a fetch gave for every cell, by column and row, and the cells
    /// (column, row, both 0-based) that could not be read.
    struct Outcome
    {
        std::vector<std::vector<Cell>> m_cells;
        std::set<std::pair<size_t, size_t>> m_failed;
    };

    /// Every bound column is the result column of its number.
    class RecordingBindings : public Quarn::DSI::IBulkBindings
    {
    public:
        explicit RecordingBindings(quarn_uint16 in_count) : m_layouts(in_count), m_blocks(in_count)
        {
            m_outcome.m_cells.resize(in_count);
        }

        quarn_uint16 GetBindingCount() override { return static_cast<quarn_uint16>(m_outcome.m_cells.size()); }
        quarn_uint16 GetColumnIndex(quarn_uint16 in_binding) override { return in_binding; }

        quarn_uint32 Convert(quarn_uint16 in_binding, const Quarn::Support::BulkSourceBlock& in_block) override
        {
            return ConvertWithFailures(in_binding, in_block, {});
        }

        quarn_uint32 ConvertWithFailures(quarn_uint16 in_binding, const Quarn::Support::BulkSourceBlock& in_block,
                                         const std::vector<Quarn::DSI::BulkCellFailure>& in_failures) override
        {
            m_layouts[in_binding].push_back(in_block.m_layout);
            m_blocks[in_binding].push_back(in_block.m_rowCount);
            std::vector<Cell>& cells = m_outcome.m_cells[in_binding];
            size_t failure = 0;
            for (quarn_uint32 row = 0; row < in_block.m_rowCount; ++row)
            {
                if ((failure < in_failures.size()) && (in_failures[failure].m_row == row))
                {
                    ++failure;
                    m_outcome.m_failed.insert({in_binding, cells.size()});
                    cells.push_back(Cell());
                    continue;
                }
                cells.push_back(CellOf(in_block, row));
            }
            EXPECT_EQ(in_failures.size(), failure) << "failures beyond the block or out of order";
            return in_block.m_rowCount;
        }

        Outcome m_outcome;
        /// By binding, the layout and the row count of every block.
        std::vector<std::vector<quarn_uint32>> m_layouts;
        std::vector<std::vector<quarn_uint32>> m_blocks;

    private:
        static Cell CellOf(const Quarn::Support::BulkSourceBlock& in_block, quarn_uint32 in_row)
        {
            if (Quarn::Support::BULK_LAYOUT_PAIRS == in_block.m_layout)
            {
                const auto& pair = static_cast<const Quarn::Support::BulkPairsSourceBlock&>(in_block).m_pairs[in_row];
                return (Quarn::Support::BULK_NULL_LENGTH == pair.m_length)
                           ? Cell()
                           : Cell(std::string(static_cast<const char*>(pair.m_value), static_cast<size_t>(pair.m_length)));
            }
            const auto& strided = static_cast<const Quarn::Support::BulkStridedSourceBlock&>(in_block);
            const quarn_int32 length = *reinterpret_cast<const quarn_int32*>(
                reinterpret_cast<const char*>(strided.m_lengths) + in_row * strided.m_lengthStride);
            const char* data = static_cast<const char*>(strided.m_data) + in_row * strided.m_dataStride;
            return (Quarn::Support::BULK_NULL_LENGTH == length) ? Cell()
                                                                  : Cell(std::string(data, static_cast<size_t>(length)));
        }
    };

    /// Every cell of every remaining row through RetrieveData, whole; a cell
    /// it cannot read is a failure.
    inline Outcome RowByRow(Quarn::DSI::IResult& in_result)
    {
        using Quarn::Support::SqlData;
        Quarn::DSI::IColumns* columns = in_result.GetSelectColumns();
        Outcome outcome;
        outcome.m_cells.resize(columns->GetColumnCount());
        Quarn::Support::SqlDataFactory factory;
        std::vector<Quarn::Support::AutoPtr<SqlData>> values;
        for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
        {
            values.push_back(factory.CreateNewSqlData(columns->GetColumn(i)->GetMetadata()));
        }
        while (in_result.Move(Quarn::DSI::DSI_DIR_NEXT, 0))
        {
            for (quarn_uint16 i = 0; i < columns->GetColumnCount(); ++i)
            {
                SqlData* value = values[i].Get();
                value->SetNull(false);
                std::string bytes;
                try
                {
                    bool more = true;
                    while (more)
                    {
                        more = in_result.RetrieveData(i, value, static_cast<quarn_signed_native>(bytes.size()),
                                                      static_cast<quarn_unsigned_native>(-1));
                        if (value->IsNull())
                        {
                            break;
                        }
                        bytes.append(static_cast<const char*>(value->GetBuffer()), value->GetLength());
                        more = more && (0 != value->GetLength());
                    }
                }
                catch (const Quarn::Support::ErrorException&)
                {
                    outcome.m_failed.insert({i, outcome.m_cells[i].size()});
                    outcome.m_cells[i].push_back(Cell());
                    continue;
                }
                outcome.m_cells[i].push_back(value->IsNull() ? Cell() : Cell(bytes));
            }
        }
        return outcome;
    }

    /// The bytes of a cell that carry its value.  A GUID value is the 16
    /// bytes of the GUID and its validity flag; the padding after the flag
    /// is whatever the copy left there, on either path.
    inline Cell ValueBytes(bool in_guid, const Cell& in_cell)
    {
        constexpr size_t GUID_VALUE_BYTES = 16 + 1;
        if (!in_guid || !in_cell || (in_cell->size() < GUID_VALUE_BYTES))
        {
            return in_cell;
        }
        return Cell(in_cell->substr(0, GUID_VALUE_BYTES));
    }
}
