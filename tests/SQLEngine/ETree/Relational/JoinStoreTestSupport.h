// Fixtures of the join's storage: blocks of text cells, their saved bytes,
// and a relation of byte values of any SQL types (long data included) that
// hands its values out in the pieces asked for and counts what it is asked.
#pragma once

#include "RelationalTestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "DSI/MemoryManager/MemoryFile.h"
#include "DSI/TemporaryTable/FileFactory.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "Support/AutoPtr.h"

namespace QuarnRelationalTest
{
    using Bytes = std::optional<std::string>;
    using ByteRow = std::vector<Bytes>;

    /// A partition file over a plain memory file.
    inline Support::SharedPtr<PartitionFile> NewPartitionFile()
    {
        return Support::SharedPtr<PartitionFile>(new PartitionFile(
            Support::AutoPtr<Support::IFile>(new DSI::MemoryFile(DSI::FileFactory::MEMORY_FILE_BLOCK_SIZE))));
    }

    /// The block's saved form.
    inline std::vector<quarn_uint8> SavedBytes(const MemBlock& in_block)
    {
        std::vector<quarn_uint8> bytes(static_cast<size_t>(in_block.GetSize()));
        EXPECT_EQ(bytes.size(), in_block.Save(bytes.data()));
        return bytes;
    }

    /// A block of in_columns columns holding the rows (a NULL is an empty optional).
    inline Support::AutoPtr<MemBlock> BlockOf(quarn_uint16 in_columns, const std::vector<ByteRow>& in_rows)
    {
        Support::AutoPtr<MemBlock> block = Support::MakeAutoPtr<MemBlock>(in_columns, 0);
        for (const ByteRow& row : in_rows)
        {
            EXPECT_EQ(in_columns, row.size());
            for (const Bytes& cell : row)
            {
                if (cell)
                {
                    block->WriteData(cell->data(), static_cast<quarn_uint32>(cell->size()));
                }
                else
                {
                    block->WriteData(nullptr, MemBlock::NULL_CELL);
                }
            }
        }
        return block;
    }

    /// The 8 bytes of a BIGINT value.
    inline std::string BigIntBytes(quarn_int64 in_value)
    {
        return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value));
    }

    /// Rows of byte values of the given SQL types (character types get a
    /// length of 20); column c is named "c<c>". A column whose entry of
    /// m_needed is false reports that its data is not needed.
    class BytesRelation : public ETRelationalExpr
    {
    public:
        BytesRelation(const std::vector<quarn_int16>& in_types, std::vector<ByteRow> in_rows) :
            m_rows(std::move(in_rows)), m_needed(in_types.size(), true), m_columns(true)
        {
            for (size_t c = 0; c < in_types.size(); ++c)
            {
                Support::AutoPtr<DSI::DSIColumnMetadata> metadata(new DSI::DSIColumnMetadata());
                metadata->m_name = quarn_wstring(u"c") + Support::NumberConverter::ConvertUInt64ToWString(c);
                Support::AutoPtr<Support::SqlTypeMetadata> type(TypeFactoryGuard::NewType(in_types[c]));
                if ((type->IsCharacterType() || type->IsBinaryType()) && !type->IsLOBType())
                {
                    type->SetLengthOrIntervalPrecision(20);
                }
                m_columns.AddColumn(
                    Support::AutoPtr<DSI::DSIColumn>(new DSI::DSIColumn(std::move(type), std::move(metadata))));
            }
            m_reads.assign(in_types.size(), 0);
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitTable(this); }
        ETNodeType GetNodeType() const override { return ET_NT_TABLE; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"BytesRelation"); }
        void Open(const Context&) override
        {
            m_isOpen = true;
            m_cursor = -1;
        }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override
        {
            ++m_resets;
            m_cursor = -1;
        }
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override { return m_columns.GetColumn(in_column); }
        DSI::IColumns* GetColumns() override { return &m_columns; }
        quarn_uint16 GetColumnCount() const override
        {
            return const_cast<DSI::DSIResultSetColumns&>(m_columns).GetColumnCount();
        }
        bool GetDataNeeded(quarn_uint16 in_column) override { return m_needed.at(in_column); }
        bool GetRowCount(quarn_uint64& out_rowCount) override
        {
            out_rowCount = m_rows.size();
            return true;
        }
        bool IsOffsetSupported() const override { return true; }
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override
        {
            EXPECT_TRUE((m_cursor >= 0) && (static_cast<size_t>(m_cursor) < m_rows.size())) << "no current row";
            ++m_reads.at(in_column);
            const Bytes& cell = m_rows.at(static_cast<size_t>(m_cursor)).at(in_column);
            if (!cell)
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            return io_request.SatisfyWith(cell->data(), static_cast<quarn_uint32>(cell->size()));
        }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        std::vector<ByteRow> m_rows;
        std::vector<bool> m_needed;
        std::vector<int> m_reads;
        bool m_isOpen = false;
        int m_resets = 0;
        quarn_int64 m_cursor = -1;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            if (static_cast<size_t>(m_cursor + 1) > m_rows.size())
            {
                return false;
            }
            ++m_cursor;
            return static_cast<size_t>(m_cursor) < m_rows.size();
        }

    private:
        DSI::DSIResultSetColumns m_columns;
    };

    /// The whole value of a column read through any reader with a
    /// RetrieveData (column, request), in pieces of at most in_piece bytes
    /// (-1: at once); empty optional for NULL.
    template <typename Reader>
    Bytes ReadWhole(Reader& io_reader, quarn_uint16 in_column, Support::SqlTypeMetadata* in_type,
                    quarn_int64 in_piece = -1)
    {
        ETDataRequest request(in_type, false);
        std::string value;
        for (quarn_int64 offset = 0;; offset += in_piece)
        {
            request.SetOffset(offset);
            request.SetMaxSize(in_piece);
            const bool more = io_reader.RetrieveData(in_column, request);
            if (request.GetSqlData()->IsNull())
            {
                return std::nullopt;
            }
            value.append(static_cast<const char*>(request.GetSqlData()->GetBuffer()),
                         request.GetSqlData()->GetLength());
            if (!more || (in_piece < 0))
            {
                return value;
            }
        }
    }
}
