// The hash join's row sources over a join input and over a partition of the
// partition file.
#include "SQLEngine/ETree/Relational/JoinAlgorithms/HHDataSource.h"

#include <algorithm>
#include <cstring>

#include <sql.h>
#include <sqlext.h>

#include "JoinValues.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/ETree/ETNodeType.h"
#include "SQLEngine/ETree/Relational/JoinAlgorithms/JoinLongDataCache.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// The bytes of a stored hash.
    const quarn_uint32 HH_HASH_LENGTH = 8;

    // The caller owns the new type; the callers here each put it straight into an AutoPtr member.
    Support::SqlTypeMetadata* NewSourceType(quarn_int16 in_sqlType)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType);
    }
}

    // HHDataSource.

    HHDataSource::HHDataSource(const DataNeededMap* in_dataNeeded, quarn_uint16 in_columnCount,
                               JoinLongDataCache* in_longDataCache, Support::SharedPtr<PartitionFile> in_partitionFile,
                               const InlineLimits* in_inlineLimits) :
        m_readFromInfoColumn(false),
        m_hashValue(0),
        m_dataNeeded(in_dataNeeded),
        m_columnCount(in_columnCount),
        m_longDataCache(in_longDataCache),
        m_inlineLimits(in_inlineLimits),
        m_isOpen(false),
        m_partitionFile(std::move(in_partitionFile)),
        m_memblock(nullptr)
    {
        // The map's last entry is the info column's place, so a usable map has at least one entry.
        // Several methods take size() - 1 as the number of input columns, and on an empty map that
        // unsigned subtraction would wrap.
        QUARN_ASSERT(in_dataNeeded && !in_dataNeeded->empty());
        // The limits are indexed by block column, not by input column, and so must cover the info
        // cell too.
        QUARN_ASSERT((nullptr == in_inlineLimits) || (in_inlineLimits->size() == in_columnCount));
    }

    // The copy shares the map, the limits, the cache, the partition file and the current block
    // with its source, but has types and requests of its own. The type clones have to exist before
    // the locator request and the list of request types, since both point at them.
    HHDataSource::HHDataSource(const HHDataSource& in_other) :
        RowView(in_other),
        ETRelationalExpr(),
        m_readFromInfoColumn(in_other.m_readFromInfoColumn),
        m_hashValue(in_other.m_hashValue),
        m_dataNeeded(in_other.m_dataNeeded),
        m_columnCount(in_other.m_columnCount),
        m_longDataCache(in_other.m_longDataCache),
        m_longDataBits(in_other.m_longDataBits),
        m_inlineLimits(in_other.m_inlineLimits),
        m_isOpen(in_other.m_isOpen),
        m_partitionFile(in_other.m_partitionFile),
        m_memblock(in_other.m_memblock)
    {
        if (!in_other.m_referenceType.IsNull())
        {
            m_referenceType.Reset(in_other.m_referenceType->Clone());
        }
        if (!in_other.m_hashType.IsNull())
        {
            m_hashType.Reset(in_other.m_hashType->Clone());
        }
        if (!in_other.m_markedCellType.IsNull())
        {
            m_markedCellType.Reset(in_other.m_markedCellType->Clone());
        }
        // PrepareRequests makes the reference type whenever it makes the locator request, so the
        // clone made above is there to be pointed at.
        if (nullptr != in_other.m_locatorRequest)
        {
            m_locatorRequest = Support::MakeAutoPtr<ETDataRequest>(m_referenceType.Get(), false);
        }
        // Requests of the copy's own, made as it first reads a column,
        // typed alike (the reference and hash types being the copy's clones).
        m_requestTypes.reserve(in_other.m_requestTypes.size());
        // A pointer to one of the source's own types becomes a pointer to the matching clone, or
        // it would dangle once the source is gone. Any other pointer is the type of an input
        // column and is kept as it is.
        for (Support::SqlTypeMetadata* type : in_other.m_requestTypes)
        {
            if (type == in_other.m_referenceType.Get())
            {
                type = m_referenceType.Get();
            }
            else if (type == in_other.m_hashType.Get())
            {
                type = m_hashType.Get();
            }
            else if (type == in_other.m_markedCellType.Get())
            {
                type = m_markedCellType.Get();
            }
            m_requestTypes.push_back(type);
        }
        m_requestMaxSizes = in_other.m_requestMaxSizes;
        // The slots start out null; GetDataRequest fills one when its column is first read.
        m_dataRequests.resize(m_requestTypes.size());
    }

    HHDataSource::~HHDataSource()
    {
        // The requests refer to the types: they go first.
        m_dataRequests.clear();
        m_locatorRequest.Reset();
    }

    // Chooses for each block column the type its cell is read with: the marked cell type, the
    // locator type, the input column's own type, or a 64-bit integer for the info cell. With the
    // map {0, -1, 1, 2} there are three input columns, the second is not stored, and block column
    // 2 is the info cell.
    void HHDataSource::PrepareRequests(DSI::IColumns* in_columns, quarn_int64 in_locatorMaxSize)
    {
        QUARN_ASSERT(in_columns);
        // The requests refer to the types replaced below.
        m_dataRequests.clear();
        std::vector<Support::SqlTypeMetadata*> types(m_columnCount, nullptr);
        std::vector<quarn_int64> maxSizes(m_columnCount, -1);
        // Indexed by block column. A marked column leaves its bit false, so a reader has to test
        // the inline limit before this bit.
        m_longDataBits.assign(m_columnCount, false);
        // The map's last entry belongs to the info column, which is no column of the input and
        // gets its type after the loop.
        const size_t inputColumns = m_dataNeeded->size() - 1;
        for (size_t column = 0; column < inputColumns; ++column)
        {
            const quarn_int16 blockColumn = (*m_dataNeeded)[column];
            if (blockColumn < 0)
            {
                continue;
            }
            QUARN_ASSERT(blockColumn < m_columnCount);
            Support::SqlTypeMetadata* type = in_columns->GetColumn(static_cast<quarn_uint16>(column))->GetMetadata();
            if (0 != GetInlineLimit(static_cast<size_t>(blockColumn)))
            {
                // The raw cell, mark and all; the value is handed out from
                // behind the mark, or through the cache by its locator.
                QUARN_ASSERT(m_longDataCache && !type->IsLOBType());
                if (m_markedCellType.IsNull())
                {
                    m_markedCellType.Reset(NewSourceType(SQL_VARBINARY));
                    // Room for the longest thing read through this type on the locator path: one
                    // mark byte and the locator behind it.
                    m_markedCellType->SetLengthOrIntervalPrecision(DSI::LongDataCache::LOCATOR_LENGTH + 1);
                }
                if (m_referenceType.IsNull())
                {
                    m_referenceType.Reset(NewSourceType(SQL_BINARY));
                    m_referenceType->SetLengthOrIntervalPrecision(DSI::LongDataCache::LOCATOR_LENGTH);
                }
                // One locator request serves all marked columns, since a locator is used up by the
                // cache lookup that follows its read.
                if (nullptr == m_locatorRequest)
                {
                    m_locatorRequest = Support::MakeAutoPtr<ETDataRequest>(m_referenceType.Get(), false);
                }
                type = m_markedCellType.Get();
            }
            else if (type->IsLOBType())
            {
                QUARN_ASSERT(m_longDataCache);
                if (m_referenceType.IsNull())
                {
                    m_referenceType.Reset(NewSourceType(SQL_BINARY));
                    m_referenceType->SetLengthOrIntervalPrecision(DSI::LongDataCache::LOCATOR_LENGTH);
                }
                m_longDataBits[static_cast<size_t>(blockColumn)] = true;
                type = m_referenceType.Get();
                // The size comes from the derived class: -1 for a source over an input, the
                // cache's size for one over a partition if there is a cache.
                maxSizes[static_cast<size_t>(blockColumn)] = in_locatorMaxSize;
            }
            types[static_cast<size_t>(blockColumn)] = type;
        }
        // A 64-bit integer has the 8 bytes of HH_HASH_LENGTH, which is what ReadInfoColumn asserts
        // when it reads the cell back.
        m_hashType.Reset(NewSourceType(SQL_BIGINT));
        const quarn_int16 infoColumn = m_dataNeeded->back();
        QUARN_ASSERT((infoColumn >= 0) && (infoColumn < m_columnCount));
        types[static_cast<size_t>(infoColumn)] = m_hashType.Get();
        for (size_t c = 0; c < types.size(); ++c)
        {
            // A block column that no input column maps to is a broken map.
            QUARN_ASSERT(nullptr != types[c]);
        }
        // Only the types are kept here: a streamed row that is never copied
        // reads its keys alone, and a chain of joins has a source at every
        // level as wide as all the rows below it.
        m_requestTypes = std::move(types);
        m_requestMaxSizes = std::move(maxSizes);
        // The vector was cleared at the top, so this leaves a null slot for each block column and
        // no request made for an earlier type survives.
        m_dataRequests.resize(m_requestTypes.size());
    }

    // Makes a column's request at its first use and then keeps it, so each column has one value
    // buffer that is reused from row to row. A pointer that ReadCell returns therefore holds until
    // the same column is read again, or until PrepareRequests drops the requests.
    ETDataRequest& HHDataSource::GetDataRequest(size_t in_blockColumn)
    {
        Support::AutoPtr<ETDataRequest>& request = m_dataRequests.at(in_blockColumn);
        if (request.IsNull())
        {
            request = Support::MakeAutoPtr<ETDataRequest>(m_requestTypes[in_blockColumn], false);
            request->SetMaxSize(m_requestMaxSizes[in_blockColumn]);
        }
        return *request;
    }

    // Gives the hash of the current row. Until a move has set the read flag, the hash is the one
    // held in m_hashValue; after it, the hash comes from the row's info cell, which is addressed
    // by the map's last index as if it were one more input column.
    quarn_uint64 HHDataSource::ReadInfoColumn()
    {
        if (!m_readFromInfoColumn)
        {
            return m_hashValue;
        }
        quarn_uint32 length = 0;
        const void* bytes = GetColumn(length, static_cast<quarn_uint16>(m_dataNeeded->size() - 1));
        QUARN_ASSERT((nullptr != bytes) && (HH_HASH_LENGTH == length));
        quarn_uint64 hash = 0;
        // The bytes are copied rather than cast, as the cell's buffer need not be aligned for a
        // 64-bit integer. The hash is kept in the machine's own byte order.
        std::memcpy(&hash, bytes, sizeof(hash));
        return hash;
    }

    // Reads a cell as it is stored and returns its bytes, or null for a null cell. The info column
    // is a valid in_column here, unlike in RetrieveBlockCell. A marked cell would come back with
    // its mark and a long one as its locator, so values of those columns are to be fetched through
    // RetrieveCell.
    const void* HHDataSource::ReadCell(quarn_uint32& out_length, quarn_uint16 in_column, quarn_uint32 in_row)
    {
        QUARN_ASSERT((in_column < m_dataNeeded->size()) && ((*m_dataNeeded)[in_column] >= 0) && m_memblock);
        const quarn_uint16 blockColumn = static_cast<quarn_uint16>((*m_dataNeeded)[in_column]);
        ETDataRequest& request = GetDataRequest(blockColumn);
        Support::SqlData* value = request.GetSqlData();
        // The request still holds the cell of an earlier row, so its value is reset before it is
        // filled again.
        JoinValues::ResetSqlData(value);
        m_memblock->RetrieveData(blockColumn, in_row, value, static_cast<quarn_uint32>(request.GetOffset()),
                                 JoinValues::JoinPieceSize(request));
        out_length = value->GetLength();
        return value->IsNull() ? nullptr : value->GetBuffer();
    }

    // Reads from the source's current block; RetrieveBlockCell does the same for a block the
    // caller names.
    bool HHDataSource::RetrieveCell(quarn_uint16 in_column, quarn_uint32 in_row, ETDataRequest& io_request)
    {
        QUARN_ASSERT(m_memblock);
        return RetrieveBlockCell(*m_memblock, in_column, in_row, io_request);
    }

    // Hands out a column's value whichever way the cell keeps it: behind an inline mark, in the
    // cache behind a locator, or plainly as its type says. The caller's offset and piece size
    // apply to the value, not to the stored cell. The result tells whether more of the value is
    // left, and is false for a null.
    bool HHDataSource::RetrieveBlockCell(const MemBlock& in_block, quarn_uint16 in_column, quarn_uint32 in_row,
                                         ETDataRequest& io_request)
    {
        QUARN_ASSERT((in_column < m_dataNeeded->size() - 1) && ((*m_dataNeeded)[in_column] >= 0));
        const quarn_uint16 blockColumn = static_cast<quarn_uint16>((*m_dataNeeded)[in_column]);
        if (0 != GetInlineLimit(blockColumn))
        {
            Support::SqlData* mark = GetDataRequest(blockColumn).GetSqlData();
            JoinValues::ResetSqlData(mark);
            // One byte is enough to tell the two kinds of marked cell apart, so a wide inline
            // value is not copied just to look at its mark.
            in_block.RetrieveData(blockColumn, in_row, mark, 0, 1);
            if (mark->IsNull())
            {
                io_request.GetSqlData()->SetNull(true);
                return false;
            }
            QUARN_ASSERT(1 == mark->GetLength());
            if (INLINE_MARK == *static_cast<const quarn_uint8*>(mark->GetBuffer()))
            {
                // The value starts one byte into the cell, so the caller's offset moves up by one:
                // offset 0 reads from byte 1 of the cell, offset 100 from byte 101.
                return in_block.RetrieveData(blockColumn, in_row, io_request.GetSqlData(),
                                             static_cast<quarn_uint32>(io_request.GetOffset()) + 1,
                                             JoinValues::JoinPieceSize(io_request));
            }
            Support::SqlData* locator = m_locatorRequest->GetSqlData();
            JoinValues::ResetSqlData(locator);
            // The locator is read from behind the mark to its end. The caller's offset is left for
            // the cache call below, where it counts within the full value.
            in_block.RetrieveData(blockColumn, in_row, locator, 1, -1);
            return m_longDataCache->RetrieveData(locator, io_request.GetSqlData(),
                                                 static_cast<quarn_int32>(io_request.GetOffset()),
                                                 JoinValues::JoinPieceSize(io_request));
        }
        if (!m_longDataBits[blockColumn])
        {
            return in_block.RetrieveData(blockColumn, in_row, io_request.GetSqlData(),
                                            static_cast<quarn_uint32>(io_request.GetOffset()),
                                            JoinValues::JoinPieceSize(io_request));
        }
        Support::SqlData* reference = GetDataRequest(blockColumn).GetSqlData();
        JoinValues::ResetSqlData(reference);
        const bool hasMoreData = in_block.RetrieveData(blockColumn, in_row, reference, 0, -1);
        // The cache needs a complete locator, so the cell must come out in a single read.
        QUARN_ASSERT(!hasMoreData);
        if (reference->IsNull())
        {
            io_request.GetSqlData()->SetNull(true);
            return false;
        }
        return m_longDataCache->RetrieveData(reference, io_request.GetSqlData(),
                                             static_cast<quarn_int32>(io_request.GetOffset()),
                                             JoinValues::JoinPieceSize(io_request));
    }

    // Gives the source the block it reads from and, for an input, copies rows into. A block in use
    // is not replaced: the caller has to take it back with ReleaseMemBlock first, else this
    // throws, even if the same block is passed again.
    void HHDataSource::SetCache(MemBlock* in_block)
    {
        if (nullptr != m_memblock)
        {
            QR_THROW_INVALID_OPERATION("SetCache");
        }
        m_memblock = in_block;
    }

    // Hands the block back emptied, so the next user starts with no rows, and leaves the source
    // without one. With no block set it returns null.
    MemBlock* HHDataSource::ReleaseMemBlock()
    {
        MemBlock* block = m_memblock;
        if (nullptr != block)
        {
            block->Clear();
        }
        m_memblock = nullptr;
        return block;
    }

    // A source takes the form of a relational expression so that it can be read like one, but it
    // does not act as a node of a tree or offer bookmarks. These operations throw.
    void HHDataSource::AcceptVisitor(ETNodeVisitor*) { QR_THROW_INVALID_OPERATION("AcceptVisitor"); }
    ETNodeType HHDataSource::GetNodeType() const { QR_THROW_INVALID_OPERATION("GetNodeType"); }
    ETNode* HHDataSource::GetChild(quarn_size_t) const { QR_THROW_INVALID_OPERATION("GetChild"); }
    quarn_uint16 HHDataSource::GetBookmarkSize() const { QR_THROW_INVALID_OPERATION("GetBookmarkSize"); }
    void HHDataSource::GetBookmark(quarn_uint8*) { QR_THROW_INVALID_OPERATION("GetBookmark"); }
    void HHDataSource::GotoBookmark(const quarn_uint8*) { QR_THROW_INVALID_OPERATION("GotoBookmark"); }

    // HHRelationalDataSource.

    HHRelationalDataSource::HHRelationalDataSource(ETRelationalExpr* in_input, JoinLongDataCache* in_longDataCache,
                                                   const DataNeededMap* in_dataNeeded, quarn_uint16 in_columnCount,
                                                   Support::SharedPtr<PartitionFile> in_partitionFile,
                                                   const InlineLimits* in_inlineLimits) :
        HHDataSource(in_dataNeeded, in_columnCount, in_longDataCache, std::move(in_partitionFile), in_inlineLimits),
        m_relational(in_input)
    {
        QUARN_ASSERT(m_relational);
        // The columns come from the input, so this has to wait until m_relational is set. The
        // locator requests get the same -1 as the other columns.
        PrepareRequests(m_relational->GetColumns(), -1);
    }

    // Finds or makes the request through which an input column's value is read. The size is
    // applied when the request is made and ignored afterwards, so a given map should be used with
    // one size per column. Map entries stay where they are when others are added, so the returned
    // reference stays good.
    ETDataRequest& HHRelationalDataSource::GetInputRequest(std::map<quarn_uint16, ETDataRequest>& io_requests,
                                                           quarn_uint16 in_input, quarn_int64 in_maxSize)
    {
        auto found = io_requests.find(in_input);
        if (io_requests.end() == found)
        {
            found = io_requests.emplace(in_input, ETDataRequest(m_relational->GetColumn(in_input)->GetMetadata(), false))
                        .first;
            found->second.SetMaxSize(in_maxSize);
        }
        return found->second;
    }

    // Both copies walk the same input: a move through one of them moves the other's row too.
    HHRelationalDataSource::HHRelationalDataSource(const HHRelationalDataSource& in_other) :
        HHDataSource(in_other),
        m_relational(in_other.m_relational),
        m_longDataRequests(in_other.m_longDataRequests),
        m_markedValueRequests(in_other.m_markedValueRequests)
    {
    }

    HHRelationalDataSource::~HHRelationalDataSource() = default;

    // Reads from the input's current row and not from the copied one, so it works before the row
    // is copied and also for columns the map leaves out.
    bool HHRelationalDataSource::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        return m_relational->RetrieveData(in_column, io_request);
    }

    DSI::IColumn* HHRelationalDataSource::GetColumn(quarn_uint16 in_column) { return m_relational->GetColumn(in_column); }

    DSI::IColumns* HHRelationalDataSource::GetColumns() { return m_relational->GetColumns(); }

    quarn_uint16 HHRelationalDataSource::GetColumnCount() const { return m_relational->GetColumnCount(); }

    bool HHRelationalDataSource::GetDataNeeded(quarn_uint16 in_column)
    {
        // The bound is inclusive because the index one past the input's columns stands for the
        // info column, which has the last entry of the map.
        QUARN_ASSERT(in_column <= GetColumnCount());
        return (*m_dataNeeded)[in_column] >= 0;
    }

    bool HHRelationalDataSource::GetRowCount(quarn_uint64& out_rowCount) { return m_relational->GetRowCount(out_rowCount); }

    bool HHRelationalDataSource::IsOffsetSupported() const { return m_relational->IsOffsetSupported(); }

    bool HHRelationalDataSource::MarkCell(quarn_uint16 in_column) { return m_relational->MarkCell(in_column); }

    void HHRelationalDataSource::Reset()
    {
        m_relational->Reset();
        // Means that no row is waiting to be copied. Otherwise a later GetColumn could call
        // CopyRow while the rewound input stands on no row.
        m_rowCopied = true;
    }

    // Returns a column of the current row, copying the row first if need be. While the copy is
    // still put off, plain columns come from the input, so a row that fails on its keys costs no
    // copy. Once the row is copied, all columns are read from row 0 of the block.
    const void* HHRelationalDataSource::GetColumn(quarn_uint32& out_length, quarn_uint16 in_column)
    {
        if (!m_rowCopied)
        {
            // A column kept as its type says (every key is) is read from the
            // input; a marked or long cell, and the info cell, need the copy.
            const size_t inputColumns = m_dataNeeded->size() - 1;
            // The info column's index equals inputColumns and yields -1 here, which sends it past
            // the shortcut to the copy.
            const quarn_int16 blockColumn = (in_column < inputColumns) ? (*m_dataNeeded)[in_column] : -1;
            if ((blockColumn >= 0) && (0 == GetInlineLimit(static_cast<size_t>(blockColumn))) &&
                !m_longDataBits[static_cast<size_t>(blockColumn)])
            {
                ETDataRequest& request = GetDataRequest(static_cast<size_t>(blockColumn));
                JoinValues::RetrieveWhole(m_relational, in_column, request, m_scratch);
                const Support::SqlData* value = request.GetSqlData();
                out_length = value->GetLength();
                return value->IsNull() ? nullptr : value->GetBuffer();
            }
            CopyRow();
        }
        return ReadCell(out_length, in_column, 0);
    }

    // The copy has to come before the update: CopyRow clears the block and writes a blank hash, so
    // a copy made afterwards would wipe out the hash stored here. The row number is 0 because the
    // block holds just the current row.
    void HHRelationalDataSource::UpdateInfoColumn(const void* in_data, quarn_int32 in_length)
    {
        EnsureRowCopied();
        QUARN_ASSERT(m_memblock);
        m_memblock->UpdateColumn(in_data, in_length, static_cast<quarn_uint16>(m_dataNeeded->back()), 0);
    }

    // An input is read row by row through Move. Loading and writing whole blocks belongs to a
    // source over a partition, so the three block operations throw here.
    bool HHRelationalDataSource::LoadBlock(MemBlock*) { QR_THROW_INVALID_OPERATION("LoadBlock"); }

    MemBlockIterator HHRelationalDataSource::LoadBlocks(std::vector<MemBlock*>&, MemBlock* const*&)
    {
        QR_THROW_INVALID_OPERATION("ReadBLock");
    }

    void HHRelationalDataSource::WriteBlock(MemBlock*) { QR_THROW_INVALID_OPERATION("WriteBlock"); }

    // Moves the input and either copies the new row at once or, with m_deferRowCopy set, leaves
    // that to the first call that needs the copy. From the first move on, the hash is read from
    // the row and not from m_hashValue.
    bool HHRelationalDataSource::DoMove(const ETMoveRequest& in_request)
    {
        const bool moved = m_relational->Move(in_request);
        SetReadFromInfoColumn(true);
        // Past the last row there is nothing left to copy.
        m_rowCopied = !moved;
        if (!moved)
        {
            return false;
        }
        if (!m_deferRowCopy)
        {
            CopyRow();
        }
        return true;
    }

    void HHRelationalDataSource::EnsureRowCopied()
    {
        if (!m_rowCopied)
        {
            CopyRow();
        }
    }

    // Builds the stored form of the input's current row. WriteData is given no column number, so
    // the cells must be written in block column order with none left out. That holds because the
    // map numbers the stored columns upwards in input order, a null still writes a cell, and the
    // info cell comes last.
    void HHRelationalDataSource::CopyRow()
    {
        QUARN_ASSERT(m_memblock);
        m_rowCopied = true;
        // The block is emptied first, so that the row being built is its row 0, the number
        // GetColumn and UpdateInfoColumn use.
        m_memblock->Clear();
        const size_t inputColumns = m_dataNeeded->size() - 1;
        for (size_t column = 0; column < inputColumns; ++column)
        {
            const quarn_int16 blockColumn = (*m_dataNeeded)[column];
            if (blockColumn < 0)
            {
                continue;
            }
            const quarn_uint16 input = static_cast<quarn_uint16>(column);
            const quarn_uint32 inlineLimit = GetInlineLimit(static_cast<size_t>(blockColumn));
            if (0 != inlineLimit)
            {
                WriteMarkedCell(input, inlineLimit);
                continue;
            }
            if (!m_longDataBits[static_cast<size_t>(blockColumn)])
            {
                ETDataRequest& request = GetDataRequest(static_cast<size_t>(blockColumn));
                JoinValues::RetrieveWhole(m_relational, input, request, m_scratch);
                m_memblock->WriteData(request.GetSqlData());
                continue;
            }
            // The long value is read in pieces of the cache's size.
            ETDataRequest& request =
                GetInputRequest(m_longDataRequests, input, m_longDataCache->GetSize());
            JoinValues::ResetSqlData(request.GetSqlData());
            request.SetOffset(0);
            // Fetches the first piece alone. CacheData is then given the column's number and this
            // piece, and the locator it returns becomes the cell. It has to run now, while the
            // input still stands on this row.
            m_relational->RetrieveData(input, request);
            if (request.GetSqlData()->IsNull())
            {
                m_memblock->WriteData(nullptr, MemBlock::NULL_CELL);
                continue;
            }
            m_memblock->WriteData(m_longDataCache->CacheData(input, request.GetSqlData()));
        }
        // The info cell is filled once the row's hash is known.
        const quarn_uint8 noHash[HH_HASH_LENGTH] = {};
        // The placeholder has the full length of a hash, so UpdateInfoColumn later replaces 8
        // bytes with 8 bytes and the row's size, checked next, stays as it is.
        m_memblock->WriteData(noHash, HH_HASH_LENGTH);
        CheckRowFitsRecord();
    }

    // Writes a text or binary value as a null cell, as a mark with the value behind it, or as a
    // mark with a cache locator behind it. With a limit of 100, a value of 100 bytes makes a cell
    // of 101 bytes, while one of 101 bytes goes to the cache. RetrieveBlockCell undoes this.
    void HHRelationalDataSource::WriteMarkedCell(quarn_uint16 in_input, quarn_uint32 in_inlineLimit)
    {
        // Read whole first; one past the limit is then cached.
        ETDataRequest& request = GetInputRequest(m_markedValueRequests, in_input, -1);
        JoinValues::RetrieveWhole(m_relational, in_input, request, m_scratch);
        const Support::SqlData* value = request.GetSqlData();
        if (value->IsNull())
        {
            m_memblock->WriteData(nullptr, MemBlock::NULL_CELL);
            return;
        }
        const quarn_uint32 length = value->GetLength();
        if (length <= in_inlineLimit)
        {
            // An empty value becomes a cell of the mark alone, which keeps it distinct from a
            // null.
            m_markedCell.resize(static_cast<size_t>(length) + 1);
            m_markedCell[0] = INLINE_MARK;
            if (0 != length)
            {
                std::memcpy(m_markedCell.data() + 1, value->GetBuffer(), length);
            }
        }
        else
        {
            // Longer than the block keeps: the cache reads it again from the input.
            const Support::SqlData* locator = m_longDataCache->CacheData(in_input, request.GetSqlData());
            // The copy below takes exactly LOCATOR_LENGTH bytes, and the reader expects a full
            // locator behind the mark.
            QUARN_ASSERT(!locator->IsNull() && (DSI::LongDataCache::LOCATOR_LENGTH == locator->GetLength()));
            m_markedCell.resize(DSI::LongDataCache::LOCATOR_LENGTH + 1);
            m_markedCell[0] = LOCATOR_MARK;
            std::memcpy(m_markedCell.data() + 1, locator->GetBuffer(), DSI::LongDataCache::LOCATOR_LENGTH);
        }
        m_memblock->WriteData(m_markedCell.data(), static_cast<quarn_uint32>(m_markedCell.size()));
    }

    // Refuses a row that would not fit a record of the partition file while the input's column can
    // still be named in the error. Without a partition file there is no such bound.
    void HHRelationalDataSource::CheckRowFitsRecord()
    {
        if (m_partitionFile.IsNull())
        {
            return;
        }
        const quarn_uint64 capacity = m_partitionFile->GetBlockSize(false);
        if (m_memblock->GetSize() <= capacity)
        {
            return;
        }
        // The first column whose bytes take the row past a record is named.
        quarn_uint64 used = 8 + 8 * static_cast<quarn_uint64>(m_columnCount);
        const size_t inputColumns = m_dataNeeded->size() - 1;
        for (quarn_uint16 blockColumn = 0; blockColumn < m_columnCount; ++blockColumn)
        {
            // A negative cell length counts as zero bytes.
            const quarn_int64 cellLength = std::max<quarn_int32>(0, m_memblock->GetCellLength(blockColumn, 0));
            if (used + static_cast<quarn_uint64>(cellLength) <= capacity)
            {
                used += static_cast<quarn_uint64>(cellLength);
                continue;
            }
            // The question mark stays when no input column maps to this block column, which is so
            // for the info cell.
            quarn_wstring name(u"?");
            for (size_t column = 0; column < inputColumns; ++column)
            {
                if ((*m_dataNeeded)[column] == blockColumn)
                {
                    m_relational->GetColumn(static_cast<quarn_uint16>(column))->GetName(name);
                }
            }
            // The fixed part alone may exceed the capacity, and the unsigned difference would then
            // wrap to a huge number.
            const quarn_uint64 room = (capacity > used) ? capacity - used : 0;
            QUARN_THROW(DSI::DSIException(
                quarn_wstring(u"TempTableCellOverflow"),
                std::vector<quarn_wstring>{name, Support::NumberConverter::ConvertUInt64ToWString(room),
                                           Support::NumberConverter::ConvertInt64ToWString(cellLength)}));
        }
        // Reached when the block calls the row too large although the cells added up here fit, so
        // the two ways of counting disagree.
        QR_THROW_LOGIC_ERROR();
    }

    // HHFileDataSource.

    HHFileDataSource::HHFileDataSource(HHDataSource& in_source, quarn_uint64 in_partitionNum) :
        HHDataSource(in_source.GetDataNeededMap(), in_source.GetNumColumns(), in_source.GetLongDataCache(),
                     in_source.GetPartitionFile(), in_source.GetInlineLimits()),
        m_partitionNum(in_partitionNum),
        m_moreRecords(true),
        m_currentRow(static_cast<quarn_uint32>(-1)),
        m_columns(in_source.GetColumns()),
        m_rowCount(0),
        m_isWriting(true)
    {
        QUARN_ASSERT(!m_partitionFile.IsNull());
        // The new source starts with the state of the one whose layout it takes over. Its own
        // first move turns the reading of stored hashes on.
        m_readFromInfoColumn = in_source.IsReadFromInfoColumn();
        // The cells hold the same layout that the first source wrote, so the requests are typed
        // from the same columns.
        PrepareRequests(m_columns, (nullptr == m_longDataCache) ? -1 : m_longDataCache->GetSize());
    }

    HHFileDataSource::HHFileDataSource(const HHFileDataSource& in_other) :
        HHDataSource(in_other),
        m_partitionNum(in_other.m_partitionNum),
        m_moreRecords(in_other.m_moreRecords),
        m_currentRow(in_other.m_currentRow),
        m_columns(in_other.m_columns),
        m_rowCount(in_other.m_rowCount),
        m_isWriting(in_other.m_isWriting)
    {
    }

    HHFileDataSource::~HHFileDataSource() = default;

    bool HHFileDataSource::RetrieveData(quarn_uint16 in_column, ETDataRequest& io_request)
    {
        QUARN_ASSERT((in_column < m_dataNeeded->size()) && ((*m_dataNeeded)[in_column] >= 0));
        // The value comes from the current row of the loaded block, so a successful move has to
        // come first.
        return RetrieveCell(in_column, m_currentRow, io_request);
    }

    DSI::IColumn* HHFileDataSource::GetColumn(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column < GetColumnCount());
        return m_columns->GetColumn(in_column);
    }

    quarn_uint16 HHFileDataSource::GetColumnCount() const { return m_columns->GetColumnCount(); }

    bool HHFileDataSource::GetDataNeeded(quarn_uint16 in_column)
    {
        QUARN_ASSERT(in_column <= GetColumnCount());
        return (*m_dataNeeded)[in_column] >= 0;
    }

    // The count is final once writing has ended, which the first move or Reset brings about. Until
    // then the caller is told that it is not known.
    bool HHFileDataSource::GetRowCount(quarn_uint64& out_rowCount)
    {
        if (m_isWriting)
        {
            return false;
        }
        out_rowCount = m_rowCount;
        return true;
    }

    // Puts the cursor before the first row, which is what the value -1 stands for. The partition's
    // place in the file is left alone; Reset is what rewinds it.
    void HHFileDataSource::Open(const Context&)
    {
        m_isOpen = true;
        m_currentRow = static_cast<quarn_uint32>(-1);
        m_moreRecords = true;
    }

    void HHFileDataSource::Reset()
    {
        // A partition of which nothing was written has no chain to rewind.
        if ((0 != m_rowCount) || m_partitionFile->HasPartition(m_partitionNum))
        {
            m_partitionFile->Reset(m_partitionNum);
        }
        m_currentRow = static_cast<quarn_uint32>(-1);
        m_moreRecords = true;
        // A rewind ends the writing phase, after which WriteBlock asserts.
        m_isWriting = false;
    }

    const void* HHFileDataSource::GetColumn(quarn_uint32& out_length, quarn_uint16 in_column)
    {
        if (nullptr == m_memblock)
        {
            QR_THROW_INVALID_OPERATION("GetColumn");
        }
        return ReadCell(out_length, in_column, m_currentRow);
    }

    void HHFileDataSource::UpdateInfoColumn(const void* in_data, quarn_int32 in_length)
    {
        QUARN_ASSERT(m_memblock);
        m_memblock->UpdateColumn(in_data, in_length, static_cast<quarn_uint16>(m_dataNeeded->back()), m_currentRow);
    }

    // Loads one block. The result is what DoMove keeps as m_moreRecords: whether the partition has
    // further blocks after this one.
    bool HHFileDataSource::LoadBlock(MemBlock* io_block)
    {
        QUARN_ASSERT(io_block);
        return m_partitionFile->LoadPartition(m_partitionNum, io_block);
    }

    // Offers the file the whole range of blocks, beginning with the first in the vector. The
    // blocks must stay in place while the result is used, as it points into the vector's storage.
    MemBlockIterator HHFileDataSource::LoadBlocks(std::vector<MemBlock*>& io_blocks, MemBlock* const*& out_position)
    {
        out_position = io_blocks.data();
        return m_partitionFile->LoadPartition(m_partitionNum, out_position, io_blocks.data() + io_blocks.size());
    }

    // Appends a block to the partition. This is allowed up to the first move or Reset, both of
    // which turn the source into a reader.
    void HHFileDataSource::WriteBlock(MemBlock* in_block)
    {
        QUARN_ASSERT(m_isWriting);
        QUARN_ASSERT(in_block);
        m_partitionFile->WriteBlock(m_partitionNum, *in_block);
        // Counted once the block is in the file: a refused block adds no rows.
        m_rowCount += in_block->GetNumRows();
    }

    // Steps to the next row, whatever the request asks for, and loads blocks as it goes. With a
    // block of 2 rows and a last one of 1 row, the moves yield rows 0 and 1, then load the second
    // block and yield its row 0, and then return false.
    bool HHFileDataSource::DoMove(const ETMoveRequest&)
    {
        QUARN_ASSERT(m_memblock);
        SetReadFromInfoColumn(true);
        m_isWriting = false;
        if ((0 == m_rowCount) && !m_partitionFile->HasPartition(m_partitionNum))
        {
            // Nothing was written to the partition.
            return false;
        }
        do
        {
            const quarn_uint32 old = m_currentRow;
            // Adding one to the unsigned -1 wraps to 0, the first row of the block about to be
            // loaded.
            m_currentRow = old + 1;
            if (static_cast<quarn_uint32>(-1) == old)
            {
                m_memblock->Clear();
                m_moreRecords = m_partitionFile->LoadPartition(m_partitionNum, m_memblock);
            }
            if (m_memblock->GetNumRows() > m_currentRow)
            {
                return true;
            }
            // The block is used up. The cursor goes back before the first row, which makes the
            // next round load a block; an empty block is passed over in the same way.
            m_currentRow = static_cast<quarn_uint32>(-1);
        } while (m_moreRecords);
        return false;
    }
}
}
