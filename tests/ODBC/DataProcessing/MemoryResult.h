// A result set held in memory for the fetch tests: columns of any SQL type
// made by the connection's factories, rows of raw value bytes (a missing
// value is NULL), read in chunks as a data store reads them.  It can also
// misbehave as a broken data store would: claim more data for ever while
// handing over nothing.  And it can warn while it makes a value, as the SQL
// engine does when a CAST rounds.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Client/DSIStagedBlockFiller.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IConnection.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/IWarningListener.h"
#include "Support/TypedDataWrapper/ConversionResult.h"
#include "Support/TypedDataWrapper/ConversionUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace QuarnOdbcTest
{
    using Cell = std::optional<std::string>;

    class MemoryResult : public Quarn::DSI::DSISimpleResultSet
    {
    public:
        MemoryResult(Quarn::DSI::IConnection* in_connection, const std::vector<SQLSMALLINT>& in_sqlTypes,
                     std::vector<std::vector<Cell>> in_rows)
            : m_columns(true), m_rows(std::move(in_rows))
        {
            for (size_t i = 0; i < in_sqlTypes.size(); ++i)
            {
                Quarn::Support::AutoPtr<Quarn::Support::SqlTypeMetadata> metadata(
                    in_connection->GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlTypes[i]));
                Quarn::Support::AutoPtr<Quarn::DSI::DSIColumnMetadata> columnMetadata(
                    new Quarn::DSI::DSIColumnMetadata(Quarn::DSI::DSIBinaryCollation::GetInstance()));
                columnMetadata->m_name = Quarn::Support::quarn_wstring(("c" + std::to_string(i + 1)).c_str());
                columnMetadata->m_label = columnMetadata->m_name;
                m_columns.AddColumn(Quarn::Support::AutoPtr<Quarn::DSI::DSIColumn>(
                    new Quarn::DSI::DSIColumn(std::move(metadata), std::move(columnMetadata))));
            }
        }

        bool HasRowCount() override { return false; }
        /// With m_blocks the result delivers blocks of m_blockRows rows.
        bool IsBulkFetchSupported(const std::vector<quarn_uint16>& in_columns) override
        {
            m_askedForBlocks.push_back(in_columns);
            return m_blocks;
        }
        Quarn::DSI::IColumns* GetSelectColumns() override { return &m_columns; }

        using DSISimpleResultSet::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Quarn::Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override
        {
            ++m_retrievals;
            if (nullptr != m_roundingListener)
            {
                // Posted as a CAST's conversion posts it: no row, no column.
                Quarn::Support::ConversionUtilities::CheckConversionResultUnsafe(
                    m_roundingListener, &Quarn::Support::ConversionResult::MAKE_FRACTIONAL_TRUNCATION(1), 0, -1);
            }
            if (m_endlessEmpty)
            {
                io_data->SetNull(false);
                io_data->SetLength(0);
                return true;
            }
            const Cell& cell = m_rows.at(m_position - 1).at(in_column);
            if (!cell)
            {
                io_data->SetNull(true);
                return false;
            }
            Quarn::Support::SqlTypeMetadata* metadata = io_data->GetMetadata();
            if (!metadata->IsCharacterOrBinaryType())
            {
                io_data->SetNull(false);
                std::memcpy(io_data->GetBuffer(), cell->data(), std::min<size_t>(cell->size(), io_data->GetLength()));
                return false;
            }
            const quarn_signed_native maxSize = (static_cast<quarn_unsigned_native>(-1) == in_maxSize)
                                                    ? Quarn::DSI::RETRIEVE_ALL_DATA
                                                    : static_cast<quarn_signed_native>(in_maxSize);
            return Quarn::DSI::DSITypeUtilities::OutputVarBinaryData(cell->data(), cell->size(), io_data, in_offset,
                                                                     maxSize);
        }

        /// With m_knowsTotal the result reports the length of the rest of a
        /// character or binary value, as a data store that knows it does.
        quarn_int64 RetrieveData(quarn_uint16 in_column, Quarn::Support::SqlData* io_data, quarn_uint64 in_offset,
                                 quarn_unsigned_native in_maxSize) override
        {
            const quarn_int64 chunk = DSISimpleResultSet::RetrieveData(in_column, io_data, in_offset, in_maxSize);
            if (!m_knowsTotal || m_endlessEmpty || io_data->IsNull() ||
                !io_data->GetMetadata()->IsCharacterOrBinaryType())
            {
                return chunk;
            }
            const quarn_int64 size = static_cast<quarn_int64>(m_rows.at(m_position - 1).at(in_column)->size());
            return std::max<quarn_int64>(size - static_cast<quarn_int64>(in_offset), 0);
        }

        /// Positions on a row (1-based) without the cursor, for the strategy tests.
        void PositionOn(size_t in_row) { m_position = in_row; }

        Quarn::DSI::DSIResultSetColumns m_columns;
        std::vector<std::vector<Cell>> m_rows;
        bool m_blocks = false;
        quarn_uint32 m_blockRows = 1024;
        /// The column sets the cursor asked about, and the BulkFetch calls.
        std::vector<std::vector<quarn_uint16>> m_askedForBlocks;
        int m_bulkFetches = 0;
        size_t m_position = 0;
        int m_retrievals = 0;
        int m_closes = 0;
        bool m_endlessEmpty = false;
        bool m_knowsTotal = false;
        /// When not 0, the move past that many rows fails with 08S01.
        size_t m_failAfter = 0;
        bool m_hasFailed = false;
        /// When set, every read of a value posts a fractional truncation here.
        Quarn::Support::IWarningListener* m_roundingListener = nullptr;

    protected:
        quarn_unsigned_native DoBulkFetch(quarn_unsigned_native in_rows, Quarn::DSI::IBulkBindings* in_bindings) override
        {
            ++m_bulkFetches;
            if (!m_filler)
            {
                m_filler = Quarn::Support::MakeAutoPtr<Quarn::DSI::DSIStagedBlockFiller>(this, m_blockRows);
            }
            return m_filler->Fill(in_rows, in_bindings, [this] { return MoveToNextRow(); });
        }

        void DoCloseCursor() override { ++m_closes; }
        bool MoveToNextRow() override
        {
            if ((0 != m_failAfter) && (m_position >= m_failAfter))
            {
                // Once: a broken-off result then reports its end, as one
                // whose link went does.
                if (!m_hasFailed)
                {
                    m_hasFailed = true;
                    throw Quarn::Support::ErrorException(Quarn::Support::DIAG_COMM_LINK_FAILURE, 1, u"LinkLost");
                }
                return false;
            }
            if (m_position >= m_rows.size())
            {
                m_position = m_rows.size() + 1;
                return false;
            }
            ++m_position;
            return true;
        }

    private:
        Quarn::Support::AutoPtr<Quarn::DSI::DSIStagedBlockFiller> m_filler;
    };

    /// The bytes of a fixed-size value.
    template <typename T>
    std::string Bytes(const T& in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(T));
    }
}
