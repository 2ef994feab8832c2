// The swap manager of a temporary table: block pool, growth under the memory
// budget, swapping through the assistant's choice, reading back by row.
//
// Accounting follows the blocks exactly: a block is accounted before it is
// made and its bytes are handed back when making it fails, so an error in
// the middle of an append leaves the token holding only the blocks that
// exist.  At most one block of a compressed layout holds the column coder
// at a time: the block open for appending, or else the coder holder; a
// block stops appending only after it has given the coder back.
#include "DSI/TemporaryTable/SwapManager.h"

#include "DSI/Startup/DSIDriverSingleton.h"
#include "DSI/Core/DSIException.h"
#include "DSI/MemoryManager/IMemoryContext.h"
#include "DSI/TemporaryTable/SwapDeviceFactory.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <algorithm>
#include <limits>

namespace Quarn
{
namespace DSI
{
namespace SwapManagerDetail
{
    // Stores rows in blocks that move between m_blockPool, where emptied blocks wait, and
    // m_blocksInService, where they carry rows. AppendRow fills m_mraBlock and opens another block
    // when it is full; MoveToRow ends appending and finds the row's block in memory or loads it
    // from the swap device. Both paths get blocks from GetFreeBlock, which tries the pool, then
    // new memory, then swapping out a victim. FinishWriting bars further appends until Reset,
    // which empties the blocks for reuse. A second manager can be built from an existing one and
    // take over its spare blocks, but not its rows.
    constexpr const char* NAMESPACE = "Quarn";
    constexpr const char* CLASS = "SwapManager";

    /// The largest block a swap device reads back.
    constexpr quarn_int64 MAX_STORED_BLOCK_BYTES = 0x7FFFFFFF;

    MemoryManager* ManagerOrProcess(MemoryManager* in_memoryManager)
    {
        return (nullptr != in_memoryManager) ? in_memoryManager : MemoryManager::GetInstance();
    }

    // The memory manager takes 32-bit block counts, so a larger size_t would be cut off silently
    // by the cast; the assertion states the limit.
    quarn_uint32 BlockCountOf(size_t in_count)
    {
        QUARN_ASSERT(in_count <= std::numeric_limits<quarn_uint32>::max());
        return static_cast<quarn_uint32>(in_count);
    }
}

using namespace SwapManagerDetail;

    // Sets up the block layout and reserves memory, but builds no block: the first AppendRow does
    // that through AllocateToMinimumNumberOfOwnedBlocks. A null in_memoryManager selects the
    // process-wide one.
    SwapManager::SwapManager(IMemoryContext* in_memoryContext, quarn_uint64 in_hintBlockSize, IColumns* in_columns,
                             IColumn* in_longDataKeyColumn, quarn_uint32 in_maxCachedLOBSize, size_t in_minBlocks,
                             Support::AutoPtr<ISwapAssistant> in_swapAssistant, bool in_useCompression,
                             MemoryManager* in_memoryManager) :
        m_memoryManager(ManagerOrProcess(in_memoryManager)),
        m_rowCount(0),
        m_blockCount(0),
        m_swapAssistant(std::move(in_swapAssistant)),
        m_mraBlock(nullptr),
        m_readBlock(nullptr),
        m_minBlocks(in_minBlocks),
        m_memoryContext(in_memoryContext),
        m_memoryToken(0),
        m_hasReservation(false),
        m_appendsClosed(false)
    {
        QUARN_ASSERT((nullptr != in_columns) && (0 < in_hintBlockSize) && !m_swapAssistant.IsNull() &&
                     (nullptr != in_memoryContext));
        m_blockProperties.Reset(new RowBlockProperties(in_columns, in_longDataKeyColumn, in_maxCachedLOBSize,
                                                       in_hintBlockSize, in_useCompression));
        // A value longer than its column's declared size is kept whole.
        m_blockProperties->KeepOverlongValues();
        m_memoryToken = MemoryManager::GetUniqueMemoryToken();
        try
        {
            // A compressed layout needs one block more than the minimum, for the coder holder: a
            // minimum of 2 reserves 3 blocks with compression and 2 without.
            const size_t reserve = m_minBlocks + (in_useCompression ? 1 : 0);
            if (0 < reserve)
            {
                m_memoryManager->ReserveBlocks(m_memoryContext, m_memoryToken, BlockCountOf(reserve),
                                               m_blockProperties->GetBlockMemorySize());
                // Set only once the reservation has succeeded, because the first allocation passes
                // this flag on to draw on it.
                m_hasReservation = true;
            }
        }
        catch (...)
        {
            // The destructor does not run for an object whose constructor throws, so the token has
            // to be released here.
            m_memoryManager->ReleaseMemoryToken(m_memoryToken);
            throw;
        }
        LogBlockStatistics("SwapManager");
    }

