// The row sources of the hash join's partitions. Each is a relational
// expression (the join moves it and reads its columns) and a row view (the
// hasher and the comparators read its current row's key bytes and hash).
// Both lay a row out alike, in a MemBlock that the partition state owns: the
// input columns the join needs, in input order, then the info column with the
// row's 8-byte hash; a long-data column is kept as an 8-byte locator into the
// join's long-data cache of that input. A variable-length column that is not
// a key may be given an inline limit: its cell then starts with a mark byte,
// followed by the value itself while it is at most that many bytes long, or
// by its locator into the cache beyond that, so that a text longer than its
// declared size never makes a row too wide for a record.
//
// HHRelationalDataSource reads a join input and copies each row into its
// one-row block; HHFileDataSource reads and writes one partition of the
// join's partition file. A row that could not fit a record of the file even
// alone is refused with "TempTableCellOverflow", naming its column.
#pragma once

#include <map>
#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/MemBlock.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/PartitionFile.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/RowView.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class JoinLongDataCache;

    class HHDataSource : public RowView, public ETRelationalExpr
    {
    public:
        /// A column map gives, per input column and then for the info column,
        /// the block column (-1: the column's data is not needed).
        using DataNeededMap = std::vector<quarn_int16>;

        /// Per block column, the most bytes a value is kept in the block
        /// with (0: the column is stored as its type says).
        using InlineLimits = std::vector<quarn_uint32>;

        /// The mark bytes of a cell of a column with an inline limit.
        static constexpr quarn_uint8 INLINE_MARK = 0;
        static constexpr quarn_uint8 LOCATOR_MARK = 1;

        ~HHDataSource() override;

        DSI::IColumn* GetColumn(quarn_uint16 in_column) override = 0;
        const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) override = 0;

        /// The kept hash, or the current row's info cell when reading from it.
        quarn_uint64 ReadInfoColumn() override;
        void SetHashValue(quarn_uint64 in_hash) override { m_hashValue = in_hash; }
        void SetReadFromInfoColumn(bool in_read) override { m_readFromInfoColumn = in_read; }
        bool IsReadFromInfoColumn() const override { return m_readFromInfoColumn; }

        /// The partition's next record into the block; true while more follow.
        virtual bool LoadBlock(MemBlock* io_block) = 0;

        /// The whole partition into the blocks, from the first on; the
        /// position after the last block filled goes to out_position.
        virtual MemBlockIterator LoadBlocks(std::vector<MemBlock*>& io_blocks, MemBlock* const*& out_position) = 0;
        virtual void WriteBlock(MemBlock* in_block) = 0;
        virtual void CloseSource() = 0;
        virtual bool IsFileDataSource() const = 0;

        /// A copy of its own kind: its own requests, the rest shared.
        virtual HHDataSource* Clone() const = 0;

        const DataNeededMap* GetDataNeededMap() const { return m_dataNeeded; }
        quarn_uint16 GetNumColumns() const { return m_columnCount; }
        const std::vector<bool>& GetLongDataColumns() const { return m_longDataBits; }
        const InlineLimits* GetInlineLimits() const { return m_inlineLimits; }
        JoinLongDataCache* GetLongDataCache() const { return m_longDataCache; }
        /// The request of a block column, made when first asked.
        ETDataRequest& GetDataRequest(size_t in_blockColumn);
        const Support::SharedPtr<PartitionFile>& GetPartitionFile() const { return m_partitionFile; }

        /// Gives the source its block (not owned); a second block throws "SetCache".
        void SetCache(MemBlock* in_block);

        /// A cell of a row of a block in this source's layout (an input
        /// column) into the caller's request; a locator is resolved through
        /// the long-data cache.
        bool RetrieveBlockCell(const MemBlock& in_block, quarn_uint16 in_column, quarn_uint32 in_row,
                               ETDataRequest& io_request);

        /// Clears the block, detaches it and returns it (null without one).
        MemBlock* ReleaseMemBlock();
        MemBlock* GetMemBlock() const { return m_memblock; }

        /// The row of the block that holds the current row.
        virtual quarn_uint32 GetBlockRow() const = 0;

        /// The current row into the block, where its copy is made only when
        /// asked (a streamed row that is only probed is never copied).
        virtual void EnsureRowCopied() {}

        /// The node conventions: no children, and no visitor, node type or
        /// bookmarks (the invalid-operation error naming the operation).
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override;
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_uint16 GetBookmarkSize() const override;
        void GetBookmark(quarn_uint8* out_bookmark) override;
        void GotoBookmark(const quarn_uint8* in_bookmark) override;

    protected:
        HHDataSource(const DataNeededMap* in_dataNeeded, quarn_uint16 in_columnCount,
                     JoinLongDataCache* in_longDataCache, Support::SharedPtr<PartitionFile> in_partitionFile,
                     const InlineLimits* in_inlineLimits);
        HHDataSource(const HHDataSource& in_other);

        /// Fills the requests and the long-data bits from the columns; a long
        /// column's locator request asks for at most in_locatorMaxSize bytes.
        void PrepareRequests(DSI::IColumns* in_columns, quarn_int64 in_locatorMaxSize);

        /// The bytes of a cell of the block's row into its block column's request.
        const void* ReadCell(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint32 in_row);

        /// A cell of the block's row into the caller's request; a locator is
        /// resolved through the long-data cache.
        bool RetrieveCell(quarn_uint16 in_column, quarn_uint32 in_row, ETDataRequest& io_request);

        /// The block column's inline limit (0: none).
        quarn_uint32 GetInlineLimit(size_t in_blockColumn) const
        {
            return (nullptr == m_inlineLimits) ? 0 : (*m_inlineLimits)[in_blockColumn];
        }

        bool m_readFromInfoColumn;
        quarn_uint64 m_hashValue;
        const DataNeededMap* m_dataNeeded;
        quarn_uint16 m_columnCount;
        JoinLongDataCache* m_longDataCache;
        Support::AutoPtr<Support::SqlTypeMetadata> m_referenceType;
        Support::AutoPtr<Support::SqlTypeMetadata> m_hashType;
        std::vector<bool> m_longDataBits;
        const InlineLimits* m_inlineLimits;
        /// The raw cells of the columns with an inline limit, mark included.
        Support::AutoPtr<Support::SqlTypeMetadata> m_markedCellType;
        /// A locator read from behind a mark.
        Support::AutoPtr<ETDataRequest> m_locatorRequest;
        /// Per block column: the type and most bytes of its request, and the
        /// request once made.
        std::vector<Support::SqlTypeMetadata*> m_requestTypes;
        std::vector<quarn_int64> m_requestMaxSizes;
        std::vector<Support::AutoPtr<ETDataRequest>> m_dataRequests;
        bool m_isOpen;
        Support::SharedPtr<PartitionFile> m_partitionFile;
        MemBlock* m_memblock;
    };

    class HHRelationalDataSource : public HHDataSource
    {
    public:
        /// Nothing but the partition file's reference is owned; a long-data
        /// column, or one with an inline limit, needs the cache, whose source
        /// should be the input.
        HHRelationalDataSource(ETRelationalExpr* in_input, JoinLongDataCache* in_longDataCache,
                               const DataNeededMap* in_dataNeeded, quarn_uint16 in_columnCount,
                               Support::SharedPtr<PartitionFile> in_partitionFile,
                               const InlineLimits* in_inlineLimits = nullptr);
        HHRelationalDataSource(const HHRelationalDataSource& in_other);
        ~HHRelationalDataSource() override;

        quarn_wstring GetLogString() const override { return quarn_wstring(u"HHRelationalDataSource"); }

        /// The input's current values, not the block's.
        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override;
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override;
        bool MarkCell(quarn_uint16 in_column) override;

        /// The input is opened and closed by its owner, not here.
        void Open(const Context&) override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        void Reset() override;
        void CloseSource() override { Close(); }

        void UpdateInfoColumn(const void* in_data, quarn_int32 in_length) override;

        /// Refused: "LoadBlock", "ReadBLock", "WriteBlock".
        bool LoadBlock(MemBlock* io_block) override;
        MemBlockIterator LoadBlocks(std::vector<MemBlock*>& io_blocks, MemBlock* const*& out_position) override;
        void WriteBlock(MemBlock* in_block) override;
        bool IsFileDataSource() const override { return false; }
        HHDataSource* Clone() const override { return new HHRelationalDataSource(*this); }
        quarn_uint32 GetBlockRow() const override { return 0; }

        /// With deferral a move leaves the row in the input: the columns kept
        /// as their type says (the keys among them) are read from there, and
        /// the first use of a marked or long cell, of the info cell or of the
        /// block copies the row (and checks that it fits a record). A copy of
        /// the source does not defer.
        void SetDeferRowCopy(bool in_defer) { m_deferRowCopy = in_defer; }
        void EnsureRowCopied() override;

    protected:
        /// Moves the input and, unless deferred, copies its row into the block.
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        /// The input's current row into the block.
        void CopyRow();

        /// A column with an inline limit into the block: the mark, then the
        /// value, or its locator once the value is longer than the limit.
        void WriteMarkedCell(quarn_uint16 in_input, quarn_uint32 in_inlineLimit);

        /// The row in the block must fit a record of the partition file alone.
        void CheckRowFitsRecord();

        /// The request of the map for the input column, made (asking for at
        /// most in_maxSize bytes) when a row first needs it.
        ETDataRequest& GetInputRequest(std::map<quarn_uint16, ETDataRequest>& io_requests, quarn_uint16 in_input,
                                       quarn_int64 in_maxSize);

        ETRelationalExpr* m_relational;
        std::map<quarn_uint16, ETDataRequest> m_longDataRequests;
        /// Per input column with an inline limit, its value in the input's own type.
        std::map<quarn_uint16, ETDataRequest> m_markedValueRequests;
        std::vector<quarn_uint8> m_scratch;
        std::vector<quarn_uint8> m_markedCell;
        bool m_deferRowCopy = false;
        bool m_rowCopied = true;
    };

    class HHFileDataSource : public HHDataSource
    {
    public:
        /// Over partition in_partitionNum of the source's partition file,
        /// with the source's columns, map and cache (none of them owned).
        HHFileDataSource(HHDataSource& in_source, quarn_uint64 in_partitionNum);
        HHFileDataSource(const HHFileDataSource& in_other);
        ~HHFileDataSource() override;

        quarn_wstring GetLogString() const override { return quarn_wstring(u"HHFileDataSource"); }

        bool RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request) override;
        DSI::IColumn* GetColumn(quarn_uint16 in_column) override;
        const void* GetColumn(quarn_uint32& out_length, quarn_uint16 in_column) override;
        DSI::IColumns* GetColumns() override { return m_columns; }
        quarn_uint16 GetColumnCount() const override;
        bool GetDataNeeded(quarn_uint16 in_column) override;

        /// False while the partition is being written.
        bool GetRowCount(quarn_uint64& out_rowCount) override;
        bool IsOffsetSupported() const override { return false; }
        bool MarkCell(quarn_uint16) override { return false; }

        void Open(const Context&) override;
        void Close() override {}
        bool IsOpen() const override { return m_isOpen; }

        /// Rewinds the partition and ends writing.
        void Reset() override;
        void CloseSource() override {}

        void UpdateInfoColumn(const void* in_data, quarn_int32 in_length) override;
        bool LoadBlock(MemBlock* io_block) override;
        MemBlockIterator LoadBlocks(std::vector<MemBlock*>& io_blocks, MemBlock* const*& out_position) override;

        /// Only while writing; the block must fit a record.
        void WriteBlock(MemBlock* in_block) override;
        bool IsFileDataSource() const override { return true; }
        HHDataSource* Clone() const override { return new HHFileDataSource(*this); }
        quarn_uint32 GetBlockRow() const override { return m_currentRow; }

        quarn_uint64 GetPartitionNumber() const { return m_partitionNum; }
        bool IsWriting() const { return m_isWriting; }

    protected:
        /// The next row of the block, loading the partition's next record
        /// when the block is used up.
        bool DoMove(const ETMoveRequest& in_request) override;

    private:
        quarn_uint64 m_partitionNum;
        bool m_moreRecords;
        quarn_uint32 m_currentRow;
        DSI::IColumns* m_columns;
        quarn_uint64 m_rowCount;
        bool m_isWriting;
    };
}
}