    // Builds an empty manager with the same layout as io_source, its own copy of the properties,
    // its own token and a clone of the assistant. Its minimum is met in three stages: what the
    // memory manager grants at once, then blocks taken from the source, then a waiting request for
    // the rest.
    SwapManager::SwapManager(SwapManager& io_source, size_t in_minBlocks) :
        m_memoryManager(io_source.m_memoryManager),
        m_rowCount(0),
        m_blockCount(0),
        m_mraBlock(nullptr),
        m_readBlock(nullptr),
        m_blockProperties(new RowBlockProperties(*io_source.m_blockProperties)),
        m_minBlocks(in_minBlocks),
        m_memoryContext(io_source.m_memoryContext),
        m_memoryToken(0),
        m_hasReservation(false),
        m_appendsClosed(false)
    {
        m_swapAssistant = io_source.m_swapAssistant->Clone();
        QUARN_ASSERT(!m_swapAssistant.IsNull());
        QUARN_LOG_DEBUG(DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "SwapManager",
                        "From %p, To %p, Min Block count %zu.", static_cast<void*>(&io_source), static_cast<void*>(this),
                        in_minBlocks);
        m_memoryToken = MemoryManager::GetUniqueMemoryToken();
        const quarn_uint64 blockMemory = m_blockProperties->GetBlockMemorySize();
        try
        {
            // A source closed for appending no longer needs its coder holder, so it is taken over
            // instead of allocating another. The accounting moves first; if that throws, the
            // holder still belongs to the source.
            if (io_source.m_appendsClosed && (nullptr != io_source.m_cacheDS))
            {
                m_memoryManager->TransferAllocationBetweenRequesters(io_source.m_memoryToken, m_memoryToken,
                                                                     m_memoryContext, blockMemory);
                m_cacheDS = std::move(io_source.m_cacheDS);
                // The holder was built with the source's properties, so it is pointed at this
                // manager's copy, which lives as long as this manager does.
                m_cacheDS->SetProperties(m_blockProperties.Get());
            }
            const size_t needed = m_minBlocks + (NeedsHolder() ? 1 : 0);
            quarn_uint32 granted = 0;
            if (0 < needed)
            {
                // The grant may be smaller than the request. The final false says that no
                // reservation backs it, in contrast to the first allocation of the other
                // constructor.
                granted = m_memoryManager->AllocateBlocks(m_memoryContext, m_memoryToken, BlockCountOf(needed),
                                                          blockMemory, false);
                try
                {
                    AllocateBlocks(granted, NeedsHolder());
                }
                catch (...)
                {
                    // AllocateBlocks has already removed the blocks it made, so the whole grant is
                    // handed back, not just the part that failed.
                    ReleaseBytes(granted);
                    throw;
                }
            }
            if (granted < needed)
            {
                quarn_uint64 moved = 0;
                bool refused = false;
                // Each pass takes one block, and the first goes to the coder holder if that is
                // still needed. The source refuses once it is down to its own minimum or can
                // neither spare nor swap out a block.
                while (NeedsHolder() || (GetOwnedBlockCount() < m_minBlocks))
                {
                    if (!io_source.TransferBlock(*this))
                    {
                        refused = true;
                        break;
                    }
                    ++moved;
                }
                if (0 < moved)
                {
                    // TransferBlock moves only the block itself; its memory is charged to this
                    // token here, in one sum for all blocks moved. This has to happen even after a
                    // refusal, since the earlier blocks have already changed hands.
                    m_memoryManager->TransferAllocationBetweenRequesters(io_source.m_memoryToken, m_memoryToken,
                                                                         m_memoryContext, moved * blockMemory);
                }
                if (refused)
                {
                    // The rest is what this manager cannot do without: it
                    // waits for it as a reservation does, while the memory
                    // of other statements may come back.
                    const quarn_uint64 owned = GetOwnedBlockCount();
                    // With a minimum of 3, an owned count of 1 and the holder in place, 2 blocks
                    // are missing; without the holder it is 3.
                    const size_t missing = (NeedsHolder() ? 1 : 0) + ((owned < m_minBlocks) ? (m_minBlocks - owned) : 0);
                    m_memoryManager->AllocateBlocksWaiting(m_memoryContext, m_memoryToken, missing * blockMemory);
                    try
                    {
                        AllocateBlocks(BlockCountOf(missing), NeedsHolder());
                    }
                    catch (...)
                    {
                        ReleaseBytes(missing);
                        throw;
                    }
                }
            }
        }
        catch (...)
        {
            // The blocks taken over stay with this manager and go with its
            // token; the source keeps what it still owns.
            m_cacheDS.Reset();
            m_blockPool.clear();
            m_memoryManager->ReleaseMemoryToken(m_memoryToken);
            throw;
        }
        LogBlockStatistics("SwapManager");
    }

    // Blocks are destroyed before m_blockProperties because each was given a raw pointer to it.
    // The swap device goes last, while this manager, which it was given as its buffer provider,
    // still exists.
    SwapManager::~SwapManager()
    {
        m_memoryManager->ReleaseMemoryToken(m_memoryToken);
        m_cacheDS.Reset();
        m_blockPool.clear();
        m_blocksInService.clear();
        m_blockProperties.Reset();
        m_swapAssistant.Reset();
        m_swapDevice.Reset();
    }

    void SwapManager::ThrowMemAllocErr() const
    {
        QUARN_THROW(DSIException(Support::DIAG_MEM_ALLOC_ERR, quarn_wstring(u"DSIMemAllocErr")));
    }

    // Takes a number of blocks, despite its name, and converts it to bytes at the layout's block
    // size. A count of zero never reaches the memory manager, so callers need not test for it.
    void SwapManager::ReleaseBytes(quarn_uint64 in_blockCount)
    {
        if (0 < in_blockCount)
        {
            m_memoryManager->ReleaseBlock(m_memoryToken, in_blockCount * m_blockProperties->GetBlockMemorySize());
        }
    }

    // Does no accounting: the caller must have obtained the memory for the block beforehand and
    // must hand it back if this throws.
    Support::AutoPtr<RowBlock> SwapManager::MakeBlock()
    {
        return Support::AutoPtr<RowBlock>(new RowBlock(m_blockProperties.Get()));
    }

    void SwapManager::LogBlockStatistics(const char* in_methodName, const char* in_result) const
    {
        QUARN_LOG_TRACE(DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, in_methodName,
                        "Owned blocks %llu, Minimum blocks %zu%s%s", static_cast<unsigned long long>(GetOwnedBlockCount()),
                        m_minBlocks, (nullptr == in_result) ? "" : ", Result ", (nullptr == in_result) ? "" : in_result);
    }

    // Builds blocks for memory already granted, giving the first to the coder holder when
    // in_holderNeeded is set and the others to the pool. It either makes all in_count blocks or
    // leaves the pool and holder as they were; the caller then returns the bytes. For example, 3
    // blocks with a holder needed give one holder and two pool blocks.
    bool SwapManager::AllocateBlocks(quarn_uint32 in_count, bool in_holderNeeded)
    {
        const size_t poolBefore = m_blockPool.size();
        const bool hadHolder = (nullptr != m_cacheDS);
        try
        {
            for (quarn_uint32 i = 0; i < in_count; ++i)
            {
                Support::AutoPtr<RowBlock> block = MakeBlock();
                if ((0 == i) && in_holderNeeded)
                {
                    m_cacheDS = std::move(block);
                }
                else
                {
                    m_blockPool.push_back(std::move(block));
                }
            }
        }
        catch (...)
        {
            // Shrinking to the old size drops just the blocks added by this call. The holder is
            // dropped only if it was not there before.
            m_blockPool.resize(poolBefore);
            if (!hadHolder)
            {
                m_cacheDS.Reset();
            }
            throw;
        }
        LogBlockStatistics("AllocateBlocks");
        // True means the holder is still lacking, which happens only when one was needed and
        // nothing was granted.
        return in_holderNeeded && (0 == in_count);
    }

    // Brings the manager up to m_minBlocks plus a coder holder if one is needed. It first asks for
    // everything in one request, then adds single blocks until the target is met or one is
    // refused. It returns false on a refusal, and the blocks gained until then are kept.
    bool SwapManager::AllocateToMinimumNumberOfOwnedBlocks()
    {
        bool holderNeeded = NeedsHolder();
        if ((GetOwnedBlockCount() >= m_minBlocks) && !holderNeeded)
        {
            LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Already above minimum blocks");
            return true;
        }
        const quarn_uint64 blockMemory = m_blockProperties->GetBlockMemorySize();
        const size_t count = m_minBlocks + (holderNeeded ? 1 : 0);
        if ((0 == GetOwnedBlockCount()) && (0 < count))
        {
            // The reservation is drawn on once; later growth asks afresh.
            const quarn_uint32 granted = m_memoryManager->AllocateBlocks(m_memoryContext, m_memoryToken,
                                                                         BlockCountOf(count), blockMemory,
                                                                         m_hasReservation);
            // Cleared before any block is built, so a failure below cannot lead to the reservation
            // being drawn on twice.
            m_hasReservation = false;
            try
            {
                holderNeeded = AllocateBlocks(granted, holderNeeded);
            }
            catch (...)
            {
                ReleaseBytes(granted);
                throw;
            }
        }
        const size_t owned = static_cast<size_t>(GetOwnedBlockCount());
        // The grant may have been partial, so the shortfall is worked out again: an owned count of
        // 1 against a minimum of 3, with the holder still lacking, leaves 2 + 1 = 3 blocks.
        const size_t remaining = ((owned < m_minBlocks) ? (m_minBlocks - owned) : 0) + (holderNeeded ? 1 : 0);
        QUARN_LOG_DEBUG(DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "AllocateToMinimumNumberOfOwnedBlocks",
                        "Blocks to allocate %zu", remaining);
        for (size_t i = 0; i < remaining; ++i)
        {
            // The assistant is asked first, so its refusal ends the attempt before any memory has
            // been accounted.
            if (!m_swapAssistant->CanAllocateBlock(*m_blockProperties) ||
                !m_memoryManager->TryAllocateBlocks(m_memoryContext, m_memoryToken, blockMemory))
            {
                LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Failed");
                return false;
            }
            Support::AutoPtr<RowBlock> block;
            try
            {
                block = MakeBlock();
            }
            catch (...)
            {
                ReleaseBytes(1);
                throw;
            }
            // Asked anew in each round, because the first block made may fill the holder and the
            // following ones must then go to the pool.
            if (NeedsHolder())
            {
                m_cacheDS = std::move(block);
            }
            else
            {
                m_blockPool.push_back(std::move(block));
            }
        }
        LogBlockStatistics("AllocateToMinimumNumberOfOwnedBlocks", "Success");
        return true;
    }

    // Adds one row and returns the block that holds it. The usual path is a single call on the
    // open block; only when there is none, or it is full, does the method go on to open another.
    // It throws once FinishWriting has closed the manager.
    RowBlock* SwapManager::AppendRow()
    {
        if (m_appendsClosed)
        {
            QUARN_THROW_INVALID_OPERATION("SwapManager::AppendRow");
        }
        // Appending ends any read in progress, so the assistant learns that this block is no
        // longer in use before a new block may have to be found by swapping.
        if (nullptr != m_readBlock)
        {
            m_swapAssistant->OnFinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
        if ((nullptr != m_mraBlock) && m_mraBlock->AppendRow())
        {
            ++m_rowCount;
            return m_mraBlock;
        }
        if (0 == GetOwnedBlockCount())
        {
            // The result is not needed: a shortfall is dealt with later, when AppendRowInNewBlock
            // finds no holder or GetFreeBlock tries its other sources.
            AllocateToMinimumNumberOfOwnedBlocks();
        }
        if (nullptr != m_mraBlock)
        {
            // Full: it gives its coder back before another block may take it
            // or it may be chosen for swapping.
            if (m_blockProperties->UseCompression())
            {
                CacheWriteDS(*m_mraBlock);
            }
            FinishAppending();
        }
        // Rows are numbered from zero, so the current count is the number of the next row: after
        // 100 rows the new block starts at row 100.
        return AppendRowInNewBlock(m_rowCount);
    }

    // Opens a block at in_startRow and puts the first row in it. The counters, m_mraBlock and the
    // assistant are updated only after that row has been accepted, so a failure before then leaves
    // no trace of the block in them.
    RowBlock* SwapManager::AppendRowInNewBlock(quarn_uint64 in_startRow)
    {
        const bool compressed = m_blockProperties->UseCompression();
        // Without the holder there is no coder to give to the new block, so the call fails before
        // a block is taken.
        if (compressed && (nullptr == m_cacheDS))
        {
            ThrowMemAllocErr();
        }
        RowBlock* block = GetFreeBlock();
        try
        {
            if (compressed)
            {
                // The coder has to be in the block before it is prepared for writing, and from
                // here on the holder is without it.
                block->TransferPlait(*m_cacheDS);
            }
            block->PrepareWrite();
            // The block starts with a range of zero rows; the AppendRow call below adds the first
            // one.
            block->SetRowRange(in_startRow, 0);
            // An empty block that refuses its first row cannot be helped by opening another, so
            // this is an error and not a reason to retry.
            if (!block->AppendRow())
            {
                QUARN_THROW_INVALID_OPERATION("SwapManager::AppendRowInNewBlock");
            }
        }
        catch (...)
        {
            // The block goes back to the pool, its coder back to the holder.
            Support::AutoPtr<RowBlock> owned = RemoveBlockFromService(block);
            // The failure may have come before the coder was moved, so IsWritable decides whether
            // there is one to return.
            if (compressed && owned->IsWritable())
            {
                m_cacheDS->TransferPlait(*owned);
            }
            owned->Reset();
            m_blockPool.push_back(std::move(owned));
            throw;
        }
        ++m_rowCount;
        ++m_blockCount;
        m_mraBlock = block;
        m_swapAssistant->AddBlock(block);
        return block;
    }

    // Closes a compressed block for writing by serializing its rows and returning its coder to
    // m_cacheDS. It requires a compressed layout, an existing holder and a block that is still
    // writable, and throws otherwise; callers therefore test IsWritable first.
    void SwapManager::CacheWriteDS(RowBlock& io_block)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "CacheWriteDS");
        if (!m_blockProperties->UseCompression())
        {
            QUARN_THROW_INVALID_OPERATION("SwapManager::CacheWriteDS");
        }
        if (nullptr == m_cacheDS)
        {
            ThrowMemAllocErr();
        }
        if (!io_block.IsWritable())
        {
            QUARN_THROW_INVALID_OPERATION("SwapManager::CacheWriteDS");
        }
        // Serializing comes first, while the block still has its coder; after the transfer it can
        // no longer be written.
        io_block.Serialize();
        m_cacheDS->TransferPlait(io_block);
    }

    // Returns a block already placed in m_blocksInService, trying the cheapest source first: the
    // pool, then new memory, then a swapped-out block. If the caller cannot use it,
    // RemoveBlockFromService must take it out again.
    RowBlock* SwapManager::GetFreeBlock()
    {
        if (!m_blockPool.empty())
        {
            m_blocksInService.push_back(std::move(m_blockPool.back()));
            m_blockPool.pop_back();
            return m_blocksInService.back().Get();
        }
        if (m_swapAssistant->CanAllocateBlock(*m_blockProperties) &&
            m_memoryManager->TryAllocateBlocks(m_memoryContext, m_memoryToken, m_blockProperties->GetBlockMemorySize()))
        {
            try
            {
                m_blocksInService.push_back(MakeBlock());
            }
            catch (...)
            {
                ReleaseBytes(1);
                throw;
            }
            return m_blocksInService.back().Get();
        }
        // Swapping needs a block in service to evict and a memory manager that permits it. Failing
        // that, the error below ends the method, which is why no return follows it.
        if (!m_blocksInService.empty() && m_memoryManager->IsSwappingAllowed())
        {
            return GetBlockBySwapping();
        }
        ThrowMemAllocErr();
    }

    // Writes the block chosen by the assistant to the swap device, empties it and returns it. The
    // block stays in m_blocksInService throughout, so neither ownership nor accounting changes.
    RowBlock* SwapManager::GetBlockBySwapping()
    {
        // The device is created on first need and then kept, so a table that fits in memory never
        // has one.
        if (m_swapDevice.IsNull())
        {
            m_swapDevice = SwapDeviceFactory::CreateSwapDevice(this);
            if (m_swapDevice.IsNull())
            {
                ThrowMemAllocErr();
            }
        }
        RowBlock* victim = m_swapAssistant->ReleaseBlock();
        if (nullptr == victim)
        {
            QUARN_LOG_ERROR(DSIDriverSingleton::GetDriverLog(), NAMESPACE, CLASS, "GetBlockBySwapping", "%s",
                            "m_swapAssistant->ReleaseBlock() returned NULL.");
            ThrowMemAllocErr();
        }
        if (m_blockProperties->UseCompression() && victim->IsWritable())
        {
            // The victim may be the block open for appending. Its coder must go back to the holder
            // before the block is emptied, or the next block could not be opened.
            CacheWriteDS(*victim);
        }
        m_swapDevice->FlushBlock(*victim);
        // The victim is emptied below: nothing may go on appending to it or
        // reading from it.
        if (victim == m_mraBlock)
        {
            FinishAppending();
        }
        if (victim == m_readBlock)
        {
            m_readBlock = nullptr;
        }
        victim->Reset();
        return victim;
    }

    // Makes a block readable from whatever state it is in. A readable block is left alone, while a
    // compressed one still being written is first serialized and stripped of its coder.
    void SwapManager::PrepareForRead(RowBlock& io_block)
    {
        if (io_block.IsReadable())
        {
            return;
        }
        if (io_block.IsWritable())
        {
            CacheWriteDS(io_block);
        }
        io_block.PrepareRead();
    }

    // Positions io_block on the block containing in_rowNumber and makes it the current read block.
    // Returns false if the caller's block already has the row and true if io_block was replaced,
    // so the caller knows when to renew what it derived from the old block. With 10 rows, numbers
    // 0 to 9 are accepted.
    bool SwapManager::MoveToRow(RowBlock*& io_block, quarn_uint64 in_rowNumber, bool in_release)
    {
        if (in_rowNumber >= m_rowCount)
        {
            QUARN_THROW(DSIException(Support::DIAG_GENERAL_ERROR, quarn_wstring(u"SwapInvalidRowNum")));
        }
        // A block stops appending only once it has given its coder back, so
        // that no two blocks hold one.
        if ((nullptr != m_mraBlock) && m_blockProperties->UseCompression() && m_mraBlock->IsWritable())
        {
            CacheWriteDS(*m_mraBlock);
        }
        // Reading closes the open block even if it has room left, so the next AppendRow starts a
        // new one.
        FinishAppending();
        if ((nullptr != io_block) && io_block->HasRow(in_rowNumber))
        {
            PrepareForRead(*io_block);
            m_readBlock = io_block;
            return false;
        }
        if ((nullptr != io_block) && in_release)
        {
            // The old block is released before the new one is fetched, since the fetch may have to
            // swap a block out.
            m_swapAssistant->OnFinishRetrieving(io_block);
            if (io_block == m_readBlock)
            {
                m_readBlock = nullptr;
            }
        }
        io_block = GetBlockForRead(in_rowNumber);
        m_readBlock = io_block;
        return true;
    }

    // Looks for the row among the blocks the assistant knows and otherwise loads its block from
    // the device. The loaded block is announced to the assistant only when it is ready for
    // reading.
    RowBlock* SwapManager::GetBlockForRead(quarn_uint64 in_rowNumber)
    {
        RowBlock* block = m_swapAssistant->FindBlock(in_rowNumber);
        if (nullptr != block)
        {
            PrepareForRead(*block);
            return block;
        }
        // A valid row that is not in memory must have been swapped out earlier, so the device has
        // to exist by now.
        QUARN_ASSERT(!m_swapDevice.IsNull());
        block = GetFreeBlock();
        try
        {
            m_swapDevice->ReadBlock(in_rowNumber, *block);
            block->PrepareRead();
        }
        catch (...)
        {
            // The assistant has not heard of this block yet, so taking it out of service and
            // emptying it is enough to make it reusable.
            Support::AutoPtr<RowBlock> owned = RemoveBlockFromService(block);
            owned->Reset();
            m_blockPool.push_back(std::move(owned));
            QUARN_TRACE(1, "Rethrowing current exception");
            throw;
        }
        m_swapAssistant->AddBlock(block);
        return block;
    }

    // Does not return the coder: with a compressed layout the caller must do that first through
    // CacheWriteDS. Calling it with no open block has no effect.
    void SwapManager::FinishAppending()
    {
        if (nullptr != m_mraBlock)
        {
            m_swapAssistant->OnFinishAppending(m_mraBlock);
            m_mraBlock = nullptr;
        }
    }

    // Null means the current read block. A different block is reported to the assistant alone and
    // leaves m_readBlock in place.
    void SwapManager::FinishRetrieving(RowBlock* in_block)
    {
        if ((nullptr != in_block) && (in_block != m_readBlock))
        {
            m_swapAssistant->OnFinishRetrieving(in_block);
            return;
        }
        if (nullptr != m_readBlock)
        {
            m_swapAssistant->OnFinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
    }

    // Ends appending until Reset is called. The flag also lets a manager built from this one take
    // over the coder holder. With in_dropHolder, the holder is given up here instead.
    void SwapManager::FinishWriting(bool in_dropHolder)
    {
        m_appendsClosed = true;
        if (m_blockProperties->UseCompression())
        {
            if ((nullptr != m_mraBlock) && m_mraBlock->IsWritable())
            {
                CacheWriteDS(*m_mraBlock);
            }
            if (in_dropHolder && (nullptr != m_cacheDS))
            {
                // The holder's accounted memory becomes an ordinary block.
                m_blockPool.push_back(MakeBlock());
                m_cacheDS.Reset();
            }
        }
        FinishAppending();
    }

    // Acts only on the block open for appending; a block that is already closed is left as it is.
    void SwapManager::CloseBlockForWrite(RowBlock* in_block)
    {
        QUARN_ASSERT(nullptr != in_block);
        if (in_block == m_mraBlock)
        {
            if (m_blockProperties->UseCompression() && in_block->IsWritable())
            {
                CacheWriteDS(*in_block);
            }
            FinishAppending();
        }
    }

    // Discards all rows but keeps the blocks, moving them from service to the pool with their
    // memory still accounted to the token. FreePool is the call that gives memory back. Appending
    // is allowed again afterwards.
    void SwapManager::Reset()
    {
        if (!m_swapDevice.IsNull())
        {
            m_swapDevice->Reset();
        }
        m_rowCount = 0;
        m_blockCount = 0;
        m_appendsClosed = false;
        m_blockProperties->ReleaseOverlongValues();
        FinishAppending();
        if (nullptr != m_readBlock)
        {
            m_swapAssistant->OnFinishRetrieving(m_readBlock);
            m_readBlock = nullptr;
        }
        // The assistant forgets its blocks before they are emptied below, so it never refers to a
        // block that has lost its rows.
        m_swapAssistant->Reset();
        const bool compressed = m_blockProperties->UseCompression();
        while (!m_blocksInService.empty())
        {
            Support::AutoPtr<RowBlock> block = std::move(m_blocksInService.back());
            m_blocksInService.pop_back();
            if (compressed && block->IsWritable())
            {
                QUARN_ASSERT(nullptr != m_cacheDS);
                // The block still open for appending may have the coder, which must return to the
                // holder before the block is emptied.
                m_cacheDS->TransferPlait(*block);
            }
            block->Reset();
            m_blockPool.push_back(std::move(block));
        }
        LogBlockStatistics("Reset");
    }

    // Frees pool blocks above the minimum and returns their bytes in one call. Blocks in service
    // are never touched, so the count may stay above the minimum.
    void SwapManager::FreePool()
    {
        size_t owned = static_cast<size_t>(GetOwnedBlockCount());
        if (NeedsHolder() && (0 < owned))
        {
            // Leaving one block out of the count keeps it back for a missing holder: with 5 owned
            // and a minimum of 2, counting starts at 4, so 2 are freed and 3 remain.
            --owned;
        }
        quarn_uint64 freed = 0;
        while (!m_blockPool.empty() && (owned > m_minBlocks))
        {
            m_blockPool.pop_back();
            --owned;
            ++freed;
        }
        ReleaseBytes(freed);
        LogBlockStatistics("FreePool");
    }

    // Hands one empty block to io_dest, from the pool or by swapping one out, and returns false
    // when this manager is at its minimum or has none to give. Both managers must share the same
    // layout. The memory stays charged to this token until the caller transfers it.
    bool SwapManager::TransferBlock(SwapManager& io_dest)
    {
        QUARN_ASSERT((m_blockProperties->GetColumnCount() == io_dest.m_blockProperties->GetColumnCount()) &&
                     (m_blockProperties->GetMaxBlockSize() == io_dest.m_blockProperties->GetMaxBlockSize()) &&
                     (m_blockProperties->UseCompression() == io_dest.m_blockProperties->UseCompression()));
        if (GetOwnedBlockCount() <= m_minBlocks)
        {
            LogBlockStatistics("TransferBlock", "At minimum block level");
            return false;
        }
        Support::AutoPtr<RowBlock> block;
        if (!m_blockPool.empty())
        {
            block = std::move(m_blockPool.back());
            m_blockPool.pop_back();
        }
        else if (!m_blocksInService.empty() && m_memoryManager->IsSwappingAllowed())
        {
            // The swapped-out block is still in service here, so it must be removed before it can
            // change owner.
            block = RemoveBlockFromService(GetBlockBySwapping());
        }
        else
        {
            LogBlockStatistics("TransferBlock", "Failed");
            return false;
        }
        // The block refers to this manager's properties, which it could outlive in the other
        // manager.
        block->SetProperties(io_dest.m_blockProperties.Get());
        if (io_dest.NeedsHolder())
        {
            io_dest.m_cacheDS = std::move(block);
        }
        else
        {
            io_dest.m_blockPool.push_back(std::move(block));
        }
        LogBlockStatistics("TransferBlock", "Success");
        return true;
    }

    // Moves blocks until io_dest has its holder and in_target blocks, and returns whether that was
    // reached. If io_dest owns 1, needs no holder and the target is 3, two moves are required;
    // should the second be refused, the result is false and one block's memory is transferred.
    bool SwapManager::TransferBlocks(SwapManager& io_dest, quarn_uint64 in_target)
    {
        quarn_uint64 moved = 0;
        bool reached = true;
        while (io_dest.NeedsHolder() || (io_dest.GetOwnedBlockCount() < in_target))
        {
            if (!TransferBlock(io_dest))
            {
                reached = false;
                break;
            }
            ++moved;
        }
        if (0 < moved)
        {
            m_memoryManager->TransferAllocationBetweenRequesters(m_memoryToken, io_dest.m_memoryToken,
                                                                 io_dest.m_memoryContext,
                                                                 moved * m_blockProperties->GetBlockMemorySize());
        }
        return reached;
    }

    // Supplies the bytes of a block to be stored. A compressed block still being written is
    // serialized first, which also returns its coder.
    quarn_uint8* SwapManager::GetRowBlockBuffer(RowBlock& io_block, quarn_uint64& out_length)
    {
        if (m_blockProperties->UseCompression() && io_block.IsWritable())
        {
            CacheWriteDS(io_block);
        }
        quarn_int64 length = -1;
        quarn_uint8* buffer = io_block.GetBuffer(length);
        out_length = static_cast<quarn_uint64>(length);
        return buffer;
    }

    // Supplies room for a stored block of in_length bytes. Zero and negative lengths are refused,
    // as are lengths above 0x7FFFFFFF; a raw layout is further limited to the maximum block size.
    quarn_uint8* SwapManager::GetRowBlockBuffer(RowBlock& io_block, quarn_int64 in_length)
    {
        // A raw block reads into its own bytes, which a longer record would overrun.
        if ((in_length <= 0) || (in_length > MAX_STORED_BLOCK_BYTES) ||
            (!m_blockProperties->UseCompression() &&
             (static_cast<quarn_uint64>(in_length) > m_blockProperties->GetMaxBlockSize())))
        {
            QUARN_THROW_INVALID_ARGUMENT();
        }
        return io_block.GetBuffer(in_length);
    }

    // Takes a block out of service and passes its ownership to the caller. The block must be in
    // service. The assistant is not told, so the caller must make sure it no longer refers to the
    // block.
    Support::AutoPtr<RowBlock> SwapManager::RemoveBlockFromService(RowBlock* in_block)
    {
        const auto found = std::find_if(m_blocksInService.begin(), m_blocksInService.end(),
                                        [in_block](const Support::AutoPtr<RowBlock>& in_entry) {
                                            return in_entry.Get() == in_block;
                                        });
        QUARN_ASSERT(m_blocksInService.end() != found);
        // The last entry fills the gap, which avoids shifting the others but means that the vector
        // keeps no particular order.
        Support::AutoPtr<RowBlock> owned = std::move(*found);
        *found = std::move(m_blocksInService.back());
        m_blocksInService.pop_back();
        // Both pointers are cleared if they refer to this block, since its new owner may empty it
        // or give it away.
        if (owned.Get() == m_mraBlock)
        {
            m_mraBlock = nullptr;
        }
        if (owned.Get() == m_readBlock)
        {
            m_readBlock = nullptr;
        }
        return owned;
    }
}
}
